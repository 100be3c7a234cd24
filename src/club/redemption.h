#pragma once
// Card points exchanged for redeemable goods, without the windows: the
// points come off the card, the lines are stored and each item's stock goes
// down, all in one unit or not at all. Points are kept like money, in
// hundredths of a point: rt::Money's fen() is the hundredths.
#include "runtime/core/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace club {

struct RedeemLine {
    QString name;        // the redeemable goods item, by its name
    qint64 quantity = 0; // whole items, above 0
};

enum class Redeem {
    Redeemed,
    NoLines,      // no line, or lines worth no points
    BadQuantity,  // a quantity of 0 or less
    UnknownGoods, // a name that matches no redeemable goods item
    NoCard,
    NotEnoughPoints, // the card's stored points are below the total
    TooLarge,        // a line's or the total's points do not fit the stored number
    Failed,
};

struct RedeemResult {
    Redeem outcome = Redeem::Failed;
    rt::Money total;   // the points the lines are worth
    rt::Money balance; // the card's points after the redemption
    QString goods;     // the item of an UnknownGoods refusal
    QString error;     // the database's reason of a failure
};

// The points per item of a redeemable goods item; none when no item has
// that name. Reads only, in the caller's transaction.
std::optional<rt::Money> pointsPerItem(const QString& name);

// The stored points of a card; none when there is no such card, or when it
// could not be read (the engine's words in *error, else left as it was).
std::optional<rt::Money> cardPoints(const QString& cardNo, QString* error = nullptr);

// What an item of redeemable goods takes is above 0 points: one that takes
// none would be given away. Every window that stores it refuses with this.
bool pointsNeededAllowed(std::optional<rt::Money> points);
inline const QString kPointsNeededRefusal = QStringLiteral("所需积分必须大于零，请重新输入");

enum class PointsNeeded { Set, NotAboveZero, Failed };
// Sets the points an item of redeemable goods takes, committed at once;
// refuses what pointsNeededAllowed refuses. Failed when no item has the id
// or the write failed.
PointsNeeded setPointsNeeded(const QString& goodsId, rt::Money points);

// Redeems the lines on the card: prices every line, tests the card's stored
// points inside the unit, lowers them by the total, stores one
// points_redemption row per line (dated day; invalid: the server's today) and lowers each item's stock by
// its quantity (no lower bound). Committed as a whole or not at all.
RedeemResult redeemPoints(const QString& cardNo, const QList<RedeemLine>& lines, const QDate& day = QDate());

} // namespace club
