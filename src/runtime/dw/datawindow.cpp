/*
 * Shows the rows of a data core in a widget, as a grid with heading and summary bar or as a form
 * of one row, and lets the operator edit them. buildLayout turns the definition into slots,
 * rebuildView makes the views from that layout, and dataChanged brings both up to date when the
 * data side reports a change. Keys and clicks go to the window's callbacks first, then move the
 * current item and open its editor. Typed text waits there, marked by dirty, until AcceptText
 * hands it to applyText. The layout has to exist before the views, and editor, editRow and editCol
 * change together.
 */
#include "runtime/dw/datawindow_p.h"
#include "runtime/dw/printpreview.h"
#include "runtime/dw/render.h"
#include "runtime/files.h"
#include "runtime/focus.h"
#include "runtime/window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <functional>
#include <cmath>
#include <utility>

namespace rt {

using namespace rt::dw;

// ---- fonts and colours ------------------------------------------------

namespace dw {

// Faces are matched without regard to case against the families installed at the first call; a
// font added to the application later is not seen. An empty or missing face gets the fallback,
// which is also chosen once.
QString mapFont(const QString& face)
{
    static const QSet<QString> installed = [] {
        QSet<QString> s;
        for (const QString& f : QFontDatabase::families()) s.insert(f.toLower());
        return s;
    }();
    static const QString cjk = installed.contains(QStringLiteral("noto sans cjk sc")) ? QStringLiteral("Noto Sans CJK SC")
                                                                                      : QApplication::font().family();
    const QString f = face.trimmed();
    if (!f.isEmpty() && installed.contains(f.toLower())) return f;
    return cjk;
}

// A negative height counts points and a positive one goes through unitsToPixelsY: -9 at zoom 150
// gives 13.5 points. A height of 0 sets no size, so the zoom has no effect on it. The weight is
// clamped to 100..900 before the cast.
QFont objectFont(const Props& props, int zoom)
{
    QFont f(mapFont(props.get(QStringLiteral("font.face"), QStringLiteral("宋体"))));
    const int h = props.getInt(QStringLiteral("font.height"), -9);
    if (h < 0)
        f.setPointSizeF(-h * zoom / 100.0);
    else if (h > 0)
        f.setPixelSize(std::max(1, unitsToPixelsY(h) * zoom / 100));
    const int w = std::clamp(props.getInt(QStringLiteral("font.weight"), 400), 100, 900);
    f.setWeight(QFont::Weight(w));
    f.setItalic(props.getInt(QStringLiteral("font.italic")) != 0);
    f.setUnderline(props.getInt(QStringLiteral("font.underline")) != 0);
    return f;
}

// Red sits in the lowest byte and blue in the third, so 255 is pure red and 16711680 pure blue. A
// negative number, or a larger one that is not listed here, gives an invalid QColor.
QColor colorFromNumber(qint64 v)
{
    if (v >= 0 && v <= 0xFFFFFF) return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
    if (v == 67108864) return QApplication::palette().color(QPalette::Button); // button face
    if (v == 134217728) return QApplication::palette().color(QPalette::Mid);   // application workspace
    return QColor(); // transparent, window background, window text: the view's own
}

// One stored text can hold a fixed value and an expression. They are taken apart here once, so
// drawing a row only has to evaluate. Without an expression expr stays as constructed.
RowProp::RowProp(const QString& stored)
{
    dflt = propDefault(stored).trimmed();
    const QString ex = propExpression(stored);
    if (!ex.trimmed().isEmpty()) expr = Expression::parse(ex);
}

// Kind 2 counts thousandths of an inch and kind 3 thousandths of a centimetre, at 96 pixels to the
// inch: 500 in kind 2 is 48 pixels, 2540 in kind 3 is 96. The zoom is not part of this step.
int Layout::toPixelsX(int v) const
{
    switch (unitKind) {
    case 1: return v;
    case 2: return int(std::lround(v * 96.0 / 1000.0));
    case 3: return int(std::lround(v * 96.0 / 2540.0));
    default: return unitsToPixelsX(v);
    }
}

int Layout::toPixelsY(int v) const
{
    switch (unitKind) {
    case 1: return v;
    case 2: return int(std::lround(v * 96.0 / 1000.0));
    case 3: return int(std::lround(v * 96.0 / 2540.0));
    default: return unitsToPixelsY(v);
    }
}

// Undoes toPixelsX up to rounding: 48 pixels in kind 2 give 500 again, but 1 unit became 0 pixels
// and does not come back.
int Layout::fromPixelsX(int px) const
{
    switch (unitKind) {
    case 1: return px;
    case 2: return int(std::lround(px * 1000.0 / 96.0));
    case 3: return int(std::lround(px * 2540.0 / 96.0));
    default: return pixelsToUnitsX(px);
    }
}

int Layout::fromPixelsY(int px) const
{
    switch (unitKind) {
    case 1: return px;
    case 2: return int(std::lround(px * 1000.0 / 96.0));
    case 3: return int(std::lround(px * 2540.0 / 96.0));
    default: return pixelsToUnitsY(px);
    }
}

// Four pixels are the floor, so a column of width 0 still shows. minWidth comes from neededWidth
// and is set for grids only.
int Layout::shownWidth(const Slot& s) const { return std::max({4, scaleX(s.width), s.minWidth}); }

// Takes the definition's column number, counted from 1, and gives the place in the sorted columns,
// counted from 0, which is also the model's column. A column that is not drawn gives -1.
int Layout::slotOfColumn(int column) const
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].column == column) return int(i);
    return -1;
}

// Arrow keys can carry the keypad flag, which would spoil the exact comparison, so it is removed
// first. Being exact, the test leaves Ctrl+Alt+Down and Shift+F4 alone.
bool opensDropDown(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers mods = modifiers & ~Qt::KeypadModifier;
    return (key == Qt::Key_Down && mods == Qt::AltModifier) || (key == Qt::Key_F4 && mods == Qt::NoModifier);
}

} // namespace dw

namespace {

bool isYes(const QString& v)
{
    const QString t = propDefault(v).trimmed().toLower();
    return t == QLatin1String("yes") || t == QLatin1String("1") || t == QLatin1String("true");
}

QColor numberColor(const QString& text)
{
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    // A failed parse leaves 0 in n, which would be black; ok turns it into an invalid colour
    // instead.
    return ok ? colorFromNumber(n) : QColor();
}

// The default stands in for an empty text only. 0, or a text that is not a number, means left,
// because toInt gives 0 for both.
Qt::Alignment alignmentOf(const QString& v, Qt::Alignment dflt)
{
    if (v.isEmpty()) return dflt;
    switch (propDefault(v).toInt()) {
    case 1: return Qt::AlignRight;
    case 2: return Qt::AlignHCenter;
    case 3: return Qt::AlignJustify;
    default: return Qt::AlignLeft;
    }
}

bool isNumeric(ColType t) { return t == ColType::Long || t == ColType::Decimal || t == ColType::Money; }

// The widest text a display format gives: a late date and time with wide
// digits, or the number pattern with every digit place filled. Empty when
// the format says nothing about the width (plain texts, codes).
QString widestFormatted(const Slot& s)
{
    QString format = propDefault(s.obj.props.get(QStringLiteral("format"))).trimmed();
    // Treated as no format at all, so the type's own default below can take its place.
    if (format.compare(QLatin1String("[general]"), Qt::CaseInsensitive) == 0) format.clear();
    if (s.isColumn() && format.isEmpty()) {
        // The same defaults the grid shows these types with.
        switch (s.type) {
        case ColType::Money: format = QStringLiteral("0.00"); break;
        case ColType::Date: format = QStringLiteral("yyyy-mm-dd"); break;
        case ColType::DateTime: format = QStringLiteral("yyyy-mm-dd hh:mm:ss"); break;
        default: break;
        }
    }
    if (format.isEmpty()) return QString();
    // Only the first section of a format such as #,##0.00;(#,##0.00) is measured; the minus sign
    // put in front at the end leaves room for a negative value.
    const QString first = format.section(QLatin1Char(';'), 0, 0);
    static const QRegularExpression dateLetters(QStringLiteral("[yYdDhHsS]|mm"));
    // A computed field gets no column type in makeSlot, so the letters of its format decide. A #
    // rules a date out, whatever letters stand beside it.
    const bool dated = s.type == ColType::Date || s.type == ColType::DateTime || s.type == ColType::Time
        || (!first.contains(QLatin1Char('#')) && first.contains(dateLetters));
    if (dated) return formatValue(Value::dateTime(QDate(2028, 12, 28), QTime(20, 58, 58)), first);
    // Every digit place takes a wide digit while separators stay: #,##0.00 becomes -8,888.88.
    QString digits = first;
    for (QChar& c : digits)
        if (c == QLatin1Char('#') || c.isDigit()) c = QLatin1Char('8');
    return QLatin1Char('-') + digits;
}

// A grid column is never narrower than its format's widest value and its
// heading, in the fonts they are drawn with: a cut date or amount reads as
// another one.
int neededWidth(const Slot& s)
{
    if (!s.isColumn() && !s.isCompute()) return 0;
    QStyle* style = QApplication::style();
    // Qt insets an item's text by the focus frame margin plus one pixel on each side; with a
    // margin of 2 this makes 2 * 3 + 2 = 8 pixels. Without it a value that just fits would be
    // elided.
    const int cellPad = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 2;
    const int headPad = 2 * style->pixelMetric(QStyle::PM_HeaderMargin) + 4;
    int need = 0;
    const QString widest = widestFormatted(s);
    if (!widest.isEmpty()) need = QFontMetrics(s.font).horizontalAdvance(widest) + cellPad;
    const QFontMetrics head(s.headerFont);
    // A heading may break into lines, so its longest line counts and not the whole text.
    for (const QString& line : s.header.split(QRegularExpression(QStringLiteral("\\r\\n|\\n|\\r"))))
        need = std::max(need, head.horizontalAdvance(line.trimmed()) + headPad);
    return need;
}

// Editors tell the filter which item they edit through these properties.
const char* const kColumnProp = "dwColumn";
// Set on radio buttons: the data value behind a button's text, which fillEditor compares and
// editorText gives back.
const char* const kDataProp = "dwData";

// Null for a null widget, a combo that takes no typing, a check box or a group of radio buttons,
// so callers test the result before they touch text.
QLineEdit* lineEditOf(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e;
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->lineEdit();
    return nullptr;
}

// The editor a widget belongs to (a combo's line edit, a radio button).
QWidget* editorOf(QObject* o)
{
    for (auto* w = qobject_cast<QWidget*>(o); w; w = w->parentWidget())
        if (w->property(kColumnProp).isValid()) return w;
    return nullptr;
}

} // namespace

