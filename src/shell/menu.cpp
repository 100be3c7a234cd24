/*
 * Holds the main menu's table, turns menu definitions into trees of MenuItem objects and shows
 * such a tree on a Qt menu bar. createMenu copies a definition into items whose parent links are
 * the menu structure; installMenu then gives the items their actions. From there an item's enabled
 * state flows to its action through setEnabled, and a triggered action flows back to the item's
 * clicked(). operatorMayOpen needs no items: it reads the definitions directly and asks its caller
 * which rights are enabled.
 */
#include "shell/menu.h"

#include "runtime/object.h"
#include "runtime/window.h"

#include <algorithm>

#include <QAction>
#include <QStringList>
#include <QMenu>
#include <QMenuBar>
#include <QProxyStyle>

namespace shell {

// The item names are the keys of the operators' rights, stored in their
// rows with the texts beside them: names and texts stay exactly as they are,
// every bracket, parenthesis and letter, full-width or not, however little
// they say about the command.
const std::vector<MenuGroupDef>& mainMenuDefinition()
{
    // Built on the first call and shared afterwards. Each row gives name, text, action, window,
    // log time, then toolbar picture, toolbar text and hint; fields left out take the defaults of
    // MenuItemDef. The text decides what is a separator, not the name: m_-5 is a real command
    // although its name resembles those of the separators. Order matters as well, because
    // f_get_menu derives its codes from positions and counts separators: m_del, fourth in the
    // second group, gets 24000, and a row inserted above it would shift that code.
    static const std::vector<MenuGroupDef> groups = {
        {"m_［访客管理］",
         "［访客管理］",
         {
             {"m_访客登记（x）", "访客登记（X）", Act::OpenSheet, "w_fangke_dengji_view", LogRow::Before},
             {"m_访客查询（y）", "访客查询（Y）", Act::OpenWindow, "w_fangke_dengji_view_search", LogRow::Before},
             {"m_会集顾问跟踪客户统计（z）", "会集顾问跟踪客户统计（Z）", Act::OpenWindow, "w_fangke_dengji_guwen_search",
              LogRow::Before},
         }},
        {"m_data",
         "［会员管理］",
         {
             {"m_add", "会员卡发卡（Ｐ）", Act::OpenSheet, "w_member_make_card_view", LogRow::Before, "pics\\new.ico",
              "发新卡（Ｐ）", "会员卡发卡（Ｐ）"},
             {"m_upd", "会员卡存钱（Ｑ）", Act::OpenWindow, "w_member_card_paymoney", LogRow::Before, "pics\\modify.ico",
              "卡存钱（Ｑ）", "会员卡存钱（Ｑ）"},
             {"m_-1", "-", Act::None},
             {"m_del", "会员卡取钱（Ｒ）", Act::OpenWindow, "w_member_card_money_out", LogRow::Before, "pics\\delete.ico",
              "卡取钱（Ｒ）", "会员卡取钱（Ｒ）"},
             {"m_qry", "会员卡禁用（Ｓ）", Act::OpenWindow, "w_member_card_states_stop", LogRow::Before, "pics\\BINKY.ico",
              "卡禁用（Ｓ）", "会员卡禁用（Ｓ）"},
             {"m_-17", "-", Act::None},
             {"m_会员卡启用（t）", "会员卡启用（T）", Act::OpenWindow, "w_member_card_states_start", LogRow::Before},
             {"m_会员卡改密码（r）", "会员卡改密码（R）", Act::OpenWindow, "w_member_card_password_stop_change",
              LogRow::Before},
             {"m_-18", "-", Act::None},
             {"m_会员卡兑奖（s）", "会员卡返点（S）", Act::OpenWindow, "w_member_card_money_sales", LogRow::Before},
             {"m_会员卡退卡（s）", "会员卡退卡（A）", Act::OpenWindow, "w_member_card_states_logoff", LogRow::Before},
             {"m_会员卡挂失（b）", "会员卡挂失（B）", Act::OpenWindow, "w_member_card_states_lost", LogRow::Before},
         }},
        {"m_［身体测试］",
         "［健身测试］",
         {
             {"m_身体检测录入（Ｙ）", "健身指数登记对比录入（Ｙ）", Act::OpenSheet, "w_member_check_body", LogRow::None},
             {"m_健身指数登记对比查询（z）", "健身指数登记对比查询（Z）", Act::OpenWindow, "w_member_check_body_search",
              LogRow::None},
         }},
        {"m_［训练计划］",
         "［健身计划］",
         {
             {"m_训练计划制定（x）", "训练计划制定（X）", Act::OpenSheet, "w_member_gym_plan", LogRow::None},
             {"m_训练计划查询（y）", "训练计划查询（Y）", Act::OpenWindow, "w_member_gym_plan_search", LogRow::None},
         }},
        {"m_［费用管理",
         "［健身消费］",
         {
             {"m_欠费查询（z）", "会员进场（Z）", Act::OpenWindow, "w_member_login_out", LogRow::Before, "pics\\query.ico",
              "会员进场", "会员进场（Z）"},
             {"m_手牌设置（a）", "手牌设置（A）", Act::OpenWindow, "w_hand_shezhi_weihu", LogRow::Before},
             {"m_手牌状态管理（b）", "手牌状态管理（B）", Act::OpenWindow, "w_hand_list", LogRow::Before},
             {"m_会员进出场查询（d）", "会员进出场查询（D）", Act::OpenWindow, "w_member_login_lout_log_search",
              LogRow::Before},
         }},
        {"m_［产品管理］",
         "［外卖管理］",
         {
             {"m_商品外买（Ｙ）", "商品外卖（Ｙ）", Act::OpenWindow, "w_sales_pos", LogRow::Before},
             {"m_-", "-", Act::None},
             {"m_-5", "商品利润排名（T）", Act::OpenWindow, "w_goods_xiaofei_lirun_log_search", LogRow::Before},
             {"m_商品销量排名（ｗ）0", "商品销量排名（Ｗ）", Act::OpenWindow, "w_goods_xiaofei_count_log_search",
              LogRow::Before},
             {"m_-3", "-", Act::None},
             {"m_事故输出（Ｚ）", "兑换商品设置（Ｂ）", Act::OpenWindow, "w_goods_basic_duihuan", LogRow::Before},
             {"m_退货厂家（Ｅ）", "积分兑现（Ｅ）", Act::OpenWindow, "w_dj_oup", LogRow::Before},
             {"m_-6", "-", Act::None},
             {"m_欠费输入（Ｙ）", "商品资料（Ａ）", Act::OpenSheet, "w_goods_basic", LogRow::Before},
             {"m_仓库存货（Ｄ）", "商品进货单（Ｄ）", Act::OpenWindow, "w_goods_basic_login", LogRow::Before},
             {"m_商品退货单（c）", "商品退货单（C）", Act::OpenWindow, "w_goods_basic_out", LogRow::Before},
         }},
        {"m_［数据查询",
         "［信息提醒］",
         {
             {"m_车主查询（v）", "会员卡到期提醒（V）", Act::OpenWindow, "w_member_card_daoqi_tixing", LogRow::Before},
             {"m_车辆查询（w）", "会员生日提醒（W）", Act::OpenWindow, "w_member_birthday_tixing", LogRow::Before},
             {"m_-0", "-", Act::None},
             {"m_收费查询（x）", "库存不足提醒（X）", Act::OpenWindow, "w_goodsr_basic_kucun_buzhu_tixing", LogRow::Before},
             {"m_保险查询（y）", "卡余额不足提醒（Y）", Act::OpenWindow, "w_member_card_money_buzhu_tixing", LogRow::Before},
         }},
        {"m_［数据维护］",
         "［统计报表］",
         {
             {"m_数据备份（Ｓ）", "商品销售利润查询（Ａ）", Act::OpenWindow, "w_goods_sales_lirui_search", LogRow::Before},
             {"m_-8", "-", Act::None},
             {"m_运行日志（Ｕ）", "会员入会统计报表（Ｃ）", Act::OpenWindow, "w_member_card_search_start", LogRow::Before},
             {"m_积分兑奖报表（Ｄ）", "会员生日查询（Ｄ）", Act::OpenWindow, "w_member_card_search_birthday",
              LogRow::Before},
             {"m_-9", "-", Act::None},
             {"m_课程销售报表（Ｅ）", "会员存款查询（Ｅ）", Act::OpenWindow, "w_member_card_loginmoney_search",
              LogRow::Before},
             {"m_会员消费查询（Ｆ）", "会员返点查询（Ｆ）", Act::OpenWindow, "w_member_card_salesthing_search",
              LogRow::Before},
             {"m_产品销售报表（Ｆ）", "会员取款查询（G）", Act::OpenWindow, "w_member_card_outmoney_search", LogRow::Before},
             {"m_-10", "-", Act::None},
             {"m_顾客退货报表（Ｈ）", "会员卡日常操作查询（Ｈ）", Act::OpenWindow, "w_member_card_states_search",
              LogRow::Before},
             {"m_产品入库报表（Ｇ）", "单个商品销售汇总查询（Z）", Act::OpenWindow, "w_goods_simple_search_totile",
              LogRow::Before},
             {"m_退回厂家报表（Ｉ）", "商品进退货查询（Ｉ）", Act::OpenWindow, "w_goods_basic_login_out_search",
              LogRow::Before},
             {"m_-11", "-", Act::None},
             {"m_顾客消费报表（Ｊ）", "商品库存查询（Ｊ）", Act::OpenWindow, "w_goods_basic_kucun_search", LogRow::Before},
             {"m_营业统计报表（Ｋ）", "兑换商品库存查询（Ｋ）", Act::OpenWindow, "w_goods_basic_kucun_duihuan_search",
              LogRow::Before},
             {"m_收支统计报表（Ｌ）", "会员卡兑换商品查询（Ｌ）", Act::OpenWindow, "w_goods_basic_member_duihuan_search",
              LogRow::Before},
             {"m_-12", "-", Act::None},
             {"m_员工工资报表（Ｋ）", "会员购买商品情况查询（Ｋ）", Act::OpenWindow, "w_member_goods_xiaofei_search",
              LogRow::Before},
             {"m_综合明细报表（Ｏ）", "散客购买商品查询（Ｏ）", Act::OpenWindow, "w_customer_goods_xiaofei_search",
              LogRow::Before},
             {"m_商品销售合计查询（p）", "商品销售合计查询（P）", Act::OpenWindow, "w_goods_xiaofei_total_search",
              LogRow::Before},
         }},
        {"m_［基本资料］",
         "［基本资料］",
         {
             {"m_提成设置（v）", "商品折扣设置（V）", Act::OpenWindow, "w_goods_sales_zhekou", LogRow::Before},
             {"m_商品类别设置（a）", "商品类别设置（A）", Act::OpenWindow, "w_goods_basic_type", LogRow::Before},
             {"m_顾客设置（w）", "卡等级设置（W）", Act::OpenWindow, "w_card_level_weihu", LogRow::Before},
             {"m_产品单位（y）", "产品单位（Y）", Act::OpenWindow, "w_goods_unit", LogRow::Before},
             {"m_打印设置（a）", "打印设置（A）", Act::OpenWindow, "w_member_print_setup", LogRow::Before},
             {"m_提醒设置（b）", "提醒设置（B）", Act::OpenWindow, "w_b_tx_setup", LogRow::Before},
             {"m_积分设置（c）", "积分设置（C）", Act::OpenWindow, "w_card_jifen_setup", LogRow::Before},
             {"m_人员角色设置（d）", "人员角色设置（D）", Act::OpenWindow, "w_xitong_zhiwu_weihu", LogRow::Before},
         }},
        {"m_［系统管理］",
         "［系统管理］",
         {
             {"m_系统设置（u）", "用户设置（U）", Act::OpenWindow, "w_rybm", LogRow::Before},
             {"m_更换口令（v）", "更换口令（V）", Act::OpenWindow, "w_change_password", LogRow::Before},
             {"m_-13", "-", Act::None},
             {"m_更换用户（w）", "更换用户（W）", Act::ChangeOperator, "w_login", LogRow::Before},
             {"m_打印设置（x）", "权限设置（X）", Act::OpenWindow, "w_user_manage_qx", LogRow::Before},
             {"m_-14", "-", Act::None},
             {"m_系统挂起（y）", "系统锁定（Y）", Act::Lock, "w_system_locked", LogRow::Before, "pics\\Pen1 013.ico",
              "系统锁定（Y）", "系统锁定"},
             {"m_系统日志（q）", "系统日志（Q）", Act::OpenWindow, "w_see_howdo", LogRow::Before},
             {"m_关闭系统（z）", "关闭系统（Z）", Act::CloseFrame, "", LogRow::Before},
         }},
        {"m_［窗口设置］",
         "［常用工具］",
         {
             {"m_窗口平铺（w）", "数据备份（U）", Act::OpenWindow, "w_data_backup_asa", LogRow::Before},
             {"m_窗口重叠（x）", "数据恢复（X）", Act::Restore, "", LogRow::Before},
             {"m_-15", "-", Act::None},
             {"m_工具提示（y）", "计算工具（Y）", Act::Calculator, "", LogRow::Before},
             {"m_工具设置（z）", "日历工具（Z）", Act::OpenWindow, "w_calendar_1", LogRow::Before},
             {"m_记事工具（a）", "记事工具（A）", Act::Notepad, "", LogRow::Before},
             {"m_-16", "-", Act::None},
             {"m_开启导航（b）", "开启导航（B）", Act::Navigation, "", LogRow::Before},
         }},
        {"m_［系统帮助］",
         "［系统帮助］",
         {
             {"m_帮助主题（x）", "帮助主题（X）", Act::HelpTopics, "", LogRow::Before},
             {"m_每日一帖（t）", "每日一帖（T）", Act::OpenWindow, "w_doyouknow", LogRow::Before},
             {"m_公司网站（y）", "Korvan网站（Y）", Act::WebSite, "", LogRow::After},
             {"m_关于软件（z）", "关于软件（Z）", Act::OpenWindow, "w_about", LogRow::Before},
         }},
    };
    return groups;
}

// The parent link places the item in the menu: Qt appends new children at the end, so the order of
// construction is the menu order that items() returns.
MenuItem::MenuItem(const QString& name, const QString& text, QObject* parent) : QObject(parent), text_(text)
{
    setObjectName(name);
}

// Keeps three things in step: the stored flag, the action on the menu bar and, through the signal,
// the toolbar button.
void MenuItem::setEnabled(bool enabled)
{
    // Done before the test for a change, so an action whose state has drifted from the item's is
    // put right even when the flag stays the same. The action is null until the menu is installed,
    // and again once Qt has deleted it.
    if (action_) action_->setEnabled(enabled);
    // Listeners hear of real changes only; setting the same value twice emits one signal at most.
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    emit enabledChanged(enabled);
}

// The direct children only. Children of other types are passed over, so other objects may be
// parented to an item without showing up as menu entries.
QList<MenuItem*> MenuItem::items() const
{
    QList<MenuItem*> out;
    for (QObject* c : children())
        if (auto* m = qobject_cast<MenuItem*>(c)) out << m;
    return out;
}

// The item it is called on is not visited. The callback must not delete the item it receives,
// since that item's own children are walked right after the call.
void MenuItem::forEach(const std::function<void(MenuItem*)>& f) const
{
    for (MenuItem* m : items()) {
        f(m);
        m->forEach(f);
    }
}

// The walk cannot be stopped early, so it goes on after a hit and the test on found keeps the
// first match in menu order. With two names that differ only in case, the later item could not be
// reached.
MenuItem* MenuItem::findItem(const QString& name) const
{
    MenuItem* found = nullptr;
    forEach([&](MenuItem* m) {
        if (!found && m->name().compare(name, Qt::CaseInsensitive) == 0) found = m;
    });
    return found;
}

// Unlike findItem this compares exactly, so case and full-width letters count. Texts need not be
// unique: "-" gives the first separator.
MenuItem* MenuItem::findText(const QString& text) const
{
    MenuItem* found = nullptr;
    forEach([&](MenuItem* m) {
        if (!found && m->text() == text) found = m;
    });
    return found;
}

// Only the root's owner counts; one set on a group or a command is not looked at unless that item
// is itself the root.
rt::Window* MenuItem::parentWindow() const
{
    const MenuItem* root = this;
    while (root->parentItem()) root = root->parentItem();
    // The pointer clears itself when the window is destroyed, so a menu without an owner and one
    // that outlived its window both fall back to the main window.
    if (root->owner_) return root->owner_;
    return rt::findWindow(QStringLiteral("w_main"));
}

// Copies what the constructor does not take; name and text are already set by then. The enabled
// flag is not part of a definition, so each new item starts enabled until setEnabled is called.
void MenuItem::setUp(const MenuItemDef& d)
{
    act_ = d.act;
    window_ = QString::fromUtf8(d.window);
    log_ = d.log;
    tag_ = QString::fromUtf8(d.tag);
    toolbarText_ = QString::fromUtf8(d.toolbarText);
    microHelp_ = QString::fromUtf8(d.microHelp);
    right_ = QString::fromUtf8(d.right);
    sheetPosition_ = d.sheetPosition;
    toolbarVisible_ = d.toolbarVisible;
    toolbarPicture_ = QString::fromUtf8(d.toolbarPicture);
    shortcut_ = d.shortcut;
    // Each child is parented to this item and set up in turn, so submenus may nest to any depth.
    for (const MenuItemDef& c : d.items) {
        auto* child = new MenuItem(QString::fromUtf8(c.name), QString::fromUtf8(c.text), this);
        child->setUp(c);
    }
}

// The root belongs to the given parent, or to the caller when there is none; deleting it deletes
// the whole tree.
MenuItem* createMenu(const MenuDef& def, QObject* parent)
{
    auto* root = new MenuItem(QString::fromUtf8(def.name), QString::fromUtf8(def.text), parent);
    for (const MenuGroupDef& g : def.groups) {
        // Groups do not go through setUp, because MenuGroupDef has fewer fields. They keep
        // Act::None and an empty tag, and get just their toolbar flag and right here.
        auto* group = new MenuItem(QString::fromUtf8(g.name), QString::fromUtf8(g.text), root);
        group->toolbarVisible_ = g.toolbarVisible;
        group->right_ = QString::fromUtf8(g.right);
        for (const MenuItemDef& d : g.items)
            (new MenuItem(QString::fromUtf8(d.name), QString::fromUtf8(d.text), group))->setUp(d);
    }
    return root;
}

// Needs m_main among the definitions, as the pointer found is dereferenced directly.
MenuItem* createMainMenu(QObject* parent) { return createMenu(*menuDefinition(QStringLiteral("m_main")), parent); }

namespace {

bool opens(const MenuItemDef& d, const QString& className)
{
    // The action is tested because the window field has other uses: for TriggerEvent it holds an
    // event name. The main menu's ChangeOperator row names w_login, yet it does not count as a
    // command that opens w_login.
    return (d.act == Act::OpenWindow || d.act == Act::OpenSheet) && className == QString::fromUtf8(d.window);
}

// above: the rights the items above d need; found: a command opens the
// window; answers whether one the rights enable does. A command with a
// toolbar button (its tag) is reached there under its own right alone.
bool mayOpenBelow(const MenuItemDef& d, QStringList above, bool mainMenu, const QString& className,
                  const std::function<bool(const QString&)>& enabled, bool& found)
{
    // In the main menu an item's name is itself the key of its right; in the other menus the right
    // field names the main-menu item that governs it.
    const QString key = QString::fromUtf8(mainMenu ? d.name : d.right);
    if (opens(d, className)) {
        found = true;
        // The main menu's m_upd has a picture, so w_member_card_paymoney needs m_upd alone.
        // w_member_card_states_start has none, so it needs both m_data and its own item.
        QStringList keys = *d.tag ? QStringList() : above;
        if (!key.isEmpty()) keys << key;
        // With no keys at all the test holds, so a command that no right governs is open to
        // everyone. A refusal does not end the search: another command may open the same window
        // under a different right.
        if (std::all_of(keys.cbegin(), keys.cend(), enabled)) return true;
    }
    // Added only after the test above, for the items below. The list is passed by value, so this
    // key does not reach d's siblings.
    if (!key.isEmpty()) above << key;
    for (const MenuItemDef& c : d.items)
        if (mayOpenBelow(c, above, mainMenu, className, enabled, found)) return true;
    return false;
}

} // namespace

// Three answers: true as soon as one command is allowed, false when commands open the window but
// none is allowed, and no value when no command opens it. Callers must tell the last two apart.
std::optional<bool> operatorMayOpen(const QString& className, const std::function<bool(const QString&)>& enabled)
{
    // The main menu first; the others (the toolbar demonstration's) decide
    // only for a window that no main-menu command opens.
    QList<const MenuDef*> menus{menuDefinition(QStringLiteral("m_main"))};
    // Compared by address, which relies on menuDefinition returning a pointer into this same list;
    // that keeps the main menu from being walked twice.
    for (const MenuDef& m : menuDefinitions())
        if (&m != menus.first()) menus << &m;
    // Shared by all the searches and never reset, so it records that some command opens the window
    // even where the rights refuse it.
    bool found = false;
    for (const MenuDef* m : menus) {
        const bool mainMenu = m == menus.first();
        for (const MenuGroupDef& g : m->groups) {
            const QString key = QString::fromUtf8(mainMenu ? g.name : g.right);
            const QStringList keys = key.isEmpty() ? QStringList() : QStringList{key};
            for (const MenuItemDef& d : g.items)
                if (mayOpenBelow(d, keys, mainMenu, className, enabled, found)) return true;
        }
        // A refusal by the main menu is final. Without this line a looser right in another menu
        // could still open the window.
        if (mainMenu && found) return false;
    }
    if (found) return false;
    return std::nullopt;
}

namespace {

// Fills one menu level and calls itself for submenus. Every item, separators included, ends up
// with an action that carries its name and its present enabled state.
void installItems(MenuItem* parent, QMenu* menu)
{
    for (MenuItem* item : parent->items()) {
        QAction* a = nullptr;
        if (item->isSeparator()) {
            a = menu->addSeparator();
        } else if (!item->items().isEmpty()) {
            QMenu* sub = menu->addMenu(item->text());
            sub->setObjectName(item->name());
            installItems(item, sub);
            a = sub->menuAction();
        } else {
            a = menu->addAction(item->text());
        }
        a->setObjectName(item->name());
        a->setEnabled(item->isEnabled());
        // From here on setEnabled reaches the action. The state was copied just before, so rights
        // applied to the items before installation are not lost.
        item->setAction(a);
        // The item is the context object, so the connection ends with it and a later trigger
        // cannot call into a deleted item.
        if (!item->isSeparator()) QObject::connect(a, &QAction::triggered, item, [item] { item->clicked(); });
    }
}

} // namespace

namespace {

// The desktop style with narrower margins around the bar's group titles:
// every group of the main menu shows on a bar 1024 pixels wide, none of
// them behind the bar's extension button. The texts stay as they are.
class CompactMenuBarStyle : public QProxyStyle {
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
        // Caps the width at the title's own width plus the margin and never widens it. For a title
        // 60 wide, a desktop style's 76 becomes 70, while 66 stays 66. Empty sizes are left as the
        // desktop style gives them.
        if (type == CT_MenuBarItem && !size.isEmpty()) s.setWidth(std::min(s.width(), size.width() + kItemMargin));
        return s;
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        // Removes the gaps between titles and at the ends of the bar, so kItemMargin is the only
        // room beside a title that this style adds.
        if (metric == PM_MenuBarItemSpacing || metric == PM_MenuBarHMargin) return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    static constexpr int kItemMargin = 10; // pixels beside each title, both sides together
};

} // namespace

// Adds to whatever the bar already holds. An item remembers one action, so installing the same
// tree on a second bar leaves the first bar's actions out of later setEnabled calls.
void installMenu(MenuItem* root, QMenuBar* bar)
{
    auto* style = new CompactMenuBarStyle;
    // QWidget::setStyle does not take ownership, so the bar is made the parent and deletes the
    // style with itself.
    style->setParent(bar);
    bar->setStyle(style);
    for (MenuItem* group : root->items()) {
        QMenu* menu = bar->addMenu(group->text());
        menu->setObjectName(group->name());
        group->action_ = menu->menuAction();
        // Groups are handled here and not in installItems, so their present state has to be copied
        // here too. Their actions are not connected to clicked(): choosing a group just opens its
        // menu.
        group->action_->setEnabled(group->isEnabled());
        installItems(group, menu);
    }
}

} // namespace shell
