// The desks under a scanner's and a card reader's real pace: keys through
// the event loop a few milliseconds apart, the program running between them
// (its timers, a cell's editor opening after a click, a box over the desk),
// and a person's keys at his own pace. Read back from what was stored.
#include "desks_fixture.h"

#include "grid/kit/scan_reader.h"

namespace {
using testing_support::keysAtPace;
using testing_support::runFor;

const QString kEan8 = QStringLiteral("12345670");
const QString kEan13 = QStringLiteral("6901234567892");

class DevicePace : public MemberScans {
protected:
    void SetUp() override
    {
        MemberScans::SetUp();
        for (const auto& [code, fen] : {std::pair{kEan8, 420}, std::pair{kEan13, 1150}}) {
            addGoods(code, QStringLiteral("商品") + code.right(2), 200);
            exec(QStringLiteral("UPDATE goods SET 预售价 = ?, 折扣 = 10000 WHERE 商品编号 = ?"), {fen, code});
        }
    }
    // A read or a scan: the code and Enter, keys gapMs apart, then the pause
    // before the next.
    static void device(const QString& code, int gapMs)
    {
        keysAtPace(code + QLatin1Char('\r'), gapMs);
        runFor(kit::kScanHoldMs + 20);
    }
    // The keyboard in the window's control, once the window system has
    // made the window active.
    static bool keyboardIn(rt::Window* w, const char* name)
    {
        QWidget* c = control(w, QString::fromLatin1(name));
        return shell_testing::waitFor([c] { return QApplication::focusWidget() == c; }, 2000);
    }
    static void person(const QString& keys) { keysAtPace(keys, testing_support::kPersonsGapMs); }
    // No lines sold yet, the stock and the card's balance ample.
    void startAnew()
    {
        exec(QStringLiteral("DELETE FROM sale_line"));
        exec(QStringLiteral("UPDATE member_card SET 卡余额 = 100000"));
        exec(QStringLiteral("UPDATE goods SET 商品数量 = 200"));
    }
    static QString fen(const QString& code)
    {
        return one(QStringLiteral("SELECT 预售价 FROM goods WHERE 商品编号 = ?"), {code});
    }
    // At each desk, 0101 sold first: scan does its scans and notes each
    // code, then the card pays: each code noted is stored and paid, sold
    // once. after runs on the paid desk.
    void sellAtEveryDesk(const std::function<void(const Desk&, rt::Window*, QStringList& scanned)>& scan,
                         const std::function<void(const Desk&, rt::Window*)>& after = {})
    {
        for (const Desk& d : desks()) {
            SCOPED_TRACE(d.name);
            startAnew();
            QPointer<rt::Window> w = d.open();
            ASSERT_TRUE(w);
            ASSERT_TRUE(testing_support::activate(w));
            QStringList scanned{QStringLiteral("0101")};
            // A code cut in two opens 商品查找: the test fails, nothing waits.
            testing_support::failOnResponse();
            scan(d, w, scanned);
            d.pay(w);
            dialogs().verify();
            testing_support::clearResponses();
            EXPECT_EQ(stored(), soldOnce(scanned));
            qint64 due = 0;
            for (const QString& code : scanned) due += fen(code).toLongLong();
            EXPECT_EQ(balance(kZhang), 100000 - due);
            if (after) after(d, w);
            w->closeWindow();
            shell_testing::pump();
        }
    }
    // "code|price|1|price" for each code, sold one each.
    static QString soldOnce(const QStringList& codes)
    {
        QStringList out;
        for (const QString& c : codes) out << QStringLiteral("%1|%2|1|%2").arg(c, fen(c));
        return out.join(QLatin1Char(','));
    }
};

} // namespace

// Codes of 4, 8 and 13 keys, 1 to 20 ms a key, one after the other where
// each desk leaves the cursor after a scan: each is one scan, sold once.
TEST_F(DevicePace, CodesAtAScannersPaceSellAtEveryDesk)
{
    sellAtEveryDesk(
        [](const Desk&, rt::Window*, QStringList& scanned) {
            for (const int gap : {1, 5, 10, 20}) {
                for (const QString& code : {QStringLiteral("1010"), kEan8, kEan13}) {
                    device(code, gap);
                    scanned << code;
                }
            }
        },
        [](const Desk&, rt::Window*) { EXPECT_EQ(stock(kEan13), 196); });
}

