// The largest amount and quantity the desk takes print whole on the 32-cell
// roll: a number cut over two lines would read as two other numbers.
#include "frontdesk_fixture.h"

#include "club/amounts.h"
#include "frontdesk/consumption_receipt.h"
#include "frontdesk/sale_receipt.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/printjob.h"
#include "runtime/profile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace {

class ReceiptNumbers : public frontdesk_testing::FrontdeskTest {
protected:
    struct Line {
        QString name;
        qint64 quantity;
        qint64 fen;
    };
    // The check-out receipt of a stored consumption of these lines, as the
    // receipt file holds it; empty when it did not print.
    QString printed(const std::vector<Line>& lines, const QString& due)
    {
        exec(QStringLiteral("INSERT INTO sale_header (id, bianhao, riqi, jine, zk_jine) VALUES ('c1', '70000001', "
                            "'2026-12-17', 0, 0)"));
        int n = 0;
        for (const Line& l : lines)
            exec(QStringLiteral("INSERT INTO sale_line (id, id_2, name, shu, jine) VALUES (?, 'c1', ?, ?, ?)"),
                 {QString::number(++n), l.name, l.quantity, l.fen});
        EXPECT_EQ(rt::SetProfileString("setup.ini", "printer", "receipt_file", "receipt.prn"), 1);
        frontdesk::ReceiptTexts texts;
        texts.cardNo = QStringLiteral("70000001");
        texts.discount = QStringLiteral("0.00");
        texts.due = due;
        texts.date = QStringLiteral("2026/12/17");
        QString why;
        EXPECT_TRUE(frontdesk::printReceipt(QStringLiteral("c1"), texts, &why)) << why.toStdString();
        QFile f(path(QStringLiteral("receipt.prn")));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return QStringDecoder("GB18030").decode(f.readAll());
    }
};

TEST_F(ReceiptNumbers, TheCheckOutReceiptNeverCutsANumber)
{
    const qint64 maxQuantity = club::kStockMax;
    const struct {
        qint64 quantity;
        qint64 fen;
        const char* amount;
    } lines[] = {
        {1, 999999999, "9999999.99"},
        {1, 1999999999, "19999999.99"},
        {12345, 123456789, "1234567.89"},
        {1234512345, 1234567890001, "12345678900.01"},
        {maxQuantity, club::kMaxFen, "999999999999999.99"},
    };
    std::vector<Line> stored;
    for (const auto& l : lines)
        stored.push_back({QStringLiteral("特级纯棉运动吸汗毛巾加长加厚款式白色"), l.quantity, l.fen});
    const QString text = printed(stored, QStringLiteral("999999999999999.99"));
    ASSERT_FALSE(text.isEmpty());
    QStringList numbers;
    static const QRegularExpression number(QStringLiteral("[0-9][0-9.]*"));
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        EXPECT_LE(rt::dw::textCells(line), rt::dw::kReceiptCells) << line.toStdString();
        for (const auto& m : number.globalMatch(line)) numbers << m.captured();
    }
    for (const auto& l : lines) {
        EXPECT_TRUE(numbers.contains(QString::number(l.quantity))) << l.quantity << "\n" << text.toStdString();
        EXPECT_TRUE(numbers.contains(QString::fromLatin1(l.amount))) << l.amount << "\n" << text.toStdString();
    }
}