namespace {
// Keys and presses of the editors go through the grid first.
class EditorFilter : public QObject {
public:
    EditorFilter(DataWindow::Impl* d, QObject* parent) : QObject(parent), d_(d) { }
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Borrowed: the DataWindow owns both this Impl and the filter.
    DataWindow::Impl* d_;
};
} // namespace

// ---- layout -----------------------------------------------------------

void DataWindow::Impl::buildLayout()
{
    // Everything is gathered in a local L and moved into layout at the end, so the old layout
    // stays readable until the new one is whole. That move ends the life of each Slot pointer
    // handed out by slotFor or tabOrder.
    const Definition& def = *q->definition();
    Layout L;
    L.presentation = def.presentation();
    L.form = L.presentation == QLatin1String("freeform") || L.presentation == QLatin1String("form");
    L.zoom = std::clamp(def.dw.getInt(QStringLiteral("zoom"), 100), 10, 1000);
    // A definition drawn in pixels (a receipt) shows at its own size.
    L.unitKind = std::clamp(def.dw.getInt(QStringLiteral("units"), 0), 0, 3);
    L.readOnly = isYes(def.dw.get(QStringLiteral("readonly")));
    // The detail colour keeps its expression and can differ by row; the control, heading and
    // summary colours belong to no row and are fixed here from their default values.
    L.detailColor = RowProp(def.dw.get(QStringLiteral("detail.color")));
    L.controlColor = numberColor(RowProp(def.dw.get(QStringLiteral("color"), QStringLiteral("16777215"))).dflt);
    L.headerColor = numberColor(RowProp(def.dw.get(QStringLiteral("header.color"))).dflt);
    L.summaryColor = numberColor(RowProp(def.dw.get(QStringLiteral("summary.color"))).dflt);
    L.rowHeight = std::max(4, L.scaleY(def.bandHeight(QStringLiteral("detail"))));
    L.headerHeight = L.scaleY(def.bandHeight(QStringLiteral("header")));
    L.summaryHeight = L.scaleY(def.bandHeight(QStringLiteral("summary")));
    // The heights are kept in units beside the pixels because a form's objects are placed in
    // units, and their offsets must be added before scaling.
    L.headerUnits = def.bandHeight(QStringLiteral("header"));
    L.summaryUnits = def.bandHeight(QStringLiteral("summary"));

    auto makeSlot = [&](const Object& o) {
        Slot s;
        s.obj = o;
        const Props& p = o.props;
        if (o.type == QLatin1String("column")) {
            // Slot columns count from 1. A name with no column behind it has a negative index, so
            // it ends below 1 and keeps the default type.
            s.column = def.columnIndex(o.name) + 1;
            if (s.column > 0) s.type = def.columns[size_t(s.column - 1)].type;
        }
        s.x = p.getInt(QStringLiteral("x"));
        s.y = p.getInt(QStringLiteral("y"));
        s.width = p.getInt(QStringLiteral("width"));
        s.height = p.getInt(QStringLiteral("height"));
        s.font = objectFont(p, L.zoom);
        s.color = RowProp(p.get(QStringLiteral("color")));
        s.background = RowProp(p.get(QStringLiteral("background.color")));
        s.protect = RowProp(p.get(QStringLiteral("protect")));
        s.visible = RowProp(p.get(QStringLiteral("visible"), QStringLiteral("1")));
        if (s.isPicture()) {
            // An empty file name, an image that comes back null and a size of 0 all leave the
            // picture empty; the slot is still made.
            const QString file = propDefault(p.get(QStringLiteral("filename"))).trimmed();
            const QImage image = file.isEmpty() ? QImage() : loadImage(localPath(file));
            // Scaled once here: the grid paints it as the cell's decoration at its own size.
            if (!image.isNull() && s.width > 0 && s.height > 0)
                s.picture =
                    image.scaled(L.scaleX(s.width), L.scaleY(s.height), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        const QString style = p.get(QStringLiteral("edit.style")).toLower();
        if (style == QLatin1String("ddlb"))
            s.style = EditStyle::Ddlb;
        else if (style == QLatin1String("dddw"))
            s.style = EditStyle::Dddw;
        else if (style == QLatin1String("checkbox"))
            s.style = EditStyle::CheckBox;
        else if (style == QLatin1String("radiobuttons"))
            s.style = EditStyle::Radio;
        // Numbers line up on the right unless they show code-table texts.
        const bool coded = s.style == EditStyle::Ddlb || s.style == EditStyle::Dddw || p.has(QStringLiteral("values"));
        s.align = alignmentOf(p.get(QStringLiteral("alignment")),
                              s.column > 0 && isNumeric(s.type) && !coded ? Qt::AlignRight : Qt::AlignLeft);
        s.displayOnly = isYes(p.get(QStringLiteral("edit.displayonly")));
        s.allowEdit =
            isYes(p.get(s.style == EditStyle::Dddw ? QStringLiteral("dddw.allowedit") : QStringLiteral("ddlb.allowedit")));
        s.autoSelect = isYes(p.get(QStringLiteral("edit.autoselect")));
        s.limit = p.getInt(QStringLiteral("edit.limit"));
        // No tab number is 0: the column shows and takes no input.
        s.tabOrder = p.getInt(QStringLiteral("tabsequence"));
        s.header = o.name;
        s.headerFont = s.font;
        // The heading of a column dept is the object dept_t in the header band, which supplies
        // text, font and alignment. Without it the heading shows the column's own name, and
        // headerName stays empty, so objectAt has no heading object to report.
        const Object* h = def.object(o.name + QLatin1String("_t"));
        if (h && h->band == QLatin1String("header")) {
            s.header = propDefault(h->props.get(QStringLiteral("text")));
            s.headerName = h->name;
            s.headerFont = objectFont(h->props, L.zoom);
            s.headerAlign = alignmentOf(h->props.get(QStringLiteral("alignment")), Qt::AlignHCenter);
        }
        return s;
    };
    // Hidden for good only without an expression; otherwise each row decides.
    auto visible = [](const Object& o) {
        const RowProp v(o.props.get(QStringLiteral("visible"), QStringLiteral("1")));
        return v.dflt != QLatin1String("0") || v.hasExpr();
    };

    for (const Object& o : def.objects) {
        if (!visible(o)) continue;
        // An object that claims to be a column but is unknown to the definition is left out here,
        // of the grid and of the form alike.
        const bool column = o.type == QLatin1String("column") && def.columnIndex(o.name) >= 0;
        const bool compute = o.type == QLatin1String("compute");
        const bool picture = o.type == QLatin1String("picture");
        if (o.band == QLatin1String("detail") && (column || compute || picture)) L.columns.push_back(makeSlot(o));
        if (o.band == QLatin1String("summary") && (compute || o.type == QLatin1String("text")))
            L.summary.push_back(makeSlot(o));
        // A form keeps a second list, objects, in the coordinates of one canvas. With a header of
        // 100 and a detail band of 400 units, a summary object at y 8 moves to 508. Objects of
        // other bands keep the offset -1 and are not drawn.
        if (L.form && (column || o.type != QLatin1String("column"))) {
            // One row on screen: the header band, the detail band, the summary band.
            int offset = -1;
            if (o.band == QLatin1String("header"))
                offset = 0;
            else if (o.band == QLatin1String("detail"))
                offset = L.headerUnits;
            else if (o.band == QLatin1String("summary"))
                offset = L.headerUnits + def.bandHeight(QStringLiteral("detail"));
            if (offset >= 0) {
                Slot s = makeSlot(o);
                s.y += offset;
                L.objects.push_back(std::move(s));
            }
        }
    }
    // Pictures do not count: a detail band that holds nothing else gets the definition's columns
    // added as well.
    if (std::none_of(L.columns.begin(), L.columns.end(), [](const Slot& s) { return s.isColumn() || s.isCompute(); })) {
        // A definition that draws nothing still shows its columns.
        int x = 0;
        for (const Column& c : def.columns) {
            Object o;
            o.name = c.name;
            o.type = QStringLiteral("column");
            o.band = QStringLiteral("detail");
            o.props.set(QStringLiteral("x"), QString::number(x));
            o.props.set(QStringLiteral("width"), QStringLiteral("300"));
            o.props.set(QStringLiteral("height"), QString::number(def.bandHeight(QStringLiteral("detail")) - 8));
            // Widths of 300 at 0, 310, 620 leave small gaps and keep the definition's order
            // through the sort below.
            x += 310;
            L.columns.push_back(makeSlot(o));
            if (L.form) {
                Slot s = L.columns.back();
                s.y += L.headerUnits + 4;
                L.objects.push_back(std::move(s));
            }
        }
    }
    // Stable, so columns at the same x keep the definition's order. From here on the index in
    // columns is the grid's column number, in the model, the heading and slotOfColumn, so nothing
    // may reorder the list afterwards.
    std::stable_sort(L.columns.begin(), L.columns.end(), [](const Slot& a, const Slot& b) { return a.x < b.x; });
    // A total lines up as the values of the column it stands under, unless it says otherwise.
    std::vector<std::pair<double, double>> spans;
    for (const Slot& c : L.columns) spans.emplace_back(c.x, c.x + c.width);
    for (Slot& s : L.summary)
        if (s.isCompute() && s.obj.props.get(QStringLiteral("alignment")).isEmpty())
            if (const int at = dw::spanUnder(s.x, s.x + s.width, spans); at >= 0) s.align = L.columns[size_t(at)].align;
    // A form's objects stand where their coordinates put them, and widening them could cover a
    // neighbour; only grid columns get a minimum.
    if (!L.form)
        for (Slot& s : L.columns) s.minWidth = neededWidth(s);
    layout = std::move(L);
    standAlone = -1; // the expressions may have changed with it
}

// dataChanged compares this text from before and after buildLayout. A difference resets the model
// and lays the grid out anew; equal texts only refresh it and keep the operator's column widths. A
// property that changes which columns there are, their size or their way of editing therefore
// belongs in here, while a colour or a heading text can stay out.
QString DataWindow::Impl::structureKey() const
{
    QStringList parts{layout.presentation, QString::number(layout.zoom), QString::number(layout.rowHeight),
                      QString::number(layout.headerHeight), layout.readOnly ? QStringLiteral("ro") : QString()};
    for (const Slot& s : layout.columns)
        parts << QStringLiteral("%1:%2:%3:%4:%5:%6:%7")
                     .arg(s.obj.name)
                     .arg(s.width)
                     .arg(int(s.style))
                     .arg(s.protect.dflt, s.protect.expr.text(), s.obj.props.get(QStringLiteral("values")))
                     .arg(s.tabOrder)
              << s.visible.dflt + s.visible.expr.text();
    return parts.join(QLatin1Char('|'));
}

// Searches the list that is on screen, so a column that is not drawn gives null. The pointer leads
// into layout and holds only until the next buildLayout.
const Slot* DataWindow::Impl::slotFor(int column) const
{
    const auto& list = layout.form ? layout.objects : layout.columns;
    for (const Slot& s : list)
        if (s.column == column) return &s;
    return nullptr;
}

// closeEditor has to run while grid still points to the old view, because without a grid it
// returns before putting the editor aside. The old views are retired last: the new one first needs
// them to take over their place in the Tab order.
void DataWindow::Impl::rebuildView()
{
    closeEditor();
    // The old view may be the one handling the event that got here.
    auto retire = [this](QWidget* w) {
        if (!w) return;
        w->setParent(nullptr);
        putAside(w);
    };
    QWidget* oldGrid = grid;
    QWidget* oldSummary = summary;
    QWidget* oldForm = form;
    // Only one of grid and form is set afterwards. The other methods choose their path by testing
    // these two, so neither may keep an old pointer.
    grid = nullptr;
    summary = nullptr;
    form = nullptr;
    QWidget* view = nullptr;
    if (layout.form) {
        form = new DwFormView(this, q);
        box->addWidget(form);
        form->build();
        view = form;
    } else {
        // The model is made once and outlives the grid views; a change to a form and back finds it
        // again and only resets it.
        if (!model) model = new DwGridModel(this);
        model->resetAll();
        grid = new DwGridView(this, q);
        box->addWidget(grid, 1);
        summary = new DwSummaryBar(this, q);
        box->addWidget(summary);
        grid->applyLayout();
        view = grid;
    }
    // A new view joins the end of the window's Tab order: it takes the old
    // view's place, where the window put the grid.
    if (QWidget* old = oldGrid ? oldGrid : oldForm) rt::setTabOrder({old, view});
    retire(oldGrid);
    retire(oldSummary);
    retire(oldForm);
    q->setFocusProxy(view);
}

void DataWindow::Impl::applyScrollProps()
{
    // A position given through Modify is applied once and then answered by the view.
    auto* def = const_cast<Definition*>(q->definition());
    QAbstractScrollArea* area = grid ? static_cast<QAbstractScrollArea*>(grid) : form;
    if (!area) return;
    // A scroll bar clamps setValue to its present range, so the geometry is settled first;
    // otherwise a position far down would be cut to the old maximum.
    if (grid) grid->syncGeometries();
    for (const char* key : {"verticalscrollposition", "horizontalscrollposition"}) {
        const QString k = QString::fromLatin1(key);
        if (!def->dw.has(k)) continue;
        const int v = def->dw.getInt(k);
        def->dw.remove(k);
        if (k.startsWith(QLatin1Char('v')))
            area->verticalScrollBar()->setValue(unitsToPixelsY(v));
        else
            area->horizontalScrollBar()->setValue(unitsToPixelsX(v));
    }
}

// A form pages by one row. A grid moves its bar by the height of the viewport and then makes the
// first visible row current. The answer is the row reached, or 0 when there are no rows.
long DataWindow::Impl::scrollPage(int direction)
{
    if (q->RowCount() == 0) return 0;
    if (!grid) {
        q->ScrollToRow(q->GetRow() + direction);
        return q->GetRow();
    }
    QScrollBar* bar = grid->verticalScrollBar();
    bar->setValue(bar->value() + direction * grid->viewport()->height());
    const long top = grid->firstVisibleRow();
    if (top > 0 && top != q->GetRow()) {
        q->SetRow(top);
        // SetRow may have scrolled the grid, so the row is put back at the top.
        // rowViewportPosition counts from the visible edge: 60 there with the bar at 240 makes the
        // absolute position 300.
        grid->verticalScrollBar()->setValue(grid->rowViewportPosition(int(top - 1)) + bar->value());
    }
    return top;
}

// The step of Page Up and Page Down. 400 pixels with rows of 18 make 22. It is at least 1, so
// paging still moves in a very low grid, and a form moves by one row.
int DataWindow::Impl::visibleRows() const
{
    if (!grid) return 1;
    return std::max(1, grid->viewport()->height() / std::max(1, layout.rowHeight));
}

// ---- rows as drawn ----------------------------------------------------

Value DataWindow::Impl::evaluate(const Expression& e, long row) const
{
    // One context while the rows stay the same, so aggregates are summed once per change.
    const RowSet& rows = q->rows();
    // The revision tells whether rows changed since the context was made. dataChanged drops the
    // context too, so it is renewed after each reported change even when the revision is the same.
    if (!context || contextRows != &rows || contextRevision != rows.revision) {
        context = std::make_unique<BufferContext>(*q, rows.primary);
        contextRows = &rows;
        contextRevision = rows.revision;
    }
    return e.evaluate(*context, int(row));
}

// A result that is no number falls back to the stored default, and an empty default gives an
// invalid colour. A fraction is cut off before the number is read as a colour.
QColor DataWindow::Impl::rowColor(const RowProp& p, long row) const
{
    if (p.hasExpr()) {
        bool ok = false;
        const double n = evaluate(p.expr, row).toNumber(&ok);
        if (ok) return colorFromNumber(qint64(n));
    }
    return p.dflt.isEmpty() ? QColor() : numberColor(p.dflt);
}

// The result counts as a Boolean first, then as a number where 0 hides, then as a text where only
// "false" hides. A null result, or a row outside the rows such as in an empty grid, leaves the
// decision to the default, and that shows unless it is 0.
bool DataWindow::Impl::shown(long row, const Slot& s) const
{
    if (s.visible.hasExpr() && row >= 1 && row <= q->RowCount()) {
        const Value v = evaluate(s.visible.expr, row);
        if (v.type() == Value::Type::Boolean) return v.toBool();
        bool ok = false;
        const double n = v.toNumber(&ok);
        if (ok) return n != 0;
        if (!v.isNull()) return v.toString().compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
    }
    return s.visible.dflt != QLatin1String("0");
}

// The cheap tests that hold for the whole column come first, then the row's own visibility and
// protection. For protect, any number but 0 locks the item. The row has to be an existing one:
// protect is evaluated without a range check, and callers test for row 1 or above first.
bool DataWindow::Impl::editable(long row, const Slot& s) const
{
    if (layout.readOnly || !s.isColumn() || s.displayOnly || s.tabOrder == 0) return false;
    if (!shown(row, s)) return false;
    if (s.protect.hasExpr()) {
        bool ok = false;
        const Value v = evaluate(s.protect.expr, row);
        // toNumber is not called for a Boolean, so ok stays false for it; that is why the next
        // line asks for the type again.
        const double n = v.type() == Value::Type::Boolean ? (v.toBool() ? 1 : 0) : v.toNumber(&ok);
        if (v.type() == Value::Type::Boolean || ok) return n == 0;
    }
    return s.protect.dflt.trimmed().isEmpty() || s.protect.dflt.trimmed() == QLatin1String("0");
}

// Gives the text an editor starts with. Drop-downs and edits with a code table get the display
// text, which fillEditor looks up in the list; check boxes and radio buttons get the stored data,
// which it compares with their properties. Null items and places outside the rows or columns give
// an empty text.
QString DataWindow::Impl::editText(long row, int column) const
{
    if (row < 1 || row > q->RowCount() || column < 1 || column > q->columnCount()) return QString();
    const QString name = q->columnName(column);
    if (q->IsNull(row, name)) return QString();
    const Slot* s = slotFor(column);
    const bool coded = s
        && (s->style == EditStyle::Ddlb || s->style == EditStyle::Dddw
            || (s->style == EditStyle::Edit && s->obj.props.has(QStringLiteral("values"))));
    return coded ? q->LookUpDisplay(name, row) : q->GetItemString(row, name);
}

// The way back from editText: display text to data. The first entry with that display text wins. A
// text found in no entry is returned as it is and goes on to applyText unchanged.
QString DataWindow::Impl::dataText(const Slot& s, const QString& text) const
{
    if (s.style == EditStyle::Dddw) {
        DataCore* child = q->GetChild(s.obj.name);
        if (!child) return text;
        const QString shown = s.obj.props.get(QStringLiteral("dddw.displaycolumn"));
        const QString data = s.obj.props.get(QStringLiteral("dddw.datacolumn"));
        for (long r = 1; r <= child->RowCount(); ++r)
            if (child->GetItemString(r, shown) == text) return child->GetItemString(r, data);
        return text;
    }
    if (s.style == EditStyle::Ddlb || s.style == EditStyle::Edit) {
        const auto table = parseCodeTable(s.obj.props.get(QStringLiteral("values")));
        for (const auto& [display, data] : table)
            if (display == text) return data;
    }
    return text;
}

// A computed field without a known expression gives an empty text, as does a picture. Computed
// values go through evaluate and so share its context with the colours and the visibility of the
// rows.
QString DataWindow::Impl::shownText(long row, const Slot& s) const
{
    if (s.isColumn()) return q->displayText(row, s.column);
    if (s.isCompute()) {
        const Expression* e = q->computeExpression(s.obj.name);
        if (!e) return QString();
        const QString format = propDefault(s.obj.props.get(QStringLiteral("format")));
        const Value v = evaluate(*e, row);
        return format.isEmpty() ? v.toString() : formatValue(v, format);
    }
    if (s.obj.type == QLatin1String("text")) return propDefault(s.obj.props.get(QStringLiteral("text")));
    return QString();
}

// standAlone is -1 for not known, 0 for no and 1 for yes. buildLayout sets it back to -1, so the
// expressions are walked once for each layout at the most.
bool DataWindow::Impl::rowsStandAlone() const
{
    if (standAlone < 0) standAlone = readRowsStandAlone();
    return standAlone == 1;
}

bool DataWindow::Impl::readRowsStandAlone() const
{
    // Computed fields are followed through the names they read, each once.
    QSet<QString> seen;
    const std::function<bool(const Expression&)> alone = [&](const Expression& e) {
        if (e.readsOtherRows()) return false;
        for (const QString& name : e.names()) {
            const QString key = name.toLower();
            if (seen.contains(key)) continue;
            // Marked before the descent, so two computed fields that name each other end here
            // instead of recursing without end. Skipping a name seen before loses nothing: had it
            // failed, the whole walk would have answered false already.
            seen.insert(key);
            const Expression* c = q->computeExpression(name);
            if (c && !alone(*c)) return false;
        }
        return true;
    };
    // What is drawn for each row is asked: the detail colour and the detail band's slots. The
    // summary is left out, as its values do not belong to a single row.
    const auto propAlone = [&](const RowProp& p) { return !p.hasExpr() || alone(p.expr); };
    if (!propAlone(layout.detailColor)) return false;
    for (const Slot& s : layout.columns) {
        if (!propAlone(s.color) || !propAlone(s.background) || !propAlone(s.protect) || !propAlone(s.visible)) return false;
        if (const Expression* c = s.isCompute() ? q->computeExpression(s.obj.name) : nullptr; c && !alone(*c)) return false;
    }
    return true;
}

// ---- the edit ---------------------------------------------------------

QWidget* DataWindow::Impl::createEditor(const Slot& s, QWidget* parent)
{
    // Builds the widget for the slot's edit style and leaves it empty; openEditor fills it. Typing
    // is wired to edited and a finished choice to picked. Each connection has the widget itself as
    // its context, so it ends when the widget is deleted.
    QWidget* w = nullptr;
    const Props& p = s.obj.props;
    switch (s.style) {
    case EditStyle::Edit: {
        auto* e = new QLineEdit(parent);
        e->setFrame(false);
        if (s.limit > 0) e->setMaxLength(s.limit);
        if (isYes(p.get(QStringLiteral("edit.password")))) e->setEchoMode(QLineEdit::Password);
        e->setAlignment(s.align | Qt::AlignVCenter);
        QObject::connect(e, &QLineEdit::textEdited, e, [this, e](const QString& t) { edited(e, t); });
        w = e;
        break;
    }
    case EditStyle::Ddlb:
    case EditStyle::Dddw: {
        auto* c = new QComboBox(parent);
        c->setEditable(s.allowEdit);
        // Without this, Enter in an editable combo would add the typed text to its list.
        c->setInsertPolicy(QComboBox::NoInsert);
        if (s.style == EditStyle::Ddlb) {
            for (const auto& [display, data] : parseCodeTable(p.get(QStringLiteral("values")))) c->addItem(display, data);
        } else if (DataCore* child = q->GetChild(s.obj.name)) {
            const QString shown = p.get(QStringLiteral("dddw.displaycolumn"));
            const QString data = p.get(QStringLiteral("dddw.datacolumn"));
            for (long r = 1; r <= child->RowCount(); ++r)
                c->addItem(child->GetItemString(r, shown), child->GetItemString(r, data));
        }
        // activated comes from the operator's choice only, not from setCurrentIndex, so filling
        // the combo does not count as picking.
        QObject::connect(c, &QComboBox::activated, c, [this, c](int) { picked(c); });
        if (QLineEdit* e = c->lineEdit()) {
            e->setMaxLength(s.limit > 0 ? s.limit : 32767);
            QObject::connect(e, &QLineEdit::textEdited, c, [this, c](const QString& t) { edited(c, t); });
        }
        w = c;
        break;
    }
    case EditStyle::CheckBox: {
        auto* b = new QCheckBox(p.get(QStringLiteral("checkbox.text")), parent);
        // The data for on and off travel with the box, so fillEditor and editorText can work
        // without the slot.
        b->setProperty("dwOn", p.get(QStringLiteral("checkbox.on")));
        b->setProperty("dwOff", p.get(QStringLiteral("checkbox.off")));
        QObject::connect(b, &QCheckBox::clicked, b, [this, b] { picked(b); });
        w = b;
        break;
    }
    case EditStyle::Radio: {
        auto* box = new QWidget(parent);
        auto* grid = new QGridLayout(box);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setSpacing(2);
        auto* group = new QButtonGroup(box);
        // At least 1, because it divides below. With 3 across, the fifth button has i = 4 and
        // lands in row 1, column 1, both counted from 0.
        const int across = std::max(1, p.getInt(QStringLiteral("radiobuttons.columns"), 1));
        int i = 0;
        for (const auto& [display, data] : parseCodeTable(p.get(QStringLiteral("values")))) {
            auto* r = new QRadioButton(display, box);
            r->setProperty(kDataProp, data);
            r->setFont(s.font);
            group->addButton(r, i);
            grid->addWidget(r, i / across, i % across);
            // Each button receives its keys and clicks itself, so a filter on the surrounding box
            // would miss them. The line edit inside a combo gets its own filter below for the same
            // reason.
            r->installEventFilter(filter);
            ++i;
        }
        QObject::connect(group, &QButtonGroup::idClicked, box, [this, box](int) { picked(box); });
        w = box;
        break;
    }
    }
    w->setObjectName(s.obj.name);
    // This property marks the widget as an editor: editorOf climbs from the clicked part to the
    // first widget that has it, and the filter then reads item name and column number from that
    // widget.
    w->setProperty(kColumnProp, s.column);
    w->setFont(s.font);
    w->installEventFilter(filter);
    if (QLineEdit* e = lineEditOf(w); e && e != w) e->installEventFilter(filter);
    return w;
}

// The text must be of the kind editText gives. While filling is above 0, edited and picked ignore
// signals, so a value set by code does not look typed. It is a count and not a flag, so an inner
// fill does not end the outer one.
void DataWindow::Impl::fillEditor(QWidget* w, const QString& text)
{
    ++filling;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // A text not in the list gives index -1, which clears the choice. An editable combo still
        // shows such a text through setEditText.
        c->setCurrentIndex(c->findText(text, Qt::MatchExactly));
        if (c->isEditable()) c->setEditText(text);
    } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
        b->setChecked(text == b->property("dwOn").toString());
    } else if (auto* group = w->findChild<QButtonGroup*>()) {
        // An exclusive group does not let its checked button be unchecked. Without lifting that
        // for a moment, a value that matches no button would leave the old choice standing.
        group->setExclusive(false);
        for (QAbstractButton* r : group->buttons()) r->setChecked(r->property(kDataProp).toString() == text);
        group->setExclusive(true);
    }
    --filling;
}