// A click on the billed line's code or quantity, then a scan a moment later
// (the cell's editor open or opening meanwhile), or a quantity refused
// first: the billed line stays as it was and the scan sells its own goods.
TEST_F(DevicePace, AScanAfterAClickOnABilledLineSellsItsOwnGoods)
{
    const struct {
        const char* cell;
        int afterMs;
        const char* refused = nullptr; // typed by the cashier first
    } clicks[] = {{"bianhao", 0}, {"bianhao", 300}, {"bianhao", 450}, {"bianhao", 1000},
                  {"shu", 0},     {"shu", 450},     {"shu", 0, "-3"}};
    for (const Desk& d : desks()) {
        SCOPED_TRACE(d.name);
        startAnew();
        QPointer<rt::Window> w = d.open();
        ASSERT_TRUE(w);
        rt::DataWindow* lines = grid(w);
        QStringList scanned{QStringLiteral("0101")};
        for (const auto& c : clicks) {
            SCOPED_TRACE(std::string(c.cell) + " " + std::to_string(c.afterMs));
            ASSERT_TRUE(testing_support::activate(w));
            testing_support::clickItem(*lines, 1, QString::fromLatin1(c.cell));
            if (c.refused) {
                const QString typed = QString::fromLatin1(c.refused);
                dialogs().expectBox(club::kRangeTitle, club::typedQuantityRefusal(typed, club::AmountSign::NotNegative));
                dialogs().whileShown(takeTheKeyboard);
                person(typed + QLatin1Char('\r'));
                dialogs().verify();
            }
            runFor(c.afterMs);
            device(kEan8, 8);
            scanned << kEan8;
            EXPECT_EQ(lines->GetItemString(1, QStringLiteral("bianhao")), "0101");
            EXPECT_EQ(lines->GetItem(1, QStringLiteral("shu")).toLongLong(), 1);
        }
        d.pay(w);
        dialogs().verify();
        testing_support::clearResponses();
        EXPECT_EQ(stored(), soldOnce(scanned));
        EXPECT_EQ(stock(QStringLiteral("0101")), 199);
        EXPECT_EQ(stock(kEan8), 200 - qint64(std::size(clicks)));
        w->closeWindow();
        shell_testing::pump();
    }
}

// After the card's password, the question 消费成功 comes up over the desk:
// a scan while it is up does not answer it; the cashier does, and then the
// scan sells on the next sale. (The window system's own order of focus, the
// question taking the keyboard straight from the password's window, is
// driven through a real X server in tests/e2e.)
TEST_F(DevicePace, TheQuestionAfterACardPaymentIsLeftToTheCashier)
{
    for (const Desk& d : desks()) {
        if (QLatin1String(d.name) == QLatin1String("会员消费")) continue; // its payment asks nothing after
        SCOPED_TRACE(d.name);
        exec(QStringLiteral("DELETE FROM sale_line"));
        exec(QStringLiteral("UPDATE member_card SET 卡余额 = 10000"));
        QPointer<rt::Window> w = d.open();
        ASSERT_TRUE(w);
        rt::DataWindow* lines = grid(w);
        onResponse([](rt::Window* dialog) {
            ASSERT_TRUE(testing_support::activate(dialog));
            ASSERT_TRUE(keyboardIn(dialog, "sle_2"));
            person(QStringLiteral("123\r"));
        });
        bool stayed = false;
        dialogs().expectReceiptQuestion(QStringLiteral("消费成功"), false).whileShown([&] {
            underARealBox([&] {
                device(kEan8, 8);
                stayed = qobject_cast<QMessageBox*>(QApplication::activeWindow()) != nullptr;
                person(QStringLiteral("\r"));
            });
        });
        press(w, QStringLiteral("cb_1"));
        dialogs().verify();
        testing_support::clearResponses();
        EXPECT_TRUE(stayed);
        EXPECT_EQ(stored(), soldOnce({QStringLiteral("0101")}));
        ASSERT_TRUE(shell_testing::waitFor(
            [&] { return lines->RowCount() == 1 && !lines->GetItemString(1, QStringLiteral("name")).isEmpty(); }, 2000));
        payByCard(w, kZhang);
        dialogs().verify();
        EXPECT_EQ(stored(), soldOnce({QStringLiteral("0101"), kEan8}));
        w->closeWindow();
        shell_testing::pump();
    }
}

