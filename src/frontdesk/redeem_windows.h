#pragma once
// The points redemption windows: the full one (w_dj_oup1, with the member
// row and a goods picker), the short one (w_dj_oup, card points only, a
// delete button) and the goods-for-points entry (w_member_card_goods_duixian,
// every name and quantity checked as it is entered). All three redeem on the
// card they checked last, through redeemPoints.
#include "grid/kit/controls.h"
#include "grid/kit/picker_window.h"
#include "grid/w_autosize_other.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {
class uo_sle;
}
namespace grid {
class wfc_u_dw;
}

namespace frontdesk {

class RedeemWindow : public grid::w_autosize_other {
    Q_OBJECT
public:
    enum class Form { Full, Short, GoodsEntry };
    RedeemWindow(const QString& className, Form form);

    // The card whose points a redemption takes; empty until a card is read.
    QString checkedCard() const { return checkedCard_; }

    // Enter in a card-number field and the read button: the card typed is
    // checked, then shown.
    Q_INVOKABLE void readCard();
    Q_INVOKABLE void wf_add_line();
    Q_INVOKABLE void deleteLine();
    Q_INVOKABLE void redeem();

protected:
    // Set up by each window after its controls exist.
    void wireUp(QLineEdit* card, QLineEdit* points, grid::wfc_u_dw* lines, grid::wfc_u_dw* member);
    void showCard(const QString& cardNo);
    void clearCard();
    // A double-click in the lines: the goods picker for the line.
    void pick(long row, const QString& objectName);

    Form form_;
    QLineEdit* card_ = nullptr;
    QLineEdit* points_ = nullptr;
    grid::wfc_u_dw* lines_ = nullptr;
    grid::wfc_u_dw* member_ = nullptr;

private:
    void refuseCard(const QString& text);
    void pricedLine(long row);
    int checkItem(long row, const QString& column, const QString& data);
    void refuseShortPoints();