// Edits and combos give what is shown, check boxes and radio buttons give the data behind it. That
// is why dataText translates only for drop-downs and edits. A null widget and a group with nothing
// checked give an empty text.
QString DataWindow::Impl::editorText(const QWidget* w) const
{
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    if (auto* b = qobject_cast<const QCheckBox*>(w)) return b->property(b->isChecked() ? "dwOn" : "dwOff").toString();
    if (auto* group = w ? w->findChild<QButtonGroup*>() : nullptr)
        return group->checkedButton() ? group->checkedButton()->property(kDataProp).toString() : QString();
    return QString();
}

// Makes the editor fit the current item: one left on another item is closed, and a new one is made
// in the grid or borrowed from the form, where the widgets already exist. An item that takes no
// input gets none, so callers look at editor afterwards. Without focus the keyboard stays where it
// is.
void DataWindow::Impl::openEditor(bool focus)
{
    const long row = q->GetRow();
    const int col = q->GetColumn();
    if (editor && (editRow != row || editCol != col)) closeEditor();
    const Slot* s = slotFor(col);
    if (row < 1 || !s || !editable(row, *s)) return;
    if (!editor) {
        if (grid) {
            editor = createEditor(*s, grid->viewport());
            // Tab reaches the edit through the grid's order only: from
            // Qt's chain it would be entered past the grid's own stop.
            QList<QWidget*> parts = editor->findChildren<QWidget*>();
            parts << editor;
            for (QWidget* part : parts)
                if (part->focusPolicy() & Qt::TabFocus) part->setFocusPolicy(Qt::ClickFocus);
        } else if (form) {
            editor = form->widgetOf(col);
            if (!editor) return;
        } else {
            return;
        }
        editRow = row;
        editCol = col;
        dirty = false;
        fillEditor(editor, editText(row, col));
    }
    if (grid) {
        // Done on each call and not only for a new editor, because the cell may have moved under
        // one that stays open.
        grid->placeEditor();
        editor->show();
    }
    if (focus) focusEditor();
}

