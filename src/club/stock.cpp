/*
 * Changes the stock count of goods rows, either by booking a receipt or return together with its
 * stock_movement row, or by taking what a sale needs. Both paths read the current stock, let
 * stockAfter decide whether the new figure fits, and only then write through moveStock. bookStock
 * opens and commits a unit of its own. lowerStockForSale works in the caller's unit and never
 * commits, so lines lowered before a refusal are undone only by the caller's rollback.
 */
#include "club/stock.h"

#include "club/amounts.h"
#include "runtime/core/record_id.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"

namespace club {

namespace {

// The goods' stock into stock: 0, rt::kNoRow without the goods, or -1.
int readStock(rt::Transaction& t, const QString& code, qint64& stock)
{
    // stock is written only when a row was read; on any other code the caller's variable keeps its
    // value.
    rt::Row r;
    const int rc = t.selectInto(QStringLiteral("SELECT 商品数量 FROM goods WHERE 商品编号 = ?"), {code}, r);
    if (rc == 0) stock = r.i64(0);
    return rc;
}

// The one statement that changes a stock: true when it moved the goods' row.
bool moveStock(rt::Transaction& t, const QString& code, qint64 change)
{
    // An UPDATE that matches no row still succeeds, so the row count is tested as well. It belongs
    // to the last statement run and must be read before another one.
    return t.exec(QStringLiteral("UPDATE goods SET 商品数量 = 商品数量 + ? WHERE 商品编号 = ?"), {qlonglong(change), code})
        == 0
        && t.SQLNRows == 1;
}

} // namespace

StockResult bookStock(const StockEntry& entry)
{
    StockResult result;
    // Tested before the sign is applied below: a return of -3 would otherwise raise the stock by
    // 3.
    if (entry.quantity < 1) {
        result.outcome = StockBooking::NoQuantity;
        return result;
    }
    if (!inStockRange(entry.quantity)) {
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
    // Sets the error only. The outcome is still the Failed that StockResult starts with, so this
    // must not be used after another outcome has been assigned.
    const auto fail = [&] {
        result.error = unit.error();
        return result;
    };
    // The write begins before the stock is read, so that no other writer can change it between the
    // range test and the update.
    if (t.beginWrite() != 0) return fail();
    qint64 stock = 0;
    const int rc = readStock(t, entry.code, stock);
    if (rc == rt::kNoRow) {
        result.outcome = StockBooking::UnknownGoods;
        return result;
    }
    if (rc != 0) return fail();
    // With 5 in stock, a return of 8 gives a change of -8 and a stock of -3: a negative result is
    // no refusal in itself, only one that stockAfter rejects.
    const qint64 change = entry.io == kReceipt ? entry.quantity : -entry.quantity;
    const std::optional<qint64> after = stockAfter(stock, change);
    if (!after) {
        result.outcome = StockBooking::OutOfRange;
        return result;
    }
    const QString id = rt::claimRecordId(t);
    // Booked at this moment; a movement dated another day stands on that
    // day alone.
    const QDateTime now = rt::serverNow(t);
    const rt::Bind at = entry.day == now.date() ? rt::Bind(now) : rt::Bind(entry.day);
    // The chain stops at the first failure and commits last, so the movement row and the stock
    // change are stored together or not at all.
    if (id.isEmpty()
        || t.exec(QStringLiteral("INSERT INTO stock_movement (id, riqi, bianhao, name, io, shu, booked_at) VALUES (?, ?, ?, "
                                 "?, ?, ?, ?)"),
                  {id, entry.day.toString(Qt::ISODate), entry.code, entry.name.isNull() ? rt::Bind() : rt::Bind(entry.name),
                   entry.io, rt::Bind(qlonglong(entry.quantity)), at})
            != 0
        || !moveStock(t, entry.code, change) || unit.commit() != 0)
        return fail();
    result.outcome = StockBooking::Booked;
    result.stock = *after;
    result.id = id;
    return result;
}

StockLoweringResult lowerStockForSale(rt::Transaction& t, const std::vector<GoodsTaken>& taken, ShortStock shortStock,
                                      const StocksRead& read)
{
    StockLoweringResult result;
    const auto refuse = [&](StockLowering outcome, const QString& code) {
        result.outcome = outcome;
        result.code = code;
        return result;
    };
    // A working copy, since the same code may come twice. With 10 in stock and two lines of 6, the
    // first leaves 4; the second is then Short under Refuse, or leaves -2 under MayGoNegative.
    StocksRead stocks = read; // as they stand after the lines lowered so far
    for (const GoodsTaken& g : taken) {
        auto known = stocks.find(g.code);
        if (known == stocks.end()) {
            qint64 stored = 0;
            const int rc = readStock(t, g.code, stored);
            if (rc != 0 && rc != rt::kNoRow) return refuse(StockLowering::Failed, g.code);
            // Missing goods are remembered as nullopt, so a repeated code is not looked up again.
            known = stocks.emplace(g.code, rc == 0 ? std::optional<qint64>(stored) : std::nullopt).first;
        }
        if (!known->second) {
            if (shortStock == ShortStock::Refuse) return refuse(StockLowering::NoGoods, g.code);
            continue; // goods no longer stored have no stock to lower
        }
        const qint64 stock = *known->second;
        if (shortStock == ShortStock::Refuse && stock < g.quantity) return refuse(StockLowering::Short, g.code);
        const std::optional<qint64> after = stockAfter(stock, -g.quantity);
        if (!after) return refuse(StockLowering::OutOfRange, g.code);
        if (!moveStock(t, g.code, -g.quantity)) return refuse(StockLowering::Failed, g.code);
        known->second = after;
    }
    // Also reached with an empty list: a sale that takes no goods counts as lowered.
    result.outcome = StockLowering::Lowered;
    return result;
}

} // namespace club