// A card read replaces what its field held: after a refusal that keeps the
// number, after a click that leaves the cursor past it, after an exit. A
// read into a password is never the password: at the payment it is the
// desk's scan once the payment is closed.
TEST_F(DevicePace, AReadIsTheWholeNumberInEveryCardField)
{
    // 商品外卖: a number refused by its length stays; a click past it.
    rt::Window* sale = openSale();
    ASSERT_TRUE(sale);
    auto* card = control<QLineEdit>(sale, QStringLiteral("sle_1"));
    ASSERT_TRUE(testing_support::activate(sale));
    card->setFocus();
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号位数不正确"));
    device(QStringLiteral("1000000369"), 1);
    dialogs().verify();
    EXPECT_EQ(card->text(), "1000000369");
    testing_support::clickPastText(card);
    device(kZhang, 1);
    EXPECT_EQ(card->text(), kZhang);
    EXPECT_EQ(grid(sale, "dw_2")->GetItemString(1, QStringLiteral("会员姓名")), "张三");
    sale->closeWindow();
    shell_testing::pump();

    // 会员进场出场: two members in, then out one after the other, the
    // second read after a click into 出场卡号.
    exec(QStringLiteral("INSERT INTO hand_tag (id, status) VALUES ('A02', '空闲')"));
    rt::Window* entry = command(QStringLiteral("会员进场（Z）"), QStringLiteral("w_member_login_out"));
    ASSERT_TRUE(entry);
    ASSERT_TRUE(testing_support::activate(entry));
    for (const auto& [no, tag] : {std::pair{kZhang, "A01"}, std::pair{kLi, "A02"}}) {
        control(entry, QStringLiteral("sle_1"))->setFocus();
        device(no, 1);
        person(QStringLiteral("123\r"));
        person(QString::fromLatin1(tag) + QLatin1Char('\r'));
    }
    ASSERT_EQ(one(QStringLiteral("SELECT count(*) FROM entry_log WHERE 出场时间 IS NULL")), "2");
    auto* out = control<QLineEdit>(entry, QStringLiteral("sle_4"));
    out->setFocus();
    device(kZhang, 1);
    testing_support::clickPastText(out);
    device(kLi, 1);
    EXPECT_EQ(out->text(), kLi);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM entry_log WHERE 出场时间 IS NULL")), "0");
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(status) FROM hand_tag")), "空闲,空闲");

    // 会员消费结帐: goods scanned into the password half typed.
    exec(QStringLiteral("DELETE FROM entry_log"));
    rt::Window* consumption = openConsumption(kZhang);
    ASSERT_TRUE(consumption);
    consume(consumption, QStringLiteral("0101"), QStringLiteral("1"));
    QString held;
    onResponse([&](rt::Window* pay) {
        ASSERT_TRUE(testing_support::activate(pay));
        ASSERT_TRUE(keyboardIn(pay, "sle_car_pass"));
        person(QStringLiteral("12"));
        device(kEan8, 8);
        held = textOf(pay, QStringLiteral("sle_car_pass"));
        person(QStringLiteral("3"));
        press(pay, QStringLiteral("cb_2"));
    });
    // Paid, the consumption has no member: the desk says so of the scan.
    dialogs().expectBox(consumption->windowTitle(), club::kConsumptionNoMember);
    press(consumption, QStringLiteral("cb_2"));
    testing_support::clearResponses();
    runFor(kit::kScanHoldMs);
    dialogs().verify();
    EXPECT_EQ(held, "12");
    EXPECT_EQ(balance(kZhang), 10000 - 100);
}