// Drops typed text without accepting it; a caller that wants to keep it runs AcceptText first. A
// form's widget stays in place, as only an edit inside the grid's viewport is put aside.
void DataWindow::Impl::closeEditor()
{
    QPointer<QWidget> w = editor;
    // Cleared before the focus moves below, because moving it runs other handlers, and those must
    // no longer find this editor or its pending text.
    editor = nullptr;
    dirty = false;
    if (!w || !grid || w->parentWidget() != grid->viewport()) return;
    // Keep the focus in the grid while its edit goes away.
    if (w->isAncestorOf(QApplication::focusWidget()) || w->hasFocus()) {
        closing = true;
        grid->setFocus();
        closing = false;
    }
    putAside(w);
}

// The widget may be the one whose event is being handled, so it is hidden now and deleted later.
// deleteLater alone would not do: a message box opened by a callback runs its own event loop,
// which would delete an editor put aside there while its handler still waits below. While a Busy
// guard lives, the deletion is therefore left to it.
void DataWindow::Impl::putAside(QWidget* w)
{
    retired.erase(std::remove_if(retired.begin(), retired.end(), [](const QPointer<QWidget>& p) { return p.isNull(); }),
                  retired.end());
    w->hide();
    retired.push_back(w);
    if (busy == 0) w->deleteLater();
}

