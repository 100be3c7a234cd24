#include "reports/body_tests.h"

#include "grid/kit/forms.h"
#include "grid/kit/picture.h"
#include "grid/wfc_u_dw.h"
#include "runtime/core/transaction.h"
#include "runtime/units.h"

#include <QLabel>

#include <algorithm>

namespace reports {

w_member_check_body_add::w_member_check_body_add() : EntryForm(bodyTestEntry())
{
    setUnitsSize(3380, 2480);
    KIT_CREATE_CONTROLS(REPORTS_BODY_TEST_CONTROLS);
    dw_compare->SetDataObject(QStringLiteral("d_body_test_compare"));
    // A measure is kept to one decimal and below 10,000 (centimetres,
    // kilograms, per cent); the heart rate is a count.
    std::vector<kit::TypedNumber> numbers;
    for (const char* measure : {"身高", "体重", "体脂率", "胸围", "腰围", "臀围"})
        numbers.push_back({QString::fromUtf8(measure), QString::fromUtf8(measure), 4, 1});
    numbers.push_back({QStringLiteral("心率"), QStringLiteral("心率")});
    kit::refuseNumbersTyped(dw_1, std::move(numbers));
}

void w_member_check_body_add::onResize(int, int newHeight)
{
    if (!dw_compare) return;
    const int top = rt::unitY(dw_compare);
    rt::place(dw_compare, rt::unitX(dw_compare), top, rt::unitWidth(dw_compare), std::max(300, newHeight - top - 20));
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
