// The period and one-goods sales summaries over a known set of sales.
#include "frontdesk_fixture.h"
#include "runtime/core/period_sql.h"
#include "runtime/core/transaction.h"

#include "printing/printing.h"
#include "runtime/object.h"

#include "grid/uo_date_sec.h"
#include "ui/uo_comctl_datetime.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/datawindow.h"
#include "runtime/window.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>

using testing_support::control;
using testing_support::press;
using testing_support::pressEnter;
using testing_support::type;

namespace {

// Stores a small set of sales around 29 February 2024, drives the summary windows over them and
// compares their rows and prints as text. Amounts are stored in fen and shown in yuan. The later
// tests put their own sales on other dates, so the two sets do not mix.
class SaleSummaries : public frontdesk_testing::FrontdeskTest {
protected:
    void SetUp() override
    {
        FrontdeskTest::SetUp();
        printing::registerPrinting(rt::classes());
        // The named periods such as 本日 and 一周 are reckoned from this day, so the rows and headings
        // expected below hold only with this clock.
        rt::serverClock() = [] { return QDateTime(QDate(2024, 2, 29), QTime(18, 0)); };
        // The second name holds a | on purpose: the goods field joins code and name with the same
        // sign, and the name must come through whole.
        exec(QStringLiteral(
            "INSERT INTO goods (id, 商品编号, 商品名称) VALUES ('g1', '01', '矿泉水'), ('g2', '02', '毛巾|大')"));
        // Lines as booked: what each was charged beside its amount; L5 is a
        // consumption's, dated as its header.
        exec(QStringLiteral("INSERT INTO sale_line (id, id_2, b_3, bianhao, name, shu, jine, charged) VALUES "
                            "('L1', 'S1', '2024-02-29', '01', '矿泉水', 2, 400, 400), "
                            "('L2', 'S2', '2024-02-29', '01', '矿泉水', 1, 200, 200), "
                            "('L3', 'S2', '2024-02-29', '02', '毛巾|大', 1, 1350, 1350), "
                            "('L4', 'S3', '2024-02-28', '01', '矿泉水', 5, 1000, 1000), "
                            "('L5', 'C1', '2024-02-29', '01', '矿泉水', 1, 150, 150), "
                            "('L6', 'S4', '2024-01-02', '01', '矿泉水', 9, 1800, 1800)"));
        // L5 names C1 as its id_2, so this header is the consumption it belongs to.
        exec(QStringLiteral("INSERT INTO sale_header (id, riqi) VALUES ('C1', '2024-02-29')"));
    }
    void TearDown() override
    {
        rt::serverClock() = nullptr;
        FrontdeskTest::TearDown();
    }
    // Turns a grid into one text per row, its columns in order with commas between, so a whole
    // grid is compared at once. Rows and columns count from 1.
    static QStringList rows(rt::Window* w, const char* name = "dw_1")
    {
        auto* dw = control<rt::DataWindow>(w, QString::fromLatin1(name));
        QStringList out;
        for (long r = 1; r <= dw->RowCount(); ++r) {
            QStringList cells;
            for (int c = 1; c <= dw->columnCount(); ++c) cells << dw->GetItemString(r, dw->columnName(c));
            out << cells.join(QLatin1Char(','));
        }
        return out;
    }
    static void section(rt::Window* w, const QString& name)
    {
        control<QComboBox>(w, QStringLiteral("ddlb_section"))->setCurrentText(name);
    }
    // Makes the period refused: a custom day that ends before it starts.
    static void reversePeriod(rt::Window* w)
    {
        // The end, em_2, is midnight and the start, em_1, eight in the morning. Only the custom
        // section is used for this.
        section(w, grid::kCustomSection);
        control<QLineEdit>(w, QStringLiteral("em_2"))->setText(QStringLiteral("00:00:00"));
        control<QLineEdit>(w, QStringLiteral("em_1"))->setText(QStringLiteral("08:00:00"));
    }
    // Prints to a file and checks that something was written. A missing file has size 0 too, so it
    // fails the same check. Give each print its own name, or an earlier file could pass for a new
    // one.
    void printTo(rt::Window* w, const QString& file)
    {
        control<rt::DataWindow>(w, QStringLiteral("dw_print"))
            ->Modify(QStringLiteral("DataWindow.Print.FileName='%1'").arg(path(file)));
        dialogs().expectPrintedTo(path(file));
        press(w, QStringLiteral("uo_cb_3"));
        EXPECT_GT(QFileInfo(path(file)).size(), 0);
    }
    static QString heading(rt::Window* w, const char* object)
    {
        // Reads a text object of the print layout, which shows the period and goods the print
        // would carry.
        return control<rt::DataWindow>(w, QStringLiteral("dw_print"))->Describe(QString::fromUtf8(object) + ".text");
    }
};

TEST_F(SaleSummaries, ThePeriodSummaryAndItsPrint)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_xshz_yyr"));
    ASSERT_TRUE(w);
    QCoreApplication::processEvents(); // the picker's preset
    // Nothing has been retrieved yet, so the print is refused with a message.
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("无打印数据"));
    press(w, QStringLiteral("uo_cb_3"));

    section(w, QStringLiteral("本日"));
    press(w, QStringLiteral("uo_cb_1"));
    // Today's lines of goods 01 are L1, L2 and L5: 2 + 1 + 1 = 4 pieces and 400 + 200 + 150 = 750
    // fen, shown as 7.50.
    EXPECT_EQ(rows(w), QStringList({"01,矿泉水,4,7.50", "02,毛巾|大,1,13.50"}));
    section(w, QStringLiteral("一周"));
    press(w, QStringLiteral("uo_cb_1"));
    // The week adds L4 with 5 pieces and 1000 fen, giving 9 and 17.50. L6, from 2 January, stays
    // out.
    EXPECT_EQ(rows(w), QStringList({"01,矿泉水,9,17.50", "02,毛巾|大,1,13.50"}));

    // A refused period changes neither the rows nor what prints with them.
    reversePeriod(w);
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("开始时间大于结束时间!"));
    press(w, QStringLiteral("uo_cb_1"));
    printTo(w, QStringLiteral("a.pdf"));
    // Printed a second time to show that a print leaves the rows and headings as they were.
    printTo(w, QStringLiteral("b.pdf"));
    EXPECT_EQ(rows(w, "dw_print"), rows(w));
    // Still the week that was retrieved, not the reversed day standing in the fields, so the
    // heading agrees with the rows printed under it.
    EXPECT_EQ(heading(w, "t_开始时间"), "2024-02-22 00:00:00");
    EXPECT_EQ(heading(w, "t_终止时间"), "2024-02-29 23:59:59");

    section(w, QStringLiteral("本年"));
    // With no sales left the year finds nothing. The print after it must be refused too, although
    // the earlier rows could be printed a moment before.
    exec(QStringLiteral("DELETE FROM sale_line"));
    dialogs().expectBox(QStringLiteral("提示信息"), QStringLiteral("无此范围统计数据！"));
    press(w, QStringLiteral("uo_cb_1"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("无打印数据"));
    press(w, QStringLiteral("uo_cb_3"));
    w->closeWindow();
}