// Guards nest, for instance when a key leads to AcceptText. Only the outermost one, which brings
// the count to 0, lets go of what was put aside.
DataWindow::Impl::Busy::~Busy()
{
    if (--d.busy > 0) return;
    for (const QPointer<QWidget>& w : d.retired)
        if (w) w->deleteLater();
}

void DataWindow::Impl::focusEditor()
{
    if (!editor) return;
    QLineEdit* e = lineEditOf(editor);
    if (!e) {
        editor->setFocus(Qt::OtherFocusReason);
        return;
    }
    e->setFocus(Qt::OtherFocusReason);
    // Selected, what is typed next replaces the item instead of joining it.
    if (const Slot* s = slotFor(editCol); s && s->autoSelect) e->selectAll();
}

// Pending text wins over the data: the editor is filled again only when nothing has been typed in
// it.
void DataWindow::Impl::refreshEditor()
{
    if (editor && !dirty) fillEditor(editor, editText(editRow, editCol));
}

// A late signal from an editor that has been put aside must not mark its successor as changed,
// hence the comparison with editor.
void DataWindow::Impl::edited(QWidget* w, const QString& text)
{
    if (filling || w != editor) return;
    Busy guard(*this);
    dirty = true;
    q->editChanged(editRow, q->columnName(editCol), text);
}

// A choice is finished with one click or key, so it is accepted at once, while typed text waits
// until the item is left.
void DataWindow::Impl::picked(QWidget* w)
{
    if (filling || w != editor) return;
    Busy guard(*this);
    dirty = true;
    q->AcceptText();
}

// True keeps the event from the editor. Key presses go to handleKey first, and the editor gets
// those it declines, such as letters and the cursor keys inside a text.
bool EditorFilter::eventFilter(QObject* o, QEvent* e)
{
    switch (e->type()) {
    case QEvent::KeyPress:
        // editorKey names the press that was just let through to the editor; the next press or
        // release clears it, so it does not outlive that event.
        d_->editorKey = nullptr;
        if (d_->forwarding) return false;
        if (d_->handleKey(static_cast<QKeyEvent*>(e), true)) return true;
        d_->editorKey = e;
        return false;
    case QEvent::KeyRelease: d_->editorKey = nullptr; return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(e);
        QWidget* w = editorOf(o);
        if (!w || me->button() != Qt::LeftButton) return false;
        const QPoint at = static_cast<QWidget*>(o)->mapTo(d_->q, me->position().toPoint());
        // A form's editors show the current row. In a grid the open editor sits on the row being
        // edited, whatever the pointer's position says.
        const long row = d_->form ? d_->q->GetRow() : d_->editRow;
        const QPoint units(d_->layout.fromPixelsX(at.x()), d_->layout.fromPixelsY(at.y()));
        if (e->type() == QEvent::MouseButtonDblClick) {
            d_->doublePress(units, row, w->objectName());
            return false;
        }
        // A refused press is kept from the editor as well, or the cursor would move into an item
        // that the grid did not enter.
        if (!d_->press(units, row, w->objectName(), w->property(kColumnProp).toInt())) return true;
        // The click that gives such an edit the keyboard leaves its text
        // selected (the press selected it), not a cursor where it fell.
        const Slot* s = d_->slotFor(w->property(kColumnProp).toInt());
        d_->selectingPress = s && s->autoSelect && qobject_cast<QLineEdit*>(w) && w == d_->editor;
        return d_->selectingPress;
    }
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        // The editor did not see the press, so it must not see the moves and the release that
        // belong to it; a small drag would replace the selected text by a new selection.
        if (!d_->selectingPress) return false;
        if (e->type() == QEvent::MouseButtonRelease)
            d_->selectingPress = false;
        else if (!(static_cast<QMouseEvent*>(e)->buttons() & Qt::LeftButton))
            return false;
        return true;
    default: return false;
    }
}

// ---- operator actions -------------------------------------------------

QPoint DataWindow::Impl::unitsOf(const QWidget* from, const QPoint& pos) const
{
    const QPoint p = from->mapTo(q, pos);
    return QPoint(layout.fromPixelsX(p.x()), layout.fromPixelsY(p.y()));
}

// Parents are followed across window borders, so the open list of a combo counts as inside.
// QWidget::isAncestorOf stops at the window and would say no.
bool DataWindow::Impl::contains(const QWidget* w) const
{
    for (; w; w = w->parentWidget())
        if (w == q) return true;
    return false;
}

// The order matters: the window's callback may refuse with 1, then pending text of another item is
// accepted, then the current item moves, and only then does the editor open. False tells the
// caller to swallow the click. A row of 0 or less is outside the rows and ends after the callback;
// a column of 0 changes only the row.
bool DataWindow::Impl::press(const QPoint& units, long row, const QString& name, int column)
{
    Busy guard(*this);
    if (q->clicked(units.x(), units.y(), row, name) == 1) return false;
    if (row <= 0) return true;
    if (editor && dirty && (row != editRow || (column > 0 && column != editCol)) && q->AcceptText() != 1) return false;
    if (column > 0) {
        if (q->setCurrentItem(row, column) != 1) return false;
    } else if (row != q->GetRow() && q->SetRow(row) != 1) {
        return false;
    }
    openEditor(true);
    // An item without an editor leaves the keyboard on the view, so the arrow keys go on working
    // there.
    if (!editor) {
        if (grid)
            grid->setFocus();
        else if (form)
            form->setFocus();
    }
    return true;
}

// The callback may open a window or change the definition, so the guard keeps widgets put aside
// meanwhile from being deleted.
void DataWindow::Impl::doublePress(const QPoint& units, long row, const QString& name)
{
    Busy guard(*this);
    q->doubleClicked(units.x(), units.y(), row, name);
}

