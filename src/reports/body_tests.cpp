#include "reports/body_tests.h"

#include "grid/kit/forms.h"
#include "grid/kit/picture.h"
#include "grid/wfc_u_dw.h"
#include "runtime/transaction.h"
#include "runtime/units.h"

#include <QLabel>

namespace reports {

w_member_check_body_add::w_member_check_body_add() : EntryForm(bodyTestEntry())
{
    // The earlier tests lie below the form, as wide as all their columns, so
    // the window fits a 1024 by 768 screen with its panel and title bar.
    setUnitsSize(3380, 2480);
    st_compare = new QLabel(QStringLiteral("以往测试"), this);
    st_compare->setObjectName(QStringLiteral("st_compare"));
    rt::place(st_compare, 60, 1300, 1200, 110);
    p_photo = new QLabel(this);
    p_photo->setObjectName(QStringLiteral("p_photo"));
    rt::place(p_photo, 2420, 200, 700, 850);
    dw_compare = new grid::wfc_u_dw(this);
    dw_compare->setObjectName(QStringLiteral("dw_compare"));
    dw_compare->SetDataObject(QStringLiteral("d_body_test_compare"));
    rt::place(dw_compare, 60, 1440, 3260, 960);
}

void w_member_check_body_add::memberChosen(const QString& cardNo)
{
    const long row = dw_1->GetRow();
    const EntrySettings& s = settings();
    // The tests before this one; a test without a time is compared with all.
    QDateTime before = row > 0 ? dw_1->GetItemDateTime(row, s.timeColumn) : QDateTime();
    if (!before.isValid()) before = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59));
    const QString own = row > 0 ? dw_1->GetItemString(row, s.idColumn) : QString();
    kit::retrieveGrid(dw_compare, {cardNo, own, before});

    QString photo;
    rt::Row r;
    rt::Transaction& t = rt::sqlca();
    if (t.selectInto(QStringLiteral("SELECT 会员照片 FROM member_card WHERE 会员卡号 = ?"), {cardNo}, r) == 0)
        photo = r.str(0);
    t.commit();
    // A photo that is not there leaves its place empty.
    p_photo->clear();
    if (!photo.trimmed().isEmpty()) kit::showPicture(p_photo, photo, {QString(), 0, false}, p_photo->size());
}

void w_member_check_body_add::saved()
{
    EntryForm::saved();
    dw_compare->Reset();
    p_photo->clear();
}

} // namespace reports