// 实收 refused, short or unreadable, stays selected: what the cashier types
// next replaces it, and the change is worked out from that alone. A scan
// read into 实收 changes neither it nor the buyer kind.
TEST_F(DevicePace, ARefusedAmountReceivedIsReplacedByTheNextAmount)
{
    const auto desksThatTakeAnAmount = desks();
    for (const Desk& d : desksThatTakeAnAmount) {
        if (QLatin1String(d.name) == QLatin1String("会员消费")) continue; // 实收 is in its payment
        SCOPED_TRACE(d.name);
        QPointer<rt::Window> w = d.open();
        ASSERT_TRUE(w);
        // A scan with the cursor in 实收 (after 合计): sold, and 实收 and
        // 散客 stay as they were.
        auto* received = control<QLineEdit>(w, QStringLiteral("sle_3"));
        press(w, QStringLiteral("cb_7"));
        ASSERT_TRUE(focusIn(w, "sle_3"));
        ASSERT_FALSE(radio(w, "rb_3")->isEnabled());
        device(kEan8, 8);
        EXPECT_EQ(received->text(), "");
        EXPECT_FALSE(radio(w, "rb_3")->isEnabled());
        EXPECT_EQ(grid(w)->GetItemString(2, QStringLiteral("bianhao")), kEan8);
        press(w, QStringLiteral("cb_5")); // 删除 the scanned line; the cursor in 实收
        ASSERT_TRUE(focusIn(w, "sle_3"));
        EXPECT_EQ(textOf(w, QStringLiteral("sle_2")), "1.00");
        // 实收 is cash's: the card number taken out, the buyer a walk-in.
        auto* card = control<QLineEdit>(w, QStringLiteral("sle_1"));
        card->setFocus();
        card->selectAll();
        testing_support::keyOnFocus(Qt::Key_Backspace);
        press(w, QStringLiteral("rb_3"));
        ASSERT_TRUE(radio(w, "rb_1")->isChecked());
        received->setFocus();
        for (const char* refused : {"0.5", "85.555", "-3"}) {
            SCOPED_TRACE(refused);
            const QString typed = QString::fromLatin1(refused);
            if (typed == QLatin1String("85.555"))
                dialogs().expectBox(w->windowTitle(), club::typedAmountRefusal(typed));
            else
                dialogs().expectBox(w->windowTitle(), club::kShortPayment);
            // No change stands beside the refused amount.
            QString change = QStringLiteral("unread");
            dialogs().whileShown([&] { change = textOf(w, QStringLiteral("sle_4")); });
            person(typed + QLatin1Char('\r'));
            dialogs().verify();
            EXPECT_EQ(change, "");
            ASSERT_TRUE(focusIn(w, "sle_3"));
            person(QStringLiteral("20\r"));
            EXPECT_EQ(textOf(w, QStringLiteral("sle_3")), "20");
            EXPECT_EQ(textOf(w, QStringLiteral("sle_4")), "19.00");
            // The cashier starts 实收 anew.
            received->setFocus();
            received->selectAll();
        }
        w->closeWindow();
        shell_testing::pump();
    }
}

// The program kept busy while a code comes in (a receipt printing, another
// program): its keys wait in the window system's queue with their own
// times and are read late, after the program's own wait ran out. A 13-digit
// code at 8 ms a key is one scan, sold once, wherever the stop falls.
TEST_F(DevicePace, AScanReadLateByABusyProgramSellsOnce)
{
    const struct {
        int at, busyMs;
    } stops[] = {{4, 30}, {4, 80}, {4, 150}, {4, 300}, {13, 150}};
    sellAtEveryDesk([&](const Desk&, rt::Window*, QStringList& scanned) {
        for (const auto& s : stops) {
            testing_support::keysAtPaceBusy(kEan13 + QLatin1Char('\r'), 8, s.at, s.busyMs);
            runFor(kit::kScanHoldMs + kit::kScanRecheckMs + 20);
            scanned << kEan13;
        }
    });
}