// True means the key is used up. The window's callback comes first, then opening a drop-down, then
// the grid's own keys. inEditor leaves Left and Right to the cursor in the text; on a bare cell
// they change the column.
bool DataWindow::Impl::handleKey(QKeyEvent* e, bool inEditor)
{
    Busy guard(*this);
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    if (q->keyDown(key, mods) == 1) return true;
    // A drop-down item opens from the keyboard wherever the grid has it,
    // in its edit or on the cell.
    if (opensDropDown(key, mods)) {
        if (!editor) openEditor(false);
        if (auto* c = qobject_cast<QComboBox*>(editor.data()); c && !c->view()->isVisible()) {
            focusEditor();
            c->showPopup();
            return true;
        }
    }
    // While the list is open, arrows and Enter choose in it; without this test Down would go to
    // the next row instead.
    if (auto* c = qobject_cast<QComboBox*>(editor.data()); c && c->view()->isVisible()) return false;
    // Shift is not counted, as Shift+Tab has to stay a plain Tab. It can arrive as Backtab or as
    // Tab with the Shift flag, and both go back.
    const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier));
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The grid's own Enter goes down a row; windows that want the next
        // column take processEnter and send a Tab.
        if (q->processEnter() == 1) return true;
        moveRow(1);
        return true;
    case Qt::Key_Tab:
        if (!plain) return false;
        tab(mods & Qt::ShiftModifier ? -1 : 1);
        return true;
    case Qt::Key_Backtab:
        if (!plain) return false;
        tab(-1);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!plain) return false;
        moveRow(key == Qt::Key_Up ? -1 : 1);
        return true;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: moveRow((key == Qt::Key_PageUp ? -1 : 1) * long(visibleRows())); return true;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!(mods & Qt::ControlModifier)) return false;
        // moveRow clamps its target, so a step as large as the row count reaches the first or the
        // last row from wherever it starts.
        moveRow(key == Qt::Key_Home ? -q->RowCount() : q->RowCount());
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (inEditor || !plain) return false;
        moveColumn(key == Qt::Key_Left ? -1 : 1);
        return true;
    default: return false;
    }
}

// Key releases are left out, so one stroke of Tab counts once.
QKeyEvent* tabPress(QEvent* e)
{
    if (e->type() != QEvent::KeyPress) return nullptr;
    auto* k = static_cast<QKeyEvent*>(e);
    return k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab ? k : nullptr;
}

// Refused text keeps everything where it is. Otherwise there are three ways on: from a grid item
// without input into the row's items, from item to item through moveColumn, or out of the control
// through focusPast when no item is left or none takes input.
void DataWindow::Impl::tab(int step)
{
    if (q->AcceptText() != 1) return;
    // A grid that takes no input is one stop of the window's Tab order; one
    // that takes input is left past its last item (its first, going back):
    // a form's, or the last row's of a grid of rows.
    const long row = q->GetRow();
    const auto& items = layout.form ? layout.objects : layout.columns;
    const bool input = row >= 1 && std::any_of(items.begin(), items.end(), [&](const Slot& s) { return editable(row, s); });
    // On a grid's item that takes none, Tab goes into the row's items first.
    const Slot* current = slotFor(q->GetColumn());
    if (input && !layout.form && (!current || !editable(row, *current))) {
        enter(step > 0);
        openEditor(true);
        return;
    }
    if (input && moveColumn(step)) return;
    QWidget* view = grid ? static_cast<QWidget*>(grid) : form;
    if (view) focusPast(view, q, step > 0);
}

std::vector<const Slot*> DataWindow::Impl::tabOrder() const
{
    // Tab order: tabsequence where given; then a grid's columns left to
    // right, a form's items top to bottom and left to right.
    std::vector<const Slot*> order;
    for (const Slot& s : layout.form ? layout.objects : layout.columns)
        if (s.isColumn()) order.push_back(&s);
    const bool byLines = layout.form;
    std::stable_sort(order.begin(), order.end(), [byLines](const Slot* a, const Slot* b) {
        // An item without a number sorts as INT_MAX, after those that have one: 20, 0, 10 come out
        // as 10, 20, 0. Items that take no input are in the list too, and callers skip them with
        // editable.
        const int ta = a->tabOrder > 0 ? a->tabOrder : INT_MAX, tb = b->tabOrder > 0 ? b->tabOrder : INT_MAX;
        if (ta != tb) return ta < tb;
        if (byLines && a->y != b->y) return a->y < b->y;
        return a->x < b->x;
    });
    return order;
}

void DataWindow::tabInto(bool forward)
{
    // The current item is chosen before the focus arrives, which the focus proxy passes on to the
    // view.
    p_->enter(forward);
    setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

// Going forward takes the row's first item that accepts input, going back its last. No editor is
// opened here, and a row without such an item keeps its current column.
void DataWindow::Impl::enter(bool forward)
{
    const long row = q->GetRow();
    if (row < 1) return;
    std::vector<const Slot*> order = tabOrder();
    if (!forward) std::reverse(order.begin(), order.end());
    const auto first = std::find_if(order.begin(), order.end(), [&](const Slot* s) { return editable(row, *s); });
    if (first != order.end() && (*first)->column != q->GetColumn()) q->SetColumn((*first)->column);
}

// False means there is no further item, and tab then leaves the control. Refused text or a refused
// change of row answers true: the key is used up and the keyboard has to stay.
bool DataWindow::Impl::moveColumn(int step)
{
    if (q->AcceptText() != 1) return true;
    long row = q->GetRow();
    if (row < 1) return false;
    const std::vector<const Slot*> order = tabOrder();
    if (order.empty()) return false;
    const bool any = std::any_of(order.begin(), order.end(), [&](const Slot* s) { return editable(row, *s); });
    const int n = int(order.size());
    int i = 0;
    while (i < n && order[size_t(i)]->column != q->GetColumn()) ++i;
    // A current column outside the order starts just beyond one end, so the first step lands on
    // the first item, or on the last one going back.
    if (i == n) i = step > 0 ? -1 : n;
    // The bound ends the search in rows that take no input instead of walking through all of them:
    // with 3 columns it stops after 8 steps.
    for (int guard = 0; guard < 2 * n + 2; ++guard) {
        i += step;
        // Past the end of a row the search goes on in the next one: from the last of 3 items in
        // row 2, a step forward gives i = 3, so row becomes 3 and i becomes 0. Beyond the first or
        // last row there is nothing more.
        if (i < 0 || i >= n) {
            if (row + step < 1 || row + step > q->RowCount()) return false;
            row += step;
            i = step > 0 ? 0 : n - 1;
        }
        // When nothing in the starting row takes input, each column is a stop, so the arrow keys
        // can still walk over the cells.
        if (!any || editable(row, *order[size_t(i)])) break;
    }
    if (row != q->GetRow() && q->SetRow(row) != 1) return true;
    q->SetColumn(order[size_t(i)]->column);
    openEditor(true);
    return true;
}

void DataWindow::Impl::moveRow(long delta)
{
    // The test for no rows has to come before the clamp below, whose upper limit must not be less
    // than 1.
    if (q->RowCount() == 0 || q->AcceptText() != 1) return;
    const long target = std::clamp(q->GetRow() + delta, 1L, q->RowCount());
    if (target != q->GetRow()) q->SetRow(target);
    openEditor(true);
    if (!editor && grid) grid->setFocus();
}

// Makes the view follow the row and column that the data side calls current. The focus is looked
// up first, because accepting text and closing the editor can move it. The new editor takes the
// keyboard only if this control had it, so a row changed by code does not pull it away from
// another control.
void DataWindow::Impl::syncCurrent(bool scroll)
{
    const long row = q->GetRow();
    const int col = q->GetColumn();
    const bool hadFocus = contains(QApplication::focusWidget());
    if (editor && (editRow != row || editCol != col)) {
        // Moved by code: a pending edit goes in first, or is dropped.
        if (dirty && !accepting) q->AcceptText();
        closeEditor();
    }
    if (grid) {
        if (row >= 1 && row <= model->rowCount()) {
            const int slot = layout.slotOfColumn(col);
            const QModelIndex idx = model->index(int(row - 1), std::max(slot, 0));
            // NoUpdate moves the current cell and leaves the selection as it is.
            grid->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
            // When the current column is not drawn, the row is still brought into sight, and the
            // leftmost visible column is named as target so that the grid does not move sideways.
            if (scroll && slot >= 0)
                grid->scrollTo(idx);
            else if (scroll)
                grid->scrollTo(idx.siblingAtColumn(std::max(grid->columnAt(0), 0)));
        }
    } else if (form) {
        form->refresh();
    }
    openEditor(hadFocus);
}

// ---- DataWindow ---------------------------------------------------------

DataWindow::DataWindow(QWidget* parent) : QWidget(parent), p_(std::make_unique<Impl>(this))
{
    p_->box = new QVBoxLayout(this);
    p_->box->setContentsMargins(0, 0, 0, 0);
    p_->box->setSpacing(0);
    // The filter must exist before any editor, since createEditor installs it, and the layout
    // before the views, since rebuildView reads from it whether to make a grid or a form.
    p_->filter = new EditorFilter(p_.get(), this);
    p_->buildLayout();
    p_->rebuildView();
    // A null widget on the new side means the focus left the application, for example for another
    // program's window. The operator has not gone on to another control then, so the text stays
    // pending.
    p_->focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // Leaving the control puts a pending edit into its item.
        if (!p_ || p_->accepting || !p_->dirty || !old || !now) return;
        if (!p_->contains(old) || p_->contains(now)) return;
        AcceptText();
    });
    connect(this, &QObject::objectNameChanged, this, [this](const QString& n) { name_ = n; });
}

// The focus watch goes first, as deleting views moves the focus and would call it in the middle of
// this. The views are deleted here, before the model they show and while p_ still stands; left to
// QWidget's destructor they would go after p_ is gone.
DataWindow::~DataWindow()
{
    disconnect(p_->focusWatch);
    p_->editor = nullptr;
    // Old views put aside have no parent any more, so nothing else would delete them at this
    // point. The list is emptied before the deletes start.
    for (const QPointer<QWidget>& w : std::exchange(p_->retired, {})) delete w;
    delete p_->grid;
    delete p_->form;
    delete p_->summary;
    delete p_->model;
    p_->grid = nullptr;
    p_->form = nullptr;
    p_->summary = nullptr;
    p_->model = nullptr;
}

