/*
 * Keeps the controls of a window in proportion when the window is resized. recordControls writes
 * the place and size of a handled control, as fractions of the workspace, into a property of that
 * control; placeControls multiplies the fractions by the new workspace size and moves the control.
 * Recording must therefore come before a resize can have an effect, and a control without a
 * recorded text stays where it is. A w_autosize_other records in open and places in onResize,
 * while attachAutosize does the same for another window through an event filter. controlKind
 * decides in both passes which controls take part and how.
 */
#include "grid/w_autosize_other.h"

#include "runtime/dw/datawindow.h"
#include "runtime/object.h"
#include "runtime/centring.h"
#include "runtime/units.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <cmath>
#include <limits>

namespace grid {

namespace {

// What a resize changes: Move the position only, MoveWidth the position and width but not the
// height, Full all four values, and Line the two end points.
enum class Placing { Move, MoveWidth, Full, Line };

struct Handled {
    const char* kind;
    Placing placing;
};
// Recording order; a control matches one kind only.
constexpr Handled kHandled[] = {
    {"CheckBox", Placing::Move},
    {"RadioButton", Placing::Move},
    {"CommandButton", Placing::Full},
    {"Picture", Placing::Full},
    {"DataWindow", Placing::Full},
    {"DropDownListBox", Placing::MoveWidth},
    {"DropDownPictureListBox", Placing::MoveWidth},
    {"ListBox", Placing::Full},
    {"MultiLineEdit", Placing::Full},
    {"EditMask", Placing::Full},
    {"Tab", Placing::Full},
    {"GroupBox", Placing::Full},
    {"HScrollBar", Placing::Full},
    {"ListView", Placing::Full},
    {"PictureButton", Placing::Full},
    {"PictureListBox", Placing::Full},
    {"SingleLineEdit", Placing::Full},
    {"TreeView", Placing::Full},
    {"UserObject", Placing::Full},
    {"VScrollBar", Placing::Full},
    {"Graph", Placing::Full},
    {"OLEControl", Placing::Full},
    {"RichTextEdit", Placing::Full},
    {"StaticText", Placing::MoveWidth},
    {"Line", Placing::Line},
};

const Handled* handled(const QString& kind)
{
    for (const Handled& h : kHandled)
        if (kind == QLatin1String(h.kind)) return &h;
    return nullptr;
}

QString fraction(int value, int dimension)
{
    // Three decimals are kept and trailing zeros dropped: 250 of 1000 gives 0.25, 1000 of 1000
    // gives 1. The dimension must not be 0. Rounding can shift a control by up to half a
    // thousandth of the workspace, 2 units in 4000.
    const double rounded = std::round(double(value) / double(dimension) * 1000.0) / 1000.0;
    // Turns a rounded -0.0 into plain 0, so a tiny negative offset is not written as -0.
    QString s = QString::number(rounded == 0.0 ? 0.0 : rounded, 'f', 3);
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s;
}

// Cut toward zero and kept inside the 16-bit range of positions.
int cut16(float v)
{
    // Clamping lets NaN through, and turning NaN into an int is undefined.
    if (std::isnan(v)) return 0;
    // Cut, not rounded: 250.75 gives 250 and -0.5 gives 0; 40000 stops at 32767.
    return int(std::clamp(std::trunc(v), -32768.0f, 32767.0f));
}

// A line with a beginX property carries its own end points; a widget without it has only its
// rectangle, from which they are worked out.
bool lineIsWidget(const QObject* o) { return o->isWidgetType() && !o->property("beginX").isValid(); }

} // namespace

QList<QObject*> controlsOf(const QWidget* window);
void recordControls(rt::Window* window, w_autosize_other* refs);
void placeControls(QWidget* window, int newWidth, int newHeight, w_autosize_other* refs);

QString controlKind(const QObject* o)
{
    if (!o) return QString();
    // A kind declared on the object wins over its class, which lets a control take the rules of
    // another kind.
    const QString declared = o->property("controlKind").toString();
    if (!declared.isEmpty()) return declared;
    const QString shellKind = o->property("geometryKind").toString();
    if (shellKind == QLatin1String("line!")) return QStringLiteral("Line");
    // Oval, Rectangle and RoundRectangle have no row in kHandled, so these shapes are recognised
    // but not moved.
    if (shellKind == QLatin1String("oval!")) return QStringLiteral("Oval");
    if (shellKind == QLatin1String("rectangle!")) return QStringLiteral("Rectangle");
    if (shellKind == QLatin1String("roundrectangle!")) return QStringLiteral("RoundRectangle");
    if (!o->isWidgetType() || qobject_cast<const rt::Window*>(o)) return QString();
    if (qobject_cast<const QCheckBox*>(o)) return QStringLiteral("CheckBox");
    if (qobject_cast<const QRadioButton*>(o)) return QStringLiteral("RadioButton");
    if (qobject_cast<const QPushButton*>(o)) return QStringLiteral("CommandButton");
    if (qobject_cast<const QToolButton*>(o)) return QStringLiteral("PictureButton");
    if (qobject_cast<const rt::DataWindow*>(o)) return QStringLiteral("DataWindow");
    if (qobject_cast<const QComboBox*>(o)) return QStringLiteral("DropDownListBox");
    if (auto* l = qobject_cast<const QLabel*>(o))
        return l->pixmap().isNull() ? QStringLiteral("StaticText") : QStringLiteral("Picture");
    if (auto* e = qobject_cast<const QLineEdit*>(o))
        return e->inputMask().isEmpty() ? QStringLiteral("SingleLineEdit") : QStringLiteral("EditMask");
    if (qobject_cast<const QAbstractSpinBox*>(o)) return QStringLiteral("EditMask");
    if (qobject_cast<const QPlainTextEdit*>(o)) return QStringLiteral("MultiLineEdit");
    if (qobject_cast<const QTextEdit*>(o)) return QStringLiteral("RichTextEdit");
    if (qobject_cast<const QTreeView*>(o)) return QStringLiteral("TreeView");
    if (qobject_cast<const QTableView*>(o)) return QStringLiteral("ListView");
    if (auto* v = qobject_cast<const QListView*>(o))
        return v->viewMode() == QListView::IconMode ? QStringLiteral("ListView") : QStringLiteral("ListBox");
    if (qobject_cast<const QTabWidget*>(o)) return QStringLiteral("Tab");
    if (qobject_cast<const QGroupBox*>(o)) return QStringLiteral("GroupBox");
    if (auto* s = qobject_cast<const QScrollBar*>(o))
        return s->orientation() == Qt::Horizontal ? QStringLiteral("HScrollBar") : QStringLiteral("VScrollBar");
    // Labels, text edits and item views are frames too, so this test has to come after theirs.
    // Only a frame of exactly this class is a user object; a derived one goes on to its class
    // name.
    if (auto* f = qobject_cast<const QFrame*>(o)) {
        if (f->frameShape() == QFrame::HLine || f->frameShape() == QFrame::VLine) return QStringLiteral("Line");
        if (f->metaObject() == &QFrame::staticMetaObject) return QStringLiteral("UserObject");
    }
    // A plain container is a user object; other widget classes are not handled.
    if (o->metaObject() == &QWidget::staticMetaObject) return QStringLiteral("UserObject");
    return QString::fromLatin1(o->metaObject()->className());
}

QString relativeGeometryText(int a, int b, int c, int d, int ww, int wh)
{
    return fraction(a, ww) + QLatin1Char('/') + fraction(b, wh) + QLatin1Char('/') + fraction(c, ww) + QLatin1Char('/')
        + fraction(d, wh);
}

int scaledValue(float part, int dimension)
{
    const float product = part * float(dimension);
    return cut16(product);
}

void splitGeometry(const QString& text, std::optional<QString>& p1, std::optional<QString>& p2, std::optional<QString>& p3,
                   std::optional<QString>& p4)
{
    if (text.isEmpty()) return;
    QStringList pieces = text.split(QLatin1Char('/'));
    // The piece after the last "/" is dropped when it is empty or only blanks.
    if (std::all_of(pieces.last().cbegin(), pieces.last().cend(), [](QChar c) { return c == QLatin1Char(' '); }))
        pieces.removeLast();
    std::optional<QString>* outs[] = {&p1, &p2, &p3, &p4};
    // Missing pieces become null and a fifth or later one is ignored: "0.1/0.2/" leaves p3 and p4
    // null.
    for (int i = 0; i < 4; ++i) *outs[i] = i < pieces.size() ? std::optional<QString>(pieces[i]) : std::nullopt;
}

LinePoints linePoints(const QObject* line)
{
    if (!lineIsWidget(line))
        return {line->property("beginX").toInt(), line->property("beginY").toInt(), line->property("endX").toInt(),
                line->property("endY").toInt()};
    const auto* w = static_cast<const QWidget*>(line);
    const int x = rt::unitX(w), y = rt::unitY(w), width = rt::unitWidth(w), height = rt::unitHeight(w);
    // The longer side gives the direction, and the end points lie on the middle of the thickness:
    // x 100, y 200, width 400 and height 8 give 100,204 to 500,204.
    if (width >= height) return {x, y + height / 2, x + width, y + height / 2};
    return {x + width / 2, y, x + width / 2, y + height};
}

void setLinePoints(QObject* line, const LinePoints& p)
{
    if (!lineIsWidget(line)) {
        line->setProperty("beginX", p.beginX);
        line->setProperty("beginY", p.beginY);
        line->setProperty("endX", p.endX);
        line->setProperty("endY", p.endY);
        return;
    }
    // A line drawn as a widget covers its end points, keeping its thickness.
    auto* w = static_cast<QWidget*>(line);
    const int dx = std::abs(p.endX - p.beginX), dy = std::abs(p.endY - p.beginY);
    if (dx >= dy) {
        const int thick = rt::unitHeight(w);
        // Undoes the halving in linePoints: a line at y 204 with thickness 8 gets its top at 200
        // again. The smaller x is the left edge, since a line may run either way.
        rt::place(w, std::min(p.beginX, p.endX), p.beginY - thick / 2, dx, thick);
    } else {
        const int thick = rt::unitWidth(w);
        rt::place(w, p.beginX - thick / 2, std::min(p.beginY, p.endY), thick, dy);
    }
}

// ---- the window --------------------------------------------------------

w_autosize_other::w_autosize_other(const QString& className, rt::WindowType type, QWidget* parent) :
    rt::Window(className, type, parent)
{ }

void w_autosize_other::open()
{
    of_center_on_screen();
    // Reaches ue_position by name, which records the layout that later resizes scale.
    rt::triggerEvent(this, "ue_position");
}

QList<QObject*> w_autosize_other::controlArray() const { return controlsOf(this); }

QList<QObject*> controlsOf(const QWidget* window)
{
    QList<QObject*> out;
    for (QObject* o : window->children()) {
        // Only direct children count, so controls inside a container move with it and are not
        // scaled themselves. Child dialogs and menus are windows of their own and are passed over.
        if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) continue;
        if (o->isWidgetType() || o->property("controlKind").isValid() || o->property("geometryKind").isValid()) out << o;
    }
    return out;
}

