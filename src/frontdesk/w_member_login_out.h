#pragma once
// The entry and exit window: a member enters with card number (sle_1,
// checked on Enter), password (sle_2) and hand tag (sle_3) by cb_1 or Enter
// in sle_3, and leaves by the card number in sle_4 and cb_2 or Enter there;
// an entry puts the focus back in sle_1, an exit keeps it in sle_4 with the
// number selected, so that the next read replaces it. dw_2 shows the card that passed the
// check, dw_1 the card's visits with the open one first. cb_5
// opens the consumption of the card shown, cb_6 the entry-time counter sale
// of the member who entered last.
#include "grid/kit/controls.h"
#include "runtime/window.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace grid {
class wfc_u_dw;
}

namespace frontdesk {

class w_member_login_out : public rt::Window {
    Q_OBJECT
public:
    w_member_login_out();
    ~w_member_login_out() override;

    void open() override;
    Q_INVOKABLE bool checkCardNumber(); // Enter in sle_1
    Q_INVOKABLE bool checkPassword();   // sle_2 confirmed
    Q_INVOKABLE bool enter();           // cb_1
    Q_INVOKABLE bool leave();           // cb_2
    // cb_6: the entry-time counter sale for the member who entered last.
    Q_INVOKABLE void sell();

    QString heldCard() const { return held_; }

private:
#define W_MEMBER_LOGIN_OUT_CONTROLS(X)                         \
    X(QPushButton, cb_4, 2700, 1900, 360, 110, "关闭", 11)     \
    X(QPushButton, cb_5, 2280, 1900, 360, 110, "消费", 12)     \
    X(QPushButton, cb_6, 1860, 1900, 360, 110, "入场购物", 13) \
    X(QPushButton, cb_3, 1150, 145, 330, 100, "选择会员", 4)   \
    X(QPushButton, pb_1, 1150, 545, 330, 100, "选择手牌", 7)   \
    X(QPushButton, cb_2, 2650, 145, 360, 110, "出场", 10)      \
    X(QLineEdit, sle_4, 1980, 150, 600, 92, "", 9)             \
    X(QLabel, st_4, 1600, 160, 360, 80, "出场卡号：", 0)       \
    X(QPushButton, cb_1, 1150, 345, 330, 110, "入场", 8)       \
    X(grid::wfc_u_dw, dw_2, 60, 990, 3000, 260, "", 0)         \
    X(grid::wfc_u_dw, dw_1, 60, 1360, 3000, 500, "", 0)        \
    X(QLineEdit, sle_3, 420, 550, 700, 92, "", 6)              \
    X(QLabel, st_3, 100, 560, 300, 80, "手牌号：", 0)          \
    X(QLineEdit, sle_2, 420, 350, 700, 92, "", 5)              \
    X(QLabel, st_2, 100, 360, 300, 80, "密码：", 0)            \
    X(QLineEdit, sle_1, 420, 150, 700, 92, "", 3)              \
    X(QLabel, st_1, 100, 160, 300, 80, "卡号：", 0)            \
    X(QGroupBox, gb_1, 40, 60, 1480, 760, "会员入场", 0)       \
    X(QGroupBox, gb_2, 1560, 60, 1540, 760, "会员出场", 0)     \
    X(QGroupBox, gb_3, 40, 900, 3060, 360, "会员卡", 0)        \
    X(QGroupBox, gb_4, 40, 1270, 3060, 610, "入场记录", 0)
    KIT_CONTROL_MEMBERS(W_MEMBER_LOGIN_OUT_CONTROLS)

    void refuseCard(const QString& text);
    void refuseEntry(const QString& text); // a card that passed its check but cannot enter
    // Whether sle_1 still shows the card that passed the check; says so when not.
    bool cardUnchanged();
    QString held_;
    QString entered_; // the card of the last entry
    bool passwordChanged_ = false;
};

} // namespace frontdesk