// With an editor open this is the text in it, accepted or not; otherwise it is the text an editor
// would start with.
QString DataWindow::GetText() const
{
    if (p_->editor) return p_->editorText(p_->editor);
    return p_->editText(GetRow(), GetColumn());
}

// The text counts as typed: it is pending until AcceptText and can still be refused there. The
// edit callback is not run for it. An item that takes no input answers -1.
int DataWindow::SetText(const QString& text)
{
    p_->openEditor(false);
    if (!p_->editor) return -1;
    p_->fillEditor(p_->editor, text);
    p_->dirty = true;
    return 1;
}

bool DataWindow::hasTypedText() const { return p_->editor && p_->dirty; }

// The text stays visible but is no longer pending, so the next refreshEditor replaces it by the
// item's value.
void DataWindow::forgetTyping() { p_->dirty = false; }

// Compares the nearest Window above each widget. A message box is ruled out first, because its
// parents can lead to the same Window and AcceptText would take the keyboard from it. Without a
// Window above this control the answer is false.
bool DataWindow::inOwnWindow(const QWidget* w) const
{
    if (!w || qobject_cast<const QMessageBox*>(w->window())) return false;
    const auto ownerOf = [](const QWidget* c) -> const QWidget* {
        for (; c; c = c->parentWidget())
            if (qobject_cast<const Window*>(c)) return c;
        return nullptr;
    };
    const QWidget* mine = ownerOf(this);
    return mine && ownerOf(w) == mine;
}

// Answers 1 when nothing is pending or the text went in. Otherwise applyText's answer is passed
// on, and the text stays in the editor, still pending. accepting makes a call from within
// applyText answer 1 at once, so its callbacks and redraws do not apply the same text twice.
int DataWindow::AcceptText()
{
    if (!p_->editor || !p_->dirty || p_->accepting) return 1;
    const Slot* s = p_->slotFor(p_->editCol);
    if (!s) return 1;
    const QString data = p_->dataText(*s, p_->editorText(p_->editor));
    Impl::Busy guard(*p_);
    // A refusal's box takes the keyboard and gives it back only when its
    // window is active again: whether the cell had it is known only now.
    const bool held = p_->contains(QApplication::focusWidget());
    p_->accepting = true;
    // The editor's own place and not the current one: syncCurrent calls this when the current row
    // has already moved on.
    const int r = applyText(p_->editRow, p_->editCol, data);
    p_->accepting = false;
    if (r == 1) {
        p_->dirty = false;
        // The item may give its value back in another form than it was typed, so the editor is
        // filled again from the data.
        p_->refreshEditor();
        return r;
    }
    // The keyboard goes back into the refused item, also when leaving the
    // grid for another control of its window (a click on 保存) raised the
    // refusal: the next keys correct it there. A click into another window
    // keeps its keyboard.
    if (p_->editor && (held || p_->contains(QApplication::focusWidget()) || inOwnWindow(QApplication::focusWidget())))
        p_->focusEditor();
    // In every cell, what is typed after a refusal replaces the refused
    // text instead of joining it.
    if (QLineEdit* e = lineEditOf(p_->editor)) e->selectAll();
    return r;
}

// start counts from 1, and both numbers are cut to the text: in abcde, start 4 and length 10
// select de and answer 2. Without a text editor the answer is -1.
int DataWindow::SelectText(int start, int length)
{
    QLineEdit* e = lineEditOf(p_->editor);
    if (!e) return -1;
    const int n = int(e->text().size());
    const int from = std::clamp(start - 1, 0, n);
    e->setSelection(from, std::clamp(length, 0, n - from));
    return int(e->selectedText().size());
}

QString DataWindow::SelectedText() const
{
    QLineEdit* e = lineEditOf(p_->editor);
    return e ? e->selectedText() : QString();
}

QWidget* DataWindow::editWidget() const { return p_->editor; }

long DataWindow::ScrollNextPage() { return p_->preview ? p_->preview->ScrollNextPage() : p_->scrollPage(1); }
long DataWindow::ScrollPriorPage() { return p_->preview ? p_->preview->ScrollPriorPage() : p_->scrollPage(-1); }

// Row 0 asks for a heading by the name of its heading object, any other row for a cell by the name
// of its column. The result is moved from the viewport's coordinates into this widget's. A hidden
// heading, an unknown name or a row out of range gives an empty rectangle, and a form answers for
// row 0 and its current row only.
QRect DataWindow::itemRect(long row, const QString& name) const
{
    if (p_->grid) {
        const auto& cols = p_->layout.columns;
        for (size_t i = 0; i < cols.size(); ++i) {
            // Columns without a heading object have an empty headerName, so an empty name would
            // match the first of them.
            if (row == 0 && cols[i].headerName.compare(name, Qt::CaseInsensitive) == 0 && !name.isEmpty()) {
                QHeaderView* h = p_->grid->horizontalHeader();
                if (h->isHidden()) return QRect();
                const QRect r(h->sectionViewportPosition(int(i)), 0, h->sectionSize(int(i)), h->height());
                return QRect(h->viewport()->mapTo(this, r.topLeft()), r.size());
            }
            if (row > 0 && row <= RowCount() && cols[i].obj.name.compare(name, Qt::CaseInsensitive) == 0) {
                const QRect r = p_->grid->visualRect(p_->model->index(int(row - 1), int(i)));
                return QRect(p_->grid->viewport()->mapTo(this, r.topLeft()), r.size());
            }
        }
        return QRect();
    }
    if (p_->form && (row == 0 || row == GetRow())) {
        const QRect r = p_->form->itemRect(name);
        if (r.isEmpty()) return r;
        return QRect(p_->form->widget()->mapTo(this, r.topLeft()), r.size());
    }
    return QRect();
}

QString DataWindow::GetObjectAtPointer() const { return objectAt(mapFromGlobal(QCursor::pos())); }
QString DataWindow::GetBandAtPointer() const { return bandAt(mapFromGlobal(QCursor::pos())); }

namespace {
QString atRow(const QString& name, long row) { return name + QLatin1Char('\t') + QString::number(row); }
} // namespace

// Heading, rows and summary bar are asked in turn, each in its own coordinates. A heading is
// reported with the first visible row, a total with the last visible one and a cell with its own.
// Outside the control, during a preview or on a cell hidden in its row the answer is empty.
QString DataWindow::objectAt(const QPoint& pos) const
{
    if (!rect().contains(pos) || p_->preview) return QString();
    const Layout& L = p_->layout;
    if (DwGridView* g = p_->grid) {
        QHeaderView* h = g->horizontalHeader();
        const QPoint inHeader = h->viewport()->mapFrom(this, pos);
        if (h->isVisible() && h->viewport()->rect().contains(inHeader)) {
            const int section = h->logicalIndexAt(inHeader);
            const QString name = section >= 0 ? L.columns[size_t(section)].headerName : QString();
            return name.isEmpty() ? QString() : atRow(name, g->firstVisibleRow());
        }
        const QPoint inRows = g->viewport()->mapFrom(this, pos);
        if (g->viewport()->rect().contains(inRows)) {
            const int r = g->rowAt(inRows.y());
            const int section = r >= 0 ? g->columnAt(inRows.x()) : -1;
            if (section < 0) return QString();
            const Slot& s = L.columns[size_t(section)];
            return p_->shown(r + 1, s) ? atRow(s.obj.name, r + 1) : QString();
        }
        if (DwSummaryBar* bar = p_->summary; bar && bar->isVisible()) {
            const QPoint inBar = bar->mapFrom(this, pos);
            if (bar->rect().contains(inBar)) {
                // Totals are placed in the definition's coordinates while the bar stays still as
                // the grid scrolls. Scrolled by 50 with the viewport at x 20 the shift is 30, so a
                // total at 100 is looked for at 70.
                const int shift = g->horizontalScrollBar()->value() - g->viewport()->x();
                const dw::SummaryRows rows = dw::summaryRows(L);
                // Runs backwards, so of two totals that overlap the later one answers.
                for (size_t k = L.summary.size(); k-- > 0;) {
                    const Slot& s = L.summary[k];
                    // A line of totals answers over the whole line's height, one of several lines over its own.
                    const QRect r(L.scaleX(s.x) - shift, rows.oneLine ? 0 : rows.spans[k].first, L.scaleX(s.width),
                                  rows.oneLine ? bar->height() : rows.spans[k].second);
                    if (r.contains(inBar)) return atRow(s.obj.name, g->lastVisibleRow());
                }
            }
        }
        return QString();
    }
    if (DwFormView* f = p_->form) {
        const QString name = f->objectAt(f->canvasPoint(this, pos));
        if (name.isEmpty()) return QString();
        return atRow(name, GetRow());
    }
    return QString();
}

