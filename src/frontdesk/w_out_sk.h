#pragma once
// The payment of a consumption: the amount due after the card level's
// discount (card payment, rb_1) or the plain total (cash, rb_2), the card
// password of a stored-value card or the cash received with its change, and
// the settle button cb_2, which stores the payment, prints the receipt and
// closes with true. cb_1 cancels.
#include "club/consumption.h"
#include "grid/kit/controls.h"
#include "runtime/window.h"

#include <QPointer>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ui {
class uo_commandbutton;
}
namespace frontdesk {

class w_out;

class w_out_sk : public rt::Window {
    Q_OBJECT
public:
    // The consumption of the window that opens the payment, taken as it
    // stands: the payment is modal over it.
    explicit w_out_sk(const w_out* consumption);
    ~w_out_sk() override;

    void open() override;
    Q_INVOKABLE void cardMode();      // rb_1
    Q_INVOKABLE void cashMode();      // rb_2
    Q_INVOKABLE bool computeChange(); // Enter in em_s_jine
    Q_INVOKABLE bool settle();        // cb_2

private:
#define W_OUT_SK_CONTROLS(X)                                      \
    X(QLabel, st_1, 80, 90, 300, 80, "会员姓名：", 0)             \
    X(QLineEdit, sle_1, 400, 80, 600, 92, "", 0)                  \
    X(QLabel, st_zk, 1040, 90, 900, 80, "", 0)                    \
    X(QRadioButton, rb_1, 80, 240, 400, 80, "刷卡结帐", 1)        \
    X(QRadioButton, rb_2, 520, 240, 400, 80, "现金结帐", 2)       \
    X(QLabel, st_3, 80, 380, 300, 80, "卡密码：", 0)              \
    X(QLineEdit, sle_car_pass, 400, 370, 600, 92, "", 3)          \
    X(QLabel, st_4, 80, 500, 300, 80, "应收金额：", 0)            \
    X(QLineEdit, em_y_jine, 400, 490, 600, 92, "", 0)             \
    X(QLabel, st_8, 1040, 500, 300, 80, "优惠金额：", 0)          \
    X(QLabel, st_yf, 1360, 500, 500, 80, "", 0)                   \
    X(QLabel, st_5, 80, 620, 300, 80, "实收金额：", 0)            \
    X(QLineEdit, em_s_jine, 400, 610, 600, 92, "", 4)             \
    X(QLabel, st_6, 1040, 620, 300, 80, "找零：", 0)              \
    X(QLineEdit, em_z_jine, 1360, 610, 500, 92, "", 0)            \
    X(QLabel, st_7, 80, 740, 300, 80, "备注：", 0)                \
    X(QLineEdit, sle_4, 400, 730, 1460, 92, "", 5)                \
    X(ui::uo_commandbutton, cb_2, 1100, 900, 330, 110, "结帐", 6) \
    X(ui::uo_commandbutton, cb_1, 1530, 900, 330, 110, "取消", 7) \
    X(QGroupBox, gb_1, 40, 20, 1900, 180, "", 0)                  \
    X(QGroupBox, gb_2, 40, 200, 1900, 660, "", 0)
    KIT_CONTROL_MEMBERS(W_OUT_SK_CONTROLS)

    void message(const QString& text);
    void showDue();
    std::optional<rt::Money> received() const;
    bool receivedTyped();
    club::CheckoutCard card_;
    // The consumption's id once this window has paid it: a second press of
    // cb_2 (while a box of the first is open, say) is refused.
    QString settledId_;
    std::vector<club::ConsumptionLine> lines_;
    club::PaymentFigures figures_;
};

} // namespace frontdesk
