/*
 * Books a stock receipt or return: the movement row and the change to the goods' stock go into one
 * unit. The entry's own values are checked before the database is touched. After that, each early
 * return leaves the unit uncommitted, so neither write stays without the other.
 */
#include "goods/stock.h"

#include "club/amounts.h"
#include "runtime/record_id.h"
#include "runtime/transaction.h"
#include "runtime/unit_of_work.h"

namespace goods {

StockResult bookStock(const StockEntry& entry)
{
    StockResult result;
    if (entry.quantity < 1) {
        result.outcome = StockBooking::NoQuantity;
        return result;
    }
    if (!club::inStockRange(entry.quantity)) {
        result.outcome = StockBooking::OutOfRange;
        return result;
    }
    if (entry.code.isNull()) {
        result.outcome = StockBooking::NoCode;
        return result;
    }
    if (entry.io != kReceipt && entry.io != kReturn) {
        result.outcome = StockBooking::BadKind;
        return result;
    }
    rt::UnitOfWork unit;
    rt::Transaction& t = unit.transaction();
    // The write begins before the stock is read, so the range check and the update work from the
    // same figure. A failure leaves the outcome at Failed, its default.
    if (t.beginWrite() != 0) {
        result.error = unit.error();
        return result;
    }
    rt::Row found;
    const int rc = t.selectInto(QStringLiteral("SELECT 商品数量 FROM goods WHERE 商品编号 = ?"), {entry.code}, found);
    if (rc == rt::kNoRow) {
        result.outcome = StockBooking::UnknownGoods;
        return result;
    }
    // The movement row keeps the plain quantity and io tells its direction; the sign is for the
    // stock alone. A return of 3 from a stock of 10 gives -3 and leaves 7.
    const qint64 change = entry.io == kReceipt ? entry.quantity : -entry.quantity;
    // A read that failed, other than for want of a row, passes by here and is reported by the rc
    // test below.
    if (rc == 0 && !club::stockAfter(found.i64(0), change)) {
        result.outcome = StockBooking::OutOfRange;
        return result;
    }
    rt::Row after;
    QString id;
    // The steps run in this order and the first to fail skips the rest, the commit included. The
    // update must hit exactly one goods row, and the stock is read back before the commit to be
    // returned.
    if (rc != 0 || (id = rt::claimRecordId(t)).isEmpty()
        || t.exec(QStringLiteral("INSERT INTO stock_movement (id, riqi, bianhao, name, io, shu) VALUES (?, ?, ?, ?, ?, ?)"),
                  {id, entry.day.toString(Qt::ISODate), entry.code, entry.name.isNull() ? rt::Bind() : rt::Bind(entry.name),
                   entry.io, rt::Bind(qlonglong(entry.quantity))})
            != 0
        || t.exec(QStringLiteral("UPDATE goods SET 商品数量 = 商品数量 + ? WHERE 商品编号 = ?"),
                  {rt::Bind(qlonglong(change)), entry.code})
            != 0
        || t.SQLNRows != 1
        || t.selectInto(QStringLiteral("SELECT 商品数量 FROM goods WHERE 商品编号 = ?"), {entry.code}, after) != 0
        || unit.commit() != 0) {
        result.error = unit.error();
        return result;
    }
    result.outcome = StockBooking::Booked;
    result.stock = after.i64(0);
    result.id = id;
    return result;
}

} // namespace goods