TEST_F(SaleSummaries, TheOneGoodsSummaryTakesTheGoodsFromItsList)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_xshz_sp_date"));
    ASSERT_TRUE(w);
    QCoreApplication::processEvents();
    auto* goods = control<QLineEdit>(w, QStringLiteral("sle_1"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("请选择商品条码"));
    // Blanks count as no goods chosen.
    type(w, QStringLiteral("sle_1"), QStringLiteral("  "));
    press(w, QStringLiteral("uo_cb_1"));

    // The typed start is compared as text; Enter takes the goods found.
    auto* list = control<rt::DataWindow>(w, QStringLiteral("dw_2"));
    type(w, QStringLiteral("sle_1"), QStringLiteral("0")); // the first character shows the list
    EXPECT_FALSE(list->isHidden());
    type(w, QStringLiteral("sle_1"), QStringLiteral("02"));
    pressEnter(w, QStringLiteral("sle_1"));
    // Enter puts code and name in the field, and the | inside the name doesn't confuse what is
    // searched for next.
    EXPECT_EQ(goods->text(), "02|毛巾|大");
    EXPECT_TRUE(list->isHidden());
    section(w, QStringLiteral("一周"));
    press(w, QStringLiteral("uo_cb_1"));
    EXPECT_EQ(rows(w), QStringList({"2024-02-29,02,毛巾|大,1,13.50"}));

    // The quote is part of the text looked for and must not break the search.
    type(w, QStringLiteral("sle_1"), QStringLiteral("0'")); // no goods begins so: the first is current
    pressEnter(w, QStringLiteral("sle_1"));
    EXPECT_EQ(goods->text(), "01|矿泉水");
    press(w, QStringLiteral("uo_cb_1"));
    // One row a day for the one goods: L4 alone on the 28th, and L1, L2 and L5 together on the
    // 29th.
    EXPECT_EQ(rows(w), QStringList({"2024-02-28,01,矿泉水,5,10.00", "2024-02-29,01,矿泉水,4,7.50"}));

    // A refused period keeps the rows, their period and their goods for the print.
    type(w, QStringLiteral("sle_1"), QStringLiteral("02|毛巾|大"));
    reversePeriod(w);
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("开始时间大于结束时间!"));
    press(w, QStringLiteral("uo_cb_1"));
    printTo(w, QStringLiteral("goods.pdf"));
    EXPECT_EQ(rows(w, "dw_print"), rows(w));
    // The field already shows the other goods, but the heading names the goods of the rows on
    // screen.
    EXPECT_EQ(heading(w, "t_商品类别"), "矿泉水");
    EXPECT_EQ(heading(w, "t_开始时间"), "2024-02-22 00:00:00");
    w->closeWindow();
}

} // namespace

