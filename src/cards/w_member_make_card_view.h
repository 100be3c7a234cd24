#pragma once
// The list of member cards: find, new, edit, delete, export.
#include "grid/kit/controls.h"
#include "runtime/window.h"

class QLabel;
class QPushButton;

namespace grid {
class wfc_u_dw;
}

namespace cards {

#define W_MEMBER_MAKE_CARD_VIEW_CONTROLS(X)                         \
    X(QLabel, st_3, 60, 30, 1600, 110, "会员卡发卡", 0)             \
    X(grid::wfc_u_dw, dw_1, 40, 300, 3600, 1700, "", 1)             \
    X(QPushButton, cb_查询, 40, 170, 300, 100, "查询", 2)           \
    X(QPushButton, cb_1, 360, 170, 300, 100, "发新卡", 3)           \
    X(QPushButton, cb_修改, 680, 170, 300, 100, "修改", 4)          \
    X(QPushButton, cb_删除, 1000, 170, 300, 100, "删除", 5)         \
    X(QPushButton, cb_导入excel, 1320, 170, 360, 100, "导出Excel", 6) \
    X(QPushButton, cb_退出, 1700, 170, 300, 100, "退出", 7)

class w_member_make_card_view : public rt::Window {
    Q_OBJECT
public:
    w_member_make_card_view();
    void open() override;

    Q_INVOKABLE void find();
    Q_INVOKABLE void edit();
    Q_INVOKABLE void deleteCard();
    Q_INVOKABLE bool exportList();

private:
    void openCard(const QVariant& cardNo);
    void reload();

    KIT_CONTROL_MEMBERS(W_MEMBER_MAKE_CARD_VIEW_CONTROLS)
};

} // namespace cards
