#pragma once
// The card money window: a card number (sle_1, checked on Enter), the card
// (dw_1, read-only) and its money rows (dw_2), an amount (sle_2, open only
// once a card passed the check) booked by cb_3 or by Enter after a change.
// A window of the form states its grids, headings, the check and the
// booking; the form keeps the card that passed the check and books only on
// it, and parses the amount once.
#include "grid/kit/amount_refusals.h"
#include "grid/kit/controls.h"
#include "grid/kit/dialog_frame.h"
#include "runtime/core/money.h"

#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;

namespace kit {

// An amount typed by the operator: parsed once, and only a positive amount
// can be booked.
enum class AmountCheck { Ok, Empty, NotAnAmount, NotPositive };
struct Amount {
    AmountCheck check = AmountCheck::Empty;
    rt::Money value;
};
Amount parseAmount(const QString& typed);

// The opening of a window about one card: the card grid read-only, the
// card of the opening parameter shown (or an empty row to type one into),
// the heading for either case, the card number focused and the second
// field closed until a card passes its check.
void openCardWindow(grid::wfc_u_dw* card, QLabel* heading, QLineEdit* number, QLineEdit* second, const QString& addHeading,
                    const QString& editHeading);

class CardMoneyWindow : public DialogFrame {
    Q_OBJECT
public:
    CardMoneyWindow(const QString& className, const QString& title, const QString& cardObject, const QString& moneyObject);
    ~CardMoneyWindow() override;

    void open() override;
    // Enter in sle_1.
    Q_INVOKABLE bool checkCardNumber();
    // cb_3.
    Q_INVOKABLE bool book();

    QString checkedCard() const { return checked_; }

protected:
    QString addHeading;  // opened without a card number
    QString editHeading; // opened with one

    // What the amount is to the club, as a refusal of a card's number typed
    // there names it.
    AmountUse amountUse = AmountUse::Received;

    // Why the card may not be booked on (none: it may), and whether sle_1
    // keeps the typed number; the form raises the box.
    struct CardRefusal {
        Refusal why;
        bool keepText = false;
    };
    virtual std::optional<CardRefusal> checkCard(const QString& cardNo) = 0;
    // Books amount on the checked card: none when committed (the window's
    // boxes of success shown here), else why not, which the form says with
    // the keyboard back in the amount.
    virtual std::optional<Refusal> bookOn(const QString& cardNo, rt::Money amount) = 0;

#define KIT_CARD_MONEY_CONTROLS(X)                      \
    X(grid::wfc_u_dw, dw_2, 60, 1080, 3080, 840, "", 0) \
    X(QLineEdit, sle_2, 1570, 290, 600, 92, "", 2)      \
    X(QLabel, st_2, 1250, 300, 300, 80, "金额：", 0)    \
    X(QLabel, st_1, 100, 300, 300, 80, "卡号：", 0)     \
    X(QLineEdit, sle_1, 420, 290, 700, 92, "", 1)       \
    X(grid::wfc_u_dw, dw_1, 60, 460, 3080, 560, "", 0)  \
    X(QGroupBox, gb_3, 40, 440, 3120, 600, "", 0)
    KIT_CONTROL_MEMBERS(KIT_CARD_MONEY_CONTROLS)

private:
    void showCard(const QString& cardNo);
    QString checked_;
    bool amountChanged_ = false;
};

} // namespace kit