// The desks' summaries and 消费记录 place each sale by the moment it was
// booked: two minutes before midnight hold what was sold in them, and the
// two halves of the day add up to it. The fixture's lines keep their day
// alone and stay in every period of it.
TEST_F(SaleSummaries, TheDesksSummariesPlaceEachSaleByTheMomentItWasBooked)
{
    // M1 and M2 are booked 40 seconds apart on either side of 23:40, M3 in the morning. They share
    // one day in b_3, so only booked_at can tell them apart.
    exec(QStringLiteral("INSERT INTO sale_line (id, id_2, b_3, bianhao, name, shu, jine, charged, booked_at) VALUES "
                        "('M1', 'T1', '2026-12-24', '01', '矿泉水', 5, 1750, 1750, '2026-12-24 23:39:30'), "
                        "('M2', 'T2', '2026-12-24', '02', '毛巾|大', 3, 1836, 1836, '2026-12-24 23:40:10'), "
                        "('M3', 'T3', '2026-12-24', '01', '矿泉水', 4, 1400, 1400, '2026-12-24 09:15:00')"));
    // T2 gets no header, so its line counts in the goods summaries but never appears in the list
    // of consumptions.
    exec(QStringLiteral("INSERT INTO sale_header (id, bianhao, riqi, jine, booked_at) VALUES "
                        "('T1', 'M1', '2026-12-24', 1750, '2026-12-24 23:39:30'), "
                        "('T3', 'M1', '2026-12-24', 1400, '2026-12-24 09:15:00')"));
    const auto at = [](const char* t) { return QDateTime::fromString(QString::fromLatin1(t), Qt::ISODate); };
    // Runs a data definition without its window and returns one column as text. A negative result
    // from Retrieve is an error and is reported with the database's own message.
    const auto read = [](const char* definition, const QVariantList& args, const char* column) {
        rt::DataStore ds{QString::fromLatin1(definition)};
        ds.SetTransObject(rt::sqlca());
        EXPECT_GE(ds.Retrieve(args), 0) << definition << " " << rt::sqlca().SQLErrText.toStdString();
        QStringList out;
        for (long r = 1; r <= ds.RowCount(); ++r) out << ds.GetItemString(r, QString::fromLatin1(column));
        return out.join(QLatin1Char(','));
    };
    // Each case gives a period and what three definitions must find in it: the pieces per goods,
    // the pieces of goods 01 alone, and the ids of the consumptions.
    const struct {
        const char *from, *to, *goods, *water, *consumptions;
    } cases[] = {
        {"2026-12-24T23:39:00", "2026-12-24T23:41:00", "5,3", "5", "T1"},
        {"2026-12-24T00:00:00", "2026-12-24T12:59:59", "4", "4", "T3"},
        {"2026-12-24T13:00:00", "2026-12-24T23:59:59", "5,3", "5", "T1"},
        {"2026-12-24T00:00:00", "2026-12-24T23:59:59", "9,3", "9", "T1,T3"},
        {"2024-02-29T10:00:00", "2024-02-29T10:05:00", "4,1", "4", "C1"},
    };
    // Of goods 01 the morning holds 4 and the afternoon 5, and the whole day 9, so no sale is lost
    // or counted twice at the border. The last case asks for five minutes of 29 February and still
    // gets that day's lines in full, since they have no moment of their own.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.to);
        const QVariantList period{at(c.from), at(c.to)};
        EXPECT_EQ(read("d_sale_period", period, "shu"), QString::fromLatin1(c.goods));
        EXPECT_EQ(read("d_sale_goods_period", period + QVariantList{QStringLiteral("01")}, "shu"),
                  QString::fromLatin1(c.water));
        EXPECT_EQ(read("d_out_list", period, "ID"), QString::fromLatin1(c.consumptions));
    }
}

