#pragma once
// The card money window: a card number (sle_1, checked on Enter), the card
// (dw_1, read-only) and its money rows (dw_2), an amount (sle_2, open only
// once a card passed the check) booked by cb_3 or by Enter after a change.
// A window of the form states its grids, headings, the check and the
// booking; the form keeps the card that passed the check and books only on
// it, and parses the amount once.
#include "grid/kit/dialog_frame.h"
#include "runtime/money.h"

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

class CardMoneyWindow : public DialogFrame {
    Q_OBJECT
public:
    CardMoneyWindow(const QString& className, const QString& title, const QString& cardObject,
                    const QString& moneyObject);
    ~CardMoneyWindow() override;

    void open() override;
    // Enter in sle_1.
    Q_INVOKABLE bool checkCardNumber();
    // cb_3.
    Q_INVOKABLE bool book();

    QString checkedCard() const { return checked_; }

protected:
    QString addHeading;     // opened without a card number
    QString editHeading;    // opened with one

    // Whether the card may be booked on; a refusal shows its own box and
    // says whether sle_1 keeps the typed text.
    enum class Check { Passed, RefusedKeepText, RefusedClearText };
    virtual Check checkCard(const QString& cardNo) = 0;
    // Books amount on the checked card; true when committed. The window's
    // own boxes (success, failure) are shown here.
    virtual bool bookOn(const QString& cardNo, rt::Money amount) = 0;

    grid::wfc_u_dw* dw_2;
    QLineEdit* sle_2;
    QLabel* st_2;
    QLabel* st_1;
    QLineEdit* sle_1;
    grid::wfc_u_dw* dw_1;
    QGroupBox* gb_3;

private:
    void showCard(const QString& cardNo);
    QString checked_;
    bool amountChanged_ = false;
};

} // namespace kit
