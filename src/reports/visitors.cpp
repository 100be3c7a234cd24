#include "reports/visitors.h"

#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/object.h"
#include "runtime/transaction.h"
#include "runtime/units.h"

#include <QLabel>
#include <QPushButton>

namespace reports {

namespace {
const QString kKey = QStringLiteral("客户编号");
const QString kConsultant = QStringLiteral("会籍顾问");
const QString kCard = QStringLiteral("会员号");
} // namespace

void warnOfCardNotInUse(const QString& cardNo)
{
    rt::Row r;
    rt::Transaction& t = rt::sqlca();
    const int rc = t.selectInto(QStringLiteral("SELECT count(*) FROM member_card WHERE 会员卡号 = ? AND 卡状态 = '启用'"),
                                {cardNo}, r);
    t.commit();
    if (rc == 0 && r.i64(0) <= 0) rt::MessageBox(QStringLiteral("提醒"), QStringLiteral("该卡没有正常使用"));
}

w_fangke_dengji_view_add::w_fangke_dengji_view_add()
    : RecordEntryWindow(QStringLiteral("w_fangke_dengji_view_add"), QStringLiteral("d_visitor_form"))
{
    setWindowTitle(QStringLiteral("访客登记"));
    setUnitsSize(2400, 1400);
    st_3 = new QLabel(QStringLiteral("访客登记录入"), this);
    st_3->setObjectName(QStringLiteral("st_3"));
    rt::place(st_3, 60, 40, 1600, 110);
    rt::place(dw_1, 60, 200, 1800, 1050);
    rt::place(cb_3, 1960, 800, 360, 110);
    rt::place(cb_2, 1960, 960, 360, 110);
    requiredColumns = {{kKey, QStringLiteral("客户编号不能为空，请填写<客户编号>再登记!.....")}};
    keyColumn = kKey;
    duplicateMessage = QStringLiteral("<客户编号 >数据重复，请重新输入!.....");
    lastEnterColumn = 23;
    dw_1->onItemChanged = [](long, const QString& column, const QString& data) {
        if (column == kCard) warnOfCardNotInUse(data);
        return 0;
    };
    // The save button asks for the consultant too; the close question's
    // save does not.
    disconnect(cb_3, &QPushButton::clicked, this, nullptr);
    connect(cb_3, &QPushButton::clicked, this, [this] { saveVisitor(); });
}

bool w_fangke_dengji_view_add::isNew() const { return parm_.isEmpty(); }

void w_fangke_dengji_view_add::startNew()
{
    dw_1->Reset();
    dw_1->InsertRow(0);
    dw_1->SetColumn(kKey);
}

void w_fangke_dengji_view_add::open()
{
    parm_ = rt::open_parameter().stringParm;
    if (isNew()) {
        startNew();
        dw_1->SetItem(1, QStringLiteral("访问时间"), rt::serverNow());
        st_3->setText(QStringLiteral("访客登记录入"));
    } else {
        kit::retrieveGrid(dw_1, {parm_});
        st_3->setText(QStringLiteral("访客登记修改"));
    }
}

bool w_fangke_dengji_view_add::saveVisitor()
{
    if (dw_1->AcceptText() != 1) return false;
    const long row = dw_1->GetRow();
    if (isNew() && row > 0 && !dw_1->GetItemString(row, kKey).trimmed().isEmpty()
        && dw_1->GetItemString(row, kConsultant).trimmed().isEmpty()) {
        rt::MessageBox(QStringLiteral("提示"), QStringLiteral("会籍顾问不能为空，请填写<会籍顾问>再登记!....."));
        dw_1->SetColumn(kConsultant);
        dw_1->setFocus();
        return false;
    }
    return save();
}

void w_fangke_dengji_view_add::saved()
{
    // The next visitor is typed into an empty form, without a visit time.
    if (isNew()) startNew();
}

w_fangke_dengji_view::w_fangke_dengji_view()
    : RecordListWindow(QStringLiteral("w_fangke_dengji_view"), QStringLiteral("访客登记"), QStringLiteral("d_visitor_list"))
{
    entryWindow = QStringLiteral("w_fangke_dengji_view_add");
    keyColumn = kKey;
}

} // namespace reports
