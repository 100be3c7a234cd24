/*
 * Makes the card windows and a few card functions available by name through the class registry, so
 * that other modules can reach them without including their headers. registerCards first attaches
 * the typed field rules, then adds the functions, then one factory per window name. The functions
 * take their arguments as a variant list and work on the shared clubSettings() or ask the club
 * rules. Several names share one window class and differ in the arguments their factory passes.
 */
#include "cards/cards.h"

#include "club/card_operations.h"
#include "cards/club_settings.h"
#include "cards/w_card_code_tables.h"
#include "cards/w_card_password.h"
#include "cards/w_card_pickers.h"
#include "cards/w_club_settings.h"
#include "cards/w_member_card_money.h"
#include "cards/w_member_card_states.h"
#include "cards/w_member_make_card_start.h"
#include "cards/w_member_make_card_view.h"
#include "cards/w_select_photo.h"
#include "cards/w_shigu_dengji.h"
#include "cards/w_shigu_dengji_view.h"
#include "club/card_password.h"
#include "club/points.h"
#include "grid/kit/typed_fields.h"
#include "runtime/object.h"

namespace cards {

namespace {
// What other modules use of the club settings and card passwords.
void registerFunctions(rt::ClassRegistry& registry)
{
    // Reads an argument by position; one that was left out becomes an empty string instead of an
    // access past the end of the list.
    const auto text = [](const QVariantList& a, int i) { return a.size() > i ? a[i].toString() : QString(); };
    // The loader returns nothing, so the caller gets an invalid QVariant and must look at the
    // settings for the result. A call without an argument passes an empty action, which is not
    // "select", and loads nothing.
    registry.addFunction(QStringLiteral("f_b_jf_setup"), [text](const QVariantList& a) {
        f_b_jf_setup(text(a, 0));
        return QVariant();
    });
    registry.addFunction(QStringLiteral("f_b_tx"), [text](const QVariantList& a) {
        f_b_tx(text(a, 0));
        return QVariant();
    });
    // This loader has no action to test: arguments are ignored and each call runs it.
    registry.addFunction(QStringLiteral("f_print"), [](const QVariantList&) {
        f_print();
        return QVariant();
    });
    // The points a card payment (in fen) earns under the loaded rules, in
    // hundredths of a point.
    registry.addFunction(QStringLiteral("f_points_for"), [](const QVariantList& a) {
        // Money carries points here as well as amounts, so its fen are hundredths of a point: a
        // result of 150 means 1.5 points. A missing or unreadable argument counts as a payment of
        // 0 fen.
        return QVariant(qlonglong(club::pointsFor(clubSettings(), rt::Money::fromFen(a.value(0).toLongLong())).fen()));
    });
    // Receipt heading 1 to 4 as last loaded.
    registry.addFunction(QStringLiteral("f_receipt_title"), [](const QVariantList& a) {
        // Headings count from 1 and the array from 0, so heading 4 is index 3. A missing or
        // non-numeric argument becomes 0 and, like 5, gives an empty string rather than an access
        // outside the array.
        const int n = a.value(0).toInt();
        return n >= 1 && n <= 4 ? QVariant(clubSettings().receipt_title[size_t(n - 1)]) : QVariant(QString());
    });
    // Whether the typed password opens the card (card number, typed) where
    // it identifies the member: a card without a password needs none.
    registry.addFunction(QStringLiteral("f_card_password_opens"), [text](const QVariantList& a) {
        // A missing card number or password is passed on as an empty string; the club rule decides
        // what that means.
        return QVariant(club::opens(text(a, 0), text(a, 1), club::PasswordUse::Identify));
    });
}
} // namespace

void registerCards(rt::ClassRegistry& registry)
{
    // The card windows' card, password and amount fields take their rules.
    kit::attachTypedFieldsToEveryWindow();
    registerFunctions(registry);
    // What is registered is a factory, so each window is built when its factory is called. The
    // names are plain strings that the compiler does not check: the two card searches below name
    // w_member_card_paymoney and w_member_card_money_out as their next windows, and a rename here
    // must be made there too.
    registry.addWindow(QStringLiteral("w_member_card_money_out"), [] { return new w_member_card_money_out; });
    registry.addWindow(QStringLiteral("w_member_card_paymoney"), [] { return new w_member_card_paymoney; });
    registry.addWindow(QStringLiteral("w_member_card_money_sales"), [] { return new w_member_card_money_sales; });
    registry.addWindow(QStringLiteral("w_member_card_password_stop_change"),
                       [] { return new w_member_card_password_stop_change; });
    registry.addWindow(QStringLiteral("w_card_pass_mody"), [] { return new w_card_pass_mody; });
    registry.addWindow(QStringLiteral("w_card_jifen_setup"), [] { return new w_card_jifen_setup; });
    registry.addWindow(QStringLiteral("w_b_jf_setup"), [] { return new w_b_jf_setup; });
    registry.addWindow(QStringLiteral("w_b_tx_setup"), [] { return new w_b_tx_setup; });
    registry.addWindow(QStringLiteral("w_b_print_setup"), [] { return new w_b_print_setup; });
    registry.addWindow(QStringLiteral("w_member_make_card_view"), [] { return new w_member_make_card_view; });
    registry.addWindow(QStringLiteral("w_member_make_card_start"), [] { return new w_member_make_card_start; });
    registry.addWindow(QStringLiteral("w_member_make_card"), [] { return new w_member_make_card; });
    registry.addWindow(QStringLiteral("w_consumer_ziliao_list_search"), [] { return new w_consumer_ziliao_list_search; });
    registry.addWindow(QStringLiteral("w_member_card_ziliao_list_search"),
                       [] { return new w_member_card_ziliao_list_search; });
    // The same search class serves paying in and taking out. The arguments are its own class name,
    // the window it opens with the chosen card, and the heading; the first must equal the
    // registered name.
    registry.addWindow(QStringLiteral("w_member_card_count_search"), [] {
        return new w_member_card_count_search(QStringLiteral("w_member_card_count_search"),
                                              QStringLiteral("w_member_card_paymoney"), QStringLiteral("会员卡存钱"));
    });
    registry.addWindow(QStringLiteral("w_member_card_count_search_out"), [] {
        return new w_member_card_count_search(QStringLiteral("w_member_card_count_search_out"),
                                              QStringLiteral("w_member_card_money_out"), QStringLiteral("会员卡取钱"));
    });
    registry.addWindow(QStringLiteral("w_cx_yuebiaodi"), [] { return new w_cx_yuebiaodi; });
    registry.addWindow(QStringLiteral("w_consumer_select_ziliao"), [] { return new w_consumer_select_ziliao; });
    // The operator password dialog of this module is the operator
    // administration's, reached by its class.
    registry.addWindow(QStringLiteral("w_member_card_paymoney_new"),
                       [] { return rt::classes().createWindow(QStringLiteral("w_change_password")); });
    registry.addWindow(QStringLiteral("w_cheliangfeilei_weihu"), [] { return new w_cheliangfeilei_weihu; });
    registry.addWindow(QStringLiteral("w_card_type_weihu"), [] { return new w_card_type_weihu; });
    registry.addWindow(QStringLiteral("w_card_state_weihu"), [] { return new w_card_state_weihu; });
    registry.addWindow(QStringLiteral("w_card_level_weihu"), [] { return new w_card_level_weihu; });
    registry.addWindow(QStringLiteral("w_goods_unit"), [] { return new w_goods_unit; });
    registry.addWindow(QStringLiteral("w_shigu_dengji"), [] { return new w_shigu_dengji; });
    // The factory keeps the pointer and reads the settings when a window is created, so both
    // settings objects must outlive this function. Capturing s by value matters, since the loop
    // variable itself is gone by then.
    for (const EntryGridSettings* s : {&accidentRegister(), &consumptionRegister()})
        registry.addWindow(s->className, [s] { return new w_shigu_dengji_view(*s); });
    registry.addWindow(QStringLiteral("w_select_photo"), [] { return new w_select_photo; });
    // One viewing window under three names, each with its own list: the
    // consumption records, the goods by profit, the goods by quantity sold.
    struct LogList {
        const char* name;
        const char* list;
        const char* title;
    };
    for (const LogList& l : {LogList{"w_member_xiaofei_log_search", "d_member_xiaofei_log", "消费记录查询"},
                             LogList{"w_goods_xiaofei_lirun_log_search", "d_goods_xiaofei_lirun_log", "商品利润排名"},
                             LogList{"w_goods_xiaofei_count_log_search", "d_goods_xiaofei_count_log", "商品销量排名"}}) {
        // The class and list names are plain ASCII, but the title is Chinese text in UTF-8; read
        // as Latin-1, each of its bytes would become a character of its own.
        const QString cls = QString::fromLatin1(l.name), object = QString::fromLatin1(l.list),
                      title = QString::fromUtf8(l.title);
        // The strings are captured by copy because the factory runs after the loop's variables
        // have ended.
        registry.addWindow(cls, [cls, title, object] { return new w_member_xiaofei_log_search(cls, title, object); });
    }
    // One window class handles the four changes of a card's state; the pair ties each window name
    // to the change its window makes.
    const std::pair<const char*, club::StateChange> stateWindows[] = {
        {"w_member_card_states_lost", club::StateChange::Lost},
        {"w_member_card_states_stop", club::StateChange::Stop},
        {"w_member_card_states_start", club::StateChange::Start},
        {"w_member_card_states_logoff", club::StateChange::Logoff}};
    for (const auto& [name, change] : stateWindows) {
        const QString cls = QString::fromLatin1(name);
        // A structured binding cannot be captured by name before C++20, so change is copied into a
        // capture of its own.
        registry.addWindow(cls, [cls, change = change] { return new w_member_card_states(cls, change); });
    }
    registry.addWindow(QStringLiteral("w_shixiao_shijie"), [] { return new w_shixiao_shijie; });
}

} // namespace cards