void w_autosize_other::remember(const QString& kind, QObject* control)
{
    if (kind == QLatin1String("Line")) {
        i_line = control;
        return;
    }
    auto* w = qobject_cast<QWidget*>(control);
    QPointer<QWidget>* refs[] = {&i_checkbox,
                                 &i_radiobutton,
                                 &i_commandbutton,
                                 &i_picture,
                                 &i_datawindow,
                                 &i_dropdownlistbox,
                                 &i_dropdownpicturelistbox,
                                 &i_listbox,
                                 &i_multilineedit,
                                 &i_editmask,
                                 &i_tab,
                                 &i_groupbox,
                                 &i_hscrollbar,
                                 &i_listview,
                                 &i_picturebutton,
                                 &i_picturelistbox,
                                 &i_singlelineedit,
                                 &i_treeview,
                                 &i_userobject,
                                 &i_vscrollbar,
                                 &i_graph,
                                 &i_olecontrol,
                                 &i_richtextedit,
                                 &i_statictext};
    // The pointers match the rows of kHandled by position, and Line is the last row so that it
    // falls outside. A row added or moved there needs the same change here. With several controls
    // of one kind the last one seen stays.
    for (size_t i = 0; i < std::size(refs); ++i)
        if (kind == QLatin1String(kHandled[i].kind)) *refs[i] = w;
}

