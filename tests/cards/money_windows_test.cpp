// The top-up and withdrawal windows as the front desk uses them.
#include "cards_fixture.h"

#include "club/amounts.h"

#include "runtime/core/files.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/printjob.h"
#include "runtime/profile.h"
#include "runtime/window.h"

#include <QApplication>
#include <QFile>
#include <algorithm>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStringDecoder>

#include <utility>

using testing_support::press;
using testing_support::pressEnter;
using testing_support::textOf;
using testing_support::type;

namespace {

class MoneyWindows : public cards_testing::CardsTest {
protected:
    rt::Window* open(const char* cls, const QString& parm = {})
    {
        rt::Window* w = rt::openWindow(QString::fromLatin1(cls), parm);
        EXPECT_NE(w, nullptr);
        return w;
    }
    QLineEdit* edit(rt::Window* w, const char* name)
    {
        return testing_support::control<QLineEdit>(w, QString::fromLatin1(name));
    }
    rt::DataWindow* grid(rt::Window* w, const char* name)
    {
        return testing_support::control<rt::DataWindow>(w, QString::fromLatin1(name));
    }
    // Types the card number and presses Enter, as a card reader does.
    void swipe(rt::Window* w, const QString& no)
    {
        type(w, QStringLiteral("sle_1"), no);
        pressEnter(w, QStringLiteral("sle_1"));
    }
};

} // namespace

TEST_F(MoneyWindows, TheCardCheckRefusesWithItsBoxes)
{
    addCard(QStringLiteral("00000001"), 10000);
    addCard(QStringLiteral("00000002"), 10000, QStringLiteral("挂失"));
    rt::Window* w = open("w_member_card_money_out");
    ASSERT_TRUE(w);
    EXPECT_EQ(textOf(w, QStringLiteral("st_3")), "会员取钱");
    EXPECT_FALSE(edit(w, "sle_2")->isEnabled());
    struct Case {
        const char* no;
        const char* text;
        const char* left; // in sle_1 afterwards
    };
    const Case cases[] = {
        {"0000001", "卡号位数不正确", "0000001"},
        {"99999999", "卡号不存在，请发行后再用", ""},
        {"00000002", "卡号未发行，请检查状态后再试", ""},
    };
    for (const Case& c : cases) {
        dialogs().expectBox(QStringLiteral("注意"), QString::fromUtf8(c.text));
        swipe(w, QString::fromUtf8(c.no));
        EXPECT_EQ(edit(w, "sle_1")->text(), QString::fromUtf8(c.left)) << c.no;
        EXPECT_FALSE(edit(w, "sle_2")->isEnabled()) << c.no;
    }
    swipe(w, QStringLiteral("00000001"));
    EXPECT_TRUE(edit(w, "sle_2")->isEnabled());
    EXPECT_EQ(grid(w, "dw_1")->GetItemString(1, QStringLiteral("会员卡号")), "00000001");
}

TEST_F(MoneyWindows, AWithdrawalBooksOnTheCheckedCardAndReadiesTheNext)
{
    addCard(QStringLiteral("00000001"), 10000);
    rt::Window* w = open("w_member_card_money_out");
    ASSERT_TRUE(w);
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("请输入卡号"));
    press(w, QStringLiteral("cb_3"));
    swipe(w, QStringLiteral("00000001"));
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("请输入金额"));
    press(w, QStringLiteral("cb_3"));

    // Refused amounts book nothing.
    for (const char* typed : {"abc", "0", "-5"}) {
        dialogs().expectBoxPrefix(QStringLiteral("注意"), QStringLiteral("金额"));
        type(w, QStringLiteral("sle_2"), QString::fromUtf8(typed));
        press(w, QStringLiteral("cb_3"));
    }
    dialogs().expectBox(QStringLiteral("提醒"), QStringLiteral("卡余额不足，不能消费！"));
    type(w, QStringLiteral("sle_2"), QStringLiteral("100.01"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(moneyRows(), 0);
    EXPECT_EQ(balance(QStringLiteral("00000001")), 10000);

    // Enter after a change books as cb_3 does.
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("取款成功"));
    type(w, QStringLiteral("sle_2"), QStringLiteral("99.99"));
    pressEnter(w, QStringLiteral("sle_2"));
    EXPECT_EQ(balance(QStringLiteral("00000001")), 1);
    EXPECT_EQ(moneyRows(), 1);
    EXPECT_EQ(edit(w, "sle_1")->text(), QString());
    EXPECT_EQ(edit(w, "sle_2")->text(), QString());
    EXPECT_FALSE(edit(w, "sle_2")->isEnabled());
    EXPECT_EQ(grid(w, "dw_1")->GetItemDecimal(1, QStringLiteral("卡余额")).fen(), 1);
    ASSERT_EQ(grid(w, "dw_2")->RowCount(), 1);
    EXPECT_EQ(grid(w, "dw_2")->GetItemDecimal(1, QStringLiteral("amount")).fen(), 9999);
}

