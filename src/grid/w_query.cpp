/*
 * Fills a drop-down with the columns of the caller's grid, collects condition rows over them, and
 * has the grid read again with those conditions. open() must run first, because it sets the grid,
 * its statement and the column list that compose() and requery() work from. compose() is the one
 * path from rows to condition: the statement page shows its text form, while the query button
 * passes its condition and values to RetrieveWhere(). Both query buttons close the window
 * afterwards.
 */
#include "grid/w_query.h"

#include "grid/query_conditions.h"
#include "runtime/centring.h"
#include "runtime/dialogs.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/expr.h"
#include "runtime/object.h"
#include "runtime/core/transaction.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace grid {

namespace {

const QString kName = QStringLiteral("col_name");
const QString kValue = QStringLiteral("col_value");
const QString kDateTime = QStringLiteral("col_datetime");

// A tab page, named name.
QWidget* addPage(QTabWidget* tab, const char* name, const QString& caption)
{
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    tab->addTab(page, caption);
    return page;
}

// Takes what follows the last slash, so "price/decimal" gives "decimal". Text without a slash
// gives a null string.
QString typeOf(const QString& columnEn)
{
    const qsizetype slash = columnEn.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : columnEn.mid(slash + 1);
}

} // namespace

w_query::w_query() : rt::Window(QStringLiteral("w_query"), rt::WindowType::Response)
{
    setWindowTitle(QStringLiteral("组合查询"));
    setUnitsSize(2000, 1300);
    KIT_CREATE_CONTROLS(W_QUERY_CONTROLS);
    tabpage_1 = addPage(tab_1, "tabpage_1", QStringLiteral("查询条件"));
    tabpage_2 = addPage(tab_1, "tabpage_2", QStringLiteral("查询语句"));
    // Each page's controls from its own table, on the page.
    {
        kit::ControlBuilder kitControls_(tabpage_1);
        W_QUERY_CONDITIONS_CONTROLS(KIT_CONTROL_CREATE_)
        kitControls_.finish();
    }
    {
        kit::ControlBuilder kitControls_(tabpage_2);
        W_QUERY_STATEMENT_CONTROLS(KIT_CONTROL_CREATE_)
        kitControls_.finish();
    }
    mle_1->setReadOnly(true);
    dw_1->SetDataObject(QStringLiteral("d_query"));

    dw_1->onItemChanged = [this](long row, const QString& column, const QString& data) {
        return itemChanged(row, column, data);
    };
    dw_1->onClicked = [this](int, int, long row, const QString& object) {
        // The last remaining row stays, so there is still a line to type a condition into.
        if (object == QLatin1String("b_delete") && row > 0 && dw_1->RowCount() > 1) dw_1->DeleteRow(row);
        return 0;
    };
    connect(tab_1, &QTabWidget::currentChanged, this, [this](int index) {
        // Only the statement page composes. Since compose() deletes incomplete rows, merely
        // turning to this page also changes the conditions page.
        if (index != 1) return;
        const ComposedQuery q = compose();
        mle_1->setPlainText(wrappedStatement(is_old_select, q.shown));
    });
    connect(cb_1, &QPushButton::clicked, this, [this] { requery(true); });
    connect(cb_2, &QPushButton::clicked, this, [this] { requery(false); });
    connect(cb_3, &QPushButton::clicked, this, [this] { closeWindow(); });
}

void w_query::open()
{
    rt::centreOnScreen(this);
    queryObject_ = rt::open_parameter().powerObjectParm;
    // The cast gives null both for a missing object and for one that is not a DataCore.
    // queryObject_ is kept beside the raw pointer because only the QPointer notices when the grid
    // is destroyed.
    idw_query = dynamic_cast<rt::DataCore*>(queryObject_.data());
    if (!idw_query) {
        // Nothing to query: the caller passed no grid.
        closeWindow();
        return;
    }
    is_old_select = idw_query->Describe(QStringLiteral("datawindow.table.select"));
    rt::DataCore* list = dw_1->GetChild(kName);
    const int n = idw_query->Describe(QStringLiteral("datawindow.column.count")).toInt();
    for (int i = 1; i <= n; ++i) {
        const QString name = idw_query->Describe(QStringLiteral("#%1.name").arg(i));
        const QString text = idw_query->Describe(name + QStringLiteral("_t.text"));
        // Describe answers "!" when the column has no "_t" header text. Such a column is offered
        // neither in the list nor to composeQuery().
        if (text == QLatin1String("!")) continue;
        // Cuts the length or scale off the type: "char(20)" becomes "char".
        const QString type = idw_query->Describe(name + QStringLiteral(".coltype")).section(QLatin1Char('('), 0, 0);
        const long r = list->InsertRow(0);
        list->SetItem(r, QStringLiteral("column_ch"), text);
        // The type travels inside the list value, so itemChanged() can read it back with typeOf()
        // without asking the grid again.
        list->SetItem(r, QStringLiteral("column_en"), name + QLatin1Char('/') + type);
        columns_ << name + QLatin1Char('/') + type;
    }
    if (list->RowCount() > 0) dw_1->InsertRow(0);
}

