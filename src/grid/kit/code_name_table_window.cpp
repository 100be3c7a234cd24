#include "grid/kit/code_name_table_window.h"

#include "grid/kit/forms.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/transaction.h"
#include "runtime/unit_of_work.h"

#include <QPushButton>
#include <vector>

namespace kit {

namespace {
QString quoted(const QString& identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}
} // namespace

CodeNameTableWindow::CodeNameTableWindow(const QString& className, const QString& title, const QString& dataObject,
                                         CodeNameTable table)
    : CodeTableWindow(className, title, dataObject), t_(std::move(table))
{
    disconnect(cb_4, &QPushButton::clicked, this, nullptr);
    disconnect(cb_5, &QPushButton::clicked, this, nullptr);
    connect(cb_4, &QPushButton::clicked, this, [this] { saveCodeAndName(); });
    connect(cb_5, &QPushButton::clicked, this, [this] { deleteAndStore(); });
}

long CodeNameTableWindow::countOthers(const QString& column, const QString& value, const QString& ownKey) const
{
    rt::UnitOfWork unit;
    rt::Row r;
    const QString sql = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ? AND (? IS NULL OR %3 <> ?)")
                            .arg(quoted(t_.table), quoted(column), quoted(t_.codeColumn));
    const rt::Bind own = ownKey.isNull() ? rt::Bind() : rt::Bind(ownKey);
    if (unit.transaction().selectInto(sql, {value, own, own}, r) != 0) return 0;
    return long(r.i64(0));
}

bool CodeNameTableWindow::saveCodeAndName()
{
    if (dw_1->AcceptText() != 1) return false;
    if (dw_1->ModifiedCount() == 0 && dw_1->DeletedCount() == 0) return false;
    const QString hint = QStringLiteral("提示");
    // Every row with changes is checked, the current one first.
    std::vector<long> rows;
    if (dw_1->GetRow() > 0) rows.push_back(dw_1->GetRow());
    for (long r = 1; r <= dw_1->RowCount(); ++r)
        if (r != dw_1->GetRow()) rows.push_back(r);
    for (const long row : rows) {
        const rt::ItemStatus status = dw_1->GetItemStatus(row, QString());
        if (status == rt::ItemStatus::NotModified) continue;
        const QString code = dw_1->GetItemString(row, t_.codeColumn);
        const QString name = dw_1->GetItemString(row, t_.nameColumn);
        const auto refuse = [&](const QString& text) {
            rt::MessageBox(hint, text);
            dw_1->SetRow(row);
            dw_1->ScrollToRow(row);
            dw_1->setFocus();
            return false;
        };
        if (code.isEmpty()) return refuse(t_.codeMissing);
        if (name.isEmpty()) return refuse(t_.nameMissing);
        // A stored row is checked against the others, not against itself.
        const bool stored = status != rt::ItemStatus::New && status != rt::ItemStatus::NewModified;
        const QString ownKey = stored ? dw_1->GetItemString(row, t_.codeColumn, rt::Buffer::Primary, true) : QString();
        if (countOthers(t_.codeColumn, code, ownKey) > 0) return refuse(t_.codeTaken);
        if (countOthers(t_.nameColumn, name, ownKey) > 0) return refuse(t_.nameTaken);
    }
    return saveRows();
}

bool CodeNameTableWindow::deleteAndStore()
{
    const long row = dw_1->GetRow();
    if (rt::MessageBox(QStringLiteral("注意"), QStringLiteral("是否真的删除当前行数据？"), rt::Icon::Question,
                       rt::Buttons::YesNo, 1)
        == 1
        && row > 0) {
        dw_1->DeleteRow(row);
        rt::UnitOfWork unit;
        if (dw_1->Update() == 1) unit.commit();
    }
    retrieveGrid(dw_1);
    return true;
}

} // namespace kit
