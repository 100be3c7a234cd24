#pragma once
// The rights window: the operators on the left; beside them the main menu as
// a tree of check boxes (one per item, at every depth) and four switches.
// "保存" stores the chosen operator's ticks and switches, the save button his
// ticks alone; either takes effect at his next login.
#include "grid/kit/controls.h"
#include "runtime/window.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace grid {
class wfc_u_dw;
}
namespace ui {
class uo_toolbar;
}

namespace admin {

class u_tv;

#define W_USER_MANAGE_QX_CONTROLS(X)                        \
    X(QLabel, st_1, 40, 20, 1200, 90, "用户权限设置", 0)    \
    X(QLabel, st_3, 40, 130, 1000, 70, "操作员：", 0)       \
    X(QPushButton, cb_2, 2500, 20, 330, 100, "关闭", 7)     \
    X(QPushButton, cb_1, 2150, 20, 330, 100, "保存权限", 6) \
    X(QCheckBox, cbx_4, 2444, 250, 380, 80, "选项四", 5)    \
    X(QCheckBox, cbx_2, 1644, 250, 380, 80, "选项二", 3)    \
    X(QCheckBox, cbx_3, 2044, 250, 380, 80, "选项三", 4)    \
    X(QCheckBox, cbx_1, 1244, 250, 380, 80, "选项一", 2)    \
    X(QGroupBox, gb_1, 1180, 200, 1700, 160, "其他权限", 0) \
    X(grid::wfc_u_dw, dw_1, 40, 200, 1100, 1660, "", 1)     \
    X(ui::uo_toolbar, uo_1, 1300, 10, 800, 180, "", 0)

class w_user_manage_qx : public rt::Window {
    Q_OBJECT
public:
    w_user_manage_qx();
    ~w_user_manage_qx() override;
    void open() override;
    void onResize(int newWidth, int newHeight) override;

    // The toolbar's "保存": ticks and switches.
    Q_INVOKABLE void ue_save();
    // The save button: the ticks alone.
    void saveTicks();
    // Chooses the operator of a row of the list, as a click on it does.
    void chooseRow(long row);

    void wf_clear_tree(u_tv* tree);
    void wf_build_tree(QObject* menu);
    long wf_find_item(u_tv* tree, const QString& name) const;
    void wf_show_rights();

    QString chosenOperator() const { return is_user_id; }

    KIT_CONTROL_MEMBERS(W_USER_MANAGE_QX_CONTROLS)
    // Made after the table: its kind, the rights tree, is the window's own.
    u_tv* tv_1;

private:
    void treeClicked(long handle, Qt::KeyboardModifiers modifiers);
    void readSwitches(bool setEveryBox);
    bool save(bool withSwitches);

    QObject* im_main = nullptr;
    QObject* toolbarMenu_ = nullptr;
    int ii_level = 0;
    QString is_parent_name;
    QString is_menu_name;
    QString is_user_id;
};

} // namespace admin
