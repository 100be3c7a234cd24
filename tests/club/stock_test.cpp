#include "club_fixture.h"

#include "club/amounts.h"
#include "club/stock.h"
#include "runtime/core/unit_of_work.h"
#include "support/goods_rows.h"

#include <limits>
#include <vector>

using club::StockBooking;

namespace {

class StockTest : public testing_support::WithGoods<club_testing::ClubTest> {
protected:
    static club::StockEntry entry(const QString& code, const QString& io, qint64 quantity)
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
    const Case cases[] = {{club::kReceipt, 10, 13}, {club::kReturn, 5, 8}, {club::kReturn, 11, -3}};
    int rows = 0;
    for (const Case& c : cases) {
        const club::StockEntry e = entry(QStringLiteral("A1"), c.io, c.quantity);
        const club::StockResult r = club::bookStock(e);
        EXPECT_EQ(r.outcome, StockBooking::Booked) << r.error.toStdString();
        EXPECT_EQ(r.stock, c.stockAfter);
        EXPECT_EQ(stock(QStringLiteral("A1")), c.stockAfter);
        EXPECT_EQ(movements(), ++rows);
        EXPECT_EQ(r.id.size(), 14);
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
    const Case cases[] = {
        {QStringLiteral("A1"), club::kReceipt, 0, StockBooking::NoQuantity},
        {QStringLiteral("A1"), club::kReturn, -2, StockBooking::NoQuantity},
        {QString(), club::kReceipt, 1, StockBooking::NoCode},
        {QStringLiteral("A1"), QStringLiteral("出库"), 1, StockBooking::BadKind},
        {QStringLiteral("ZZ"), club::kReceipt, 1, StockBooking::UnknownGoods},
        {QStringLiteral(""), club::kReceipt, 1, StockBooking::UnknownGoods},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(club::bookStock(entry(c.code, c.io, c.quantity)).outcome, c.outcome) << c.code.toStdString();
    }
    EXPECT_EQ(movements(), 0);
    EXPECT_EQ(stock(QStringLiteral("A1")), 3);
}

// A quantity or a stock beyond the stock range is refused before anything
// is written.
TEST_F(StockTest, QuantitiesAndStocksBeyondTheRangeAreRefused)
{
    addGoods(QStringLiteral("A1"), QStringLiteral("毛巾"), 3);
    addGoods(QStringLiteral("B2"), QStringLiteral("水"), club::kStockMax - 1);
    addGoods(QStringLiteral("C3"), QStringLiteral("球"), -club::kStockMax);
    struct Case {
        const char* code;
        QString io;
        qint64 quantity;
    };
    const Case cases[] = {
        {"A1", club::kReceipt, 99'999'999'999},
        {"A1", club::kReturn, std::numeric_limits<qint64>::max()},
        {"B2", club::kReceipt, 5},
        {"C3", club::kReturn, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(club::bookStock(entry(QString::fromLatin1(c.code), c.io, c.quantity)).outcome, StockBooking::OutOfRange)
            << c.code << " " << c.quantity;
    EXPECT_EQ(movements(), 0);
    EXPECT_EQ(stock(QStringLiteral("A1")), 3);
    EXPECT_EQ(stock(QStringLiteral("B2")), club::kStockMax - 1);
    // The last one the range holds is booked.
    EXPECT_EQ(club::bookStock(entry(QStringLiteral("B2"), club::kReceipt, 1)).outcome, StockBooking::Booked);
    EXPECT_EQ(stock(QStringLiteral("B2")), club::kStockMax);
}

// The movement and the stock change are one transaction: a stock change
// that fails leaves no movement either.
TEST_F(StockTest, FailedStockChangeLeavesNoMovement)
{
    addGoods(QStringLiteral("A1"), QStringLiteral("毛巾"), 3);
    refuse("UPDATE", "goods");
    const club::StockResult refused = club::bookStock(entry(QStringLiteral("A1"), club::kReceipt, 5));
    EXPECT_EQ(refused.outcome, StockBooking::Failed);
    EXPECT_FALSE(refused.error.isEmpty());
    EXPECT_EQ(movements(), 0);
    EXPECT_EQ(stock(QStringLiteral("A1")), 3);
}

} // namespace

// The goods a sale takes, by each desk's rule: the consumption check-out
// lowers a stock below zero and passes over goods no longer stored; the
// counter sale refuses both. A refusal leaves every stock as it was.
TEST_F(StockTest, ASaleLowersTheStockByItsDesksRule)
{
    using club::ShortStock;
    using club::StockLowering;
    struct Case {
        const char* what;
        ShortStock rule;
        std::vector<club::GoodsTaken> taken;
        StockLowering outcome;
        const char* code; // of a refusal
        qint64 a1, b2;    // the stocks after
    };
    const QString a1 = QStringLiteral("A1"), b2 = QStringLiteral("B2"), zz = QStringLiteral("ZZ");
    const Case cases[] = {
        {"all there", ShortStock::Refuse, {{a1, 3}, {b2, 1}}, StockLowering::Lowered, "", 0, 4},
        {"short, refused", ShortStock::Refuse, {{b2, 1}, {a1, 4}}, StockLowering::Short, "A1", 3, 5},
        {"short by a second line", ShortStock::Refuse, {{a1, 2}, {a1, 2}}, StockLowering::Short, "A1", 3, 5},
        {"no goods, refused", ShortStock::Refuse, {{zz, 1}, {a1, 1}}, StockLowering::NoGoods, "ZZ", 3, 5},
        {"short, below zero", ShortStock::MayGoNegative, {{a1, 2}, {a1, 2}}, StockLowering::Lowered, "", -1, 5},
        {"no goods, passed over", ShortStock::MayGoNegative, {{zz, 1}, {b2, 5}}, StockLowering::Lowered, "", 3, 0},
        {"below the range",
         ShortStock::MayGoNegative,
         {{b2, 1}, {a1, club::kStockMax}, {a1, 10}},
         StockLowering::OutOfRange,
         "A1",
         3,
         5},
    };
    addGoods(a1, QStringLiteral("毛巾"));
    addGoods(b2, QStringLiteral("水"));
    // The same with the stocks as the desk read them with the goods rows.
    const club::StocksRead asRead = {{a1, 3}, {b2, 5}, {zz, std::nullopt}};
    for (const bool given : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (given ? ", stocks given" : ""));
            exec(QStringLiteral("UPDATE goods SET 商品数量 = CASE 商品编号 WHEN 'A1' THEN 3 ELSE 5 END"));
            rt::UnitOfWork unit;
            ASSERT_EQ(unit.transaction().beginWrite(), 0);
            const club::StockLoweringResult r =
                club::lowerStockForSale(unit.transaction(), c.taken, c.rule, given ? asRead : club::StocksRead());
            EXPECT_EQ(r.outcome, c.outcome);
            if (r.outcome == StockLowering::Lowered) {
                EXPECT_EQ(unit.commit(), 0);
            } else {
                EXPECT_EQ(r.code, QString::fromLatin1(c.code));
                unit.rollback();
            }
            EXPECT_EQ(stock(a1), c.a1);
            EXPECT_EQ(stock(b2), c.b2);
        }
}