// A scanner set to end its codes with Tab: each code is a scan, sold on a
// line of its own; none becomes the billed line's price or quantity.
TEST_F(DevicePace, CodesEndedByTabAreScans)
{
    sellAtEveryDesk([](const Desk&, rt::Window* w, QStringList& scanned) {
        for (const QString& code : {kEan13, kEan8, kEan13}) {
            keysAtPace(code + QLatin1Char('\t'), 8);
            runFor(kit::kScanHoldMs + 20);
            scanned << code;
        }
        EXPECT_EQ(grid(w)->GetItemDecimal(1, QStringLiteral("jia")).fen(), 100);
        EXPECT_EQ(grid(w)->GetItem(1, QStringLiteral("shu")).toLongLong(), 1);
    });
}

// The cursor is in the card number right after its check (入场购物 opens
// so), or put there: goods scanned there, a code no card has (not of the
// card number's length, or a goods code of the length), are sold to that
// card, which stays; another card read there replaces it.
TEST_F(DevicePace, GoodsScannedIntoTheCheckedCardSellToIt)
{
    const auto consumption = [](const Desk& d) { return QLatin1String(d.name) == QLatin1String("会员消费"); };
    sellAtEveryDesk(
        [&](const Desk& d, rt::Window* w, QStringList& scanned) {
            auto* card = control<QLineEdit>(w, QStringLiteral("sle_1"));
            card->setFocus();
            // Checked again: the cursor stays in it (the consumption moves on
            // to its lines, and its card is not read again).
            if (!consumption(d)) {
                device(kZhang, 1);
                ASSERT_TRUE(focusIn(w, "sle_1"));
            }
            for (const QString& code : {kEan8, kEan13}) {
                card->setFocus();
                device(code, 8);
                EXPECT_EQ(card->text(), kZhang);
                scanned << code;
            }
        },
        [&](const Desk& d, rt::Window* w) {
            const QString sold = stored();
            auto* card = control<QLineEdit>(w, QStringLiteral("sle_1"));
            card->setFocus();
            device(kLi, 1);
            EXPECT_EQ(card->text(), kLi);
            EXPECT_EQ(grid(w, "dw_2")->GetItemString(1, QString::fromUtf8(consumption(d) ? "name" : "会员姓名")), "李四");
            EXPECT_EQ(stored(), sold);
        });
}

