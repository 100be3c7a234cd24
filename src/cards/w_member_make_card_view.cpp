#include "cards/w_member_make_card_view.h"

#include <QPushButton>

namespace cards {

w_member_make_card_view::w_member_make_card_view()
    : RecordListWindow(QStringLiteral("w_member_make_card_view"), QStringLiteral("会员卡发卡"),
                       QStringLiteral("d_member_card_list"))
{
    entryWindow = QStringLiteral("w_member_make_card_start");
    keyColumn = QStringLiteral("会员卡号");
    cb_1->setText(QStringLiteral("发新卡"));
}

} // namespace cards