// A number typed after the check is not booked on: the card that passed
// the check is the only one the booking may use, and the field must show it.
TEST_F(MoneyWindows, EditingTheCardFieldAfterTheCheckCannotBookOnAnotherCard)
{
    addCard(QStringLiteral("00000001"), 0);
    addCard(QStringLiteral("00000002"), 0);
    rt::Window* w = open("w_member_card_paymoney");
    ASSERT_TRUE(w);
    swipe(w, QStringLiteral("00000001"));
    type(w, QStringLiteral("sle_1"), QStringLiteral("00000002"));
    type(w, QStringLiteral("sle_2"), QStringLiteral("50"));
    dialogs().expectBoxPrefix(QStringLiteral("注意"), QStringLiteral("卡号已改变"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(moneyRows(), 0);
    // The card is checked again at the booking: one lost since its check is refused.
    type(w, QStringLiteral("sle_1"), QStringLiteral("00000001"));
    exec(QStringLiteral("UPDATE member_card SET 卡状态 = '挂失' WHERE 会员卡号 = '00000001'"));
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号未发行，请检查状态后再试"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(moneyRows(), 0);
    EXPECT_EQ(balance(QStringLiteral("00000001")), 0);
}

TEST_F(MoneyWindows, ATopUpAsksForTheReceiptAndPrintsItOnYes)
{
    addCard(QStringLiteral("00000001"), 5000);
    rt::Window* w = open("w_member_card_paymoney");
    ASSERT_TRUE(w);
    EXPECT_EQ(textOf(w, QStringLiteral("st_3")), "卡上充值添加");
    swipe(w, QStringLiteral("00000001"));
    dialogs().expectReceiptQuestion(QStringLiteral("存款成功"), false);
    type(w, QStringLiteral("sle_2"), QStringLiteral("100"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(balance(QStringLiteral("00000001")), 15000);
    EXPECT_EQ(one(QStringLiteral("SELECT kind || amount FROM card_money")), "存款10000");

    // The receipt goes where every receipt goes: here the configured file,
    // each receipt added to its end.
    ASSERT_EQ(rt::SetProfileString("setup.ini", "printer", "receipt_file", "receipt.prn"), 1);
    auto* print = grid(w, "dw_print");
    for (const char* amount : {"0.5", "7"}) {
        swipe(w, QStringLiteral("00000001"));
        dialogs().expectReceiptQuestion(QStringLiteral("存款成功"), true);
        type(w, QStringLiteral("sle_2"), QString::fromLatin1(amount));
        press(w, QStringLiteral("cb_3"));
    }
    EXPECT_EQ(balance(QStringLiteral("00000001")), 15750);
    EXPECT_EQ(print->GetItemDecimal(1, QStringLiteral("amount")).fen(), 700);
    QFile f(path(QStringLiteral("receipt.prn")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString printed = QStringDecoder("GB18030").decode(f.readAll());
    EXPECT_TRUE(printed.contains(QStringLiteral("0.50"))) << printed.toStdString();
    EXPECT_GT(printed.indexOf(QStringLiteral("7.00")), printed.indexOf(QStringLiteral("0.50"))) << printed.toStdString();
}

// A member's name of 60 characters: the top-up receipt wraps it between
// characters under its place, no line wider than the printer's 32 cells;
// the headings' phone and room numbers print whole.
TEST_F(MoneyWindows, ATopUpReceiptWithALongNameFitsTheRoll)
{
    addCard(QStringLiteral("10000004"), 5000);
    const QString name = QStringLiteral("欧阳Ann-Marie").repeated(6).left(60);
    exec(QStringLiteral("UPDATE member_card SET 会员姓名 = ? WHERE 会员卡号 = '10000004'"), {name});
    exec(QStringLiteral("UPDATE receipt_print_setting SET title_1 = '服务热线：400-812-3456 手机13800138000', "
                        "title_2 = '地址：北京市朝阳区建国路88号3号楼1201室'"));
    ASSERT_EQ(rt::SetProfileString("setup.ini", "printer", "receipt_file", "receipt.prn"), 1);
    rt::Window* w = open("w_member_card_paymoney");
    ASSERT_TRUE(w);
    swipe(w, QStringLiteral("10000004"));
    dialogs().expectReceiptQuestion(QStringLiteral("存款成功"), true);
    type(w, QStringLiteral("sle_2"), QStringLiteral("100"));
    press(w, QStringLiteral("cb_3"));
    QFile f(path(QStringLiteral("receipt.prn")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QStringDecoder("GB18030").decode(f.readAll());
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    for (const QString& line : lines) EXPECT_LE(rt::dw::textCells(line), 32) << line.toStdString();
    // The name's lines follow one another in its column.
    QString joined = lines.join(QString());
    joined.remove(QLatin1Char(' '));
    EXPECT_TRUE(joined.contains(QStringLiteral("姓名：") + name)) << text.toStdString();
    EXPECT_TRUE(joined.contains(QStringLiteral("10000004"))) << text.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("服务热线：400-812-3456"))) << text.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("手机13800138000"))) << text.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("楼1201室"))) << text.toStdString();
}

// The top-up receipt under headings holding blanks and tabs: the headings
// print as every receipt prints them (no blank line, no tab, whole), and
// each label, the widest "充值金额：" too, on one line.
TEST_F(MoneyWindows, ATopUpReceiptPrintsItsHeadingsAndLabelsWhole)
{
    addCard(QStringLiteral("10000005"), 5000);
    exec(QStringLiteral("UPDATE receipt_print_setting SET title_1 = ' ', title_2 = ?, title_3 = '', title_4 = ?"),
         {QStringLiteral("健身\t俱乐部"), QStringLiteral("\t电话 400-812-3456")});
    ASSERT_EQ(rt::SetProfileString("setup.ini", "printer", "receipt_file", "receipt.prn"), 1);
    rt::Window* w = open("w_member_card_paymoney");
    ASSERT_TRUE(w);
    swipe(w, QStringLiteral("10000005"));
    dialogs().expectReceiptQuestion(QStringLiteral("存款成功"), true);
    type(w, QStringLiteral("sle_2"), QStringLiteral("100"));
    press(w, QStringLiteral("cb_3"));
    QFile f(path(QStringLiteral("receipt.prn")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QStringDecoder("GB18030").decode(f.readAll());
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 2) << text.toStdString();
    EXPECT_EQ(lines.mid(0, 2), (QStringList{QStringLiteral("健身俱乐部"), QStringLiteral("电话 400-812-3456")}))
        << text.toStdString();
    for (const char* label : {"卡号：", "姓名：", "充值金额：", "卡余额：", "操作员："})
        EXPECT_TRUE(
            std::any_of(lines.begin(), lines.end(), [&](const QString& l) { return l.contains(QString::fromUtf8(label)); }))
            << label << "\n"
            << text.toStdString();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) {
        return l.startsWith(QStringLiteral("充值金额：")) && l.contains(QStringLiteral("100.00"));
    })) << text.toStdString();
}