    QString checkedCard_;
};

// dw_2 shows the member card, dw_1 holds the lines.
#define W_DJ_OUP1_CONTROLS(X)                                \
    X(QLabel, st_3, 60, 30, 1400, 100, "积分兑现", 0)        \
    X(QLabel, st_1, 60, 180, 320, 80, "会员卡号：", 0)       \
    X(ui::uo_sle, sle_1, 390, 170, 600, 92, "", 1)           \
    X(QLabel, st_5, 1020, 180, 200, 80, "姓名：", 0)         \
    X(ui::uo_sle, sle_2, 1230, 170, 500, 92, "", 2)          \
    X(QLabel, st_6, 1760, 180, 200, 80, "电话：", 0)         \
    X(ui::uo_sle, sle_3, 1970, 170, 500, 92, "", 3)          \
    X(ui::uo_sle, sle_4, 2500, 170, 300, 92, "", 4)          \
    X(QPushButton, cb_2, 2830, 160, 330, 104, "读卡", 5)     \
    X(QLabel, st_2, 60, 600, 320, 80, "卡内积分：", 0)       \
    X(QLineEdit, em_1, 390, 590, 600, 92, "", 0)             \
    X(QLabel, st_4, 1020, 600, 600, 80, "兑换明细：", 0)     \
    X(QPushButton, cb_5, 400, 1700, 330, 104, "新增商品", 6) \
    X(QPushButton, cb_6, 760, 1700, 330, 104, "新增空行", 7) \
    X(QPushButton, cb_7, 1120, 1700, 330, 104, "兑换", 8)    \
    X(QPushButton, cb_8, 1480, 1700, 330, 104, "关闭", 9)    \
    X(QGroupBox, gb_1, 40, 140, 3160, 420, "", 0)            \
    X(QGroupBox, gb_2, 40, 1640, 3160, 200, "", 0)           \
    X(grid::wfc_u_dw, dw_2, 80, 300, 3080, 220, "", 10)      \
    X(grid::wfc_u_dw, dw_1, 80, 700, 3080, 900, "", 11)

class w_dj_oup1 : public RedeemWindow {
    Q_OBJECT
public:
    w_dj_oup1();
    void open() override;
    KIT_CONTROL_MEMBERS(W_DJ_OUP1_CONTROLS)
};

// dw_1 holds the lines.
#define W_DJ_OUP_CONTROLS(X)                                   \
    X(QLabel, st_3, 60, 30, 1400, 100, "积分兑现", 0)          \
    X(QLabel, st_1, 60, 180, 320, 80, "会员卡号：", 0)         \
    X(ui::uo_sle, sle_1, 390, 170, 600, 92, "", 1)             \
    X(QPushButton, cb_2, 1020, 160, 330, 104, "读卡", 2)       \
    X(QLabel, st_2, 1380, 180, 320, 80, "卡内积分：", 0)       \
    X(QLineEdit, em_1, 1710, 170, 500, 92, "", 0)              \
    X(QLabel, st_4, 80, 300, 600, 80, "兑换明细：", 0)         \
    X(QPushButton, cb_6, 300, 1500, 330, 104, "新增商品", 3)   \
    X(QPushButton, cb_5, 660, 1500, 330, 104, "删除商品", 4)   \
    X(QPushButton, cb_7, 1020, 1500, 330, 104, "兑换", 5)      \
    X(QPushButton, cb_8, 1380, 1500, 330, 104, "关闭", 6)      \
    X(QPushButton, cb_9, 1740, 1500, 330, 104, "会员兑现", 7)  \
    X(QPushButton, cb_10, 2100, 1500, 330, 104, "逐项兑现", 8) \
    X(QGroupBox, gb_1, 40, 140, 2400, 130, "", 0)              \
    X(QGroupBox, gb_2, 40, 1440, 2400, 200, "", 0)             \
    X(grid::wfc_u_dw, dw_1, 80, 400, 2320, 1000, "", 9)

class w_dj_oup : public RedeemWindow {
    Q_OBJECT
public:
    w_dj_oup();
    void open() override;
    KIT_CONTROL_MEMBERS(W_DJ_OUP_CONTROLS)
};

// dw_1 shows the member card, read-only; dw_2 holds the lines.
#define W_MEMBER_CARD_GOODS_DUIXIAN_CONTROLS(X)           \
    X(QLabel, st_3, 60, 30, 1400, 100, "积分兑现添加", 0) \
    X(QLabel, st_1, 60, 180, 320, 80, "会员卡号：", 0)    \
    X(QLineEdit, sle_1, 390, 170, 600, 92, "", 1)         \
    X(QLabel, st_2, 1380, 180, 320, 80, "卡内积分：", 0)  \
    X(QLineEdit, em_1, 1710, 170, 500, 92, "", 0)         \
    X(QPushButton, cb_1, 300, 1700, 330, 104, "新增", 2)  \
    X(QPushButton, cb_4, 660, 1700, 330, 104, "删除", 3)  \
    X(QPushButton, cb_3, 1020, 1700, 330, 104, "兑换", 4) \
    X(QPushButton, cb_2, 1380, 1700, 330, 104, "关闭", 5) \
    X(QGroupBox, gb_1, 40, 140, 2800, 560, "", 0)         \
    X(QGroupBox, gb_3, 40, 720, 2800, 900, "", 0)         \
    X(QGroupBox, gb_2, 40, 1640, 2800, 200, "", 0)        \
    X(grid::wfc_u_dw, dw_1, 80, 300, 2720, 360, "", 6)    \
    X(grid::wfc_u_dw, dw_2, 80, 780, 2720, 800, "", 7)

class w_member_card_goods_duixian : public RedeemWindow {
    Q_OBJECT
public:
    w_member_card_goods_duixian();
    void open() override;
    KIT_CONTROL_MEMBERS(W_MEMBER_CARD_GOODS_DUIXIAN_CONTROLS)
};

// The redeemable goods list; a choice hands back the item's name.
class w_redeem_goods_pick : public kit::PickerWindow {
    Q_OBJECT
public:
    w_redeem_goods_pick();
};

} // namespace frontdesk
