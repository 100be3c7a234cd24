#include "admin/w_xitong_zhiwu_weihu.h"

#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/transaction.h"
#include "runtime/unit_of_work.h"

#include <QPushButton>
#include <QSet>
#include <vector>

namespace admin {

namespace {

const QString kCode = QStringLiteral("职务编号");
const QString kName = QStringLiteral("职务名称");

bool isStored(rt::ItemStatus s) { return s == rt::ItemStatus::NotModified || s == rt::ItemStatus::DataModified; }

long rowsIn(const rt::DataCore& dw, rt::Buffer b)
{
    switch (b) {
    case rt::Buffer::Primary: return dw.RowCount();
    case rt::Buffer::Filter: return dw.FilteredCount();
    case rt::Buffer::Delete: return dw.DeletedCount();
    }
    return 0;
}

// The codes of the job titles this grid read, as read. The grid rewrites
// those rows, so the database's copy of them is no rival: what counts is
// the value each holds in the grid.
QSet<QString> codesRead(const rt::DataCore& dw)
{
    QSet<QString> codes;
    for (rt::Buffer b : {rt::Buffer::Primary, rt::Buffer::Filter, rt::Buffer::Delete})
        for (long row = 1; row <= rowsIn(dw, b); ++row)
            if (isStored(dw.GetItemStatus(row, QString(), b))) codes.insert(dw.GetItemString(row, kCode, b, true));
    return codes;
}

// Another row the save will leave in the table holds the value.
bool heldByAnotherRow(const rt::DataCore& dw, long row, const QString& column, const QString& value)
{
    for (rt::Buffer b : {rt::Buffer::Primary, rt::Buffer::Filter})
        for (long r = 1; r <= rowsIn(dw, b); ++r)
            if ((b != rt::Buffer::Primary || r != row) && !dw.IsNull(r, column, b) && dw.GetItemString(r, column, b) == value)
                return true;
    return false;
}

// A stored job title the grid did not read (one added since) holds the
// value. A look-up that fails counts as not taken.
bool takenOutsideGrid(const QString& sql, const QString& value, const QSet<QString>& read)
{
    rt::Row r;
    if (rt::sqlca().selectInto(sql, {value}, r) != 0) return false;
    return !read.contains(r.str(0));
}

} // namespace

w_xitong_zhiwu_weihu::w_xitong_zhiwu_weihu()
    : CodeTableWindow(QStringLiteral("w_xitong_zhiwu_weihu"), QStringLiteral("职务维护"), QStringLiteral("d_job_title"))
{
    for (QPushButton* b : {cb_4, cb_5}) disconnect(b, &QPushButton::clicked, this, nullptr);
    connect(cb_4, &QPushButton::clicked, this, [this] { saveRows(); });
    connect(cb_5, &QPushButton::clicked, this, [this] { deleteRow(); });
}

bool w_xitong_zhiwu_weihu::saveRows()
{
    // A refused edit is reported by the grid; the save goes on with what
    // the cell held before it.
    dw_1->AcceptText();
    if (dw_1->ModifiedCount() == 0 && dw_1->DeletedCount() == 0) return false;
    // The look-ups and the writes see one state of the table.
    rt::UnitOfWork unit;
    if (const std::optional<Refusal> no = firstRefusal()) {
        unit.rollback();   // nothing stays open while the box is up
        rt::MessageBox(QStringLiteral("提示"), no->message);
        dw_1->ScrollToRow(no->row);
        dw_1->SetColumn(no->column);
        dw_1->setFocus();
        return false;
    }
    // A failed write is rolled back and reported by the grid itself; the
    // changes stay pending in the grid for the next save.
    if (dw_1->Update() != 1 || unit.commit() != 0) return false;
    rt::MessageBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    return true;
}

std::optional<w_xitong_zhiwu_weihu::Refusal> w_xitong_zhiwu_weihu::firstRefusal() const
{
    const QSet<QString> read = codesRead(*dw_1);
    // The current row first: it is the one the operator is looking at.
    const long current = dw_1->GetRow();
    std::vector<long> rows;
    if (current > 0) rows.push_back(current);
    for (long row = 1; row <= dw_1->RowCount(); ++row)
        if (row != current) rows.push_back(row);
    for (long row : rows) {
        const rt::ItemStatus status = dw_1->GetItemStatus(row, QString());
        if (status == rt::ItemStatus::NotModified || status == rt::ItemStatus::New) continue;
        // Blanks are a value; only null and the empty text are missing.
        const QString code = dw_1->GetItemString(row, kCode);
        const QString name = dw_1->GetItemString(row, kName);
        if (dw_1->IsNull(row, kCode) || code.isEmpty())
            return Refusal{row, kCode, QStringLiteral("职务编号不能为空，请填写<职务编号>再保存!.....")};
        if (dw_1->IsNull(row, kName) || name.isEmpty())
            return Refusal{row, kName, QStringLiteral("职务名称不能为空，请填写<Is_职务名称>再保存!.....")};
        if (heldByAnotherRow(*dw_1, row, kCode, code)
            || takenOutsideGrid(QStringLiteral("SELECT 职务编号 FROM job_title WHERE 职务编号 = ?"), code, read))
            return Refusal{row, kCode, QStringLiteral("<职务编号 >数据重复，请重新输入!.....")};
        if (heldByAnotherRow(*dw_1, row, kName, name)
            || takenOutsideGrid(QStringLiteral("SELECT 职务编号 FROM job_title WHERE 职务名称 = ?"), name, read))
            return Refusal{row, kName, QStringLiteral("请不要输入相同的职务名称!.....")};
    }
    return std::nullopt;
}

bool w_xitong_zhiwu_weihu::deleteRow()
{
    const long rows = dw_1->RowCount();
    const long current = dw_1->GetRow();
    if (rt::MessageBox(QStringLiteral("警告"), QStringLiteral("数据将要删除，请确定..."), rt::Icon::Question,
                       rt::Buttons::OKCancel, 2)
        != 1)
        return false;
    if (rows < 2) {
        rt::MessageBox(QStringLiteral("提示"), QStringLiteral("最后一个数据不能删除！"));
        return false;
    }
    dw_1->DeleteRow(current);
    return saveRows();
}

} // namespace admin
