/*
 * Shows one operator's rights as ticks on a tree built from the main menu, and writes them back.
 * open() builds the tree before it loads rights, because wf_show_rights() finds each right's item
 * by its menu name. Choosing a row sets is_user_id, the operator that loading and saving both work
 * on. Throughout, handle 1 is the root, menu items run from handle 2 without gaps, and state 2 is
 * ticked, state 1 unticked.
 */
#include "admin/w_user_manage_qx.h"

#include "admin/rights.h"
#include "admin/u_tv.h"
#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/wfc_u_dw.h"
#include "ui/toolbar.h"

#include "runtime/dialogs.h"
#include "runtime/focus.h"
#include "runtime/object.h"
#include "runtime/units.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace admin {

namespace {

const QString kUid = QStringLiteral("u_id");

// The rights tree: its root cannot be selected, and a press on a box
// selects the item as well.
class RightsTree : public u_tv {
public:
    using u_tv::u_tv;

protected:
    // Handle 1 is the root, so a move of the selection is allowed from handle 2 on.
    bool selectionChanging(long, long newHandle) override { return newHandle >= 2; }
};

// Holds the wait cursor for the length of a block. Qt stacks override cursors, so each one set
// must be restored once, and the destructor does so on any way out of the block.
class OverrideCursor {
public:
    OverrideCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~OverrideCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

w_user_manage_qx::w_user_manage_qx() : rt::Window(QStringLiteral("w_user_manage_qx"), rt::WindowType::Popup)
{
    kit::registerDefinitions();
    setWindowTitle(QStringLiteral("用户权限设置"));
    setUnitsSize(2900, 1900);
    KIT_CREATE_CONTROLS(W_USER_MANAGE_QX_CONTROLS);
    dw_1->SetDataObject(QStringLiteral("d_operator_rights_list"));
    tv_1 = new RightsTree(this);
    tv_1->setObjectName(QStringLiteral("tv_1"));
    tv_1->setBackground(QColor(228, 218, 223));
    rt::place(tv_1, 1180, 360, 1700, 1500);
    // The tree, made after the table's controls, goes under the switches above it.
    rt::setTabOrder({dw_1, cbx_1, cbx_2, cbx_3, cbx_4, tv_1, cb_1, cb_2});
    // The check boxes are siblings of the group box, not its children; at the bottom of the stack
    // it cannot cover them.
    gb_1->lower();

    // The window's own menu, shown as its toolbar: save and, after a space, exit.
    uo_1->setUnitWidth(800);
    // Owned by the window, and the two items are created with this object as their parent, so Qt
    // deletes the whole menu with the window.
    toolbarMenu_ = new QObject(this);
    auto* saveItem = new ui::ToolbarMenuItem(QStringLiteral("m_保存"), QStringLiteral("保存"), toolbarMenu_);
    saveItem->toolbarItemName = QStringLiteral("Save!");
    saveItem->toolbarItemText = QStringLiteral("保存");
    saveItem->microHelp = QStringLiteral("保存");
    saveItem->onClicked = [this] { rt::triggerEvent(this, "ue_save"); };
    auto* exitItem = new ui::ToolbarMenuItem(QStringLiteral("m_退出"), QStringLiteral("退出"), toolbarMenu_);
    exitItem->toolbarItemName = QStringLiteral("Exit!");
    exitItem->toolbarItemText = QStringLiteral("退出");
    exitItem->microHelp = QStringLiteral("退出");
    exitItem->toolbarItemSpace = 1;
    exitItem->onClicked = [this] { closeWindow(); };
    uo_1->of_set_caption_position(QStringLiteral("botton"));
    uo_1->of_set_icon_size(16);
    uo_1->of_set_menu(toolbarMenu_);
    uo_1->of_hide_bottom_line();
    uo_1->of_refresh();

    dw_1->onDbError = [](long, const QString&, const QString&, rt::Buffer, long) {
        rt::classes().call(QStringLiteral("uf_error"), {QStringLiteral("数据窗口错误")});
        return 1;
    };
    // Row 0 means the click hit no row, and the chosen operator stays.
    dw_1->onClicked = [this](int, int, long row, const QString&) {
        if (row > 0) chooseRow(row);
        return 0;
    };
    connect(tv_1, &u_tv::itemClicked, this, [this](long h, Qt::KeyboardModifiers m) { treeClicked(h, m); });
    connect(cb_1, &QPushButton::clicked, this, [this] { saveTicks(); });
    connect(cb_2, &QPushButton::clicked, this, [this] { closeWindow(); });
}

// The menu object is created without a parent here and is deleted by hand; if open() never ran,
// the pointer is still null.
w_user_manage_qx::~w_user_manage_qx() { delete im_main; }

void w_user_manage_qx::open()
{
    // The work starts in the list of operators, not on a button.
    dw_1->tabInto();
    ii_level = 0;
    is_parent_name.clear();
    is_menu_name = kMenuName;
    im_main = rt::classes().createObject(is_menu_name);
    wf_clear_tree(tv_1);
    if (im_main) wf_build_tree(im_main);
    tv_1->expandToDepth(0);

    // Covers a failed read as well as an empty list. is_user_id stays empty, so save() refuses
    // until an operator is chosen.
    if (kit::retrieveGrid(dw_1) <= 0) {
        rt::MessageBox(QStringLiteral("提示"), QStringLiteral("没有操作员，请先在用户管理中添加软件使用用户"));
        return;
    }
    // The filter takes the sys row out of the count. A list holding nothing but sys passes the
    // check above with 1 row and is caught by the RowCount test below.
    dw_1->SetFilter(QStringLiteral("u_id <> 'sys'"));
    dw_1->Filter();
    dw_1->Modify(QStringLiteral("u_id.Protect='1'"));
    dw_1->Modify(QStringLiteral("u_name.Protect='1'"));
    dw_1->Modify(QStringLiteral("u_yd.Protect='1'"));
    if (dw_1->RowCount() == 0) return;
    // With no current row, GetRow gives 0 and the first row is used.
    is_user_id = dw_1->GetItemString(dw_1->GetRow() > 0 ? dw_1->GetRow() : 1, kUid);
    {
        OverrideCursor wait;
        wf_show_rights();
    }
    readSwitches(false);
}

void w_user_manage_qx::chooseRow(long row)
{
    // Callers other than the click handler can pass any number, so the row is checked against the
    // list here.
    if (row < 1 || row > dw_1->RowCount()) return;
    is_user_id = dw_1->GetItemString(row, kUid);
    {
        OverrideCursor wait;
        wf_show_rights();
    }
    tv_1->setEnabled(is_user_id != QLatin1String("admin"));
    readSwitches(true);
}

// With setEveryBox false only the switches that are on touch their boxes, which is enough for
// boxes still unticked at opening. A change of operator passes true, or the previous operator's
// ticks would remain.
void w_user_manage_qx::readSwitches(bool setEveryBox)
{
    const Switches on = loadSwitches(is_user_id);
    QCheckBox* boxes[] = {cbx_1, cbx_2, cbx_3, cbx_4};
    for (int i = 0; i < 4; ++i)
        if (on[size_t(i)] || setEveryBox) boxes[i]->setChecked(on[size_t(i)]);
}

void w_user_manage_qx::wf_clear_tree(u_tv* tree) { tree->clearTree(); }

// Adds the menu object and then, by recursion, everything below it. Depth 0 becomes the root,
// depth 1 hangs under handle 1, and deeper items look up their parent by the name left in
// is_parent_name. A parent is inserted before its children, so the lookup can find it.
void w_user_manage_qx::wf_build_tree(QObject* menu)
{
    const QString name = menu->objectName();
    const QString text = menu->property("text").toString();
    if (ii_level == 0)
        tv_1->insertItem(0, QStringLiteral("主菜单"), name, 0);
    else if (ii_level == 1)
        tv_1->insertItem(1, text, name, 1);
    else
        tv_1->insertItem(wf_find_item(tv_1, is_parent_name), text, name, 1);
    // The menu's items are its child objects, in menu order.
    QList<QObject*> items;
    // Children without a name or a text property are not menu items; a name is also what a right
    // is stored under.
    for (QObject* c : menu->children())
        if (!c->objectName().isEmpty() && c->property("text").isValid()) items << c;
    for (QObject* item : items) {
        // Set again for each item, because the recursion for the item before it may have left a
        // deeper name here.
        is_parent_name = name;
        ++ii_level;
        wf_build_tree(item);
        --ii_level;
    }
}

// Walks the handles from 2 to the first that does not exist, so the root is never returned and 0
// means not found. If two items share a name, the lower handle wins.
long w_user_manage_qx::wf_find_item(u_tv* tree, const QString& name) const
{
    for (long h = 2; tree->exists(h); ++h)
        if (tree->data(h) == name) return h;
    return 0;
}

void w_user_manage_qx::wf_show_rights()
{
    tv_1->setUpdatesEnabled(false);
    // Clears the previous operator's ticks first: an item with no stored right is not touched by
    // the loop below and must end up unticked.
    for (long h = 2; tv_1->exists(h); ++h)
        if (tv_1->state(h) == 2) tv_1->setState(h, 1);
    const QHash<QString, QString> rights = loadRights(is_user_id);
    for (auto it = rights.cbegin(); it != rights.cend(); ++it) {
        const long h = wf_find_item(tv_1, it.key());
        // A stored right whose name is not in the present menu has no item and is passed over.
        if (h > 0) tv_1->setState(h, it.value() == QLatin1String("1") ? 2 : 1);
    }
    tv_1->setUpdatesEnabled(true);
}

// Hands over one row per menu item, unticked ones included, and skips the root. Without
// withSwitches the optional stays empty, which tells saveRights apart from four switches that are
// off. Success is silent here, since each caller has its own message.
bool w_user_manage_qx::save(bool withSwitches)
{
    if (dw_1->RowCount() == 0 || is_user_id.isEmpty()) return false;
    QList<RightRow> rows;
    for (long h = 2; tv_1->exists(h); ++h) rows << RightRow{tv_1->data(h), tv_1->label(h), tv_1->state(h) != 1};
    std::optional<Switches> switches;
    if (withSwitches) switches = Switches{cbx_1->isChecked(), cbx_2->isChecked(), cbx_3->isChecked(), cbx_4->isChecked()};
    const RightsSaveResult r = saveRights(is_user_id, rows, switches);
    switch (r.outcome) {
    case RightsSave::NoOperator: return false;
    case RightsSave::AdminRefused:
        rt::MessageBox(QStringLiteral("提示"), QStringLiteral("不能修改管理员权限！"));
        return false;
    case RightsSave::LastHolder: rt::MessageBox(QStringLiteral("警告"), kLastRightsHolderRefusal); return false;
    case RightsSave::Failed:
        rt::MessageBox(QStringLiteral("错误"), QStringLiteral("数据库错误,不能存盘!"), rt::Icon::Exclamation);
        return false;
    case RightsSave::Saved: return true;
    }
    return false;
}

void w_user_manage_qx::ue_save()
{
    if (save(true)) rt::MessageBox(QStringLiteral("提示"), QStringLiteral("用户权限更新成功!"));
}

void w_user_manage_qx::saveTicks()
{
    if (save(false)) rt::MessageBox(QStringLiteral("提示"), QStringLiteral("用户权限更新成功,请关闭重新登陆即可生效!"));
}

// Runs after the box has changed, so state(h) is already the new state. Ticking an item also ticks
// its direct parent; unticking the last ticked item of a group unticks that parent. A parent at
// level 1 is left alone. With Ctrl the direct children follow the item, but not their own
// children.
void w_user_manage_qx::treeClicked(long h, Qt::KeyboardModifiers modifiers)
{
    // A click on the label only selects; the ticks follow only a hit on the box itself.
    if (!tv_1->state_picture_hit || h < 2) return;
    const bool ctrl = modifiers & Qt::ControlModifier;
    tv_1->setUpdatesEnabled(false);
    const long p = tv_1->parentOf(h);
    if (tv_1->state(h) == 2) {
        if (p > 0 && tv_1->level(p) > 1 && tv_1->state(p) != 2) tv_1->setState(p, 2);
        if (ctrl)
            for (long c = tv_1->firstChild(h); c > 0; c = tv_1->nextSibling(c)) tv_1->setState(c, 2);
    } else {
        if (ctrl)
            for (long c = tv_1->firstChild(h); c > 0; c = tv_1->nextSibling(c)) tv_1->setState(c, 1);
        // Looks both ways for a sibling still ticked. With siblings in states 1, 2, 1 the search
        // finds the 2 and the parent keeps its tick; with 1, 1, 1 it loses it.
        bool ticked = false;
        for (long s = tv_1->nextSibling(h); s > 0 && !ticked; s = tv_1->nextSibling(s)) ticked = tv_1->state(s) == 2;
        for (long s = tv_1->previousSibling(h); s > 0 && !ticked; s = tv_1->previousSibling(s)) ticked = tv_1->state(s) == 2;
        if (!ticked && p > 0 && tv_1->level(p) > 1) tv_1->setState(p, 1);
    }
    tv_1->setUpdatesEnabled(true);
}

// Gives the list four tenths of the width and the tree the rest. At 2900 by 1900 with the list at
// 40, 200, the list is 1160 wide and 1696 high, the tree starts at 1216 and is 1680 wide. Rounding
// aside, both end at 1896, as the tree starts one group box height below the list.
void w_user_manage_qx::onResize(int newWidth, int newHeight)
{
    setUpdatesEnabled(false);
    const int listWidth = newWidth * 4 / 10;
    const int listHeight = newHeight - rt::unitY(dw_1) - 4;
    rt::place(dw_1, rt::unitX(dw_1), rt::unitY(dw_1), listWidth, listHeight);
    const int treeLeft = rt::unitX(dw_1) + listWidth + 16;
    const int treeWidth = newWidth - treeLeft - 4;
    rt::place(tv_1, treeLeft, rt::unitY(tv_1), treeWidth, listHeight - rt::unitHeight(gb_1));
    rt::place(gb_1, treeLeft, rt::unitY(gb_1), treeWidth, rt::unitHeight(gb_1));
    // The same offset and step as in the control table, where the group box at 1180 has its
    // switches at 1244, 1644, 2044 and 2444.
    int x = treeLeft + 64;
    for (QCheckBox* b : {cbx_1, cbx_2, cbx_3, cbx_4}) {
        rt::place(b, x, rt::unitY(b), rt::unitWidth(b), rt::unitHeight(b));
        x += 400;
    }
    setUpdatesEnabled(true);
}

} // namespace admin
