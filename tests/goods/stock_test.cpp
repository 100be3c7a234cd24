/*
 * Books receipts and returns through goods::bookStock and checks the result it gives back against
 * what the database holds afterwards. Each test seeds its goods first, then runs a table of cases
 * in order on the same data, so a booking that succeeds changes the starting stock of the next.
 * Refused cases are followed by counts of movements and stock, which shows that nothing was
 * written on the way to the refusal.
 */
#include "goods_fixture.h"

#include "club/amounts.h"
#include "goods/stock.h"

#include <limits>

using goods::StockBooking;

namespace {

class StockTest : public goods_testing::GoodsTest {
protected:
    // Date and name are fixed, so the cases differ only in code, kind and quantity. Entries for B2
    // and C3 therefore also carry the name 毛巾, which is not the one their goods were added under.
    static goods::StockEntry entry(const QString& code, const QString& io, qint64 quantity)
    {
        return {QDate(2026, 3, 4), code, QStringLiteral("毛巾"), io, quantity};
    }
};

// The stock moves by the sign of the saved kind, without a lower bound, and
// the movement row is stored as entered.
TEST_F(StockTest, ReceiptAddsReturnSubtracts)
{
    addGoods(QStringLiteral("A1"), QStringLiteral("毛巾"), 3);
    struct Case {
        QString io;
        qint64 quantity;
        qint64 stockAfter;
    };
    // The cases build on each other from a stock of 3: 3 + 10 = 13, 13 - 5 = 8, 8 - 11 = -3.
    // Reordering them changes the expected figures.
    const Case cases[] = {{goods::kReceipt, 10, 13}, {goods::kReturn, 5, 8}, {goods::kReturn, 11, -3}};
    int rows = 0;
    for (const Case& c : cases) {
        const goods::StockEntry e = entry(QStringLiteral("A1"), c.io, c.quantity);
        const goods::StockResult r = goods::bookStock(e);
        EXPECT_EQ(r.outcome, StockBooking::Booked) << r.error.toStdString();
        EXPECT_EQ(r.stock, c.stockAfter);
        EXPECT_EQ(stock(QStringLiteral("A1")), c.stockAfter);
        EXPECT_EQ(movements(), ++rows);
        EXPECT_EQ(r.id.size(), 14);
        // The quantity is stored unsigned by kind: the last return is kept as 11, and only io
        // tells that it lowered the stock.
        EXPECT_EQ(one(QStringLiteral("SELECT riqi || '/' || bianhao || '/' || name || '/' || io || '/' || shu "
                                     "FROM stock_movement WHERE id = ?"),
                      {r.id}),
                  QStringLiteral("2026-03-04/A1/毛巾/%1/%2").arg(c.io).arg(c.quantity));
    }
}

// Refused entries write nothing; a code matching no goods stores no
// movement.
TEST_F(StockTest, RefusedEntriesWriteNothing)
{
    addGoods(QStringLiteral("A1"), QStringLiteral("毛巾"), 3);
    struct Case {
        QString code;
        QString io;
        qint64 quantity;
        StockBooking outcome;
    };
    // A null code and an empty one differ: QString() gives NoCode, while the empty literal is not
    // null and ends as UnknownGoods.
    const Case cases[] = {
        {QStringLiteral("A1"), goods::kReceipt, 0, StockBooking::NoQuantity},
        {QStringLiteral("A1"), goods::kReturn, -2, StockBooking::NoQuantity},
        {QString(), goods::kReceipt, 1, StockBooking::NoCode},
        {QStringLiteral("A1"), QStringLiteral("出库"), 1, StockBooking::BadKind},
        {QStringLiteral("ZZ"), goods::kReceipt, 1, StockBooking::UnknownGoods},
        {QStringLiteral(""), goods::kReceipt, 1, StockBooking::UnknownGoods},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(goods::bookStock(entry(c.code, c.io, c.quantity)).outcome, c.outcome) << c.code.toStdString();
    }
    EXPECT_EQ(movements(), 0);
    EXPECT_EQ(stock(QStringLiteral("A1")), 3);
}

// A quantity or a stock beyond the stock range is refused before anything
// is written.
TEST_F(StockTest, QuantitiesAndStocksBeyondTheRangeAreRefused)
{
    addGoods(QStringLiteral("A1"), QStringLiteral("毛巾"), 3);
    // One below the top, so that a receipt of 5 would end at kStockMax + 4 while a receipt of 1
    // still fits.
    addGoods(QStringLiteral("B2"), QStringLiteral("水"), club::kStockMax - 1);
    // The range is symmetric: C3 starts on its lowest value, and returning a single piece would
    // leave it.
    addGoods(QStringLiteral("C3"), QStringLiteral("球"), -club::kStockMax);
    struct Case {
        const char* code;
        QString io;
        qint64 quantity;
    };
    const Case cases[] = {
        {"A1", goods::kReceipt, 99'999'999'999},
        {"A1", goods::kReturn, std::numeric_limits<qint64>::max()},
        {"B2", goods::kReceipt, 5},
        {"C3", goods::kReturn, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(goods::bookStock(entry(QString::fromLatin1(c.code), c.io, c.quantity)).outcome, StockBooking::OutOfRange)
            << c.code << " " << c.quantity;
    EXPECT_EQ(movements(), 0);
    EXPECT_EQ(stock(QStringLiteral("A1")), 3);
    EXPECT_EQ(stock(QStringLiteral("B2")), club::kStockMax - 1);
    // The last one the range holds is booked.
    EXPECT_EQ(goods::bookStock(entry(QStringLiteral("B2"), goods::kReceipt, 1)).outcome, StockBooking::Booked);
    EXPECT_EQ(stock(QStringLiteral("B2")), club::kStockMax);
}

// The movement and the stock change are one transaction: a stock change
// that fails leaves no movement either.
TEST_F(StockTest, FailedStockChangeLeavesNoMovement)
{
    addGoods(QStringLiteral("A1"), QStringLiteral("毛巾"), 3);
    // Only updates of goods are made to fail. Inserts into stock_movement stay possible, so a
    // movement left behind would show in the count below.
    refuse("UPDATE", "goods");
    const goods::StockResult refused = goods::bookStock(entry(QStringLiteral("A1"), goods::kReceipt, 5));
    EXPECT_EQ(refused.outcome, StockBooking::Failed);
    EXPECT_FALSE(refused.error.isEmpty());
    EXPECT_EQ(movements(), 0);
    EXPECT_EQ(stock(QStringLiteral("A1")), 3);
}

} // namespace