void w_autosize_other::ue_position() { recordControls(this, this); }

void recordControls(rt::Window* window, w_autosize_other* refs)
{
    const int ww = window->workSpaceWidth();
    const int wh = window->workSpaceHeight();
    // Without a workspace the fractions are undefined: record nothing.
    if (ww <= 0 || wh <= 0) return;
    for (QObject* c : controlsOf(window)) {
        const QString kind = controlKind(c);
        const Handled* h = handled(kind);
        if (!h) continue;
        if (h->placing != Placing::Line && !c->isWidgetType()) continue;
        if (refs) refs->remember(kind, c);
        QString text;
        if (h->placing == Placing::Line) {
            const LinePoints p = linePoints(c);
            text = relativeGeometryText(p.beginX, p.beginY, p.endX, p.endY, ww, wh);
        } else {
            const auto* w = static_cast<QWidget*>(c);
            // A control at 100,200 sized 400 by 100 in a workspace of 2000 by 1000 is stored as
            // 0.05/0.2/0.2/0.1.
            text = relativeGeometryText(rt::unitX(w), rt::unitY(w), rt::unitWidth(w), rt::unitHeight(w), ww, wh);
        }
        c->setProperty(kRelativeGeometry, text);
    }
}

int w_autosize_other::of_center_on_screen() { return rt::centreOnScreen(this, rt::Oversize::AtOne) ? 1 : -1; }

