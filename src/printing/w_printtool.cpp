#include "printing/w_printtool.h"

#include "ui/uo_splitbar.h"

#include "grid/kit/forms.h"
#include "grid/report_notes.h"
#include "runtime/centring.h"
#include "runtime/core/transaction.h"
#include "runtime/dialogs.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/def.h"
#include "runtime/dw/expr.h"
#include "runtime/dw/print.h"
#include "runtime/dw/render.h"
#include "runtime/dw/saveas.h"
#include "runtime/files.h"
#include "runtime/object.h"
#include "runtime/units.h"
#include "runtime/queued_calls.h"

#include <QCheckBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace printing {

namespace {

const QString kTitle = QStringLiteral("提示");
const QString kAdd = QStringLiteral("增加序号");
const QString kRemove = QStringLiteral("撤消序号");
const QString kChosen = QStringLiteral("√");
const QString kUnchosen = QStringLiteral("  ");

// The runtime's integer of a Describe answer: text that is not a number is 0.
int integer(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// A value inside a double-quoted Modify text, as typed.
QString quoted(const QString& value)
{
    QString v = value;
    v.replace(QLatin1Char('~'), QLatin1String("~~"));
    v.replace(QLatin1Char('"'), QLatin1String("~\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

bool isReportColumn(const rt::DataCore& dw, const QString& name)
{
    const QString type = dw.Describe(name + QStringLiteral(".type"));
    return (type == QLatin1String("column") || type == QLatin1String("compute"))
        && dw.Describe(name + QStringLiteral(".band")) == QLatin1String("detail") && name != QLatin1String("asd");
}

// Shown on every row: neither hidden for good nor by a per-row expression.
bool shownObject(const rt::DataCore& dw, const QString& name)
{
    return dw.Describe(name + QStringLiteral(".visible")).trimmed() == QLatin1String("1");
}

// Moves the objects named right by delta units.
void shiftX(rt::DataCore& dw, const QStringList& names, int delta)
{
    for (const QString& name : names)
        if (dw.Describe(name + QStringLiteral(".type")) != QLatin1String("!"))
            dw.Modify(name
                      + QStringLiteral(".x='%1'").arg(qint64(integer(dw.Describe(name + QStringLiteral(".x")))) + delta));
}

// The names of "DataWindow.Objects", in order.
QStringList objectList(const rt::DataCore& dw)
{
    const QString all = dw.Describe(QStringLiteral("DataWindow.Objects")).trimmed();
    return all.isEmpty() ? QStringList() : all.split(QLatin1Char('\t'));
}

// A grid draws its headings over its columns and sizes its cells from the
// bands, so its definition may leave their places out; the copy gets them
// written in, so the list, the row numbers and the print layout find every
// heading, value and total where the grid shows it (a total left without a
// height would print over the last row).
void placeGridHeadings(rt::DataCore& dw)
{
    const rt::dw::Definition* def = dw.definition();
    if (!def || def->presentation() != QLatin1String("grid")) return;
    QStringList sets;
    auto place = [&](const rt::dw::Object& o) {
        if (!o.props.has(QStringLiteral("y"))) sets << o.name + QStringLiteral(".y='%1'").arg(rt::dw::objectY(*def, o));
        if (!o.props.has(QStringLiteral("height")))
            sets << o.name + QStringLiteral(".height='%1'").arg(rt::dw::objectHeight(*def, o));
    };
    for (const rt::dw::Object& o : def->objects) {
        if (o.name.isEmpty()
            || (o.type != QLatin1String("column") && o.type != QLatin1String("compute") && o.type != QLatin1String("text")))
            continue;
        place(o);
        if (o.band != QLatin1String("detail") || o.type == QLatin1String("text")) continue;
        const rt::dw::Object* h = def->object(o.name + QStringLiteral("_t"));
        if (!h || h->band != QLatin1String("header")) continue;
        if (!h->props.has(QStringLiteral("x")))
            sets << h->name + QStringLiteral(".x='%1'").arg(o.props.getInt(QStringLiteral("x")));
        if (!h->props.has(QStringLiteral("width")))
            sets << h->name + QStringLiteral(".width='%1'").arg(o.props.getInt(QStringLiteral("width")));
        if (!h->props.has(QStringLiteral("alignment"))) sets << h->name + QStringLiteral(".alignment='2'");
    }
    for (const QString& s : sets) dw.Modify(s);
}

// The objects the print layout adds, built on the definition itself: texts
// go in as typed, whatever characters they hold.
class LayoutBuilder {
public:
    explicit LayoutBuilder(rt::dw::Definition& def) : def_(def) { }

    void line(const QString& band, int x1, int y1, int x2, int y2, int pen)
    {
        rt::dw::Object& o = add(QStringLiteral("line"), band);
        set(o,
            {{"x1", QString::number(x1)},
             {"y1", QString::number(y1)},
             {"x2", QString::number(x2)},
             {"y2", QString::number(y2)},
             {"pen.style", "0"},
             {"pen.width", QString::number(pen)},
             {"pen.color", "0"},
             {"background.mode", "2"},
             {"background.color", "16777215"}});
    }
    rt::dw::Object& text(const QString& band, const QString& text)
    {
        rt::dw::Object& o = add(QStringLiteral("text"), band);
        // A stored text loses one pair of enclosing quotes when it is shown;
        // this pair keeps the quotes of the text itself.
        o.props.set(QStringLiteral("text"), QLatin1Char('"') + text + QLatin1Char('"'));
        return o;
    }
    rt::dw::Object& compute(const QString& band, const QString& expression, const QString& name = {})
    {
        rt::dw::Object& o = add(QStringLiteral("compute"), band, name);
        o.props.set(QStringLiteral("expression"), expression);
        return o;
    }
    static void set(rt::dw::Object& o, std::initializer_list<std::pair<const char*, QString>> props)
    {
        for (const auto& [k, v] : props) o.props.set(QLatin1String(k), v);
    }

private:
    rt::dw::Object& add(const QString& type, const QString& band, const QString& name = {})
    {
        rt::dw::Object o;
        o.type = type;
        o.band = band;
        o.name = name;
        while (o.name.isEmpty() || def_.objectIndex(o.name) >= 0) o.name = QStringLiteral("rusk_layout_%1").arg(++serial_);
        def_.objects.push_back(std::move(o));
        return def_.objects.back();
    }
    rt::dw::Definition& def_;
    int serial_ = 0;
};

void registerPercent(QObject* service, QWidget* control, int moveX, int moveY, int growW, int growH)
{
    QMetaObject::invokeMethod(service, "of_register_percent", Q_ARG(QObject*, control), Q_ARG(int, moveX), Q_ARG(int, moveY),
                              Q_ARG(int, growW), Q_ARG(int, growH));
}

// ---- the print layouts' parts ----------------------------------------------

// A layout's band heights in report units; the header grows by raise, the
// room of the title lines above the headings.
struct Bands {
    int raise, header, detail, summary;
};
// The lines the operator keeps (the line options take them away).
struct Lines {
    bool rows, columns, frame;
};
struct Heading {
    QString text;
    int underline;
};

// Sets the layout's bands: full size whatever the grid copy shows on
// screen, the header raised for the titles, and room for the footer (below
// the summary in the grid style, a footer band in the other).
Bands sizeBands(rt::dw::Definition& def, int raise, bool gridStyle)
{
    def.dw.set(QStringLiteral("processing"), QStringLiteral("0"));
    for (const char* key : {"zoom", "print.preview", "print.preview.rulers", "print.preview.zoom"})
        def.dw.remove(QLatin1String(key));
    Bands b{raise, def.bandHeight(QStringLiteral("header")) + raise, def.bandHeight(QStringLiteral("detail")),
            def.bandHeight(QStringLiteral("summary"))};
    def.dw.set(QStringLiteral("header.height"), QString::number(b.header));
    if (gridStyle)
        def.dw.set(QStringLiteral("summary.height"), QString::number(b.summary + 200));
    else
        def.dw.set(QStringLiteral("footer.height"), QStringLiteral("200"));
    return b;
}

// Moves the headings below the titles on the detail's background, draws a
// line after each column in the header, detail and summary, and gives the
// right edge of the last column.
int addColumnLines(rt::dw::Definition& def, LayoutBuilder& add, const Bands& b, const Lines& lines)
{
    const QString detailColor = def.dw.get(QStringLiteral("detail.color"), QStringLiteral("536870912"));
    const size_t copied = def.objects.size();
    int right = 0;
    for (size_t i = 0; i < copied; ++i) {
        rt::dw::Object& o = def.objects[i];
        if (o.band == QLatin1String("header")) {
            o.props.set(QStringLiteral("border"), QStringLiteral("0"));
            o.props.set(QStringLiteral("background.color"), detailColor);
            o.props.set(QStringLiteral("y"), QString::number(o.props.getInt(QStringLiteral("y")) + b.raise));
        }
        if (o.band != QLatin1String("detail") || (o.type != QLatin1String("column") && o.type != QLatin1String("compute")))
            continue;
        // A column taken off the report draws no line.
        if (o.props.getInt(QStringLiteral("width")) <= 0
            || o.props.get(QStringLiteral("visible"), QStringLiteral("1")).trimmed() == QLatin1String("0"))
            continue;
        const int edge = o.props.getInt(QStringLiteral("x")) + o.props.getInt(QStringLiteral("width"));
        if (lines.columns && (lines.frame || i + 1 < copied)) {
            add.line(QStringLiteral("detail"), edge, -2, edge, b.detail, 5);
            if (b.summary > 0) add.line(QStringLiteral("summary"), edge, -2, edge, b.summary, 5);
            add.line(QStringLiteral("header"), edge, b.raise, edge, b.header, 5);
        }
        right = std::max(right, edge);
    }
    return right;
}

// The title and subtitle ("TODAY": today's date) across the columns, over
// the table's centre (the printing widens them with the columns).
void addHeadings(LayoutBuilder& add, int right, const Heading& title, const Heading& subtitle)
{
    const QString width = QString::number(right);
    if (!title.text.isEmpty()) {
        rt::dw::Object& t = add.text(QStringLiteral("header"), title.text);
        LayoutBuilder::set(t,
                           {{"alignment", "2"},
                            {"border", "0"},
                            {"color", "0"},
                            {"x", "0"},
                            {"y", "32"},
                            {"height", "80"},
                            {"width", width},
                            {"font.face", "Arial"},
                            {"font.height", "-12"},
                            {"font.weight", "700"},
                            {"font.charset", "0"},
                            {"font.underline", QString::number(title.underline)},
                            {"background.mode", "2"},
                            {"background.color", "16777215"}});
    }
    if (!subtitle.text.isEmpty()) {
        const bool today = subtitle.text.toUpper() == QLatin1String("TODAY");
        rt::dw::Object& t = today
            ? add.compute(QStringLiteral("header"), QStringLiteral("today()"), QStringLiteral("gs_date"))
            : add.text(QStringLiteral("header"), subtitle.text);
        if (today) t.props.set(QStringLiteral("format"), QStringLiteral("yyyy年mm月dd日"));
        LayoutBuilder::set(t,
                           {{"alignment", "2"},
                            {"border", "0"},
                            {"color", "0"},
                            {"x", "0"},
                            {"y", "150"},
                            {"height", "76"},
                            {"width", width},
                            {"font.face", today ? "宋体" : "Arial"},
                            {"font.height", "-9"},
                            {"font.weight", "400"},
                            {"font.charset", "134"},
                            {"font.underline", QString::number(subtitle.underline)},
                            {"background.mode", "2"},
                            {"background.color", "16777215"}});
    }
}

// The lines between rows and the frame around the table, as each style draws them.
void addRowAndFrameLines(LayoutBuilder& add, bool gridStyle, const Bands& b, const Lines& lines, int right)
{
    if (gridStyle) {
        if (lines.rows) {
            add.line(QStringLiteral("detail"), 0, 0, right, 0, 5);
            add.line(QStringLiteral("detail"), 0, b.detail, right, b.detail, 5);
        }
    } else {
        if (lines.rows) add.line(QStringLiteral("header"), 0, b.header - 5, right, b.header - 5, 5);
        add.line(QStringLiteral("detail"), 0, b.detail - 5, right, b.detail - 5, 5);
    }
    if (lines.frame) {
        add.line(QStringLiteral("detail"), right, -2, right, b.detail, 9);
        add.line(QStringLiteral("detail"), 0, 0, 0, b.detail, 9);
        add.line(QStringLiteral("header"), right, b.raise, right, b.header, 9);
        add.line(QStringLiteral("header"), 0, b.raise, 0, b.header, 9);
        add.line(QStringLiteral("header"), -4, b.raise, right, b.raise, 9);
    }
    if (gridStyle) {
        if (b.summary > 0) {
            if (lines.rows) add.line(QStringLiteral("summary"), -2, 0, right, 0, 0);
            if (lines.frame) {
                add.line(QStringLiteral("summary"), right, -2, right, b.summary, 9);
                add.line(QStringLiteral("summary"), 0, 0, 0, b.summary, 9);
                add.line(QStringLiteral("summary"), -2, b.summary, right, b.summary, 9);
            }
        } else if (lines.frame) {
            add.line(QStringLiteral("summary"), -2, 0, right, 0, 9);
        }
    } else if (lines.frame) {
        if (b.summary > 0) {
            add.line(QStringLiteral("summary"), -2, b.summary - 5, right, b.summary - 5, 9);
            add.line(QStringLiteral("summary"), right, -2, right, b.detail, 9);
            add.line(QStringLiteral("summary"), 0, 0, 0, b.detail, 9);
        } else {
            add.line(QStringLiteral("footer"), -2, 0, right, 0, 9);
        }
    }
}

// The grid style's footer, once after the last row in the room added below
// the summary: "TODAY" the date, "PAGE" the page counter, "TODAYPAGE" both,
// any other text itself.
void addFooter(LayoutBuilder& add, const QString& footer, int align, int underline, int summaryHeight, int right,
               const rt::dw::ReportUnits& units)
{
    const QString mode = footer.toUpper();
    const QString y = QString::number(summaryHeight + 28);
    const QString date = QStringLiteral("制表日期：") + rt::serverToday().toString(QStringLiteral("yyyy年MM月dd日"));
    const QString pages = QStringLiteral("'第 ' + page() + ' 页 共 ' + pageCount()+'页'");
    auto place = [&](rt::dw::Object& o, int alignment, int x, int w) {
        LayoutBuilder::set(o,
                           {{"alignment", QString::number(alignment)},
                            {"border", "0"},
                            {"color", "0"},
                            {"x", QString::number(x)},
                            {"y", y},
                            {"height", "56"},
                            {"width", QString::number(w)},
                            {"font.face", "宋体"},
                            {"font.height", "-9"},
                            {"font.weight", "400"},
                            {"font.charset", "134"},
                            {"font.underline", QString::number(underline)},
                            {"background.mode", "2"},
                            {"background.color", "16777215"}});
    };
    if (mode == QLatin1String("TODAY")) {
        place(add.text(QStringLiteral("summary"), date), align, 0, right);
    } else if (mode == QLatin1String("PAGE")) {
        place(add.compute(QStringLiteral("summary"), pages), align, 0, right);
    } else if (mode == QLatin1String("TODAYPAGE")) {
        // The date on the left, the counter ending at the right edge; it never
        // gets a negative width. Its white ground starts where the date ends,
        // when the date prints wider than the room before 670.
        rt::dw::Object& dated = add.text(QStringLiteral("summary"), date);
        place(dated, 3, 0, right);
        const int from = std::max(670, int(std::ceil(units.fromPxX(rt::dw::printedFieldWidth(dated.props, date, units)))));
        place(add.compute(QStringLiteral("summary"), pages), 1, from, std::max(0, right - from));
    } else {
        place(add.text(QStringLiteral("summary"), footer), align, 0, right);
    }
}

} // namespace

w_printtool::w_printtool() : rt::Window(QStringLiteral("w_printtool"), rt::WindowType::Main)
{
    setWindowTitle(QStringLiteral("报表打印"));
    setUnitsSize(3500, 2010);
    KIT_CREATE_CONTROLS(W_PRINTTOOL_CONTROLS);
    gb_1->lower();
    gb_2->lower();
    dw_3->hide();
    cb_ok->hide();
    gb_1->hide();
    rb_1->hide();
    rb_2->hide();
    rb_2->setChecked(true);
    em_1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), em_1));
    em_1->setEnabled(false);
    vsb_1->setOrientation(Qt::Vertical);
    vsb_1->setRange(0, 2);
    vsb_1->setValue(1);
    vsb_1->hide();

    // The split bar touches the column list's right edge and divides it from the grid copy.
    rt::place(st_spliter, rt::unitX(dw_1) + rt::unitWidth(dw_1), rt::unitY(dw_1), 9, rt::unitHeight(dw_1));
    st_spliter->constructor();
    st_spliter->of_register(dw_1, uo_splitbar::Left);
    st_spliter->of_register(dw_2, uo_splitbar::Right);

    dw_1->onClicked = [this](int, int, long row, const QString& name) {
        dw_1_clicked(row, name);
        return 0;
    };
    connect(cb_ok, &QPushButton::clicked, this, [this] { cb_ok_clicked(); });
    connect(cb_1, &QPushButton::clicked, this, [this] { chooseAll(1); });
    connect(cb_2, &QPushButton::clicked, this, [this] { chooseAll(0); });
    connect(cb_3, &QPushButton::clicked, this, [this] { chooseAll(-1); });
    connect(cb_4, &QPushButton::clicked, this, [this] { cb_4_clicked(); });
    connect(cb_8, &QPushButton::clicked, this, [this] { cb_8_clicked(); });
    connect(cb_9, &QPushButton::clicked, this, [this] { cb_9_clicked(); });
    for (QCheckBox* box : {cbx_2, cbx_3, cbx_4}) connect(box, &QCheckBox::clicked, this, [this] { lineOptionClicked(); });
    connect(cbx_5, &QCheckBox::clicked, this, [this] { previewClicked(); });
    connect(cbx_1, &QCheckBox::clicked, this, [this] { zoomClicked(); });
    connect(vsb_1, &QScrollBar::actionTriggered, this, [this](int action) {
        if (action == QAbstractSlider::SliderSingleStepAdd)
            zoomStep(-1);
        else if (action == QAbstractSlider::SliderSingleStepSub)
            zoomStep(1);
        // The position means nothing: the bar stays ready for both arrows.
        rt::callLater(vsb_1, [this] { vsb_1->setValue(1); });
    });
    connect(em_1, &QLineEdit::textEdited, this, [this] { zoomEdited_ = true; });
    connect(em_1, &QLineEdit::editingFinished, this, [this] {
        if (!zoomEdited_) return;
        zoomEdited_ = false;
        zoomTyped();
    });
    connect(cb_5, &QPushButton::clicked, this, [this] { saveAsClicked(); });
    connect(cb_6, &QPushButton::clicked, this, [this] { printClicked(); });
    connect(cb_7, &QPushButton::clicked, this, [this] { printSettingsClicked(); });
    connect(cb_cancel, &QPushButton::clicked, this, [this] { closeWindow(); });
}

w_printtool::~w_printtool() = default;

// ---- the window's life ------------------------------------------------

void w_printtool::open()
{
    wf_set_resize(true);
    registerResize();
    wf_load_columns();
}

void w_printtool::registerResize()
{
    if (!inv_resize) return;
    registerPercent(inv_resize, dw_1, 0, 0, 0, 100);
    registerPercent(inv_resize, dw_2, 0, 0, 100, 100);
    registerPercent(inv_resize, dw_3, 0, 0, 100, 100);
    registerPercent(inv_resize, st_spliter, 0, 0, 0, 100);
    for (QWidget* c : std::initializer_list<QWidget*>{cb_1,  cb_2,  cb_3,  cb_4,  cb_5, cb_6, cb_7, cb_9, cb_cancel, cbx_1,
                                                      cbx_2, cbx_3, cbx_4, cbx_5, rb_1, rb_2, gb_1, gb_2, em_1,      vsb_1})
        registerPercent(inv_resize, c, 0, 100, 0, 0);
}

void w_printtool::onResize(int, int)
{
    placeFitNote();
    if (!inv_resize) return;
    QMetaObject::invokeMethod(inv_resize, "of_apply_resize", Q_ARG(uint, 0u), Q_ARG(int, workSpaceWidth()),
                              Q_ARG(int, workSpaceHeight()));
}

void w_printtool::onClose() { wf_set_resize(false); }

int w_printtool::wf_set_resize(std::optional<bool> on)
{
    if (!on) return -1;
    if (*on) {
        if (inv_resize) return 0;
        // The service belongs to the common services; without them the window keeps its layout.
        QObject* service = rt::classes().createObject(QStringLiteral("pfc_n_cst_resize"));
        if (!service) return -1;
        service->setParent(this);
        inv_resize = service;
        QMetaObject::invokeMethod(service, "of_set_base_size", Q_ARG(int, workSpaceWidth()), Q_ARG(int, workSpaceHeight()));
        return 1;
    }
    if (!inv_resize) return 0;
    delete inv_resize.data();
    return 1;
}

void w_printtool::wf_center()
{
    const std::optional<QSize> screen = rt::screenUnits(this);
    if (!screen) return;
    const QRect outer = rt::outerUnitsGeometry(this);
    // A window larger than the screen keeps its top-left corner on it.
    const int x = std::max(0, int((screen->width() - outer.width()) * 0.5));
    const int y = std::max(0, int((screen->height() - outer.height()) * 0.5));
    rt::moveOuterUnits(this, x, y);
}

// ---- the column list ----------------------------------------------------

QString w_printtool::wf_type_name(rt::DataWindow* dw) const
{
    const QString p = dw->Describe(QStringLiteral("DataWindow.Processing")).trimmed();
    static const char* names[] = {"Freeform", "Grid", "Label", "Graph", "CrossTab", "Composite", "???", "RichText"};
    bool ok = false;
    const int n = p.toInt(&ok);
    if (!ok || p.size() != 1 || n < 0 || n > 7) return QStringLiteral("???");
    return QString::fromLatin1(names[n]);
}

void w_printtool::wf_load_columns()
{
    const kit::str_printtool p = rt::open_parameter().parm.value<kit::str_printtool>();
    rt::DataWindow* report = p.dw_report;
    idw_report = report;
    is_title = p.title;
    is_subtitle = p.subtitle;
    is_footer = p.footer;
    is_layout = p.layout;
    is_notes = p.notes;
    auto flag = [](std::optional<int> v) { return v && *v != 1 ? std::optional<int>(0) : v; };
    ii_title_underline = flag(p.title_underline);
    ii_subtitle_underline = flag(p.subtitle_underline);
    ii_footer_underline = flag(p.footer_underline);
    ii_footer_align = p.footer_align;
    if (ii_footer_align && (*ii_footer_align < 1 || *ii_footer_align > 3)) ii_footer_align = 1;
    if (!report) return;

    dw_2->Create(report->Describe(QStringLiteral("DataWindow.Syntax")));
    // Sharing takes the drop-down lists along, so their display values match.
    report->ShareData(*dw_2);
    idw_report = dw_2;
    placeGridHeadings(*dw_2);
    dw_2->Modify(QStringLiteral("destroy rusk_pointer_1"));
    dw_2->Modify(QStringLiteral("destroy rusk_pointer_2"));
    int rowNumberWidth = 300;
    if (p.row_number_width && *p.row_number_width > 0) rowNumberWidth = *p.row_number_width;
    if (wf_type_name(dw_2) != QLatin1String("Freeform") && p.row_number.value_or(false)) wf_row_number(rowNumberWidth);
    wf_build_column_list();

    const bool freeform = wf_type_name(dw_2) == QLatin1String("Freeform");
    const bool separate = freeform && is_layout == QLatin1String("subentry");
    dw_1->SetRedraw(false);
    QStringList hidden;
    for (const QString& name : objectList(*dw_2)) {
        if (!isReportColumn(*dw_2, name)) continue;
        const long row = dw_1->InsertRow(0);
        dw_1->SetItem(row, QStringLiteral("width_x"), dw_2->Describe(name + QStringLiteral(".width")));
        dw_1->SetItem(row, QStringLiteral("width_t_x"), dw_2->Describe(name + QStringLiteral("_t.width")));
        dw_2->Modify(QStringLiteral("destroy ") + name + QStringLiteral("_t_rusksort"));
        dw_1->SetItem(row, QStringLiteral("cdataname"), name);
        dw_1->SetItem(row, QStringLiteral("cdisplayname"), dw_2->Describe(name + QStringLiteral("_t.text")));
        dw_1->SetItem(row, QStringLiteral("x"), integer(dw_2->Describe(name + QStringLiteral(".x"))));
        dw_1->SetItem(row, QStringLiteral("t_x"), integer(dw_2->Describe(name + QStringLiteral("_t.x"))));
        dw_1->SetItem(row, QStringLiteral("t_y"), integer(dw_2->Describe(name + QStringLiteral("_t.y"))));
        const bool shown = shownObject(*dw_2, name);
        dw_1->SetItem(row, QStringLiteral("iselected"), shown ? 1 : 0);
        dw_1->SetItem(row, QStringLiteral("bz"), shown ? kChosen : kUnchosen);
        if (separate) {
            dw_1->SetItem(row, QStringLiteral("iselected_t"), shown ? 1 : 0);
            dw_1->SetItem(row, QStringLiteral("bz1"), shown ? kChosen : kUnchosen);
        }
        if (dw_2->Describe(name + QStringLiteral(".visible")).trimmed() == QLatin1String("0")) hidden << name;
    }
    // A column the report hides takes no room on paper until it is chosen.
    if (!separate)
        for (const QString& name : hidden) closeColumn(name);

    // Listed as the report shows them, left to right.
    dw_1->SetSort(QStringLiteral("x asc"));
    if (freeform) {
        // A free-form report is listed in reading order and prints without the grid lines.
        dw_1->SetSort(QStringLiteral("t_y ,t_x "));
        for (QCheckBox* box : {cbx_2, cbx_3, cbx_4}) {
            box->setChecked(true);
            box->setEnabled(false);
        }
        cb_9->hide();
        if (p.layout == QLatin1String("subentry"))
            for (QWidget* c : std::initializer_list<QWidget*>{gb_1, rb_1, rb_2, cb_1, cb_2, cb_3}) c->show();
    }
    dw_1->Sort();
    dw_1->SetRedraw(true);

    if (p.direct_print && *p.direct_print == 1) {
        for (QPushButton* b : {cb_1, cb_2, cb_3, cb_4}) b->setEnabled(false);
        // The layout takes the place of both the list and the copy.
        rt::place(dw_3, rt::unitX(dw_1), rt::unitY(dw_3), rt::unitX(dw_2) + rt::unitWidth(dw_2) - rt::unitX(dw_1),
                  rt::unitHeight(dw_3));
        cb_4_clicked();
        dw_3->show();
        dw_1->hide();
        dw_2->hide();
        st_spliter->hide();
        rb_1->setEnabled(false);
        rb_2->setEnabled(false);
    }
    wf_center();
    // The grid search tool's pointer lines do not belong in a report.
    for (int i = 1; i <= 3; ++i) dw_2->Modify(QStringLiteral("destroy l_arrowLine_%1").arg(i));
}

void w_printtool::wf_build_column_list()
{
    const bool separate = wf_type_name(dw_2) == QLatin1String("Freeform") && is_layout == QLatin1String("subentry");
    // The column list, one row per report column: the ordinary form, or the
    // one with a separate mark for the heading (a free-form report).
    dw_1->SetDataObject(separate ? QStringLiteral("d_printtool_columns_subentry") : QStringLiteral("d_printtool_columns"));
    // The marks change only through the window's commands. Columns the list
    // does not draw are out of the operator's reach already.
    const int count = integer(dw_1->Describe(QStringLiteral("DataWindow.Column.Count")));
    for (int i = 1; i <= count; ++i)
        if (dw_1->definition()->columnObject(i - 1)) dw_1->Modify(QStringLiteral("#%1.protect=1").arg(i));
}

// ---- choosing and applying the columns ----------------------------------

void w_printtool::dw_1_clicked(long row, const QString& name)
{
    if (row < 1) return;
    auto toggle = [&](const char* flag, const char* mark) {
        const bool on = dw_1->GetItemNumber(row, QLatin1String(flag)) == 0;
        dw_1->SetItem(row, QLatin1String(flag), on ? 1 : 0);
        dw_1->SetItem(row, QLatin1String(mark), on ? kChosen : kUnchosen);
    };
    if (name == QLatin1String("bz")) toggle("iselected", "bz");
    if (name == QLatin1String("bz1") && dw_1->columnNumber(QStringLiteral("bz1")) > 0) toggle("iselected_t", "bz1");
    cb_ok_clicked();
}

void w_printtool::chooseAll(int how)
{
    const bool headings = wf_type_name(dw_2) == QLatin1String("Freeform") && rb_1->isChecked()
        && dw_1->columnNumber(QStringLiteral("bz1")) > 0;
    const QString flag = headings ? QStringLiteral("iselected_t") : QStringLiteral("iselected");
    const QString mark = headings ? QStringLiteral("bz1") : QStringLiteral("bz");
    for (long i = 1; i <= dw_1->RowCount(); ++i) {
        int value = how;
        if (how < 0) value = 1 - int(dw_1->GetItemNumber(i, flag));
        dw_1->SetItem(i, flag, value);
        dw_1->SetItem(i, mark, dw_1->GetItemNumber(i, flag) == 1 ? kChosen : kUnchosen);
    }
    cb_ok_clicked();
}

void w_printtool::cb_ok_clicked()
{
    rt::DataWindow* dw = idw_report;
    if (!dw) return;
    const QString type = wf_type_name(dw_2);
    const bool separate = type == QLatin1String("Freeform") && is_layout == QLatin1String("subentry");
    auto chosen = [this](long row, const QString& column) {
        return !dw_1->IsNull(row, column) && dw_1->GetItemNumber(row, column) == 1;
    };
    for (long i = 1; i <= dw_1->RowCount(); ++i) {
        const QString n = dw_1->GetItemString(i, QStringLiteral("cdataname"));
        if (n.isEmpty()) continue;
        if (!separate) {
            // The heading follows its column's choice.
            if (chosen(i, QStringLiteral("iselected")))
                openColumn(n);
            else
                closeColumn(n);
            continue;
        }
        const QString w = dw_1->GetItemString(i, QStringLiteral("width_x"));
        const QString wt = dw_1->GetItemString(i, QStringLiteral("width_t_x"));
        const QString t = n + QStringLiteral("_t");
        auto collapsed = [&](const QString& object) { return integer(dw->Describe(object + QStringLiteral(".width"))) < 1; };
        if (chosen(i, QStringLiteral("iselected"))) {
            dw->Modify(n + QStringLiteral(".visible=true"));
            if (collapsed(n)) dw->Modify(n + QStringLiteral(".width=") + w);
        } else {
            dw->Modify(n + QStringLiteral(".visible=false"));
            dw->Modify(n + QStringLiteral(".width=0"));
        }
        if (chosen(i, QStringLiteral("iselected_t"))) {
            dw->Modify(t + QStringLiteral(".visible=true"));
            if (collapsed(t)) dw->Modify(t + QStringLiteral(".width=") + wt);
        } else {
            dw->Modify(t + QStringLiteral(".visible=false"));
            dw->Modify(t + QStringLiteral(".width=0"));
        }
    }
}

void w_printtool::closeColumn(const QString& name)
{
    rt::DataWindow* dw = idw_report;
    if (!dw || closed_.count(name)) return;
    ClosedColumn closing;
    const QString heading = name + QStringLiteral("_t");
    // A form keeps its places; a table closes up, as if the column had never
    // been there: whatever stands right of it moves left by the room it took
    // up to the next column, and its totals go with it. A column cut
    // to nothing would still print as a mark of its cut value.
    if (wf_type_name(dw_2) != QLatin1String("Freeform")) {
        const int x = integer(dw->Describe(name + QStringLiteral(".x")));
        const int width = integer(dw->Describe(name + QStringLiteral(".width")));
        const QStringList all = objectList(*dw);
        // A column taken off before stands where the one after it now starts.
        std::optional<int> next;
        for (const QString& other : all) {
            if (other == name || !isReportColumn(*dw, other)) continue;
            const int at = integer(dw->Describe(other + QStringLiteral(".x")));
            if (at > x && (!next || at < *next)) next = at;
        }
        closing.shift = next ? *next - x : width;
        for (const QString& other : all) {
            if (other == name || other == heading) continue;
            const QString type = dw->Describe(other + QStringLiteral(".type"));
            if (type != QLatin1String("column") && type != QLatin1String("compute") && type != QLatin1String("text"))
                continue;
            const QString band = dw->Describe(other + QStringLiteral(".band"));
            const int at = integer(dw->Describe(other + QStringLiteral(".x")));
            // From the next column on (a total may start a little left of
            // its column) everything moves; under the column a total goes
            // with it and a label stays.
            if (at >= x + closing.shift - 20) {
                closing.moved << other;
            } else if (at >= x - 20 && type != QLatin1String("text") && shownObject(*dw, other)
                       && (band == QLatin1String("summary") || band.startsWith(QLatin1String("trailer")))) {
                closing.hidden << other;
            }
        }
        shiftX(*dw, closing.moved, -closing.shift);
    }
    closing.hidden << name;
    if (dw->Describe(heading + QStringLiteral(".type")) != QLatin1String("!")) closing.hidden << heading;
    for (const QString& object : closing.hidden) dw->Modify(object + QStringLiteral(".visible=0"));
    closed_.emplace(name, std::move(closing));
}

void w_printtool::openColumn(const QString& name)
{
    rt::DataWindow* dw = idw_report;
    const auto it = closed_.find(name);
    if (!dw || it == closed_.end()) return;
    // Moves are translations, so columns taken off in any order come back
    // in any order to their places.
    shiftX(*dw, it->second.moved, it->second.shift);
    for (const QString& object : it->second.hidden)
        if (dw->Describe(object + QStringLiteral(".type")) != QLatin1String("!"))
            dw->Modify(object + QStringLiteral(".visible=1"));
    closed_.erase(it);
}

// ---- the row-number column ----------------------------------------------

void w_printtool::wf_row_number(int width)
{
    struct Collected {
        QString name;
        qint32 x, headerX;
    };
    std::vector<Collected> objects;
    const QStringList all = objectList(*dw_2);
    for (const QString& name : all) {
        if (!isReportColumn(*dw_2, name)) continue;
        objects.push_back({name, integer(dw_2->Describe(name + QStringLiteral(".x"))),
                           integer(dw_2->Describe(name + QStringLiteral("_t.x")))});
    }
    if (objects.empty()) return;
    // A total (or any value or text of the bands around the rows) under a
    // column moves with it, so it stays under its column.
    QStringList totals;
    for (const QString& name : all) {
        const QString band = dw_2->Describe(name + QStringLiteral(".band"));
        const QString type = dw_2->Describe(name + QStringLiteral(".type"));
        if (band == QLatin1String("detail") || band == QLatin1String("header") || band == QLatin1String("background")
            || band == QLatin1String("foreground"))
            continue;
        if (type != QLatin1String("column") && type != QLatin1String("compute") && type != QLatin1String("text")) continue;
        const int x = integer(dw_2->Describe(name + QStringLiteral(".x")));
        const bool under = std::any_of(objects.begin(), objects.end(), [&](const Collected& c) {
            const int w = std::max(1, integer(dw_2->Describe(c.name + QStringLiteral(".width"))));
            return x >= c.x - 20 && x < c.x + w;
        });
        if (under) totals << name;
    }
    // The left-most column is the model; of two at the same x the first listed.
    std::stable_sort(objects.begin(), objects.end(), [](const Collected& a, const Collected& b) { return a.x < b.x; });

    auto copied = [this](const QString& model) {
        QString out;
        auto d = [&](const char* prop) { return dw_2->Describe(model + QLatin1Char('.') + QLatin1String(prop)); };
        out += QStringLiteral(" border=") + quoted(d("border")) + QStringLiteral(" color=") + quoted(d("color"))
            + QStringLiteral(" y=") + quoted(d("y")) + QStringLiteral(" height=") + quoted(d("height"))
            + QStringLiteral(" font.height=") + quoted(d("font.height")) + QStringLiteral(" font.weight=")
            + quoted(d("font.weight")) + QStringLiteral(" background.mode=") + quoted(d("background.mode"))
            + QStringLiteral(" background.color=") + quoted(d("background.color"));
        return out;
    };
    const QString model = objects.front().name;
    const QString size =
        QStringLiteral(" x=\"9\" width=\"%1\" font.face=\"Arial\" font.charset=\"0\" alignment=\"2\"").arg(width);
    dw_2->Modify(QStringLiteral("create compute(band=detail expression=\"getrow()\" name=rusk_getrow") + size + copied(model)
                 + QStringLiteral(")"));
    dw_2->Modify(QStringLiteral("create text(band=header text=\"序号\" name=rusk_getrow_t") + size
                 + copied(model + QStringLiteral("_t")) + QStringLiteral(")"));
    for (const Collected& c : objects) {
        dw_2->Modify(c.name + QStringLiteral("_t.x='%1'").arg(qint64(c.headerX) + width + 9));
        dw_2->Modify(c.name + QStringLiteral(".x='%1'").arg(qint64(c.x) + width + 9));
    }
    shiftX(*dw_2, totals, width + 9);
    // The width and the totals moved go with the button, so taking the column
    // away gives the room back.
    cb_9->setProperty("rowNumberWidth", width);
    cb_9->setProperty("rowNumberTotals", totals);
    cb_9->setText(kRemove);
}

void w_printtool::cb_9_clicked()
{
    if (cb_9->text() == kAdd) {
        wf_row_number(343);
        cb_9->setText(kRemove);
        return;
    }
    const bool present = dw_2->Describe(QStringLiteral("rusk_getrow.type")) != QLatin1String("!");
    dw_2->Modify(QStringLiteral("destroy rusk_getrow"));
    dw_2->Modify(QStringLiteral("destroy rusk_getrow_t"));
    // The columns move back by the room the row numbers took.
    const int width = cb_9->property("rowNumberWidth").toInt();
    if (present && width > 0) {
        for (const QString& name : objectList(*dw_2)) {
            if (!isReportColumn(*dw_2, name)) continue;
            const int x = integer(dw_2->Describe(name + QStringLiteral(".x")));
            const int headerX = integer(dw_2->Describe(name + QStringLiteral("_t.x")));
            dw_2->Modify(name + QStringLiteral("_t.x='%1'").arg(qint64(headerX) - width - 9));
            dw_2->Modify(name + QStringLiteral(".x='%1'").arg(qint64(x) - width - 9));
        }
        shiftX(*dw_2, cb_9->property("rowNumberTotals").toStringList(), -(width + 9));
    }
    cb_9->setProperty("rowNumberWidth", QVariant());
    cb_9->setProperty("rowNumberTotals", QVariant());
    cb_9->setText(kAdd);
}

// ---- the print layouts ----------------------------------------------------

void w_printtool::cb_4_clicked() { buildLayout(Style::Grid); }
void w_printtool::cb_8_clicked() { buildLayout(Style::FooterBand); }

void w_printtool::buildLayout(Style style)
{
    const bool gridStyle = style == Style::Grid;
    if (gridStyle) ii_layout_built = 1;
    // The window's height less the room of the controls below the grids, and
    // never over them.
    rt::place(dw_3, rt::unitX(dw_3), rt::unitY(dw_3), rt::unitWidth(dw_3),
              std::clamp(rt::outerUnitsGeometry(this).height() - 432, 0, rt::unitHeight(dw_2)));
    const int raise = 240 - (is_title.isEmpty() ? 112 : 0) - (is_subtitle.isEmpty() ? 112 : 0);

    std::shared_ptr<rt::dw::Definition> def =
        rt::dw::Definition::fromSyntax(dw_2->Describe(QStringLiteral("DataWindow.Syntax")).toUtf8());
    if (!def) return;
    const Bands bands = sizeBands(*def, raise, gridStyle);
    // A PDF of the report is named by its title, not by the grid.
    if (!is_title.isEmpty()) def->dw.set(QStringLiteral("print.documentname"), is_title);
    const Lines lines{!cbx_2->isChecked(), !cbx_3->isChecked(), !cbx_4->isChecked()};

    LayoutBuilder add(*def);
    const int right = addColumnLines(*def, add, bands, lines);
    addHeadings(add, right, {is_title, ii_title_underline.value_or(0)}, {is_subtitle, ii_subtitle_underline.value_or(0)});
    addRowAndFrameLines(add, gridStyle, bands, lines, right);
    if (gridStyle && !is_footer.isEmpty()) {
        addFooter(add, is_footer, ii_footer_align.value_or(1), ii_footer_underline.value_or(0), bands.summary, right,
                  rt::dw::PageSetup::of(*dw_2).units);
        // The date and page footer leaves the footer's alignment at the page counter's.
        if (is_footer.toUpper() == QLatin1String("TODAYPAGE")) ii_footer_align = 1;
    }
    dw_3->Create(QString::fromUtf8(def->toSyntax()));
    dw_2->ShareData(*dw_3);
    // The report's notes under its rows and totals, the footer below them,
    // as wide as the page lets them once the rows' values have widened the table.
    if (grid::addPrintNotes(*def, is_notes, bands.summary, grid::printNotesWidth(*dw_3, right)) > 0) {
        dw_3->Create(QString::fromUtf8(def->toSyntax()));
        dw_2->ShareData(*dw_3);
    }
    fitToPage(right);
    // The layout is seen as the pages it prints.
    dw_3->Modify(QStringLiteral("DataWindow.Print.Preview=yes"));
    dw_3->Modify(QStringLiteral("DataWindow.Print.Preview.Rulers=") + (cbx_5->isChecked() ? "yes" : "no"));
    dw_3->show();
    dw_3->raise();
    // Over the pages, which the preview has just put over everything else.
    placeFitNote();
}

void w_printtool::fitToPage(int right)
{
    // As wide as it prints, with the room its values take to print whole.
    right = std::max(right, rt::dw::rightEdge(dw_3->pagination()->definition()));
    const rt::dw::PageSetup setup = rt::dw::PageSetup::of(*dw_3);
    const double layout = setup.units.toPxX(right);
    auto room = [&](bool landscape) {
        const QSizeF paper = landscape == setup.landscape ? setup.paper : setup.paper.transposed();
        return paper.width() - setup.margins.left() - setup.margins.right();
    };
    bool landscape = setup.landscape;
    const double scale = setup.scale;
    QString note;
    if (layout > 0 && layout * scale > room(landscape) + 0.5) {
        if (!landscape && layout * scale <= room(true) + 0.5) {
            landscape = true;
            note = QStringLiteral("报表比纸宽，已改为横向打印。");
        } else {
            landscape = room(true) > room(landscape) || landscape;
            const int percent = std::max(10, int(std::floor(100.0 * room(landscape) / layout)));
            dw_3->Modify(QStringLiteral("DataWindow.Print.Scale=%1").arg(percent));
            note = landscape == setup.landscape ? QStringLiteral("报表比纸宽，已缩小到 %1% 打印。").arg(percent)
                                                : QStringLiteral("报表比纸宽，已改为横向并缩小到 %1% 打印。").arg(percent);
        }
        if (landscape != setup.landscape) dw_3->Modify(QStringLiteral("DataWindow.Print.Orientation=1"));
    }
    if (!st_fit) {
        st_fit = new QLabel(dw_3);
        st_fit->setObjectName(QStringLiteral("st_fit"));
        st_fit->setAutoFillBackground(true);
        st_fit->setStyleSheet(QStringLiteral("QLabel { background: #fff7d6; color: #5a4500; padding: 3px 6px; }"));
    }
    st_fit->setText(note);
    st_fit->setVisible(!note.isEmpty());
}

void w_printtool::placeFitNote()
{
    if (!st_fit) return;
    st_fit->setGeometry(0, 0, dw_3->width(), st_fit->sizeHint().height());
    st_fit->raise();
}

QString w_printtool::fitNote() const { return st_fit && !st_fit->isHidden() ? st_fit->text() : QString(); }

void w_printtool::lineOptionClicked() { cb_4_clicked(); }

// ---- preview, zoom and printing ---------------------------------------------

void w_printtool::previewClicked()
{
    const bool on = cbx_5->isChecked();
    dw_2->Modify(QStringLiteral("DataWindow.Print.Preview=") + (on ? "yes" : "no"));
    dw_2->Modify(QStringLiteral("DataWindow.Print.Preview.Rulers=") + (on ? "yes" : "no"));
    // The layout always shows as its pages; the box gives it the rulers.
    if (ii_layout_built == 1) dw_3->Modify(QStringLiteral("DataWindow.Print.Preview.Rulers=") + (on ? "yes" : "no"));
}

rt::DataWindow* w_printtool::zoomTarget() const { return dw_3->isHidden() ? dw_2 : dw_3; }

void w_printtool::sendZoom(const QString& percentText)
{
    zoomTarget()->Modify(QStringLiteral("DataWindow.Zoom=") + percentText + QStringLiteral("%"));
}

void w_printtool::setZoomText(const QString& text)
{
    // The edit holds digits only: a percent sign written into it drops out.
    QString digits;
    for (QChar c : text)
        if (c.isDigit()) digits += c;
    em_1->setText(digits);
}

void w_printtool::zoomStep(int delta)
{
    const int n = integer(em_1->text());
    if (delta < 0 && n > 10) setZoomText(QString::number(n - 1) + QStringLiteral("%"));
    if (delta > 0) setZoomText(QString::number(qint64(n) + 1) + QStringLiteral("%"));
    sendZoom(em_1->text());
}

void w_printtool::zoomTyped()
{
    if (integer(em_1->text()) < 10) em_1->setText(QStringLiteral("10"));
    sendZoom(em_1->text());
}

void w_printtool::zoomClicked()
{
    const bool on = cbx_1->isChecked();
    if (on)
        sendZoom(em_1->text());
    else
        zoomTarget()->Modify(QStringLiteral("DataWindow.Zoom=100%"));
    em_1->setEnabled(on);
    vsb_1->setVisible(on);
}

void w_printtool::saveAsClicked()
{
    if (dw_2->SaveAs() != -1) return;
    const rt::SaveAsFailure& failed = rt::lastSaveAsFailure();
    rt::MessageBox(kTitle, rt::saveFailure(failed.file, failed.why), rt::Icon::StopSign);
}

void w_printtool::printClicked()
{
    if (dw_3->isHidden()) {
        rt::MessageBox(kTitle, QStringLiteral("请先打印预览"));
        return;
    }
    kit::printGrid(dw_3, kTitle);
}

void w_printtool::printSettingsClicked()
{
    if (dw_3->isHidden()) {
        rt::MessageBox(kTitle, QStringLiteral("请先打印预览"));
        return;
    }
    rt::openResponse(QStringLiteral("w_printer"), QVariant::fromValue<QObject*>(dw_3), this);
}

} // namespace printing
