#pragma once
// The goods' stock, changed here only: a receipt or a return booked with
// its movement row, and the goods a sale takes at either desk.
#include <QDate>
#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace rt {
class Transaction;
}

namespace club {

// ---- receipts and returns ----------------------------------------------------

inline const QString kReceipt = QStringLiteral("进货");
inline const QString kReturn = QStringLiteral("退货");

struct StockEntry {
    QDate day;    // booking day
    QString code; // 商品编号 of the goods
    QString name; // 商品名称 of the goods
    QString io;   // kReceipt raises the stock, kReturn lowers it
    qint64 quantity = 0;
};

// OutOfRange: the quantity or the stock after it would leave the stock range.
enum class StockBooking { Booked, NoQuantity, NoCode, BadKind, UnknownGoods, OutOfRange, Failed };
struct StockResult {
    StockBooking outcome = StockBooking::Failed;
    qint64 stock = 0; // the goods' stock after the booking
    QString id;       // the movement's record id, claimed in the booking
    QString error;    // the database's reason of a failed booking
};

// Stores the movement and moves the goods' stock by its quantity in one
// unit: a receipt adds it, a return subtracts it, with no lower bound. A
// code that matches no goods books nothing.
StockResult bookStock(const StockEntry& entry);

// ---- what a sale takes -------------------------------------------------------

// What a desk does with goods it cannot take from stock. The two desks
// differ on purpose: the consumption check-out records what the member has
// already consumed, so its stock may go negative and a goods code no longer
// in the list is skipped (MayGoNegative); the counter sale hands the goods
// over only when they are there, so it refuses a short stock and a missing
// goods item (Refuse).
enum class ShortStock { MayGoNegative, Refuse };

struct GoodsTaken {
    QString code; // 商品编号
    qint64 quantity = 0;
};

enum class StockLowering { Lowered, NoGoods, Short, OutOfRange, Failed };
struct StockLoweringResult {
    StockLowering outcome = StockLowering::Failed;
    QString code; // the goods of NoGoods, Short and OutOfRange
};

// The stocks a desk has read in its unit already with the rest of the goods
// row, by goods code (nullopt: no goods row), so that the row is read once.
using StocksRead = std::map<QString, std::optional<qint64>>;

// Lowers each goods' stock by what the sale takes of it, in the order
// given, inside the caller's unit (which holds the write lock); a goods
// code may stand more than once. A stock in read is taken as it is, any
// other read here. NoGoods and Short only under ShortStock::Refuse;
// OutOfRange when a stock would leave its range. A refusal or a failure
// leaves the caller's unit to be rolled back.
StockLoweringResult lowerStockForSale(rt::Transaction& t, const std::vector<GoodsTaken>& taken, ShortStock shortStock,
                                      const StocksRead& read = {});

} // namespace club