// Headings with a phone and a room number and names as wide as their
// column or one cell wider: each digit run prints whole, and the quantity
// and the amount stand apart from the name and from each other.
TEST_F(ReceiptNumbers, TheCheckOutReceiptKeepsRunsWholeAndColumnsApart)
{
    const QStringList headings{QStringLiteral("服务热线：400-812-3456 手机13800138000"),
                               QStringLiteral("地址：北京市朝阳区建国路88号3号楼1201室")};
    exec(QStringLiteral("UPDATE receipt_print_setting SET title_1 = ?, title_2 = ?"), {headings[0], headings[1]});
    const struct {
        const char* name;
        qint64 quantity;
        qint64 fen;
        const char* amount;
    } lines[] = {
        {"Nike运动毛巾L号XL", 1000, 2000000, "20000.00"},     // 17 cells
        {"瑜伽垫Yoga瑜伽垫Y", 999999, 101, "1.01"},           // 17 cells
        {"一二三四五六七八X", 77, 9999999999, "99999999.99"}, // 17 cells
        {"特级纯棉运动毛巾", 12345, 150, "1.50"},             // 16 cells
        {"ABCDEFGHIJKLMNOP", 4321, 123456789, "1234567.89"},  // 16 cells
    };
    std::vector<Line> stored;
    for (const auto& l : lines) stored.push_back({QString::fromUtf8(l.name), l.quantity, l.fen});
    const QString text = printed(stored, QStringLiteral("0.00"));
    ASSERT_FALSE(text.isEmpty());
    QStringList runs, words;
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    for (const QString& line : text.split(QStringLiteral("\r\n"))) {
        EXPECT_LE(rt::dw::textCells(line), rt::dw::kReceiptCells) << line.toStdString();
        for (const auto& m : digits.globalMatch(line)) runs << m.captured();
        words << line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    for (const QString& heading : headings)
        for (const auto& m : digits.globalMatch(heading))
            EXPECT_TRUE(runs.contains(m.captured())) << m.captured().toStdString() << "\n" << text.toStdString();
    for (const auto& l : lines) {
        EXPECT_TRUE(words.contains(QString::number(l.quantity))) << l.quantity << "\n" << text.toStdString();
        EXPECT_TRUE(words.contains(QString::fromLatin1(l.amount))) << l.amount << "\n" << text.toStdString();
    }
}

// Headings holding blanks, tabs and only blanks print as every receipt
// prints them, at the check-out and at the counter sale alike: no blank
// line for a blank heading, a tab dropped and the heading whole, and each
// label on one line.
TEST_F(ReceiptNumbers, EveryReceiptPrintsItsHeadingsAlike)
{
    const QStringList stored{QStringLiteral("  "), QStringLiteral("健身\t俱乐部 欢迎您"), QString(),
                             QStringLiteral("\t电话 400-812-3456\t")};
    const QStringList expected{QStringLiteral("健身俱乐部 欢迎您"), QStringLiteral("电话 400-812-3456")};
    exec(QStringLiteral("UPDATE receipt_print_setting SET title_1 = ?, title_2 = ?, title_3 = ?, title_4 = ?"),
         {stored[0], stored[1], stored[2], stored[3]});
    EXPECT_EQ(rt::dw::headingLines(stored), expected);

    const QString checkOut = printed({{QStringLiteral("毛巾"), 2, 1000}}, QStringLiteral("10.00"));
    QStringList lines = checkOut.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 3) << checkOut.toStdString();
    EXPECT_EQ(lines.mid(0, 2), expected) << checkOut.toStdString();
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("卡号："))) << checkOut.toStdString();
    for (const char* label : {"卡号：", "日期：", "收银员：", "优惠金额：", "实收金额："})
        EXPECT_TRUE(
            std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(QString::fromUtf8(label)); }))
            << label << "\n"
            << checkOut.toStdString();

    // The reprint's form shows the same heading lines above the card.
    rt::DataStore form(QStringLiteral("d_out_receipt"));
    frontdesk::ReceiptTexts texts;
    texts.cardNo = QStringLiteral("70000001");
    texts.date = QStringLiteral("2026/12/17");
    ASSERT_TRUE(frontdesk::fillReceipt(form, QStringLiteral("c1"), texts));
    EXPECT_EQ(form.Describe(QStringLiteral("titles.text")), expected.join(QLatin1Char('\n')));
    EXPECT_EQ(form.Describe(QStringLiteral("titles.height")), "32");
    EXPECT_EQ(form.Describe(QStringLiteral("t_7_t.y")), "32");
    EXPECT_EQ(form.Describe(QStringLiteral("DataWindow.Header.Height")), "96");
    // Filled again, as the reprint fills it at each row: nothing moves twice.
    exec(QStringLiteral("UPDATE receipt_print_setting SET title_2 = '', title_4 = ''"));
    ASSERT_TRUE(frontdesk::fillReceipt(form, QStringLiteral("c1"), texts));
    EXPECT_EQ(form.Describe(QStringLiteral("titles.text")), "");
    EXPECT_EQ(form.Describe(QStringLiteral("t_7_t.y")), "0");
    EXPECT_EQ(form.Describe(QStringLiteral("DataWindow.Header.Height")), "64");

    frontdesk::SaleReceipt sale;
    sale.titles = {stored[0], stored[1], stored[2], stored[3]};
    sale.when = QDateTime(QDate(2026, 12, 17), QTime(10, 0));
    sale.cashier = QStringLiteral("sys");
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("receipt.prn"))));
    QString why;
    ASSERT_TRUE(frontdesk::printSaleReceipt(sale, &why)) << why.toStdString();
    QFile f(path(QStringLiteral("receipt.prn")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString saleText = QStringDecoder("GB18030").decode(f.readAll());
    const QStringList saleLines = saleText.split(QStringLiteral("\r\n"));
    ASSERT_GE(saleLines.size(), 3);
    EXPECT_EQ(saleLines.mid(0, 2), expected);
    EXPECT_TRUE(saleLines[2].startsWith(QStringLiteral("日期："))) << saleLines.join(QLatin1Char('\n')).toStdString();
}

} // namespace

// A goods name wrapped over two lines beside an amount too long to stand
// after the quantity: the amount never comes between the name's halves,
// where the second half would read as an item without a price.
TEST_F(ReceiptNumbers, ALongAmountStaysWithItsWrappedName)
{
    const QString name = QStringLiteral("特级纯棉运动吸汗毛巾加长加厚款式");
    const struct {
        qint64 fen;
        const char* amount;
    } lines[] = {{1234567890, "12345678.90"}, {12345678901, "123456789.01"}, {123456789012, "1234567890.12"}};
    for (const auto& l : lines) {
        SCOPED_TRACE(l.amount);
        exec(QStringLiteral("DELETE FROM sale_line"));
        exec(QStringLiteral("DELETE FROM sale_header"));
        QFile::remove(path(QStringLiteral("receipt.prn")));
        const QString text = printed({{name, 1, l.fen}}, QString::fromLatin1(l.amount));
        const QStringList printedLines = text.split(QStringLiteral("\r\n"));
        const auto first = std::find_if(printedLines.begin(), printedLines.end(),
                                        [](const QString& s) { return s.startsWith(QStringLiteral("特级")); });
        ASSERT_NE(first, printedLines.end()) << text.toStdString();
        ASSERT_NE(first + 1, printedLines.end());
        // The name's halves on two lines one after the other, the amount beside one of them.
        const QString second = *(first + 1);
        EXPECT_EQ(first->section(QLatin1Char(' '), 0, 0) + second.section(QLatin1Char(' '), 0, 0), name)
            << text.toStdString();
        const QString amount = QString::fromLatin1(l.amount);
        EXPECT_TRUE(first->split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(amount)
                    || second.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(amount))
            << text.toStdString();
        EXPECT_TRUE(first->split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(QStringLiteral("1"))) << text.toStdString();
        for (const QString& line : printedLines) EXPECT_LE(rt::dw::textCells(line), rt::dw::kReceiptCells);
    }
}
