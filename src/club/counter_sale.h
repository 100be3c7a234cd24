#pragma once
// The counter sale without its windows: the amounts of a line, the
// discounts the goods lookup writes, and the check-out that writes a sale's
// lines with the stock, points and card charge that follow them.
#include "club/amounts.h"
#include "club/discount.h"
#include "runtime/core/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace club {

inline const QString kWalkInBuyer = QStringLiteral("散客");

// What a line costs; a missing quantity, price or discount gives 0 where it
// takes part. Rounded to the fen once, at the end.
LineAmounts lineAmounts(std::optional<qint64> quantity, std::optional<rt::Money> price, std::optional<Discount> discount);

// The discount of a goods line: a walk-in buyer has the goods' own; a member
// has the card type's on goods at the full price (1 when the card type has
// none) and the goods' own on all others.
Discount lineDiscount(Discount goods, std::optional<Discount> cardType, bool memberBuyer);
// The card type's own discount factor (card_type.discount_factor, 0.85);
// none when missing or not in (0, 1].
std::optional<Discount> cardTypeDiscount(const QString& cardType);

// A line's id, the id of its sale header (id_2) and a walk-in buyer's id
// are claimed when the sale is checked out.
struct SaleLine {
    QString buyer, buyerName; // b_1 (empty: a walk-in buyer), b_2
    QDate day;                // b_3: the check-out sets it to the day of payment
    QString goodsCode, goodsName;
    std::optional<rt::Money> price;
    std::optional<qint64> quantity;
    std::optional<Discount> discount;
};

enum class SaleRoad { WalkIn, Card };

// The card road is a member's sale, the walk-in road a walk-in buyer's:
// the road decides the lines' buyer, discount and amount per unit.
struct SaleRequest {
    SaleRoad road = SaleRoad::WalkIn;
    QString cardNo;   // the checked card of the card road
    QString password; // the card's, typed for the card road; verified exactly
    std::vector<SaleLine> lines;
    QString operatorName; // the cashier of every line
};

// A line as the check-out wrote it: priced for the buyer who paid, with the
// amounts booked.
struct SoldLine {
    SaleLine line;
    LineAmounts booked;
};

enum class Checkout {
    Done,
    NoLines,
    LineIncomplete, // a line without goods, a quantity above 0 or a price
    NoGoods,        // a line's goods code matches no goods
    StockShort,     // the goods have fewer in stock than the sale takes
    NoCard,
    CardNotInUse,   // the card is no longer "启用"
    WrongPassword,  // the card road's password does not open the card
    NoPassword,     // a card without a stored password pays nothing from its balance
    CardUnreadable, // the card could not be read (a locked or damaged file): error says why
    ShortBalance,
    OutOfRange, // a line, the total, a stock or the card's sums would leave its range
    Failed,
};

struct CheckoutResult {
    Checkout outcome = Checkout::Failed;
    int line = 0;                // 1-based line of LineIncomplete, NoGoods, StockShort, OutOfRange (0: the card's)
    QString goodsName;           // of StockShort
    rt::Money total;             // the sum of the line amounts
    rt::Money points;            // awarded to the card, in hundredths of a point
    rt::Money balanceAfter;      // the card's, on the card road
    QDateTime paidAt;            // the database's clock when it was paid
    std::vector<SoldLine> lines; // as written, priced for the buyer who paid
    QString error;               // the database's reason of Failed and CardUnreadable
};

// Whether the card could pay due now, before its password is asked: Done,
// or NoCard, CardNotInUse (reported lost since its check), ShortBalance,
// CardUnreadable (with its error). Reads only; the check-out tests all of
// it again in its unit.
CheckoutResult cardCanPay(const QString& cardNo, rt::Money due);

// The sum the sale charges: each line's amount as lineAmounts gives it.
rt::Money saleTotal(const SaleRequest& request);

// Prices every line for the buyer who pays, with the goods and the card as
// stored now: on the card road each line is the paying card's member's, at
// the discount the card's type gives (lineDiscount); on the walk-in road each
// is a walk-in buyer's at the goods' own discount. A line whose goods (or a
// card that) cannot be read keeps what it had; the check-out reports it.
// Reads only.
void priceForPayer(SaleRequest& request);

// Writes the lines, lowers each goods' stock by its lines, and on the card
// road awards the points and charges the card (balance and accumulated
// consumption), committed together or not at all. The card road pays from
// the card's balance: only with the card's password (a card without one
// pays nothing), verified before the unit begins. Every line is priced for
// the buyer who pays as priceForPayer prices it, and on the day it is paid
// (the database's clock, paidAt), in the same unit, whatever the request's
// lines say: no line is stored under a card that did not pay
// it, nor at another buyer's discount. The points
// follow the club's points rules as stored when the sale is written. Each
// line is written with ids claimed in that unit: its own, its header's (a
// header per line, as the window makes one with each line) and, for a
// walk-in buyer, the buyer's.
CheckoutResult checkOutSale(const SaleRequest& request);

} // namespace club
