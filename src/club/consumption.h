#pragma once
// A member's consumption at the front desk, without the windows: the card
// look-up of the check-out, the goods lines and their amounts, the payment
// figures and the settlement that stores a paid consumption.
#include "club/amounts.h"
#include "club/card.h"
#include "club/discount.h"
#include "runtime/core/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace club {

// ---- the card look-up ------------------------------------------------------

struct CheckoutCard {
    QString cardNo;
    QString memberName;
    QString payKind;                // kStoredValueCard, kDiscountCard
    rt::Money balance;              // as read at the look-up
    bool endDateChecked = false;    // timed kinds
    QDate endDate;                  // invalid: none
    bool countsUses = false;        // counted kinds
    std::optional<qint64> usesLeft; // 卡有效次数
    QString levelName;
    std::optional<Discount> levelDiscount; // as stored; none, or outside (0, 100 %]: no discount
};

// The card as the check-out shows and checks it.
CheckoutCard checkoutCardOf(const Card& card);

// Failed: the card could not be read (a locked or damaged database file).
enum class CardLookup { Found, WrongLength, NoCard, NotInUse, Expired, EndDateUnreadable, UsedUp, Failed };
struct CardLookupResult {
    CardLookup outcome = CardLookup::NoCard;
    CheckoutCard card; // filled when Found
    QString error;     // the engine's words of Failed
};
// The card of the typed number with its kind, level and counters. Refuses
// what the club's card check refuses (the length, a missing card, any state
// but "启用"; none recorded passes), then what validityOn refuses at the
// check-out on today: the settlement tests the same. Reads only. An invalid
// today is the server's.
CardLookupResult lookUpCheckoutCard(const QString& cardNo, const QDate& today);

// ---- lines -------------------------------------------------------------------

struct ConsumptionLine {
    QString goodsCode;                             // bianhao
    QString name;                                  // empty: the goods was never looked up
    rt::Money price;                               // jia
    qint64 quantity = 0;                           // shu
    std::optional<Discount> discount = Discount{}; // zk as typed
    // Every line with a goods code is stored and counted, looked up or not:
    // the settlement prices one never looked up from its goods.
    bool counts() const { return !goodsCode.isEmpty(); }
    bool lookedUp() const { return !name.isEmpty(); }
    // The rate the line is charged at: none, not above 0 or above the full
    // price is the full price.
    Discount rate() const { return checkedDiscount(discount).value_or(Discount{}); }
    // zk_jine and jine at the rate; 0 beyond the amount range.
    rt::Money discountedPrice() const;
    rt::Money amount() const;
    // jine, none when the quantity or the amount leaves its range.
    std::optional<rt::Money> checkedAmount() const;
};
// The first counting line (1-based) whose quantity is 0: the goods would go
// unbilled. 0 when every counting line has one.
int lineWithoutQuantity(const std::vector<ConsumptionLine>& lines);
// The sum of the counting lines (0 when it leaves the amount range).
rt::Money totalOf(const std::vector<ConsumptionLine>& lines);
// The same, none when a counting line or the sum leaves its range.
std::optional<rt::Money> checkedTotalOf(const std::vector<ConsumptionLine>& lines);

// ---- the lines as they are booked -----------------------------------------

enum class Pricing { Priced, UnknownGoods, Failed };
struct PricedLines {
    Pricing outcome = Pricing::Failed;
    int line = 0;      // 1-based, of UnknownGoods
    QString goodsCode; // of UnknownGoods
    std::vector<ConsumptionLine> lines;
    QString error; // the database's reason of Failed
};
// The lines as the settlement books them, in their order, with the goods
// as stored now: a line whose code was typed but never looked up takes its
// goods' name, price and rate (goodsDiscount), the quantity as typed; every
// counting line's discount becomes its rate(). A code that no goods has
// refuses the lines, naming the first such. Reads only.
PricedLines priceLines(const std::vector<ConsumptionLine>& lines);

// ---- the payment -----------------------------------------------------------

enum class PayMode { Card, Cash };

struct PaymentFigures {
    rt::Money total;
    rt::Money due;          // what the member pays
    rt::Money discount;     // total - due
    Discount levelDiscount; // written to the header (the full price in cash)
};
// Card payment: the level's discount, checked as a line's is; cash: none.
PaymentFigures paymentFigures(rt::Money total, std::optional<Discount> levelDiscount, PayMode mode);

struct SettleRequest {
    // The id a settlement of this same consumption returned, when it has
    // been paid: set, the request is refused (a second press of pay).
    QString settledId;
    QString cardNo; // the card the look-up checked
    QDate day;      // the consumption's date; invalid: the server's today
    std::vector<ConsumptionLine> lines;
    PayMode mode = PayMode::Card;
    QString password;                  // stored-value payment, verified exactly
    std::optional<rt::Money> received; // discount-card and cash payment
    QString remark;                    // bj
    QString operatorName;              // the cashier of every line
};

enum class Settle {
    Settled,
    NothingToPay, // no line with an amount
    NoCard,
    NotInUse,
    OtherKind, // card payment with a card of neither kind: nothing done
    WrongPassword,
    NoPassword, // a stored-value card without a password pays nothing
    BalanceTooLow,
    ShortPayment,      // received less than due (or nothing received)
    AlreadyPaid,       // the request names the settlement that paid it
    OutOfRange,        // a line, the total, the card's points or a stock would leave its range
    Expired,           // a timed card past its end date on the consumption's day
    EndDateUnreadable, // a timed card whose stored end date cannot be read
    UsedUp,            // a counted card without a use left
    UnknownGoods,      // a line's goods code that no goods has: line and goodsCode say which
    NoQuantity,        // a counting line at quantity 0: line and goodsCode say which
    Failed,
};

struct SettleResult {
    Settle outcome = Settle::Failed;
    QString consumptionId; // the header id, claimed in the settlement
    PaymentFigures figures;
    QString payKind;
    rt::Money change;                // received - due (discount card, cash)
    rt::Money balanceAfter;          // stored-value payment
    rt::Money points;                // awarded, in hundredths of a point
    std::vector<LineAmounts> booked; // the counting lines' amounts as stored, in their order
    QDate day;                       // the day it was booked on: the request's, else paidAt's
    QDateTime paidAt;                // the database's clock when it was paid; null when the request named its day
    int line = 0;                    // 1-based line of UnknownGoods, NoQuantity
    QString goodsCode;               // its code
    QString goodsName;               // the name of NoQuantity's goods
    QString error;                   // the database's reason of a failure
};

// Prices the lines as priceLines does and checks the payment against the
// card as stored now, inside the unit that holds the write lock (its state,
// then validityOn on the consumption's day, as its look-up tests it), then writes the header, the counting
// lines, the balance debit, the accumulated consumption (what was paid,
// card or cash), the points, the card's use and the stock in one unit, each
// statement checked: all or nothing. The header's and the lines' ids are
// claimed in that unit.
SettleResult settleConsumption(const SettleRequest& request);

} // namespace club
