#pragma once
// The card password windows: card number (sle_4, Enter), old password
// (sle_1, Enter verifies it), the new password twice (sle_2, sle_3; Enter in
// sle_3 saves when both agree). The save changes only the card whose old
// password was verified, and only while that card is still the one named.
#include "grid/kit/controls.h"
#include "grid/kit/dialog_frame.h"

class QLabel;
class QLineEdit;

namespace cards {

class CardPasswordWindow : public kit::DialogFrame {
    Q_OBJECT
public:
    // quietCardStep: the card number step tests no length, shows no box and
    // clears a number no card has (the dialog); otherwise the length setting
    // and the boxes of the card windows apply.
    CardPasswordWindow(const QString& className, bool quietCardStep);

    Q_INVOKABLE bool cardStep();        // Enter in sle_4
    Q_INVOKABLE bool oldPasswordStep(); // Enter in sle_1
    Q_INVOKABLE void newPasswordStep(); // Enter in sle_2
    Q_INVOKABLE bool confirmStep();     // Enter in sle_3
    Q_INVOKABLE bool save();            // the save button

    // The card number comes first: the focus starts in it.
    void open() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

#define CARD_PASSWORD_CONTROLS(X)                         \
    X(QLabel, st_1, 200, 300, 420, 80, "会员卡号：", 0)   \
    X(QLineEdit, sle_4, 640, 290, 900, 92, "", 1)         \
    X(QLabel, st_2, 200, 440, 420, 80, "原密码：", 0)     \
    X(QLineEdit, sle_1, 640, 430, 900, 92, "", 2)         \
    X(QLabel, st_4, 200, 580, 420, 80, "新密码：", 0)     \
    X(QLineEdit, sle_2, 640, 570, 900, 92, "", 3)         \
    X(QLabel, st_5, 200, 720, 420, 80, "确认新密码：", 0) \
    X(QLineEdit, sle_3, 640, 710, 900, 92, "", 4)
    KIT_CONTROL_MEMBERS(CARD_PASSWORD_CONTROLS)

private:
    QString namedCard() const;
    // An empty new password is refused with the card issue's box: a card
    // that has a password never loses it.
    bool refuseEmptyNew();
    bool quiet_;
    QString storedCard_; // the dialog's card from its last card step
    QString verifiedCard_;
    QString verifiedOld_; // the old password that opened it, for the save
};

class w_member_card_password_stop_change : public CardPasswordWindow {
    Q_OBJECT
public:
    w_member_card_password_stop_change() :
        CardPasswordWindow(QStringLiteral("w_member_card_password_stop_change"), false) { }
};

class w_card_pass_mody : public CardPasswordWindow {
    Q_OBJECT
public:
    w_card_pass_mody() : CardPasswordWindow(QStringLiteral("w_card_pass_mody"), true) { }
};

} // namespace cards