// A receipt file that names the live database is refused: the top-up is
// booked, the box says why, and not a byte reaches the database file (an
// open and close of it would drop the program's lock on it).
TEST_F(MoneyWindows, AReceiptFileThatIsTheDatabaseIsRefused)
{
    addCard(QStringLiteral("00000001"), 5000);
    // Size and time of change, read without opening the file.
    const auto database = [&] {
        const QFileInfo f(path(QStringLiteral("clubmain.db")));
        return std::make_pair(f.size(), f.lastModified().toMSecsSinceEpoch());
    };
    for (const char* name : {"clubmain.db", "clubmain.db-wal"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(rt::SetProfileString("setup.ini", "printer", "receipt_file", QString::fromLatin1(name)), 1);
        const auto before = database();
        rt::Window* w = open("w_member_card_paymoney");
        ASSERT_TRUE(w);
        swipe(w, QStringLiteral("00000001"));
        dialogs().expectReceiptQuestion(QStringLiteral("存款成功"), true);
        dialogs().expectBox(QStringLiteral("存款成功"),
                            QStringLiteral("打印失败：") + rt::liveDatabaseRefusal(QString::fromLatin1(name)));
        type(w, QStringLiteral("sle_2"), QStringLiteral("100"));
        press(w, QStringLiteral("cb_3"));
        EXPECT_EQ(database(), before);
        w->closeWindow();
    }
    EXPECT_EQ(balance(QStringLiteral("00000001")), 25000);
    EXPECT_EQ(moneyRows(), 2);
}

// An amount finer than the fen is refused as typed, never rounded; a
// balance that would leave the amount range is refused, not stored as a
// wrapped or floating number.
TEST_F(MoneyWindows, AmountsAndBalancesBeyondTheirRangeAreRefused)
{
    addCard(QStringLiteral("00000001"), 51200);
    // Withdrawal, top-up and rebate alike, by button and by Enter: the
    // club's refusal of the text as typed.
    for (const char* cls : {"w_member_card_money_out", "w_member_card_paymoney", "w_member_card_money_sales"}) {
        for (bool enter : {false, true}) {
            SCOPED_TRACE(std::string(cls) + (enter ? " Enter" : " cb_3"));
            rt::Window* money = open(cls);
            ASSERT_TRUE(money);
            swipe(money, QStringLiteral("00000001"));
            dialogs().expectBox(QStringLiteral("注意"), club::typedAmountRefusal(QStringLiteral("512.001")));
            type(money, QStringLiteral("sle_2"), QStringLiteral("512.001"));
            if (enter)
                pressEnter(money, QStringLiteral("sle_2"));
            else
                press(money, QStringLiteral("cb_3"));
            EXPECT_EQ(edit(money, "sle_2")->text(), "512.001"); // left to be corrected
            EXPECT_EQ(balance(QStringLiteral("00000001")), 51200);
            EXPECT_EQ(moneyRows(), 0);
            EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM card_operation_log")), "0");
            money->closeWindow();
        }
    }

    rt::Window* w = open("w_member_card_paymoney");
    ASSERT_TRUE(w);
    const QString largest = QStringLiteral("999999999999999.99");
    swipe(w, QStringLiteral("00000001"));
    dialogs().expectBox(club::kRangeTitle, club::kAmountOutOfRange);
    type(w, QStringLiteral("sle_2"), largest);
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(balance(QStringLiteral("00000001")), 51200);
    EXPECT_EQ(moneyRows(), 0);

    exec(QStringLiteral("UPDATE member_card SET 卡余额 = 0"));
    dialogs().expectReceiptQuestion(QStringLiteral("存款成功"), false);
    press(w, QStringLiteral("cb_3"));
    swipe(w, QStringLiteral("00000001"));
    dialogs().expectBox(club::kRangeTitle, club::kAmountOutOfRange);
    type(w, QStringLiteral("sle_2"), QStringLiteral("0.01"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(one(QStringLiteral("SELECT typeof(卡余额) || 卡余额 FROM member_card")), "integer99999999999999999");
    EXPECT_EQ(moneyRows(), 1);
}

// Points are earned by what a member pays, never by money put on the card:
// not even with the basis "储值" and both switches on.
TEST_F(MoneyWindows, ATopUpEarnsNoPointsWhateverTheBasis)
{
    addCard(QStringLiteral("00000001"), 0);
    exec(QStringLiteral("UPDATE points_setting SET switch = 't', amount = 0 WHERE part IN ('pair_1', 'pair_2')"));
    exec(QStringLiteral("UPDATE points_setting SET amount = 1000 WHERE part = 'pair_2'"));
    rt::Window* w = open("w_member_card_paymoney");
    ASSERT_TRUE(w);
    for (const char* basis : {"储值", "消费"}) {
        SCOPED_TRACE(basis);
        exec(QStringLiteral("UPDATE points_setting SET basis = ? WHERE part = 'basis'"), {QString::fromUtf8(basis)});
        swipe(w, QStringLiteral("00000001"));
        dialogs().expectReceiptQuestion(QStringLiteral("存款成功"), false);
        type(w, QStringLiteral("sle_2"), QStringLiteral("35"));
        press(w, QStringLiteral("cb_3"));
    }
    EXPECT_EQ(balance(QStringLiteral("00000001")), 7000);
    EXPECT_EQ(one(QStringLiteral("SELECT 卡积分 FROM member_card")), "0");
}

TEST_F(MoneyWindows, AFailedTopUpSaysSoAndLeavesNothing)
{
    addCard(QStringLiteral("00000001"), 5000);
    refuse("UPDATE", "member_card");
    rt::Window* w = open("w_member_card_paymoney");
    ASSERT_TRUE(w);
    swipe(w, QStringLiteral("00000001"));
    type(w, QStringLiteral("sle_2"), QStringLiteral("100"));
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("存款不成功"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(moneyRows(), 0);
    EXPECT_EQ(balance(QStringLiteral("00000001")), 5000);
    EXPECT_EQ(edit(w, "sle_2")->text(), "100"); // kept for another try
    EXPECT_TRUE(edit(w, "sle_2")->isEnabled());
}

TEST_F(MoneyWindows, OpenedWithACardNumberShowsItUnderTheEditHeading)
{
    addCard(QStringLiteral("00000001"), 5000);
    for (const char* cls : {"w_member_card_money_out", "w_member_card_paymoney"}) {
        rt::Window* w = open(cls, QStringLiteral("00000001"));
        ASSERT_TRUE(w);
        EXPECT_EQ(textOf(w, QStringLiteral("st_3")),
                  QString::fromUtf8(qstrcmp(cls, "w_member_card_money_out") == 0 ? "会员取钱修改" : "卡上充值修改"));
        EXPECT_EQ(grid(w, "dw_1")->GetItemString(1, QStringLiteral("会员卡号")), "00000001");
        EXPECT_FALSE(edit(w, "sle_2")->isEnabled());
        // Esc does not close a money window.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(w, &esc);
        EXPECT_FALSE(w->isClosed());
        w->closeWindow();
    }
    EXPECT_EQ(testing_support::openTransaction(), QString());
}