// A read while a box is up never answers it. Once the person has closed
// it, the read goes into the card field the box came over (a card number
// refused), at a window that sells nothing a card's into its card number
// (the entry's "请输入手牌号"), and over a desk's password or payment (a
// wrong password) to the desk, sold once the window is closed: never the
// password.
TEST_F(DevicePace, AReadBehindABoxGoesIntoItsFieldOnceTheBoxIsClosed)
{
    bool stayed = false;
    const auto readUnderTheBox = [&stayed](const QString& read) {
        return [&stayed, read] {
            underARealBox([&stayed, read] {
                device(read, 1);
                stayed = qobject_cast<QMessageBox*>(QApplication::activeWindow()) != nullptr;
                person(QStringLiteral("\r"));
            });
        };
    };

    // 商品外卖: a short number refused, the member's card read meanwhile.
    rt::Window* sale = openSale();
    ASSERT_TRUE(sale);
    ASSERT_TRUE(testing_support::activate(sale));
    auto* card = control<QLineEdit>(sale, QStringLiteral("sle_1"));
    card->setFocus();
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号位数不正确")).whileShown(readUnderTheBox(kZhang));
    device(QStringLiteral("100000036"), 1);
    dialogs().verify();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(card->text(), kZhang);
    EXPECT_EQ(grid(sale, "dw_2")->GetItemString(1, QStringLiteral("会员姓名")), "张三");
    EXPECT_EQ(grid(sale)->RowCount(), 0);

    // Its payment: a wrong password typed, goods scanned while the box says
    // so; the right password typed pays, and the goods sell on the next sale.
    startAnew();
    press(sale, QStringLiteral("cb_6"));
    ASSERT_TRUE(testing_support::activate(sale));
    scan(QStringLiteral("0101"));
    stayed = false;
    dialogs()
        .expectBox(QStringLiteral("警告"), club::kWrongCardPassword)
        .whileShown(readUnderTheBox(kEan8))
        .expectReceiptQuestion(QStringLiteral("消费成功"), false);
    QString held;
    onResponse([&held](rt::Window* dialog) {
        ASSERT_TRUE(testing_support::activate(dialog));
        ASSERT_TRUE(keyboardIn(dialog, "sle_2"));
        person(QStringLiteral("999\r"));
        ASSERT_TRUE(testing_support::activate(dialog));
        ASSERT_TRUE(keyboardIn(dialog, "sle_2"));
        runFor(kit::kScanHoldMs);
        held = textOf(dialog, QStringLiteral("sle_2"));
        person(QStringLiteral("123\r"));
    });
    press(sale, QStringLiteral("cb_1"));
    dialogs().verify();
    testing_support::clearResponses();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(held, "999");
    EXPECT_EQ(stored(), soldOnce({QStringLiteral("0101")}));
    EXPECT_EQ(balance(kZhang), 100000 - 100);
    ASSERT_TRUE(
        shell_testing::waitFor([sale] { return grid(sale)->GetItemString(1, QStringLiteral("bianhao")) == kEan8; }, 2000));
    sale->closeWindow();
    shell_testing::pump();

    // 会员消费结帐: a wrong password typed, goods scanned while the box says
    // so; the cashier types the right one and pays, and the goods are sold
    // on the consumption once the payment is closed.
    startAnew();
    rt::Window* consumption = openConsumption(kZhang);
    ASSERT_TRUE(consumption);
    consume(consumption, QStringLiteral("0101"), QStringLiteral("1"));
    stayed = false;
    held.clear();
    onResponse([&](rt::Window* pay) {
        ASSERT_TRUE(testing_support::activate(pay));
        ASSERT_TRUE(keyboardIn(pay, "sle_car_pass"));
        person(QStringLiteral("999"));
        dialogs()
            .expectBox(pay->windowTitle(), club::refusalText(club::Settle::WrongPassword))
            .whileShown(readUnderTheBox(kEan8));
        press(pay, QStringLiteral("cb_2"));
        dialogs().verify();
        runFor(kit::kScanHoldMs);
        held = textOf(pay, QStringLiteral("sle_car_pass"));
        type(pay, QStringLiteral("sle_car_pass"), QStringLiteral("123"));
        dialogs().expectBox(consumption->windowTitle(), club::kConsumptionNoMember);
        press(pay, QStringLiteral("cb_2"));
    });
    press(consumption, QStringLiteral("cb_2"));
    testing_support::clearResponses();
    // Paid, the consumption has no member: the desk says so of the scan.
    runFor(kit::kScanHoldMs);
    dialogs().verify();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(held, "999");
    EXPECT_EQ(stored(), soldOnce({QStringLiteral("0101")}));
    EXPECT_EQ(balance(kZhang), 100000 - 100);
    consumption->closeWindow();
    shell_testing::pump();

    // 会员入场出场: the tag missing, the next member's card read meanwhile.
    rt::Window* entry = command(QStringLiteral("会员进场（Z）"), QStringLiteral("w_member_login_out"));
    ASSERT_TRUE(entry);
    ASSERT_TRUE(testing_support::activate(entry));
    control(entry, QStringLiteral("sle_1"))->setFocus();
    device(kZhang, 1);
    person(QStringLiteral("123\r"));
    ASSERT_TRUE(focusIn(entry, "sle_3"));
    stayed = false;
    dialogs().expectBox(QStringLiteral("提示"), club::kEntryNoTag).whileShown(readUnderTheBox(kLi));
    person(QStringLiteral("\r"));
    dialogs().verify();
    runFor(kit::kScanHoldMs);
    EXPECT_TRUE(stayed);
    EXPECT_EQ(textOf(entry, QStringLiteral("sle_1")), kLi);
    ASSERT_TRUE(testing_support::activate(entry));
    ASSERT_TRUE(focusIn(entry, "sle_2"));
    person(QStringLiteral("123\rA01\r"));
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(会员卡号 || ':' || 手牌号) FROM entry_log")), kLi + ":A01");
}