// Choosing a column picks its input field, typing a value checks it against the column's type, and
// choosing col_compare adds the next row. Returns 1 after an error message and 0 otherwise.
int w_query::itemChanged(long row, const QString& column, const QString& data)
{
    if (column == kName) {
        const QString type = typeOf(data);
        dw_1->SetItem(dw_1->GetRow(), QStringLiteral("bz"), 1);
        const bool dated = queryDateType(type);
        // Exactly one of the two input fields is shown: col_datetime for a type that
        // queryDateType() accepts, col_value for the others.
        dw_1->Modify(QStringLiteral("col_datetime.visible=%1").arg(dated ? 1 : 0));
        dw_1->Modify(QStringLiteral("col_value.visible=%1").arg(dated ? 0 : 1));
        return 0;
    }
    if (column == kValue) {
        const QString type = typeOf(dw_1->GetItemString(row, kName));
        const rt::dw::Value v = rt::dw::Value::string(data.trimmed());
        if (queryNumberType(type)) {
            bool ok = false;
            v.toNumber(&ok);
            // Blank text is tested apart from the conversion, so it is refused whatever toNumber()
            // reports.
            if (!ok || data.trimmed().isEmpty()) {
                rt::MessageBox(QStringLiteral("错误"), QStringLiteral("数据类型错误，请输入数字!"));
                return 1;
            }
        } else if (type == QLatin1String("date") || type == QLatin1String("datetime")) {
            if (!v.toDate().isValid()) {
                rt::MessageBox(QStringLiteral("错误"), QStringLiteral("数据类型错误，请输入日期型数据!"));
                return 1;
            }
        }
        return 0;
    }
    if (column == QLatin1String("col_compare")) {
        const long added = dw_1->InsertRow(0);
        dw_1->SetItem(added, QStringLiteral("bz"), 0);
    }
    return 0;
}

ComposedQuery w_query::compose()
{
    // Moves text still being typed into the row first; without it the last entry would be left out
    // of the condition.
    dw_1->AcceptText();
    auto cell = [this](long r, const QString& c) -> std::optional<QString> {
        if (dw_1->IsNull(r, c)) return std::nullopt;
        return dw_1->GetItemString(r, c);
    };
    std::vector<QueryRow> rows;
    // Runs from the last row up because a deletion renumbers the rows below it. Inserting at the
    // front restores the order: with row 2 of 3 incomplete, 3 is kept, 2 deleted and 1 put before
    // 3.
    for (long r = dw_1->RowCount(); r >= 1; --r) {
        QueryRow row{cell(r, kName), cell(r, QStringLiteral("col_relation")), cell(r, kValue),
                     cell(r, QStringLiteral("col_compare")), std::nullopt};
        if (!dw_1->IsNull(r, kDateTime)) row.datetime = dw_1->GetItemDateTime(r, kDateTime);
        // An empty column or relation counts as not given. An empty value is left as it is,
        // distinct from null.
        if (row.column && row.column->isEmpty()) row.column.reset();
        if (row.relation && row.relation->isEmpty()) row.relation.reset();
        if (incompleteQueryRow(row))
            dw_1->DeleteRow(r);
        else
            rows.insert(rows.begin(), row);
    }
    const ComposedQuery q = composeQuery(rows, columns_);
    // Every row may have been incomplete; a blank one is put back for further typing.
    if (dw_1->RowCount() == 0) dw_1->InsertRow(0);
    return q;
}

void w_query::requery(bool narrowed)
{
    // The grid may have been destroyed while this window was open. The read is then skipped, but
    // the window still closes.
    if (queryObject_ && idw_query) {
        const ComposedQuery q = narrowed ? compose() : ComposedQuery();
        idw_query->RetrieveWhere(q.condition, q.values);
        // A read leaves nothing open in the shared transaction.
        if (rt::Transaction* t = idw_query->transObject()) t->commit();
    }
    cb_3->click();
}

} // namespace grid