// Heading and summary are tested first because the rows take all that is left: the space below the
// last row also counts as detail and is given the last visible row.
QString DataWindow::bandAt(const QPoint& pos) const
{
    if (!rect().contains(pos) || p_->preview) return QString();
    if (DwGridView* g = p_->grid) {
        QHeaderView* h = g->horizontalHeader();
        if (h->isVisible() && h->viewport()->rect().contains(h->viewport()->mapFrom(this, pos)))
            return atRow(QStringLiteral("header"), g->firstVisibleRow());
        if (DwSummaryBar* bar = p_->summary; bar && bar->isVisible() && bar->rect().contains(bar->mapFrom(this, pos)))
            return atRow(QStringLiteral("summary"), g->lastVisibleRow());
        const QPoint inRows = g->viewport()->mapFrom(this, pos);
        const int r = g->rowAt(inRows.y());
        return atRow(QStringLiteral("detail"), r >= 0 ? r + 1 : g->lastVisibleRow());
    }
    if (DwFormView* f = p_->form) {
        // Bands follow each other down the canvas: header, detail, summary, footer.
        const Layout& L = p_->layout;
        // The zoom is taken out before the change to units, as band heights know nothing of it:
        // 300 pixels at zoom 150 are 200 at 100.
        const int y = L.fromPixelsY(f->canvasPoint(this, pos).y() * 100 / std::max(1, L.zoom));
        const Definition& def = *definition();
        int top = 0;
        for (const QString& band :
             {QStringLiteral("header"), QStringLiteral("detail"), QStringLiteral("summary"), QStringLiteral("footer")}) {
            top += def.bandHeight(band);
            if (y < top) return atRow(band, GetRow());
        }
        return atRow(QStringLiteral("footer"), GetRow());
    }
    return QString();
}

// An open preview answers in place of the views behind it. Otherwise positions come from the
// scroll bars, in the units applyScrollProps takes them in, and a form names its current row as
// both first and last. Keys are compared in lower case; an unknown one gives the fallback.
QString DataWindow::viewProperty(const QString& key, const QString& fallback) const
{
    if (const dw::PrintPreview* pv = p_->preview) {
        if (key == QLatin1String("firstrowonpage")) return QString::number(pv->firstRowOnPage());
        if (key == QLatin1String("lastrowonpage")) return QString::number(pv->lastRowOnPage());
        if (key == QLatin1String("verticalscrollposition")) return QString::number(pv->verticalScrollPosition());
        if (key == QLatin1String("verticalscrollmaximum")) return QString::number(pv->verticalScrollMaximum());
        if (key == QLatin1String("horizontalscrollposition")) return QString::number(pv->horizontalScrollPosition());
        return fallback;
    }
    QAbstractScrollArea* area = p_->grid ? static_cast<QAbstractScrollArea*>(p_->grid) : p_->form;
    if (key == QLatin1String("firstrowonpage")) return QString::number(p_->grid ? p_->grid->firstVisibleRow() : GetRow());
    if (key == QLatin1String("lastrowonpage")) return QString::number(p_->grid ? p_->grid->lastVisibleRow() : GetRow());
    if (!area) return fallback;
    if (key == QLatin1String("verticalscrollposition"))
        return QString::number(pixelsToUnitsY(area->verticalScrollBar()->value()));
    if (key == QLatin1String("verticalscrollmaximum"))
        return QString::number(pixelsToUnitsY(area->verticalScrollBar()->maximum()));
    if (key == QLatin1String("horizontalscrollposition"))
        return QString::number(pixelsToUnitsX(area->horizontalScrollBar()->value()));
    return fallback;
}

// A callback that is not set answers 0, and the default action goes on. 1 from the click, key or
// Enter callback stops it, in press and handleKey; the answers to a double click and to typing are
// not used there.
int DataWindow::clicked(int xpos, int ypos, long row, const QString& objectName)
{
    return onClicked ? onClicked(xpos, ypos, row, objectName) : 0;
}

int DataWindow::doubleClicked(int xpos, int ypos, long row, const QString& objectName)
{
    return onDoubleClicked ? onDoubleClicked(xpos, ypos, row, objectName) : 0;
}

int DataWindow::editChanged(long row, const QString& column, const QString& text)
{
    return onEditChanged ? onEditChanged(row, column, text) : 0;
}

int DataWindow::keyDown(int key, Qt::KeyboardModifiers modifiers) { return onKeyDown ? onKeyDown(key, modifiers) : 0; }

int DataWindow::processEnter() { return onProcessEnter ? onProcessEnter() : 0; }

bool DataWindow::Impl::previewWanted() const
{
    const QString v = q->definition()->dw.get(QStringLiteral("print.preview")).trimmed().toLower();
    return v == QLatin1String("yes") || v == QLatin1String("1") || v == QLatin1String("true");
}

// Brings the preview in line with the definition and may be called at any time, since it does
// nothing when neither is wanted nor open. The views behind a preview are hidden and not deleted,
// so closing it brings them back without a rebuild.
void DataWindow::Impl::syncPreview()
{
    const bool want = previewWanted();
    QWidget* views[] = {grid, summary, form};
    // A definition change may have made new views, which would show beside the open preview, so
    // they are hidden again.
    if (want && preview) {
        for (QWidget* v : views)
            if (v) v->hide();
        return;
    }
    if (!want && !preview) return;
    if (want) {
        closeEditor();
        preview = new dw::PrintPreview(*q, q);
        box->addWidget(preview, 1);
        for (QWidget* v : views)
            if (v) v->hide();
        q->setFocusProxy(preview);
        QObject::connect(preview, &dw::PrintPreview::clicked, q,
                         [this](int x, int y, long row) { q->clicked(x, y, row, QString()); });
        QObject::connect(preview, &dw::PrintPreview::doubleClicked, q,
                         [this](int x, int y, long row) { q->doubleClicked(x, y, row, QString()); });
        preview->show();
    } else {
        preview->hide();
        preview->deleteLater();
        preview = nullptr;
        for (QWidget* v : views)
            if (v) v->show();
        q->setFocusProxy(grid ? static_cast<QWidget*>(grid) : form);
    }
}

void DataWindow::aboutToChangeRows()
{
    Impl& d = *p_;
    // Typed text is the operator's: it goes into its item before rows move.
    if (d.editor && d.dirty && !d.accepting) AcceptText();
}

// After such a move editRow would name another row, so the editor is closed without accepting.
void DataWindow::rowsMovedWithoutRedraw() { p_->closeEditor(); }

int DataWindow::shownPage() const { return p_->preview ? p_->preview->currentPage() : 0; }

dw::PrintPreview* DataWindow::printPreview() const { return p_->preview; }

// The data side's changes reach the view here. The expression context goes first, because the
// steps below may evaluate colours, visibility or totals and must not use sums from before the
// change.
void DataWindow::dataChanged(Change what, long row, int column)
{
    Impl& d = *p_;
    d.context.reset();
    if (d.preview) d.preview->dataChanged(what, row, column);
    switch (what) {
    case Change::Definition: {
        // Has to be taken before buildLayout replaces the layout it describes.
        const QString before = d.structureKey();
        const bool wasForm = d.layout.form;
        d.buildLayout();
        // A change between grid and form needs new views. A form is otherwise built again in
        // place, and a grid is reset only when its structure or its number of rows differs.
        if (d.layout.form != wasForm || (!d.grid && !d.form)) {
            d.rebuildView();
        } else if (d.form) {
            d.closeEditor();
            d.form->build();
        } else if (d.structureKey() != before || d.model->rowCount() != RowCount()) {
            d.closeEditor();
            d.model->resetAll();
            d.grid->applyLayout();
            d.grid->fitToValuesLater();
        } else {
            // Same columns: the operator's column widths stay.
            d.model->refresh();
            d.grid->applyLayout(false);
        }
        if (d.summary) {
            d.summary->applyLayout();
            d.summary->fitColumns();
            d.summary->update();
        }
        // The order counts: the current cell is set without scrolling, so a position given through
        // Modify stands, and the preview comes last to hide views that were just made.
        d.syncCurrent(false);
        d.applyScrollProps();
        d.syncPreview();
        break;
    }
    case Change::Reset:
        // The rows have been replaced, so pending text no longer belongs to any of them and is
        // dropped.
        d.closeEditor();
        if (d.model) d.model->resetAll();
        if (d.grid) d.grid->fitToValuesLater();
        d.refreshTotals();
        d.syncCurrent();
        break;
    case Change::Rows: {
        // The model has not been told yet, so its count is still the one from before: 10 there and
        // 12 now means two rows were added, 8 now means two are gone.
        const long before = d.model ? d.model->rowCount() : 0;
        // Rows inserted move an open edit with its row: closing it would take
        // the focus through the grid, which redraws the grid whole each time.
        if (const long added = RowCount() - before; d.editor && d.grid && added > 0 && row >= 1 && row <= before + 1) {
            // With the editor on row 5, two rows inserted at 3 move it to 7, while two inserted at
            // 6 leave it where it is.
            if (d.editRow >= row) d.editRow += added;
        } else {
            d.closeEditor();
        }
        if (d.model) d.model->rowsChanged(row);
        if (d.grid) {
            const long added = RowCount() - before;
            // Rows added where the model could not place them were shown anew.
            if (added > 0 && (row < 1 || row > before + 1))
                d.grid->fitToValuesLater();
            else
                d.grid->fitRows(row, added);
        }
        d.refreshTotals();
        d.syncCurrent();
        break;
    }
    case Change::Item:
        if (d.model) d.model->rowChanged(row);
        if (d.grid) d.grid->fitItem(row, column);
        d.refreshTotals();
        if (d.form) d.form->refresh();
        // Only a change to the edited item itself reaches the editor, and refreshEditor still
        // leaves typed text alone.
        if (row == d.editRow && column == d.editCol) d.refreshEditor();
        break;
    case Change::Current: d.syncCurrent(); break;
    case Change::Selection:
        if (d.grid) d.grid->viewport()->update();
        break;
    }
}

} // namespace rt