// 单品销售汇总统计 sums a goods item by the day its lines stand on, however
// their days were written: without one (their consumption's), with a time
// or without.
TEST_F(SaleSummaries, TheGoodsSummaryByDayHasOneRowADay)
{
    // D1 and D2 have an empty or blank day and take it from this header, through their id_2.
    exec(QStringLiteral("INSERT INTO sale_header (id, bianhao, riqi, jine, booked_at) VALUES "
                        "('H1', 'M1', '2026-12-24', 0, '2026-12-24 08:30:00')"));
    // Each quantity is double the one before, so a sum tells which lines are in it: 31 is 1 + 2 +
    // 4 + 8 + 16, the first five and no other.
    exec(QStringLiteral("INSERT INTO sale_line (id, id_2, b_3, bianhao, name, shu, jine, charged) VALUES "
                        "('D1', 'H1', '', 'G7', '雨伞', 1, 100, 100), ('D2', 'H1', '  ', 'G7', '雨伞', 2, 200, 200), "
                        "('D3', 'X', '2026-12-24', 'G7', '雨伞', 4, 400, 400), "
                        "('D4', 'X', '2026-12-24 07:00:00', 'G7', '雨伞', 8, 800, 800), "
                        "('D5', 'X', '2026-12-24 13:05:00', 'G7', '雨伞', 16, 1600, 1600), "
                        "('D6', 'X', '2026-12-25 11:00:00', 'G7', '雨伞', 32, 3200, 3200)"));
    rt::DataStore ds{QStringLiteral("d_sale_goods_period")};
    ds.SetTransObject(rt::sqlca());
    // Retrieve returns the number of rows. More than two would mean that days written differently
    // were not brought together.
    ASSERT_EQ(ds.Retrieve({rt::dayStart(QDate(2026, 12, 24)), rt::dayEnd(QDate(2026, 12, 25)), QStringLiteral("G7")}), 2);
    QStringList days;
    for (long r = 1; r <= ds.RowCount(); ++r)
        days << ds.GetItemString(r, QStringLiteral("riqi")) + QLatin1Char('=') + ds.GetItemString(r, QStringLiteral("shu"));
    EXPECT_EQ(days.join(QLatin1Char(',')), "2026-12-24=31,2026-12-25=32");
}

// 消费记录's dates are whole days: a consumption stored with a time on the
// last day is in it.
TEST_F(SaleSummaries, TheConsumptionListHoldsTheWholeOfItsLastDay)
{
    // The times stand at the edges of 5 March: its last second belongs to it, while midnight of
    // the 6th and the last second of the 4th do not. D1 has no time and counts for its day.
    exec(QStringLiteral("INSERT INTO sale_header (id, bianhao, riqi, jine) VALUES ('D1', 'M1', '2026-03-05', 100), "
                        "('D2', 'M1', '2026-03-05 10:00:00', 100), ('D3', 'M1', '2026-03-05 23:59:59', 100), "
                        "('D4', 'M1', '2026-03-06 00:00:00', 100), ('D5', 'M1', '2026-03-04 23:59:59', 100)"));
    rt::Window* list = rt::openWindow(QStringLiteral("w_out_ls"));
    ASSERT_TRUE(list);
    // Both ends are set to the same day. If the last day ended at its midnight, D2 and D3 would be
    // missing.
    for (const char* day : {"uo_1", "uo_2"})
        control<ui::uo_comctl_datetime>(list, QString::fromLatin1(day))->of_set_date(QDate(2026, 3, 5));
    press(list, QStringLiteral("cb_save"));
    auto* dw = control<rt::DataWindow>(list, QStringLiteral("dw_1"));
    QStringList ids;
    for (long r = 1; r <= dw->RowCount(); ++r) ids << dw->GetItemString(r, QStringLiteral("ID"));
    EXPECT_EQ(ids.join(QLatin1Char(',')), "D1,D2,D3");
    list->closeWindow();
}