void w_autosize_other::onResize(int newWidth, int newHeight) { placeControls(this, newWidth, newHeight, this); }

void placeControls(QWidget* window, int newWidth, int newHeight, w_autosize_other* refs)
{
    // Painting waits until the controls are in place; the early exits in the loop are continues,
    // so the line that switches it on again is reached.
    window->setUpdatesEnabled(false);
    for (QObject* c : controlsOf(window)) {
        const QString kind = controlKind(c);
        const Handled* h = handled(kind);
        if (!h || (h->placing != Placing::Line && !c->isWidgetType())) continue;
        std::optional<QString> parts[4];
        splitGeometry(c->property(kRelativeGeometry).toString(), parts[0], parts[1], parts[2], parts[3]);
        // Without a complete recorded text the control keeps its place.
        float f[4];
        bool complete = true;
        for (int i = 0; i < 4 && complete; ++i) {
            bool ok = false;
            f[i] = parts[i] ? parts[i]->trimmed().toFloat(&ok) : 0.0f;
            complete = ok;
        }
        if (!complete) continue;
        if (refs) refs->remember(kind, c);
        // Scaling starts from the recorded fractions, not from the present place, so repeated
        // resizes do not add up rounding errors. The text 0.05/0.2/0.2/0.1 in a workspace of 3000
        // by 1500 gives 150, 300, 600 and 150.
        const int a = scaledValue(f[0], newWidth), b = scaledValue(f[1], newHeight);
        const int cw = scaledValue(f[2], newWidth), dh = scaledValue(f[3], newHeight);
        if (h->placing == Placing::Line) {
            setLinePoints(c, {a, b, cw, dh});
            continue;
        }
        auto* w = static_cast<QWidget*>(c);
        switch (h->placing) {
        case Placing::Move: w->move(rt::unitsToPixelsX(a), rt::unitsToPixelsY(b)); break;
        case Placing::MoveWidth:
            // The height is read from the widget in pixels already, so it alone is not converted.
            w->setGeometry(rt::unitsToPixelsX(a), rt::unitsToPixelsY(b), rt::unitsToPixelsX(cw), w->height());
            break;
        default: rt::place(w, a, b, cw, dh); break;
        }
    }
    window->setUpdatesEnabled(true);
}

namespace {
// Carries the ancestor's behaviour for a window that cannot derive from it.
class AutosizeFilter : public QObject {
public:
    // The window is the parent, so the filter is destroyed with it and window_ is not left
    // pointing at a window long gone.
    explicit AutosizeFilter(rt::Window* w) : QObject(w), window_(w) { }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == window_ && e->type() == QEvent::Resize)
            placeControls(window_, window_->workSpaceWidth(), window_->workSpaceHeight(), nullptr);
        return false;
    }

private:
    rt::Window* window_;
};
} // namespace

// Call it once, after the controls exist: a control added later has no recorded text and keeps its
// place, and a second call would install a second filter.
void attachAutosize(rt::Window* window)
{
    if (!window) return;
    rt::centreOnScreen(window, rt::Oversize::AtOne);
    recordControls(window, nullptr);
    window->installEventFilter(new AutosizeFilter(window));
}

} // namespace grid
