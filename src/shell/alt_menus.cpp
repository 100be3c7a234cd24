/*
 * Builds the descriptions of four menu layouts as plain data and finds one of them by name. Small
 * helpers fill single items, a builder for each alternative layout gathers them into groups, and
 * menuDefinitions() joins these with the main menu once, on its first call. The pattern layout
 * takes its last three groups as copies from mainMenuDefinition() and then edits the copies, so a
 * change to those groups of the main menu shows up here too. Nothing here opens a window or checks
 * a right; the items only carry the values for it.
 */
#include "shell/menu.h"

#include "runtime/window.h"

#include <algorithm>

// The alternative menu layouts beside m_main. Their texts, names and order
// are the layouts' own, letter for letter; only the commands of the system
// groups act, and they act exactly as the main menu's do (log row, lock,
// rights), since they reach the same windows.

namespace shell {

namespace {

// The arrival registration of the salon layouts is the club's visitor
// registration sheet, under the same right as in the main menu.
constexpr const char* kArrivalWindow = "w_fangke_dengji_view";
constexpr const char* kArrivalRight = "m_访客登记（x）";

// Sets name and text alone; the other fields, the action among them, keep the defaults of
// MenuItemDef until a builder fills them in.
MenuItemDef label(const char* name, const char* text) { return {name, text}; }

// For items whose toolbar text differs from the menu text, if only in the brackets: 卡上存钱（Ｕ） in the
// menu, 卡上存钱［Ｕ］ on the toolbar.
MenuItemDef labelWithToolbarText(const char* name, const char* text, const char* toolbarText)
{
    MenuItemDef d{name, text};
    d.toolbarText = toolbarText;
    return d;
}

// A command of the first groups of the pattern: tag, micro-help, toolbar
// text, no toolbar button of its own.
MenuItemDef pictured(const char* name, const char* text, const char* help, const char* toolbarText, const char* tag,
                     int shortcut = 0)
{
    // The five text parameters have the same type, so arguments in the wrong order still compile:
    // name, text, micro-help, toolbar text, then tag.
    MenuItemDef d{name, text};
    d.tag = tag;
    d.microHelp = help;
    d.toolbarText = toolbarText;
    d.toolbarVisible = false;
    d.shortcut = shortcut;
    return d;
}

// The system groups of the pattern repeat the main menu's, item for item,
// each under the right of its main-menu twin.
MenuGroupDef fromMain(const char* name)
{
    // Finds the group by name and works on a copy, so the edits made by patternGroups() never
    // reach the main menu.
    for (const MenuGroupDef& g : mainMenuDefinition()) {
        // qstrcmp compares byte by byte: full-width brackets and letter case in the name must
        // match the main menu's exactly.
        if (qstrcmp(g.name, name) != 0) continue;
        MenuGroupDef copy = g;
        copy.right = g.name;
        // Each right is taken from the item's name at this moment, so a later rename leaves the
        // right as it was. Only the group's direct items are visited; items nested below them keep
        // the right they were copied with.
        for (MenuItemDef& d : copy.items) d.right = d.name;
        return copy;
    }
    // A name without a match gives a group with no title and no items instead of an error.
    return {name, "", {}};
}

// Names and texts in this layout often speak of different things: m_数据备份（Ｓ） shows 预约查询报表（Ａ）. Tell
// items apart by name, not by what the operator reads. Entries with the text "-" are numbered so
// that their names differ within the layout.
std::vector<MenuGroupDef> patternGroups()
{
    MenuItemDef add = pictured("m_add", "进店登记（Ｐ）", "进店登记（Ｐ）", "进店登记（Ｐ）", "pics\\new.ico", 512);
    add.act = Act::OpenSheet;
    add.window = kArrivalWindow;
    // The right is set by hand because this item's own name, m_add, differs from the name the main
    // menu's right goes by.
    add.right = kArrivalRight;
    MenuItemDef upd = pictured("m_upd", "咨询登记（Ｑ）", "咨询登记（Ｑ）", "咨询登记（Ｑ）", "pics\\modify.ico");
    upd.act = Act::TriggerEvent;
    // With Act::TriggerEvent the window field holds an event name, not a window class.
    upd.window = "ue_upd";
    upd.items = {label("m_健康体态咨询", "健康体态咨询"), label("m_美胸服务咨询", "美胸服务咨询"),
                 label("m_美颜服务咨询", "美颜服务咨询"), label("m_减肥塑身咨询", "减肥塑身咨询")};
    MenuItemDef qry = pictured("m_qry", "肤质摄影（Ｓ）", "肤质摄影（Ｓ）", "年审登记（Ｓ）", "pics\\BINKY.ico", 512);
    qry.act = Act::TriggerEvent;
    qry.window = "ue_qry";

    MenuItemDef issue = label("m_事故登记［Ｔ］", "顾客发卡（Ｔ）");
    issue.microHelp = "顾客发卡";

    MenuGroupDef system = fromMain("m_［系统管理］");
    // The pattern's 用户设置 adds operators; the main menu's keeps its own window.
    for (MenuItemDef& d : system.items)
        if (qstrcmp(d.name, "m_系统设置（u）") == 0) d.window = "w_user_manage";
    // The three copied groups are changed only after fromMain() has filled in their rights; an
    // item appended afterwards, like the one below, has to bring its own.
    MenuGroupDef tools = fromMain("m_［窗口设置］");
    // Clearing the data throws away as much as a restore: the same right.
    MenuItemDef clear = label("m_数据总清（w）", "数据总清（W）");
    clear.act = Act::OpenWindow;
    clear.window = "w_data_dele_all_asa";
    clear.log = LogRow::Before;
    clear.right = "m_窗口重叠（x）";
    // Appended and rotated into place: GCC 12 at -O3 warns falsely on a
    // vector insert of this struct.
    tools.items.push_back(clear);
    // Moves the appended item to the third place and shifts the rest back by one: a, b, c, d, new
    // becomes a, b, new, c, d. The copied group must already hold at least two items, or begin() +
    // 2 would lie past the range.
    std::rotate(tools.items.begin() + 2, tools.items.end() - 1, tools.items.end());
    MenuGroupDef help = fromMain("m_［系统帮助］");
    for (MenuItemDef& d : help.items) {
        // Only the name changes; the right still carries the main menu's name, so both items stay
        // under one right.
        if (qstrcmp(d.name, "m_公司网站（y）") == 0) d.name = "m_Tobra网站（y）";
        // This item writes no log row in this layout, whatever the main menu's item does.
        if (qstrcmp(d.name, "m_每日一帖（t）") == 0) d.log = LogRow::None;
    }

    // The list copies the local items and groups, so every edit to them must come before this
    // point. The order here is the order of the groups in the layout.
    return {
        {"m_data",
         "［进店管理］",
         {add, upd, label("m_-1", "-"),
          pictured("m_del", "选择疗程（Ｒ）", "保险登记（Ｒ）", "保险登记（Ｒ）", "pics\\delete.ico", 512), qry},
         false},
        {"m_［费用管理",
         "［出店付款］",
         {pictured("m_［月标底费", "顾客结帐（Ｗ）", "顾客结帐", "顾客结帐（Ｗ）", "pics\\quan.ico"),
          pictured("m_0", "补交金额（Ｙ）", "补交金额", "补交金额（Ｙ）", "pics\\261.ico"), label("m_-2", "-"),
          pictured("m_欠费查询（z）", "欠费查询（Z）", "欠费查询", "欠费查询（Z）", "pics\\query.ico")}},
        {"m_［安全管理］",
         "［贵宾卡管理］",
         {issue, labelWithToolbarText("m_事故修改［Ｕ］", "卡上存钱（Ｕ）", "卡上存钱［Ｕ］"), label("m_-", "-"),
          labelWithToolbarText("m_事故查询［Ｖ］", "积分兑现（Ｖ）", "积分兑现［Ｖ］"),
          label("m_贵宾卡挂失（Ｗ）", "贵宾卡挂失（Ｗ）"), label("m_-3", "-"),
          label("m_贵宾卡禁用（Ａ）", "贵宾卡禁用（Ａ）"), label("m_贵宾卡解禁（Ｂ）", "贵宾卡解禁（Ｂ）"),
          label("m_-4", "-"), label("m_贵宾退卡（Ｃ］", "贵宾退卡（Ｃ］")}},
        {"m_［数据查询",
         "［信息提醒］",
         {labelWithToolbarText("m_车主查询（v）", "预约信息提醒（V）", "车主查询（V）"),
          labelWithToolbarText("m_车辆查询（w）", "顾客生日提醒（W）", "车辆查询（W）"), label("m_-0", "-"),
          labelWithToolbarText("m_收费查询（x）", "库存不足提醒（X）", "收费查询（X）"),
          labelWithToolbarText("m_保险查询（y）", "产品到期提醒（Y）", "保险查询（Y）")}},
        {"m_［数据输入］",
         "［仓库管理］",
         {label("m_欠费输入（Ｙ）", "产品入库（Ａ）"), label("m_-5", "-"),
          labelWithToolbarText("m_事故输出（Ｚ）", "产品领用（Ｂ）", "事故输出（Ｚ）"),
          label("m_退货厂家（Ｅ）", "退货厂家（Ｅ）"), label("m_-6", "-"), label("m_仓库存货（Ｄ）", "仓库存货（Ｄ）"),
          label("m_库存盘点（Ｅ）", "库存盘点（Ｅ）"), label("m_-7", "-"),
          label("m_使用进程登记（Ｆ）", "使用进程登记（Ｆ）"), label("m_产品领用查询（Ｇ）", "产品领用查询（Ｇ）")}},
        {"m_［数据维护］",
         "［统计报表］",
         {label("m_数据备份（Ｓ）", "预约查询报表（Ａ）"), label("m_数据恢复（Ｔ）", "顾客签到报表（Ｂ）"),
          label("m_-8", "-"), label("m_运行日志（Ｕ）", "售卡统计报表（Ｃ）"),
          label("m_积分兑奖报表（Ｄ）", "积分兑奖报表（Ｄ）"), label("m_-9", "-"),
          label("m_课程销售报表（Ｅ）", "课程销售报表（Ｅ）"), label("m_产品销售报表（Ｆ）", "产品销售报表（Ｆ）"),
          label("m_-10", "-"), label("m_产品入库报表（Ｇ）", "产品入库报表（Ｇ）"),
          label("m_顾客退货报表（Ｈ）", "顾客退货报表（Ｈ）"), label("m_退回厂家报表（Ｉ）", "退回厂家报表（Ｉ）"),
          label("m_-11", "-"), label("m_顾客消费报表（Ｊ）", "顾客消费报表（Ｊ）"),
          label("m_营业统计报表（Ｋ）", "营业统计报表（Ｋ）"), label("m_收支统计报表（Ｌ）", "收支统计报表（Ｌ）"),
          label("m_-12", "-"), label("m_员工工资报表（Ｋ）", "员工工资报表（Ｋ）"),
          label("m_综合明细报表（Ｏ）", "综合明细报表（Ｏ）")}},
        {"m_［基本资料］",
         "［基本资料］",
         {label("m_员工资料（u）", "员工资料（U）"), label("m_提成设置（v）", "提成设置（V）"),
          label("m_顾客设置（w）", "顾客设置（W）"), label("m_产品单位（y）", "产品单位（Y）")}},
        system,
        tools,
        help,
    };
}

// Only the arrival item is given an action, window and right here; the others are bare labels,
// 咨询登记 with four items nested below it. Numbering of the "-" entries starts afresh, so a name such
// as m_-1 occurs in the pattern layout as well and identifies an item only within its own layout.
std::vector<MenuGroupDef> salonGroups()
{
    MenuItemDef arrival = label("m_进店登记", "进店登记");
    arrival.act = Act::OpenSheet;
    arrival.window = kArrivalWindow;
    arrival.right = kArrivalRight;
    arrival.sheetPosition = 0;
    MenuItemDef consult = label("m_咨询登记", "咨询登记");
    consult.items = {label("m_健康体态咨询", "健康体态咨询"), label("m_美胸服务咨询", "美胸服务咨询"),
                     label("m_美颜服务咨询", "美颜服务咨询"), label("m_减肥塑身咨询", "减肥塑身咨询")};
    return {
        {"m_系统管理", "系统管理", {label("m_0", "")}},
        {"m_电话咨询", "电话咨询", {label("m_顾客电话预约", "顾客电话预约"), label("m_护理进度查询", "护理进度查询")}},
        {"m_进店管理", "进店管理", {arrival, consult, label("m_选择疗程", "选择疗程"), label("m_肤质摄影", "肤质摄影")}},
        {"m_出店付款", "出店付款", {label("m_顾客结帐", "顾客结帐"), label("m_补交金额", "补交金额")}},
        {"m_贵宾卡管理",
         "贵宾卡管理",
         {label("m_顾客发卡", "顾客发卡"), label("m_卡上存钱", "卡上存钱"), label("m_积分兑现", "积分兑现"),
          label("m_-", "-"), label("m_卡挂失", "卡挂失"), label("m_卡禁用", "卡禁用"), label("m_卡解禁", "卡解禁"),
          label("m_退卡", "退卡")}},
        {"m_信息提醒",
         "信息提醒",
         {label("m_预约信息提醒", "预约信息提醒"), label("m_顾客生日提醒", "顾客生日提醒"),
          label("m_库存不足提醒", "库存不足提醒"), label("m_产品到期提醒", "产品到期提醒")}},
        {"m_仓库管理",
         "仓库管理",
         {label("m_产品入库", "产品入库"), label("m_-0", "-"), label("m_产品领用", "产品领用"),
          label("m_退货厂家", "退货厂家"), label("m_-1", "-"), label("m_仓库存货", "仓库存货"),
          label("m_库存盘点", "库存盘点"), label("m_-2", "-"), label("m_使用进程登记", "使用进程登记"),
          label("m_产品领用查询", "产品领用查询")}},
        {"m_统计报表",
         "统计报表",
         {label("m_预约查询报表", "预约查询报表"), label("m_顾客签到报表", "顾客签到报表"), label("m_-3", "-"),
          label("m_售卡统计报表", "售卡统计报表"), label("m_积分兑奖报表", "积分兑奖报表"), label("m_-4", "-"),
          label("m_课程销售报表", "课程销售报表"), label("m_产品销售报表", "产品销售报表"), label("m_-5", "-"),
          label("m_产品入库报表", "产品入库报表"), label("m_顾客退货报表", "顾客退货报表"),
          label("m_退回厂家报表", "退回厂家报表"), label("m_-6", "-"), label("m_顾客消费报表", "顾客消费报表"),
          label("m_营业统计报表", "营业统计报表"), label("m_收支统计报表", "收支统计报表"), label("m_-7", "-"),
          label("m_员工工资报表", "员工工资报表"), label("m_综合明细报表", "综合明细报表")}},
        {"m_j基本资料",
         "j基本资料",
         {label("m_员工资料", "员工资料"), label("m_提成设置", "提成设置"), label("m_顾客设置", "顾客设置"),
          label("m_产品单位", "产品单位")}},
    };
}

std::vector<MenuGroupDef> testGroups()
{
    // Hidden refers to the toolbar button alone: the item itself is still part of its group. The
    // picture is optional and stays empty for the second group.
    auto hidden = [](const char* name, const char* text, const char* picture = "") {
        MenuItemDef d{name, text};
        d.toolbarVisible = false;
        d.toolbarPicture = picture;
        return d;
    };
    // Two items share the text sdf, so only their names, m_sdf and m_sdf0, tell them apart.
    return {
        {"m_dsfd", "dsfd", {hidden("m_sdf", "sdf", "AlignHCenter!"), hidden("m_sdf0", "sdf", "ArrangeTables5!")}, false},
        {"m_sdf1", "sdf", {hidden("m_safd", "safd"), hidden("m_asdfasdf", "asdfasdf"), hidden("m_asdf", "asdf")}, false},
    };
}

} // namespace

const std::vector<MenuDef>& menuDefinitions()
{
    // Built on the first call and constant from then on, so references and pointers into it stay
    // valid until the program ends. The builders must not call menuDefinitions() themselves, since
    // that would re-enter the unfinished initialisation.
    static const std::vector<MenuDef> menus = {
        {"m_main", "", mainMenuDefinition()},
        {"m_m_pattern", "", patternGroups()},
        {"m_main1", "m_main", salonGroups()},
        {"m_test", "", testGroups()},
    };
    return menus;
}

// Searches the layouts in order and compares the whole name, case included; an unknown name gives
// null, which the caller has to check. The pointer refers to the shared list and must not be
// deleted.
const MenuDef* menuDefinition(const QString& name)
{
    // Names are stored as UTF-8 bytes and are decoded before the comparison with the QString.
    for (const MenuDef& m : menuDefinitions())
        if (name == QString::fromUtf8(m.name)) return &m;
    return nullptr;
}

} // namespace shell
