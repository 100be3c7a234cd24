/*
 * Turns up to three condition rows into a filter expression and sets it on the grid handed over at
 * opening. Opening loads that grid's fields into the field list; choosing a field then refills the
 * value list from the target's own drop-down or code table. Confirming runs of_build_filter and
 * then of_apply_filter, in that order, since is_filter carries the expression from one to the
 * other. The radio buttons decide how it joins the filter already in place.
 */
#include "grid/w_dw_filter.h"

#include "grid/filter_expression.h"
#include "grid/kit/controls.h"
#include "runtime/centring.h"
#include "runtime/dialogs.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/expr.h"
#include "runtime/object.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

namespace grid {

namespace {

// The columns of a condition row in dw_1. The Modify call in ue_field_changed spells "s_value"
// out, so a change of name has to be made there too.
const QString kCompare = QStringLiteral("s_compare");
const QString kField = QStringLiteral("s_field");
const QString kRelation = QStringLiteral("s_relation");
const QString kValue = QStringLiteral("s_value");

// Qt stacks override cursors, so each set needs its restore; the destructor gives it on every
// return path of of_apply_filter.
struct WaitPointer {
    WaitPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitPointer() { QApplication::restoreOverrideCursor(); }
};

// Adds one entry at the end of a value list: id takes the data value, name the text displayed for
// it.
void appendValue(rt::DataCore* list, const QString& id, const QString& name)
{
    const long r = list->InsertRow(0);
    list->SetItem(r, QStringLiteral("id"), id);
    list->SetItem(r, QStringLiteral("name"), name);
}

} // namespace

w_dw_filter::w_dw_filter() : rt::Window(QStringLiteral("w_dw_filter"), rt::WindowType::Response)
{
    setWindowTitle(QStringLiteral("按条件过滤"));
    setUnitsSize(2000, 1180);
    KIT_CREATE_CONTROLS(W_DW_FILTER_CONTROLS);
    kit::fixSize(this);
    dw_1->SetDataObject(QStringLiteral("d_dw_filter"));
    st_1->setVisible(false);
    rb_refilter->setChecked(true);

    // A click on rowclear blanks the four cells but keeps the row, so the number of condition rows
    // does not change. Clicks outside a row come with row 0 or less and are passed over.
    dw_1->onClicked = [this](int, int, long row, const QString& object) {
        if (object == QLatin1String("rowclear") && row > 0) {
            for (const QString& c : {kRelation, kField, kCompare, kValue}) dw_1->SetItem(row, c, QString(""));
        }
        return 0;
    };
    dw_1->onItemChanged = [this](long, const QString& column, const QString&) {
        // Runs once the grid holds the new field.
        if (column == kField) rt::postEvent(this, "ue_field_changed");
        return 0;
    };
    dw_1->onItemFocusChanged = [this](long, const QString& column) {
        if (column == kField) ue_field_changed();
    };
    dw_1->onRowFocusChanged = [this](long row) {
        if (row < 1) {
            ue_field_changed();
            return;
        }
        // The value is read before ue_field_changed rebuilds the value list and written back
        // afterwards, so moving between rows keeps what the row held.
        const QString value = dw_1->GetItemString(row, kValue);
        ue_field_changed();
        dw_1->SetItem(row, kValue, value);
    };

    // QPushButton emits clicked for the left button only; the right button is caught in
    // eventFilter.
    cb_1->installEventFilter(this);
    connect(cb_1, &QPushButton::clicked, this, [this] {
        of_build_filter();
        of_apply_filter(QStringLiteral("run"));
        closeWindow();
    });
    connect(cb_2, &QPushButton::clicked, this, [this] { closeWindow(); });
    kit::bindKey(this, Qt::Key_Escape, cb_2);
    connect(cb_3, &QPushButton::clicked, this, [this] {
        // A condition true for each row. It cannot be left empty instead, because of_apply_filter
        // returns on an empty is_filter without touching the grid.
        is_filter = QStringLiteral("1=1");
        of_apply_filter(QStringLiteral("run"));
        closeWindow();
    });
}

bool w_dw_filter::eventFilter(QObject* watched, QEvent* event)
{
    // A right press on cb_1 builds the expression and shows it without filtering or closing;
    // returning true keeps the press from the button.
    if (watched == cb_1 && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        of_build_filter();
        of_apply_filter(QStringLiteral("display"));
        return true;
    }
    return rt::Window::eventFilter(watched, event);
}

void w_dw_filter::open()
{
    of_center_window();
    // The QPointer turns null when the target grid is destroyed, while idw_target would keep its
    // old address. That is why later uses test both.
    targetObject_ = rt::open_parameter().powerObjectParm;
    idw_target = dynamic_cast<rt::DataCore*>(targetObject_.data());
    if (!idw_target) return;
    rt::DataCore* list = dw_1->GetChild(kField);
    list->Reset();
    for (const FilterField& f : filterFields(*idw_target)) {
        const long r = list->InsertRow(0);
        list->SetItem(r, QStringLiteral("name"), f.text);
        list->SetItem(r, QStringLiteral("data"), f.field);
        list->SetItem(r, QStringLiteral("dbname"), f.dbName);
        fields_ << f.field;
    }
    // The blank rows the conditions are entered in; without a usable target the return above
    // leaves dw_1 with none.
    for (int i = 0; i < 3; ++i) dw_1->InsertRow(0);
}

void w_dw_filter::clearValues()
{
    if (rt::DataCore* values = dw_1->GetChild(kValue)) values->Reset();
}

// Works on the current row and column as they stand when it runs, which for a posted call is after
// the grid has taken the new field.
void w_dw_filter::ue_field_changed()
{
    const long row = dw_1->GetRow();
    if (row < 1) return;
    const QString field = dw_1->GetItemString(row, kField);
    if (!field.isEmpty()) {
        // A field value is a one-letter code followed by the column name: "cdept" gives code c and
        // column "dept", so the target is asked for "dept.edit.style". Codes other than c and n
        // get an empty value list.
        const QChar code = field.at(0);
        const QString column = field.mid(1);
        const QString style = targetObject_ && idw_target && (code == QLatin1Char('c') || code == QLatin1Char('n'))
            ? idw_target->Describe(column + QStringLiteral(".edit.style"))
            : QString();
        if (style == QLatin1String("dddw"))
            of_fill_values_from_dddw(column);
        else if (style == QLatin1String("ddlb"))
            of_fill_values_from_codetable(column);
        else
            clearValues();
        // Set whichever list was filled, so that a value missing from the list can still be typed.
        dw_1->Modify(QStringLiteral("s_value.dddw.allowedit=yes"));
    }
    const int current = dw_1->GetColumn();
    if (field.isEmpty()) return;
    // Defaults go into blank cells only, so an operator's own choice of connective or relation
    // survives.
    if (current == 2 && dw_1->GetItemString(row, kCompare).isEmpty()) dw_1->SetItem(row, kCompare, QStringLiteral("and"));
    if (current == 4 && dw_1->GetItemString(row, kRelation).isEmpty()) dw_1->SetItem(row, kRelation, QStringLiteral("="));
}

void w_dw_filter::of_fill_values_from_dddw(const QString& column)
{
    rt::DataCore* values = dw_1->GetChild(kValue);
    if (!values) return;
    // Emptied before the checks below, so that each early return leaves an empty list and not the
    // values of the field chosen before.
    values->Reset();
    if (!targetObject_ || !idw_target) return;
    rt::DataCore* source = idw_target->GetChild(column);
    if (!source) return;
    const QString dataColumn = idw_target->Describe(column + QStringLiteral(".dddw.datacolumn"));
    const QString displayColumn = idw_target->Describe(column + QStringLiteral(".dddw.displaycolumn"));
    if (!source->columnNumber(dataColumn) || !source->columnNumber(displayColumn)) return;
    // Three letters are enough to tell the type: "char(10)" gives "cha" and "decimal(2)" gives
    // "dec", which are accepted; "datetime" gives "dat" and leaves the list empty.
    const QString kind = source->Describe(dataColumn + QStringLiteral(".coltype")).left(3).toLower();
    static const QStringList numeric{"int", "dec", "num", "lon", "ulo", "mon"};
    if (kind != QLatin1String("cha") && !numeric.contains(kind)) return;
    for (long r = 1; r <= source->RowCount(); ++r)
        appendValue(values, source->evaluateValue(dataColumn, r).toString(),
                    source->evaluateValue(displayColumn, r).toString());
}

void w_dw_filter::of_fill_values_from_codetable(const QString& column)
{
    rt::DataCore* values = dw_1->GetChild(kValue);
    if (!values) return;
    values->Reset();
    if (!targetObject_ || !idw_target) return;
    // The code table comes from the target column's own values text, taken apart into data and
    // display pairs.
    for (const auto& [data, display] : codeTableEntries(idw_target->Describe(column + QStringLiteral(".values"))))
        appendValue(values, data, display);
}

void w_dw_filter::of_build_filter()
{
    is_filter.clear();
    // Brings an edit still in progress into its row; the sort and the reading below would
    // otherwise miss it.
    dw_1->AcceptText();
    // Conditions reach buildFilterExpression in order of s_compare, not in the order they were
    // typed, and the rows on screen move accordingly.
    dw_1->SetSort(QStringLiteral("s_compare A"));
    dw_1->Sort();
    std::vector<FilterCondition> rows;
    for (long r = 1; r <= dw_1->RowCount(); ++r)
        rows.push_back({dw_1->GetItemString(r, kCompare), dw_1->GetItemString(r, kField), dw_1->GetItemString(r, kRelation),
                        dw_1->GetItemString(r, kValue)});
    const FilterResult built = buildFilterExpression(rows, fields_);
    is_filter = built.expression;
    if (built.outcome == FilterBuild::BadDate)
        rt::MessageBox(QStringLiteral("警告"), QStringLiteral("日期格式不对！"), rt::Icon::StopSign);
    else if (built.outcome == FilterBuild::BadTime)
        rt::MessageBox(QStringLiteral("警告"), QStringLiteral("时间格式不对！"), rt::Icon::StopSign);
}

// "display" shows the joined expression and leaves the target alone; other modes set it on the
// target. An empty is_filter returns before the target is touched, and without a target the
// unjoined text is returned.
QString w_dw_filter::of_apply_filter(const QString& mode)
{
    dw_1->AcceptText();
    WaitPointer wait;
    if (is_filter.isEmpty()) return QString();
    if (!targetObject_ || !idw_target) return is_filter;
    const bool display = mode == QLatin1String("display");
    const QString kept = is_filter;
    if (!display) {
        // Redrawing stays off until the filter and sort are done, so the two calls below must
        // remain paired around them.
        idw_target->SetRedraw(false);
        st_1->setVisible(true);
    }
    // Replace also covers the case where neither of the other two buttons is checked.
    const FilterJoin join = rb_query_in_filter->isChecked() ? FilterJoin::Narrow
        : rb_query_plus->isChecked()                        ? FilterJoin::Widen
                                                            : FilterJoin::Replace;
    is_filter = joinFilter(idw_target->Describe(QStringLiteral("datawindow.table.filter")), is_filter, join);
    if (display) {
        rt::MessageBox(QStringLiteral("条件显示"), is_filter);
        // Puts the unjoined expression back, so that filterText() does not report a joined filter
        // that was only shown.
        is_filter = kept;
        return is_filter;
    }
    idw_target->SetFilter(is_filter);
    idw_target->Filter();
    // Sorting comes after filtering so that it orders the rows the new filter lets through.
    idw_target->Sort();
    idw_target->SetRedraw(true);
    return is_filter;
}

void w_dw_filter::of_center_window() { rt::centreOnScreen(this); }

} // namespace grid
