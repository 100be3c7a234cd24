/*
 * Fills the class registry with one factory per window name, so a front-desk window can be opened
 * from its name alone. Registering builds no window: a factory runs when its name is asked for and
 * makes a new object on each call. Most entries bind a name to a class of its own, while the
 * search pickers, the log register and the sale window reuse one class under several names and
 * tell the uses apart by constructor arguments.
 */
#include "frontdesk/frontdesk.h"

#include "frontdesk/redeem_windows.h"
#include "frontdesk/goods_lookup.h"
#include "frontdesk/w_find_cp.h"
#include "frontdesk/w_hand_list.h"
#include "frontdesk/sale_summaries.h"
#include "frontdesk/sale_window.h"
#include "frontdesk/w_hand_tags.h"
#include "frontdesk/w_login_pickers.h"
#include "frontdesk/w_member_login_out.h"
#include "frontdesk/w_member_password_check.h"
#include "frontdesk/w_out.h"
#include "frontdesk/w_out_ls.h"
#include "frontdesk/w_print_brow.h"
#include "grid/kit/typed_fields.h"
#include "runtime/object.h"

namespace frontdesk {

// The names are lookup keys, so renaming a class here without its callers leaves them asking for a
// name that is not registered.
void registerFrontdesk(rt::ClassRegistry& registry)
{
    // The desks' card, password and amount fields take their rules.
    kit::attachTypedFieldsToEveryWindow();
    registerGoodsLookup(registry);
    registry.addWindow(QStringLiteral("w_member_login_out"), [] { return new w_member_login_out; });
    registry.addWindow(QStringLiteral("w_dj_oup"), [] { return new w_dj_oup; });
    registry.addWindow(QStringLiteral("w_dj_oup1"), [] { return new w_dj_oup1; });
    registry.addWindow(QStringLiteral("w_member_card_goods_duixian"), [] { return new w_member_card_goods_duixian; });
    registry.addWindow(QStringLiteral("w_redeem_goods_pick"), [] { return new w_redeem_goods_pick; });
    registry.addWindow(QStringLiteral("w_out"), [] { return new w_out; });
    registry.addWindow(QStringLiteral("w_find_cp"), [] { return new w_find_cp; });
    registry.addWindow(QStringLiteral("w_out_ls"), [] { return new w_out_ls; });
    registry.addWindow(QStringLiteral("w_print_brow"), [] { return new w_print_brow; });
    // The referrer picker of the card form searches as the entry's picker.
    registry.addWindow(QStringLiteral("w_member_list"), [] {
        // The factory returns what searchingCards() returns, not the new expression itself, so
        // that call has to keep handing back the picker.
        return (new SearchPicker(QStringLiteral("w_member_list"), QStringLiteral("会员选择"),
                                 QStringLiteral("d_member_login_pick"), QStringLiteral("找不到相关的会员卡 !!!")))
            ->searchingCards();
    });
    // Differs from w_member_list only in the class name; a change to title, list object or message
    // belongs in both.
    registry.addWindow(QStringLiteral("w_member_list_out_login"), [] {
        return (new SearchPicker(QStringLiteral("w_member_list_out_login"), QStringLiteral("会员选择"),
                                 QStringLiteral("d_member_login_pick"), QStringLiteral("找不到相关的会员卡 !!!")))
            ->searchingCards();
    });
    // Searches hand tags instead of cards, so the picker is returned without searchingCards().
    registry.addWindow(QStringLiteral("w_hand_list_out_login"), [] {
        return new SearchPicker(QStringLiteral("w_hand_list_out_login"), QStringLiteral("手牌选择"),
                                QStringLiteral("d_hand_tag_pick"), QStringLiteral("找不到相关的手牌号 !!!"));
    });
    registry.addWindow(QStringLiteral("w_hand_list"), [] { return new w_hand_list; });
    // One register under its two names.
    for (const char* name : {"w_member_login_out_log", "w_hand_shezhi_weihu"}) {
        // The factory outlives the loop, so it captures its own copy of the name; a reference to
        // cls would dangle by the time a window is opened.
        const QString cls = QString::fromLatin1(name);
        registry.addWindow(cls, [cls] { return new w_member_login_out_log(cls); });
    }
    // The name is given twice, as registry key and as the window's own class name, and the two
    // have to stay equal.
    registry.addWindow(QStringLiteral("w_sales_pos"),
                       [] { return new SaleWindow(QStringLiteral("w_sales_pos"), QStringLiteral("商品销售")); });
    // The same sale, opened beside the counter's from the entry desk.
    registry.addWindow(QStringLiteral("w_member_jinchangDxiaofei"), [] {
        return new SaleWindow(QStringLiteral("w_member_jinchangDxiaofei"), QStringLiteral("会员入场消费"));
    });
    registry.addWindow(QStringLiteral("w_member_password_check"), [] { return new w_member_password_check; });
    registry.addWindow(QStringLiteral("w_xshz_yyr"), [] { return new w_xshz_yyr; });
    registry.addWindow(QStringLiteral("w_xshz_sp_date"), [] { return new w_xshz_sp_date; });
}

} // namespace frontdesk
