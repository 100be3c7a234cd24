#pragma once
// The card state change window: a card number (sle_1, checked on Enter
// against the length, the card table and the window's state rule), the card
// (dw_1, read-only) and the card password (sle_2, open once a card passed
// the check); cb_3 or Enter in sle_2 changes the state of the card that
// passed the check, with its log row, in one unit. Built four times: report
// lost, disable, enable again, take back.
#include "club/card_operations.h"
#include "grid/kit/controls.h"
#include "grid/kit/dialog_frame.h"

class QGroupBox;
class QLabel;
class QLineEdit;

namespace cards {

class w_member_card_states : public kit::DialogFrame {
    Q_OBJECT
public:
    w_member_card_states(const QString& className, club::StateChange change);

    void open() override;
    // Enter in sle_1.
    Q_INVOKABLE bool checkCardNumber();
    // cb_3, and Enter in sle_2.
    Q_INVOKABLE bool changeState();

private:
    struct Texts {
        QString title, addHeading, editHeading, refused, success, failure;
    };
    static Texts textsOf(club::StateChange change);
    // Before a return: true unless the card holds money and the operator
    // chose to pay it out first.
    bool balancePaidOutOrKept();

    club::StateChange change_;
    Texts texts_;
    QString checked_;

#define W_MEMBER_CARD_STATES_CONTROLS(X)               \
    X(QLineEdit, sle_2, 1570, 290, 600, 92, "", 2)     \
    X(QLabel, st_2, 1250, 300, 300, 80, "密码：", 0)   \
    X(QLabel, st_1, 100, 300, 300, 80, "卡号：", 0)    \
    X(QLineEdit, sle_1, 420, 290, 700, 92, "", 1)      \
    X(grid::wfc_u_dw, dw_1, 60, 460, 3080, 560, "", 0) \
    X(QGroupBox, gb_3, 40, 440, 3120, 600, "", 0)
    KIT_CONTROL_MEMBERS(W_MEMBER_CARD_STATES_CONTROLS)
};

} // namespace cards
