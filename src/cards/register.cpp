#include "cards/cards.h"

#include "cards/w_card_code_tables.h"
#include "cards/w_member_card_money.h"
#include "cards/w_member_make_card_start.h"
#include "cards/w_member_make_card_view.h"
#include "runtime/object.h"

namespace cards {

void registerCards(rt::ClassRegistry& registry)
{
    registry.addWindow(QStringLiteral("w_member_card_money_out"), [] { return new w_member_card_money_out; });
    registry.addWindow(QStringLiteral("w_member_card_paymoney"), [] { return new w_member_card_paymoney; });
    registry.addWindow(QStringLiteral("w_member_make_card_view"), [] { return new w_member_make_card_view; });
    registry.addWindow(QStringLiteral("w_member_make_card_start"), [] { return new w_member_make_card_start; });
    registry.addWindow(QStringLiteral("w_card_type_weihu"), [] { return new w_card_type_weihu; });
    registry.addWindow(QStringLiteral("w_card_state_weihu"), [] { return new w_card_state_weihu; });
}

} // namespace cards
