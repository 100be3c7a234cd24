#pragma once
// Stock receipts and returns without the windows: the movement row and the
// stock change it makes are booked together or not at all.
#include <QDate>
#include <QString>

namespace goods {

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

} // namespace goods
