// The desks inside the real frame, opened by their commands and worked from
// the keyboard: the counter's card check and its walk-in buyer, the goods
// lookup reached by keys, the entry desk's keys, and goods not yet checked
// out asked about before any desk closes.
#include "desks_fixture.h"

#include "grid/kit/scan_reader.h"
#include "grid/kit/typed_fields.h"

// A card read that fails under a damaged file, at each desk reached by its
// command: the desk says the card could not be read, in the engine's words,
// never that it does not exist, and keeps the number selected for another
// read.
TEST_F(Desks, ACardThatCannotBeReadIsSaidSoAtEveryDesk)
{
    // 会员消费 opens from the entry desk's 消费, for a card that still reads.
    QPointer<rt::Window> out = openConsumption(kZhang);
    QPointer<rt::Window> entry = rt::findWindow(QStringLiteral("w_member_login_out"));
    QPointer<rt::Window> sale = openSale();
    QPointer<rt::Window> redeem = command(QStringLiteral("积分兑现（Ｅ）"), QStringLiteral("w_dj_oup"));
    ASSERT_TRUE(out && entry && sale && redeem);
    damageIndex(QStringLiteral("sqlite_autoindex_member_card_1"));
    const struct {
        QPointer<rt::Window> desk;
        QString title;
    } desks[] = {
        {entry, QStringLiteral("注意")},
        {sale, QStringLiteral("注意")},
        {out, out->windowTitle()},
        {redeem, QStringLiteral("注意")},
    };
    for (const auto& d : desks) {
        ASSERT_TRUE(d.desk);
        SCOPED_TRACE(d.desk->className().toStdString());
        dialogs().expectBoxPrefix(d.title, club::kCardReadFailed + QStringLiteral("数据库文件已损坏"));
        // The desk in front first, as the operator's click brings it.
        ASSERT_TRUE(testing_support::activate(d.desk));
        shell_testing::pump();
        keysInto(d.desk, "sle_1", kZhang);
        shell_testing::pump();
        dialogs().verify();
        EXPECT_EQ(textOf(d.desk, QStringLiteral("sle_1")), kZhang);
        auto* field = control<QLineEdit>(d.desk, QStringLiteral("sle_1"));
        EXPECT_TRUE(field->hasFocus());
        EXPECT_EQ(field->selectedText(), kZhang);
    }
    EXPECT_EQ(one(QStringLiteral("SELECT (SELECT count(*) FROM entry_log) + (SELECT count(*) FROM sale_line)")), "0");
}

// 查卡 checks the number in the field, not the card checked before, and a
// number changed without a check pays nothing.
TEST_F(Desks, TheCountersCardCheckChecksTheNumberInTheField)
{
    rt::Window* sale = openSale();
    ASSERT_TRUE(sale);
    keysInto(sale, "sle_1", kLi);
    ASSERT_EQ(grid(sale, "dw_2")->GetItemString(1, QStringLiteral("会员卡号")), kLi);

    type(sale, QStringLiteral("sle_1"), kZhang);
    press(sale, QStringLiteral("cb_2"));
    EXPECT_EQ(grid(sale, "dw_2")->GetItemString(1, QStringLiteral("会员姓名")), "张三");
    sell(sale, QStringLiteral("G2"), QStringLiteral("1"));
    payByCard(sale, kZhang);
    EXPECT_EQ(balance(kZhang), 8500);
    EXPECT_EQ(balance(kLi), 10000);
    // Paid, the keyboard waits in the card number for the next read.
    shell_testing::pump();
    EXPECT_TRUE(focusIn(sale, "sle_1"));
    EXPECT_EQ(control<QLineEdit>(sale, QStringLiteral("sle_1"))->selectedText(), kZhang);

    // A number that is no card: refused, the card shown stays.
    type(sale, QStringLiteral("sle_1"), QStringLiteral("19999999"));
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号不存在，请发行后再用"));
    press(sale, QStringLiteral("cb_2"));
    EXPECT_EQ(grid(sale, "dw_2")->GetItemString(1, QStringLiteral("会员卡号")), kZhang);

    // Another number typed and not checked: 结帐 asks for no password.
    type(sale, QStringLiteral("sle_1"), kZhang);
    sell(sale, QStringLiteral("G1"), QStringLiteral("1"));
    type(sale, QStringLiteral("sle_1"), kLi);
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号已改变，请按回车键检查卡号后再试"));
    press(sale, QStringLiteral("cb_1"));
    EXPECT_TRUE(windowFocusIn(sale, "sle_1"));
    EXPECT_EQ(balance(kZhang), 8500);
    EXPECT_EQ(balance(kLi), 10000);
    EXPECT_EQ(booked(), "张三:G2×1");
}

// After a member's sale, and with the card number cleared, the next buyer
// may be a walk-in: 散客 can be chosen; Enter on the empty number is refused
// by its length and changes nothing.
TEST_F(Desks, AfterAMemberSaleTheCounterTakesAWalkIn)
{
    rt::Window* sale = openSale();
    ASSERT_TRUE(sale);
    keysInto(sale, "sle_1", kZhang);
    EXPECT_FALSE(radio(sale, "rb_3")->isEnabled());
    sell(sale, QStringLiteral("G1"), QStringLiteral("1"));
    payByCard(sale, kZhang);
    ASSERT_TRUE(radio(sale, "rb_3")->isEnabled());
    press(sale, QStringLiteral("rb_3"));
    sell(sale, QStringLiteral("G1"), QStringLiteral("2"));
    dialogs().expectReceiptQuestion(QStringLiteral("消费成功"), false);
    press(sale, QStringLiteral("cb_1"));
    EXPECT_EQ(booked(), "张三:G1×1,散客:G1×2");
    EXPECT_EQ(balance(kZhang), 9800);

    // The card checked again, then its number taken out by keys.
    press(sale, QStringLiteral("rb_4"));
    keysInto(sale, "sle_1", kZhang);
    ASSERT_FALSE(radio(sale, "rb_3")->isEnabled());
    keyOnFocus(Qt::Key_A, Qt::ControlModifier);
    keyOnFocus(Qt::Key_Backspace);
    EXPECT_EQ(textOf(sale, QStringLiteral("sle_1")), "");
    EXPECT_TRUE(radio(sale, "rb_3")->isEnabled());
    EXPECT_EQ(grid(sale, "dw_2")->GetItemString(1, QStringLiteral("会员卡号")), "");
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号位数不正确"));
    keyOnFocus(Qt::Key_Return);
    EXPECT_TRUE(radio(sale, "rb_3")->isEnabled());
    press(sale, QStringLiteral("rb_3"));
    sell(sale, QStringLiteral("G2"), QStringLiteral("1"));
    dialogs().expectReceiptQuestion(QStringLiteral("消费成功"), false);
    press(sale, QStringLiteral("cb_1"));
    EXPECT_EQ(booked(), "张三:G1×1,散客:G1×2,散客:G2×1");
    EXPECT_EQ(balance(kZhang), 9800);
}

// 商品外卖 picks a line's goods by keys: Enter on the line opens 商品查找
// at its search, where the first row is highlighted and Enter in the list
// takes it.
TEST_F(Desks, TheCountersLinesTakeTheirGoodsByKeys)
{
    rt::Window* sale = openSale();
    ASSERT_TRUE(sale);
    press(sale, QStringLiteral("rb_3"));
    press(sale, QStringLiteral("cb_6"));
    rt::DataWindow* lines = grid(sale);
    onResponse([](rt::Window* lookup) {
        EXPECT_TRUE(windowFocusIn(lookup, "sle_1"));
        rt::DataWindow* goods = grid(lookup);
        ASSERT_EQ(goods->RowCount(), 2);
        EXPECT_TRUE(goods->IsSelected(1));
        for (int i = 0; i < 5 && !windowFocusIn(lookup, "dw_1"); ++i) keysIn(lookup, {}, Qt::Key_Tab);
        ASSERT_TRUE(windowFocusIn(lookup, "dw_1"));
        keysIn(lookup, {}, Qt::Key_Return);
    });
    keysIn(sale, {}, Qt::Key_Return);
    EXPECT_EQ(lines->GetItemString(1, QStringLiteral("name")), "矿泉水");
    // With its goods, Enter in its quantity goes back to its code, never
    // on into its price.
    EXPECT_EQ(lines->GetColumnName(), "bianhao");
    ASSERT_EQ(typeInto(*lines, 1, QStringLiteral("shu"), QStringLiteral("1")), 1);
    ASSERT_TRUE(testing_support::activate(sale));
    keyOnFocus(Qt::Key_Return);
    EXPECT_EQ(lines->GetColumnName(), "bianhao");

    // A code no goods has exactly: the lookup searches for it at once.
    press(sale, QStringLiteral("cb_6"));
    ASSERT_TRUE(windowFocusIn(sale, "dw_1"));
    onResponse([](rt::Window* lookup) {
        EXPECT_EQ(textOf(lookup, QStringLiteral("sle_1")), "G");
        ASSERT_EQ(grid(lookup)->RowCount(), 2);
        EXPECT_TRUE(grid(lookup)->IsSelected(1));
        EXPECT_TRUE(windowFocusIn(lookup, "dw_1"));
        keysIn(lookup, {}, Qt::Key_Return); // takes
    });
    keysIn(sale, QStringLiteral("G"), Qt::Key_Return);
    EXPECT_EQ(rt::findWindow(QStringLiteral("w_find_cp")), nullptr);
    EXPECT_EQ(lines->GetItemString(2, QStringLiteral("bianhao")), "G1");
    EXPECT_EQ(lines->GetItemString(2, QStringLiteral("name")), "矿泉水");
    testing_support::clearResponses();
}

// Codes typed or scanned on new lines of 商品外卖, one right after the
// other, typed or queued as a scanner sends them: a code a goods has puts
// exactly that goods on the line at once, never one whose code only holds
// it; the lookup opens only for a code no goods has, over the sale; a code
// nothing holds, or goods out of stock, are said so in a box and the next
// code read replaces it.
TEST_F(Desks, AScannedCodeSellsTheGoodsOfExactlyThatCode)
{
    addGoods(QStringLiteral("0101"), QStringLiteral("旧毛巾"), 10);
    addGoods(QStringLiteral("101"), QStringLiteral("新毛巾"), 10);
    addGoods(QStringLiteral("1010"), QStringLiteral("护膝"), 10);
    addGoods(QStringLiteral("102"), QStringLiteral("发带"), 0);
    for (const auto& [code, fen] : {std::pair{"0101", 900}, {"101", 1500}, {"1010", 500}, {"102", 300}})
        exec(QStringLiteral("UPDATE goods SET 预售价 = ?, 折扣 = 10000 WHERE 商品编号 = ?"),
             {fen, QString::fromLatin1(code)});
    rt::Window* sale = openSale();
    ASSERT_TRUE(sale);
    press(sale, QStringLiteral("rb_3"));
    rt::DataWindow* lines = grid(sale);
    const auto posted = [](const QString& text, int key = 0) {
        QWidget* at = focus();
        ASSERT_TRUE(at);
        for (const QChar ch : text) {
            QCoreApplication::postEvent(at, new QKeyEvent(QEvent::KeyPress, ch.unicode(), Qt::NoModifier, QString(ch)));
            QCoreApplication::postEvent(at, new QKeyEvent(QEvent::KeyRelease, ch.unicode(), Qt::NoModifier, QString(ch)));
        }
        if (key) QCoreApplication::postEvent(at, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
        QCoreApplication::processEvents();
    };
    const struct {
        const char* how;
        std::function<void(const QString&)> scan;
    } ways[] = {
        {"typed",
         [](const QString& code) {
             textOnFocus(code);
             keyOnFocus(Qt::Key_Return);
         }},
        {"queued", [&](const QString& code) { posted(code, Qt::Key_Return); }},
    };
    const QString unknown = club::kUnknownGoods;
    const QString noStock = QStringLiteral("改产品库存数量不足，不能销售");
    const struct {
        const char* scanned;
        const QString* box;   // said before the next code
        const char* lookedUp; // the lookup's first row, taken with Enter
        const char* sold;     // none: the next code read, 101, replaces it
        int fen;
    } cases[] = {
        {"101", nullptr, nullptr, "101", 1500},    {"1010", nullptr, nullptr, "1010", 500},
        {"0101", nullptr, nullptr, "0101", 900},   {"10", nullptr, "0101", "0101", 900},
        {"999", &unknown, nullptr, nullptr, 1500}, {"102", &noStock, nullptr, nullptr, 1500},
    };
    for (const auto& way : ways) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(way.how) + " " + c.scanned);
            press(sale, QStringLiteral("cb_6"));
            ASSERT_TRUE(testing_support::activate(sale));
            ASSERT_TRUE(focusIn(sale, "dw_1"));
            const long row = lines->RowCount();
            bool lookedUp = false;
            onResponse([&](rt::Window* lookup) {
                lookedUp = true;
                // Owned by the sale and modal: it stays above it.
                EXPECT_EQ(lookup->parentWidget() ? lookup->parentWidget()->window() : nullptr, sale);
                EXPECT_EQ(lookup->windowModality(), Qt::ApplicationModal);
                EXPECT_EQ(textOf(lookup, QStringLiteral("sle_1")), QString::fromLatin1(c.scanned));
                EXPECT_EQ(grid(lookup)->GetItemString(1, QStringLiteral("商品编号")), QString::fromLatin1(c.lookedUp));
                keysIn(lookup, {}, Qt::Key_Return);
            });
            if (c.box) dialogs().expectBox(sale->windowTitle(), *c.box);
            way.scan(QString::fromLatin1(c.scanned));
            shell_testing::pump();
            dialogs().verify();
            testing_support::clearResponses();
            EXPECT_EQ(lookedUp, c.lookedUp != nullptr);
            EXPECT_EQ(rt::findWindow(QStringLiteral("w_find_cp")), nullptr);
            if (!c.sold) {
                EXPECT_EQ(lines->GetItemString(row, QStringLiteral("name")), "");
                way.scan(QStringLiteral("101"));
                shell_testing::pump();
            }
            EXPECT_EQ(lines->GetItemString(row, QStringLiteral("bianhao")), QString::fromLatin1(c.sold ? c.sold : "101"));
            EXPECT_EQ(lines->GetItemDecimal(row, QStringLiteral("jia")).fen(), c.fen);
        }
    }
}

// At 商品外卖 each scan sells the goods it names, one of them, on a line of
// its own, with or without 新增 between them; a quantity typed and entered
// leaves the cursor where the next scan starts the next line. No scan ever
// becomes a quantity or a price of a line on the bill.
TEST_F(Scans, EachScanSellsItsGoodsOnALineOfItsOwn)
{
    rt::Window* sale = walkInSale();
    ASSERT_TRUE(sale);
    rt::DataWindow* lines = grid(sale);
    for (const char* code : {"0101", "101", "1010"}) {
        scan(QString::fromLatin1(code));
        EXPECT_EQ(lines->GetColumnName(), "bianhao") << code;
    }
    // Enter on the last code leads nowhere either.
    keyOnFocus(Qt::Key_Return);
    EXPECT_EQ(lines->RowCount(), 3);
    dialogs().expectReceiptQuestion(QStringLiteral("消费成功"), false);
    press(sale, QStringLiteral("cb_1"));
    EXPECT_EQ(stored(), "0101|100|1|100,101|350|1|350,1010|850|1|850");
    EXPECT_EQ(stock(QStringLiteral("0101")), 199);

    // A quantity typed after a scan (Tab into it), then Enter, then scans.
    exec(QStringLiteral("DELETE FROM sale_line"));
    press(sale, QStringLiteral("cb_6"));
    ASSERT_TRUE(testing_support::activate(sale));
    scan(QStringLiteral("0101"));
    keyOnFocus(Qt::Key_Tab);
    ASSERT_EQ(lines->GetColumnName(), "shu");
    byHand(QStringLiteral("3"), Qt::Key_Return);
    EXPECT_EQ(lines->GetColumnName(), "bianhao");
    scan(QStringLiteral("101"));
    scan(QStringLiteral("101"));
    dialogs().expectReceiptQuestion(QStringLiteral("消费成功"), false);
    press(sale, QStringLiteral("cb_1"));
    EXPECT_EQ(stored(), "0101|100|3|300,101|350|1|350,101|350|1|350");
}

// A code read while the lookup's list has the keyboard is a new search, not
// lost, and its Enter never picks the row the list had highlighted: the
// scanned goods is what the cashier takes.
TEST_F(Scans, ACodeReadIntoTheLookupIsSearchedFor)
{
    rt::Window* sale = walkInSale();
    ASSERT_TRUE(sale);
    rt::DataWindow* lines = grid(sale);
    scan(QStringLiteral("0101"));
    bool lookedUp = false;
    onResponse([&](rt::Window* lookup) {
        lookedUp = true;
        ASSERT_TRUE(testing_support::activate(lookup));
        EXPECT_EQ(grid(lookup)->GetItemString(1, QStringLiteral("商品编号")), "0101");
        // The quantity a cashier meant went to the code: the lookup is up,
        // its list has the keyboard, and the next goods is scanned into it.
        keysIn(lookup, QStringLiteral("1010"), Qt::Key_Return, 5);
        EXPECT_EQ(lookup->isVisible() ? grid(lookup)->RowCount() : 0, 1);
        EXPECT_EQ(grid(lookup)->GetItemString(1, QStringLiteral("商品编号")), "1010");
        keysIn(lookup, {}, Qt::Key_Return);
    });
    scan(QStringLiteral("1"));
    testing_support::clearResponses();
    EXPECT_TRUE(lookedUp);
    EXPECT_EQ(rt::findWindow(QStringLiteral("w_find_cp")), nullptr);
    ASSERT_EQ(lines->RowCount(), 2);
    EXPECT_EQ(lines->GetItemString(2, QStringLiteral("bianhao")), "1010");
    EXPECT_EQ(lines->GetColumnName(), "bianhao");
    // Taken from the lookup, the goods waits for its quantity.
    ASSERT_TRUE(testing_support::activate(sale));
    keyOnFocus(Qt::Key_Tab);
    ASSERT_EQ(lines->GetColumnName(), "shu");
    byHand(QStringLiteral("1"), Qt::Key_Return);
    scan(QStringLiteral("101"));
    dialogs().expectReceiptQuestion(QStringLiteral("消费成功"), false);
    press(sale, QStringLiteral("cb_1"));
    EXPECT_EQ(stored(), "0101|100|1|100,1010|850|1|850,101|350|1|350");
}

// 商品外卖 from the keyboard alone: the card read straight after opening,
// scans, 合计, the amount received and Enter (the change shown, the cursor
// on 结帐), Space pays; a wrong password in the card's dialog, then the right
// one read over it.
TEST_F(Scans, TheCounterSaleIsPaidFromTheKeyboard)
{
    rt::Window* sale = openSale();
    ASSERT_TRUE(sale);
    ASSERT_TRUE(testing_support::activate(sale));
    ASSERT_TRUE(focusIn(sale, "sle_1"));
    scan(kZhang);
    ASSERT_EQ(grid(sale, "dw_2")->GetItemString(1, QStringLiteral("会员姓名")), "张三");
    press(sale, QStringLiteral("cb_6"));
    ASSERT_TRUE(testing_support::activate(sale));
    scan(QStringLiteral("101"));
    scan(QStringLiteral("1010"));
    press(sale, QStringLiteral("cb_7"));
    ASSERT_TRUE(focusIn(sale, "sle_3"));
    byHand(QStringLiteral("20"), Qt::Key_Return);
    // The card pays the whole due: no change for an amount received.
    EXPECT_EQ(textOf(sale, QStringLiteral("sle_4")), "");
    ASSERT_TRUE(focusIn(sale, "cb_1"));
    bool asked = false;
    onResponse([&](rt::Window* dialog) {
        asked = true;
        ASSERT_TRUE(windowFocusIn(dialog, "sle_2"));
        keysIn(dialog, QStringLiteral("9999"), Qt::Key_Return);
        ASSERT_TRUE(windowFocusIn(dialog, "sle_2"));
        EXPECT_EQ(control<QLineEdit>(dialog, QStringLiteral("sle_2"))->selectedText(), "9999");
        keysIn(dialog, QStringLiteral("123"), Qt::Key_Return);
    });
    dialogs().expectBox(QStringLiteral("警告"), QStringLiteral("密码错误!"));
    dialogs().expectReceiptQuestion(QStringLiteral("消费成功"), false);
    space(sale);
    testing_support::clearResponses();
    EXPECT_TRUE(asked);
    EXPECT_EQ(stored(), "101|350|1|350,1010|850|1|850");
    EXPECT_EQ(balance(kZhang), 10000 - 1200);
}

// A typed quantity or price at either desk: one that is negative, not whole
// or out of range is refused where it is typed and the line keeps its
// amounts; the text is selected again, so what is typed next replaces it,
// as it is when a click or the keys bring the cursor into a cell.
TEST_F(Scans, TypedNumbersAreRefusedWhereTypedAndReplacedWhenTypedAgain)
{
    const struct {
        const char* desk;
        std::function<rt::Window*()> open;
    } desks[] = {
        {"会员消费",
         [this] {
             rt::Window* out = openConsumption(kZhang);
             if (out) consume(out, QStringLiteral("101"), QStringLiteral("1"));
             return out;
         }},
        {"商品外卖",
         [this] {
             rt::Window* sale = openSale();
             if (!sale) return sale;
             press(sale, QStringLiteral("rb_3"));
             press(sale, QStringLiteral("cb_6"));
             EXPECT_TRUE(testing_support::activate(sale));
             scan(QStringLiteral("101"));
             return sale;
         }},
    };
    const auto refusal = [](const char* typed) {
        return club::typedQuantityRefusal(QString::fromLatin1(typed), club::AmountSign::NotNegative);
    };
    enum Box { None, Range, Amount };
    const struct {
        const char* cell;
        const char* typed;
        Box refused;
        qint64 quantity, priceFen, amountFen; // the line afterwards
    } cases[] = {
        {"shu", "-3", Range, 1, 350, 350},  {"shu", "99999999999", Range, 1, 350, 350},
        {"shu", "1.5", Range, 1, 350, 350}, {"shu", "+", Range, 1, 350, 350},
        {"shu", "0", None, 0, 350, 0},      {"shu", "2", None, 2, 350, 700},
        {"jia", "6", None, 2, 600, 1200},   {"jia", "+", Amount, 2, 100, 200}, // then 1 typed over it
    };
    for (const auto& d : desks) {
        SCOPED_TRACE(d.desk);
        QPointer<rt::Window> w = d.open();
        ASSERT_TRUE(w);
        rt::DataWindow* lines = grid(w);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.cell) + " " + c.typed);
            ASSERT_TRUE(testing_support::activate(w));
            // A click into the filled cell, its text selected.
            testing_support::clickItem(*lines, 1, QString::fromLatin1(c.cell));
            ASSERT_TRUE(lines->editWidget());
            EXPECT_EQ(lines->SelectedText(), lines->GetText());
            if (c.refused == Range) dialogs().expectBox(club::kRangeTitle, refusal(c.typed));
            if (c.refused == Amount)
                dialogs().expectBoxPrefix(club::kRangeTitle,
                                          QStringLiteral("金额“%1”不正确").arg(QString::fromLatin1(c.typed)));
            // A real box takes the keyboard while it is up.
            if (c.refused) dialogs().whileShown(takeTheKeyboard);
            byHand(QString::fromLatin1(c.typed), Qt::Key_Return);
            dialogs().verify();
            if (c.refused) {
                // Selected again: the next text typed stands alone.
                EXPECT_EQ(lines->SelectedText(), QString::fromLatin1(c.typed));
                byHand(QStringLiteral("1"));
                EXPECT_EQ(lines->GetText(), "1");
                byHand({}, Qt::Key_Return);
            }
            EXPECT_EQ(lines->GetItem(1, QStringLiteral("shu")).toLongLong(), c.quantity);
            EXPECT_EQ(lines->GetItemDecimal(1, QStringLiteral("jia")).fen(), c.priceFen);
            EXPECT_EQ(lines->GetItemDecimal(1, QStringLiteral("jine")).fen(), c.amountFen);
        }
        w->closeWindow();
        shell_testing::pump();
    }
}

// Wherever the cursor is in the desk, a scan sells one of its goods on a
// line of its own; what a person typed in a cell stays its value, a value
// refused stays refused, and a scan read while the refusal's box is up is
// sold once the box is closed. Paid, the lines, the stock and the balance
// are what the cashier meant.
TEST_F(MemberScans, AScanSellsItsGoodsWhereverTheCursorIs)
{
    const auto amountRefused = [this] { dialogs().expectBoxPrefix(club::kRangeTitle, QStringLiteral("金额“1.234”不正确")); };
    const auto quantityRefused = [this] {
        dialogs().expectBox(club::kRangeTitle,
                            club::typedQuantityRefusal(QStringLiteral("-3"), club::AmountSign::NotNegative));
    };
    const struct {
        const char* cursor;
        std::function<void(rt::Window*, rt::DataWindow*)> before; // the scan of 101
        qint64 quantity;                                          // of 0101, on the first line
    } cases[] = {
        {"a quantity typed without Enter",
         [](rt::Window*, rt::DataWindow* lines) {
             testing_support::clickItem(*lines, 1, QStringLiteral("shu"));
             byHand(QStringLiteral("2"));
         },
         2},
        {"a price just refused",
         [&](rt::Window*, rt::DataWindow* lines) {
             testing_support::clickItem(*lines, 1, QStringLiteral("jia"));
             amountRefused();
             dialogs().whileShown(takeTheKeyboard);
             byHand(QStringLiteral("1.234"), Qt::Key_Return);
         },
         1},
        {"a quantity just refused",
         [&](rt::Window*, rt::DataWindow* lines) {
             testing_support::clickItem(*lines, 1, QStringLiteral("shu"));
             quantityRefused();
             dialogs().whileShown(takeTheKeyboard);
             byHand(QStringLiteral("-3"), Qt::Key_Return);
         },
         1},
        {"the billed line's code",
         [](rt::Window*, rt::DataWindow* lines) { testing_support::clickItem(*lines, 1, QStringLiteral("bianhao")); }, 1},
    };
    for (const Desk& d : desks()) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(d.name) + ", " + c.cursor);
            exec(QStringLiteral("DELETE FROM sale_line"));
            exec(QStringLiteral("UPDATE goods SET 商品数量 = 200"));
            exec(QStringLiteral("UPDATE member_card SET 卡余额 = 10000"));
            QPointer<rt::Window> w = d.open();
            ASSERT_TRUE(w);
            rt::DataWindow* lines = grid(w);
            ASSERT_TRUE(testing_support::activate(w));
            c.before(w, lines);
            dialogs().verify();
            scan(QStringLiteral("101"));
            d.pay(w);
            dialogs().verify();
            testing_support::clearResponses();
            EXPECT_EQ(stored(), QStringLiteral("0101|100|%1|%2,101|350|1|350").arg(c.quantity).arg(100 * c.quantity));
            EXPECT_EQ(stock(QStringLiteral("0101")), 200 - c.quantity);
            EXPECT_EQ(stock(QStringLiteral("101")), 199);
            EXPECT_EQ(balance(kZhang), 10000 - 350 - 100 * c.quantity);
            w->closeWindow();
            shell_testing::pump();
        }
    }
}

// A scan read while a refusal's box is up, into the box, is not lost: the
// box stays for the cashier to close, and then the scan sells; a focused
// button takes a scan as the lines do.
TEST_F(MemberScans, AScanBehindABoxOrOnAButtonIsSold)
{
    for (const Desk& d : desks()) {
        SCOPED_TRACE(d.name);
        exec(QStringLiteral("DELETE FROM sale_line"));
        QPointer<rt::Window> w = d.open();
        ASSERT_TRUE(w);
        rt::DataWindow* lines = grid(w);
        ASSERT_TRUE(testing_support::activate(w));
        testing_support::clickItem(*lines, 1, QStringLiteral("shu"));
        dialogs().expectBox(club::kRangeTitle,
                            club::typedQuantityRefusal(QStringLiteral("-3"), club::AmountSign::NotNegative));
        dialogs().whileShown([] {
            underARealBox([] {
                scan(QStringLiteral("101"));
                byHand({}, Qt::Key_Return); // the cashier closes it
            });
        });
        byHand(QStringLiteral("-3"), Qt::Key_Return);
        dialogs().verify();
        shell_testing::waitFor(
            [&] { return lines->RowCount() >= 2 && !lines->GetItemString(2, QStringLiteral("name")).isEmpty(); }, 2000);
        ASSERT_TRUE(testing_support::activate(w));
        control(w, QString::fromLatin1(d.button))->setFocus(Qt::MouseFocusReason);
        scan(QStringLiteral("1010"));
        d.pay(w);
        dialogs().verify();
        testing_support::clearResponses();
        EXPECT_EQ(stored(), "0101|100|1|100,101|350|1|350,1010|850|1|850");
        w->closeWindow();
        shell_testing::pump();
    }
}

// A person's four-digit quantity, typed at a person's pace, is a quantity
// at both desks.
TEST_F(MemberScans, APersonsFourDigitsAreAQuantity)
{
    for (const Desk& d : desks()) {
        SCOPED_TRACE(d.name);
        QPointer<rt::Window> w = d.open();
        ASSERT_TRUE(w);
        rt::DataWindow* lines = grid(w);
        const long rows = lines->RowCount();
        ASSERT_TRUE(testing_support::activate(w));
        testing_support::clickItem(*lines, 1, QStringLiteral("shu"));
        byHand(QStringLiteral("1000"), Qt::Key_Return);
        shell_testing::pump(testing_support::kPersonsGapMs);
        EXPECT_EQ(lines->RowCount(), rows);
        EXPECT_EQ(lines->GetItem(1, QStringLiteral("shu")).toLongLong(), 1000);
        EXPECT_EQ(lines->GetItemDecimal(1, QStringLiteral("jine")).fen(), 100000);
        w->closeWindow();
        shell_testing::pump();
    }
}

// At 商品外卖 a scan sells after 合计 (the cursor in 实收), into a grid
// that 删除 emptied, and over a line left holding an unknown code; a scan
// of no goods is refused in words and leaves no line to stop 结帐.
TEST_F(MemberScans, TheCounterSellsAScanAfterTotalAndDelete)
{
    rt::Window* sale = desks().front().open();
    ASSERT_TRUE(sale);
    rt::DataWindow* lines = grid(sale);
    dialogs().expectBox(QStringLiteral("提醒"), club::refusalText(club::Checkout::NoLines));
    press(sale, QStringLiteral("cb_5"));
    dialogs().verify();
    ASSERT_EQ(lines->RowCount(), 0);
    ASSERT_TRUE(testing_support::activate(sale));
    scan(QStringLiteral("101"));
    press(sale, QStringLiteral("cb_7"));
    ASSERT_TRUE(focusIn(sale, "sle_3"));
    scan(QStringLiteral("1010"));
    EXPECT_EQ(textOf(sale, QStringLiteral("sle_2")), "12.00");

    // A code typed by hand and refused, then a scanned line deleted: the
    // cursor on the refused code, which the next scan replaces.
    press(sale, QStringLiteral("cb_6"));
    ASSERT_TRUE(testing_support::activate(sale));
    dialogs().expectBox(sale->windowTitle(), club::kUnknownGoods);
    byHand(QStringLiteral("4242"), Qt::Key_Return);
    press(sale, QStringLiteral("cb_6"));
    ASSERT_TRUE(testing_support::activate(sale));
    scan(QStringLiteral("0101"));
    dialogs().expectBox(QStringLiteral("提醒"), club::refusalText(club::Checkout::LineIncomplete));
    press(sale, QStringLiteral("cb_5"));
    dialogs().verify();
    ASSERT_EQ(lines->GetItemString(lines->GetRow(), QStringLiteral("bianhao")), "4242");
    ASSERT_TRUE(testing_support::activate(sale));
    scan(QStringLiteral("0101"));
    dialogs().expectBox(sale->windowTitle(), club::kUnknownGoods);
    scan(QStringLiteral("999"));
    dialogs().verify();
    EXPECT_EQ(lines->RowCount(), 3);
    payByCard(sale, kZhang);
    dialogs().verify();
    EXPECT_EQ(stored(), "101|350|1|350,1010|850|1|850,0101|100|1|100");
    for (const char* code : {"0101", "101", "1010"}) EXPECT_EQ(stock(QString::fromLatin1(code)), 199) << code;
    EXPECT_EQ(balance(kZhang), 10000 - 1300);
}

// Members leaving one after the other, each card read into 出场卡号 with its
// Enter: each read replaces the number before, and each visit is closed.
// A card without an open visit read there is passed over silently.
TEST_F(Desks, ExitsAreReadOneAfterTheOther)
{
    exec(QStringLiteral("INSERT INTO hand_tag (id, status) VALUES ('A02', '空闲')"));
    rt::Window* entry = command(QStringLiteral("会员进场（Z）"), QStringLiteral("w_member_login_out"));
    ASSERT_TRUE(entry);
    for (const auto& [card, tag] : {std::pair{kZhang, "A01"}, std::pair{kLi, "A02"}}) {
        keysInto(entry, "sle_1", card);
        byHand(QStringLiteral("123"), Qt::Key_Return);
        byHand(QString::fromLatin1(tag), Qt::Key_Return);
    }
    ASSERT_EQ(one(QStringLiteral("SELECT count(*) FROM entry_log WHERE 出场时间 IS NULL")), "2");
    keysInto(entry, "sle_4", kZhang);
    for (const QString& card : {kLi, kZhang}) {
        SCOPED_TRACE(card.toStdString());
        textOnFocus(card);
        EXPECT_EQ(textOf(entry, QStringLiteral("sle_4")), card);
        keyOnFocus(Qt::Key_Return);
        EXPECT_EQ(control<QLineEdit>(entry, QStringLiteral("sle_4"))->selectedText(), card);
    }
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM entry_log WHERE 出场时间 IS NULL")), "0");
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(status) FROM hand_tag")), "空闲,空闲");
}

// 会员入场出场 from the keyboard: the card read and Enter, the password and
// Enter, the tag and Enter enters, and the focus waits in the card number for
// the next member; the card to leave and Enter leaves, and the focus waits
// in 出场卡号, the number selected, for the next one leaving.
TEST_F(Desks, TheEntryDeskWorksFromTheKeyboard)
{
    rt::Window* entry = command(QStringLiteral("会员进场（Z）"), QStringLiteral("w_member_login_out"));
    ASSERT_TRUE(entry);
    keysInto(entry, "sle_1", kZhang);
    ASSERT_TRUE(focusIn(entry, "sle_2"));
    byHand(QStringLiteral("123"), Qt::Key_Return);
    ASSERT_TRUE(focusIn(entry, "sle_3"));
    byHand(QStringLiteral("A01"), Qt::Key_Return);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM entry_log WHERE 会员卡号 = ? AND 出场时间 IS NULL"), {kZhang}), "1");
    EXPECT_TRUE(focusIn(entry, "sle_1"));

    keysInto(entry, "sle_4", kZhang);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM entry_log WHERE 出场时间 IS NULL")), "0");
    EXPECT_EQ(one(QStringLiteral("SELECT status FROM hand_tag WHERE id = 'A01'")), "空闲");
    EXPECT_TRUE(focusIn(entry, "sle_4"));
    EXPECT_EQ(control<QLineEdit>(entry, QStringLiteral("sle_4"))->selectedText(), kZhang);
}

// After each refusal of the entry desk the field the next read goes into
// is empty or has its text selected: the next card, password or tag read
// there stands alone, as does the next card at the exit.
TEST_F(Desks, AfterARefusalTheEntryDesksNextReadStandsAlone)
{
    rt::Window* entry = command(QStringLiteral("会员进场（Z）"), QStringLiteral("w_member_login_out"));
    ASSERT_TRUE(entry);
    // Into the focused field, then Enter: a card as the reader sends it, a
    // password or a tag as a person types it; what the field holds.
    const auto read = [entry](const char* field, const QString& text) {
        EXPECT_TRUE(focusIn(entry, field));
        const bool typed = qstrcmp(field, "sle_2") == 0 || qstrcmp(field, "sle_3") == 0;
        typed ? testing_support::textByHand(text) : textOnFocus(text);
        const QString held = textOf(entry, QString::fromLatin1(field));
        typed ? testing_support::textByHand({}, Qt::Key_Return) : keyOnFocus(Qt::Key_Return);
        return held;
    };
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号位数不正确"));
    keysInto(entry, "sle_1", QStringLiteral("1000000"));
    EXPECT_EQ(read("sle_1", kZhang), kZhang);
    dialogs().expectBox(QStringLiteral("警告"), QStringLiteral("密码错误!"));
    EXPECT_EQ(read("sle_2", QStringLiteral("12")), "12");
    EXPECT_EQ(read("sle_2", QStringLiteral("123")), "123");
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("手牌号不存在"));
    EXPECT_EQ(read("sle_3", QStringLiteral("A09")), "A09");
    EXPECT_EQ(read("sle_3", QStringLiteral("A01")), "A01");
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM entry_log WHERE 出场时间 IS NULL")), "1");

    // The card inside already: refused, the next card read goes in alone.
    EXPECT_EQ(read("sle_1", kZhang), kZhang);
    EXPECT_EQ(read("sle_2", QStringLiteral("123")), "123");
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("此卡没有退场"));
    EXPECT_EQ(read("sle_3", QStringLiteral("A01")), "A01");
    EXPECT_EQ(read("sle_1", kLi), kLi);

    // An exit of a card with no open visit, silent; then the right card.
    keysInto(entry, "sle_4", kLi);
    EXPECT_EQ(read("sle_4", kZhang), kZhang);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM entry_log WHERE 出场时间 IS NULL")), "0");
    EXPECT_TRUE(focusIn(entry, "sle_4"));
}

// After each refusal of the entry desk the next member is read in, and his
// password and tag start empty: his own password admits him, and the one
// typed for the member before never serves him.
TEST_F(Desks, AfterARefusalTheNextMemberEntersWithHisOwnPassword)
{
    const QString kOld = QStringLiteral("10000009");
    exec(QStringLiteral("INSERT INTO card_type (type_name, uses, card_kind) VALUES ('月卡', 0, '记时')"));
    exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡类型, 卡状态, 卡余额, card_password, 截止日期) "
                        "VALUES (?, '王五', '月卡', '启用', 0, ?, '2020-01-31')"),
         {kOld, testing_support::cachedHash(QStringLiteral("123"))});
    exec(QStringLiteral("UPDATE member_card SET card_password = ? WHERE 会员卡号 = ?"),
         {testing_support::cachedHash(QStringLiteral("456")), kLi});
    exec(QStringLiteral("INSERT INTO hand_tag (id, status) VALUES ('A02', '空闲')"));
    rt::Window* entry = command(QStringLiteral("会员进场（Z）"), QStringLiteral("w_member_login_out"));
    ASSERT_TRUE(entry);
    // Keys into the focused field, then Enter: a card as the reader sends
    // it, a password or a tag as a person types it.
    const auto read = [entry](const char* field, const QString& text) {
        ASSERT_TRUE(focusIn(entry, field));
        if (qstrcmp(field, "sle_2") == 0 || qstrcmp(field, "sle_3") == 0) {
            byHand(text, Qt::Key_Return);
            return;
        }
        textOnFocus(text);
        keyOnFocus(Qt::Key_Return);
    };
    const auto inside = [this](const QString& card) {
        return one(QStringLiteral("SELECT count(*) FROM entry_log WHERE 会员卡号 = ? AND 出场时间 IS NULL"), {card});
    };
    keysInto(entry, "sle_1", kZhang);
    read("sle_2", QStringLiteral("123"));
    read("sle_3", QStringLiteral("A01"));
    ASSERT_EQ(inside(kZhang), "1");

    const struct {
        const char* refusal;
        const QString& card;
        std::function<void()> refused; // after the card read
    } cases[] = {
        {"此卡没有退场", kZhang,
         [&] {
             read("sle_2", QStringLiteral("123"));
             dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("此卡没有退场"));
             read("sle_3", QStringLiteral("A02"));
         }},
        {"此卡已失效", kOld,
         [&] {
             read("sle_2", QStringLiteral("123"));
             dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("此卡已失效"));
             read("sle_3", QStringLiteral("A02"));
         }},
        {"卡号已改变", kZhang,
         [&] {
             read("sle_2", QStringLiteral("123"));
             // Another number read without its Enter, then the tag.
             control<QLineEdit>(entry, QStringLiteral("sle_1"))->setText(kOld);
             control(entry, QStringLiteral("sle_3"))->setFocus();
             dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号已改变，请按回车键检查卡号后再试"));
             read("sle_3", QStringLiteral("A02"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        read("sle_1", c.card);
        c.refused();
        dialogs().verify();
        // The next member's read, his own password and a tag.
        read("sle_1", kLi);
        EXPECT_EQ(textOf(entry, QStringLiteral("sle_2")), "");
        EXPECT_EQ(textOf(entry, QStringLiteral("sle_3")), "");
        read("sle_2", QStringLiteral("456"));
        read("sle_3", QStringLiteral("A02"));
        dialogs().verify();
        EXPECT_EQ(inside(kLi), "1");
        // Out again for the next case.
        keysInto(entry, "sle_4", kLi);
        EXPECT_EQ(inside(kLi), "0");
        // The next member comes in: the cashier's click into 卡号.
        control(entry, QStringLiteral("sle_1"))->setFocus(Qt::MouseFocusReason);
    }
    // The previous member's password, left over, would not have served.
    read("sle_1", kLi);
    dialogs().expectBox(QStringLiteral("警告"), QStringLiteral("密码错误!"));
    read("sle_2", QStringLiteral("123"));
    dialogs().verify();
}

// A read of the wrong length at any desk leaves the number selected: the
// next read replaces it instead of being added to it.
TEST_F(Desks, AfterAWrongLengthTheNextReadReplacesTheNumber)
{
    const struct {
        const char* command;
        const char* window;
    } desks[] = {
        {"积分兑现（Ｅ）", "w_dj_oup"},
        {"商品外卖（Ｙ）", "w_sales_pos"},
        {"会员进场（Z）", "w_member_login_out"},
    };
    for (const auto& d : desks) {
        SCOPED_TRACE(d.window);
        rt::Window* w = command(QString::fromUtf8(d.command), QString::fromLatin1(d.window));
        ASSERT_TRUE(w);
        dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("卡号位数不正确"));
        keysInto(w, "sle_1", QStringLiteral("1000000"));
        dialogs().verify();
        ASSERT_TRUE(focusIn(w, "sle_1"));
        textOnFocus(kLi);
        EXPECT_EQ(textOf(w, QStringLiteral("sle_1")), kLi);
    }
}

// A read that ends on a desk's focused button (the last one clicked)
// presses nothing: no line deleted, no picker or payment opened, nothing
// checked out; where goods are sold it is a scan, and a number that is no
// card names no goods; elsewhere it is refused. 清除 of 会员消费 takes Enter
// for a new line.
TEST_F(Desks, ADevicesEnterPressesNoButtonOfTheDesks)
{
    const auto lineCodes = [](rt::Window* w, const char* lines) {
        QStringList codes;
        rt::DataWindow* dw = grid(w, lines);
        for (long r = 1; r <= dw->RowCount(); ++r)
            codes << dw->GetItemString(r, QStringLiteral("bianhao")) + dw->GetItemString(r, QStringLiteral("name"));
        return codes.join(QLatin1Char(','));
    };
    const struct {
        const char* desk;
        std::function<rt::Window*()> open;
        const char* lines; // the grid that must keep its lines
        std::vector<const char*> buttons;
        std::function<void(rt::Window*)> after = nullptr;
        bool sells = true; // the read is a scan, refused
    } desks[] = {
        {"会员消费",
         [this] {
             rt::Window* out = openConsumption(kZhang);
             if (out) consume(out, QStringLiteral("G2"), QStringLiteral("1"));
             return out;
         },
         "dw_1",
         {"cb_delete", "cb_2", "cb_1", "cb_3", "cb_print"},
         // 清除's own Enter: the focus on a new line, the lines kept.
         [](rt::Window* out) {
             control(out, QStringLiteral("cb_del"))->setFocus();
             keyOnFocus(Qt::Key_Return);
             EXPECT_TRUE(focusIn(out, "dw_1"));
             EXPECT_EQ(grid(out)->GetItemString(1, QStringLiteral("bianhao")), "G2");
             EXPECT_EQ(grid(out)->GetColumnName(), "bianhao");
         }},
        {"商品外卖",
         [this] {
             rt::Window* sale = openSale();
             if (!sale) return sale;
             press(sale, QStringLiteral("rb_3"));
             sell(sale, QStringLiteral("G1"), QStringLiteral("1"));
             return sale;
         },
         "dw_1",
         {"cb_5", "cb_1", "cb_6", "cb_7", "cb_2"}},
        {"积分兑现",
         [this] {
             rt::Window* redeem = command(QStringLiteral("积分兑现（Ｅ）"), QStringLiteral("w_dj_oup"));
             if (!redeem) return redeem;
             keysInto(redeem, "sle_1", kZhang);
             press(redeem, QStringLiteral("cb_6"));
             return redeem;
         },
         "dw_1",
         {"cb_5", "cb_7", "cb_6", "cb_9", "cb_10", "cb_2"},
         nullptr,
         false},
        {"会员入场出场",
         [this] { return command(QStringLiteral("会员进场（Z）"), QStringLiteral("w_member_login_out")); },
         "dw_1",
         {"cb_3", "pb_1", "cb_5", "cb_6", "cb_1", "cb_2"},
         nullptr,
         false},
    };
    for (const auto& d : desks) {
        SCOPED_TRACE(d.desk);
        testing_support::clearResponses();
        QPointer<rt::Window> w = d.open();
        ASSERT_TRUE(w);
        // From here on any picker or payment that opens fails the test.
        testing_support::clearResponses();
        onResponse([](rt::Window* opened) {
            ADD_FAILURE() << "opened " << opened->className().toStdString();
            opened->closeWindow();
        });
        const QString lines = lineCodes(w, d.lines);
        const QString booked = Desks::booked();
        const int windows = int(rt::openWindows().size());
        for (const char* button : d.buttons) {
            SCOPED_TRACE(button);
            ASSERT_TRUE(testing_support::activate(w));
            control(w, QString::fromLatin1(button))->setFocus();
            const QString read = QStringLiteral("10000099");
            if (d.sells)
                dialogs().expectBox(w->windowTitle(), club::kUnknownGoods);
            else
                dialogs().expectBox(kit::kReadRefusedTitle,
                                    kit::readRefusal(read, kit::route::Read::Other, kit::ReadsGo::CardField));
            testing_support::scanOnFocus(read);
            shell_testing::pump();
            ASSERT_TRUE(w && !w->isClosed());
            EXPECT_EQ(lineCodes(w, d.lines), lines);
            EXPECT_EQ(Desks::booked(), booked);
            EXPECT_EQ(int(rt::openWindows().size()), windows);
        }
        if (d.after) {
            ASSERT_TRUE(testing_support::activate(w));
            d.after(w);
        }
        dialogs().verify();
    }
    testing_support::clearResponses();
}

// The payment from the keyboard: Enter in 卡密码 pays nothing; Space on the
// focused 结帐 pays. After a wrong password the next one typed replaces it.
// Once paid, 会员消费 is the active window again, waiting in 会员卡号.
TEST_F(Desks, TheConsumptionPaysFromTheKeyboard)
{
    QPointer<rt::Window> out = openConsumption(kZhang);
    ASSERT_TRUE(out);
    consume(out, QStringLiteral("G2"), QStringLiteral("1"));
    bool reached = false;
    onResponse([&](rt::Window* pay) {
        reached = true;
        const QPointer<rt::Window> paying = pay; // deleted once it closes
        ASSERT_TRUE(windowFocusIn(pay, "sle_car_pass"));
        keysIn(pay, QStringLiteral("999"), Qt::Key_Return);
        ASSERT_TRUE(paying && !paying->isClosed());
        EXPECT_EQ(balance(kZhang), 10000);
        const auto toSettle = [pay] {
            for (int i = 0; i < 5 && !windowFocusIn(pay, "cb_2"); ++i) keysIn(pay, {}, Qt::Key_Tab);
            ASSERT_TRUE(windowFocusIn(pay, "cb_2"));
        };
        toSettle();
        dialogs().expectBox(QStringLiteral("会员消费结帐"), club::refusalText(club::Settle::WrongPassword));
        space(pay);
        dialogs().verify();
        ASSERT_TRUE(paying && !paying->isClosed());
        ASSERT_TRUE(windowFocusIn(pay, "sle_car_pass"));
        keysIn(pay, QStringLiteral("123"));
        EXPECT_EQ(textOf(pay, QStringLiteral("sle_car_pass")), "123");
        toSettle();
        space(pay);
        EXPECT_TRUE(!paying || paying->isClosed());
    });
    ASSERT_TRUE(testing_support::activate(out));
    control(out, QStringLiteral("cb_2"))->setFocus();
    space(out);
    EXPECT_TRUE(reached);
    EXPECT_EQ(booked(), "-:G2×1");
    EXPECT_EQ(balance(kZhang), 10000 - 1500);
    EXPECT_EQ(grid(out)->RowCount(), 0);
    EXPECT_EQ(QApplication::activeWindow(), out->window());
    EXPECT_TRUE(focusIn(out, "sle_1"));
    testing_support::clearResponses();
}

namespace {

// Goods at both desks: G2 × 4 at 会员消费, G2 × 2 at 商品外卖 for a walk-in.
class DeskWork : public Desks {
protected:
    struct Work {
        QPointer<rt::Window> out, sale;
    };
    Work typeWork()
    {
        Work w;
        w.out = openConsumption(kZhang);
        EXPECT_TRUE(w.out);
        if (!w.out) return w;
        consume(w.out, QStringLiteral("G2"), QStringLiteral("4"));
        w.sale = openSale();
        EXPECT_TRUE(w.sale);
        if (!w.sale) return w;
        press(w.sale, QStringLiteral("rb_3"));
        sell(w.sale, QStringLiteral("G2"), QStringLiteral("2"));
        return w;
    }
    void expectQuestion(rt::Window* w, Answer answer)
    {
        ASSERT_TRUE(w);
        const QString text = QStringLiteral("“%1”中有尚未结帐的商品。\n你是否要结帐？").arg(w->windowTitle());
        EXPECT_EQ(text, rt::unsavedWorkQuestion(w, true));
        dialogs().expectBox(QStringLiteral("结帐"), text, answer);
    }
    // 是 at 会员消费: its payment, by the card's password.
    static void payConsumption()
    {
        onResponse([](rt::Window* pay) {
            type(pay, QStringLiteral("sle_car_pass"), QStringLiteral("123"));
            press(pay, QStringLiteral("cb_2"));
        });
    }
    // Both desks open with their goods, and the lines booked before them.
    static void expectKept(const Work& w, const char* bookedBefore = "")
    {
        for (const QPointer<rt::Window>& win : {w.out, w.sale}) {
            ASSERT_TRUE(win);
            EXPECT_FALSE(win->isClosed()) << win->className().toStdString();
        }
        EXPECT_EQ(grid(w.out)->GetItemString(1, QStringLiteral("bianhao")), "G2");
        EXPECT_EQ(grid(w.sale)->GetItemString(1, QStringLiteral("bianhao")), "G2");
        EXPECT_EQ(booked(), bookedBefore);
    }
    static bool gone(const QPointer<rt::Window>& w) { return !w || w->isClosed(); }
};

} // namespace

// 更换用户 and 关闭系统 ask each desk before any closes: 取消 keeps both
// sales, 否 drops one, 是 checks the other out.
TEST_F(DeskWork, LeavingAsksEachDeskWithGoodsNotCheckedOut)
{
    // 更换用户: the operator after stays with neither desk.
    Work w = typeWork();
    ASSERT_TRUE(w.out && w.sale);
    expectQuestion(w.out, Cancel);
    dialogs().expectBox(QStringLiteral("提示"),
                        QStringLiteral("“会员消费”窗口没有关闭，用户“clerk”无权使用它，不能更换用户！"));
    changeOperatorTo(QStringLiteral("clerk"), shell_testing::kPassword);
    dialogs().verify();
    EXPECT_EQ(rt::app().current_operator_name, "sys");
    expectKept(w);
    cancelLogin();

    expectQuestion(w.out, No);
    expectQuestion(w.sale, Yes);
    dialogs().expectReceiptQuestion(QStringLiteral("消费成功"), false);
    changeOperatorTo(QStringLiteral("clerk"), shell_testing::kPassword);
    dialogs().verify();
    EXPECT_EQ(rt::app().current_operator_name, "clerk");
    EXPECT_TRUE(gone(w.out) && gone(w.sale));
    EXPECT_EQ(booked(), "散客:G2×2");
    EXPECT_EQ(stock(QStringLiteral("G2")), 8);
    EXPECT_EQ(balance(kZhang), 10000);
    changeOperatorTo(QStringLiteral("sys"), QStringLiteral("sys"));
    ASSERT_EQ(rt::app().current_operator_name, "sys");

    // 关闭系统: after its own question.
    w = typeWork();
    ASSERT_TRUE(w.out && w.sale);
    dialogs().expectBox(QStringLiteral("退出窗口"), QStringLiteral("您真的要退出吗?"), 1);
    expectQuestion(w.out, Cancel);
    choose(frame, QStringLiteral("关闭系统（Z）"));
    shell_testing::pump();
    dialogs().verify();
    EXPECT_EQ(programEnds, 0);
    expectKept(w, "散客:G2×2");

    dialogs().expectBox(QStringLiteral("退出窗口"), QStringLiteral("您真的要退出吗?"), 1);
    expectQuestion(w.out, Yes);
    payConsumption();
    expectQuestion(w.sale, No);
    choose(frame, QStringLiteral("关闭系统（Z）"));
    shell_testing::pump();
    dialogs().verify();
    EXPECT_EQ(programEnds, 1);
    EXPECT_EQ(balance(kZhang), 10000 - 6000);
    EXPECT_EQ(stock(QStringLiteral("G2")), 4);
}

// A desk's own close drops its sale unasked (leaving the program still
// asks, above); Esc does not close a desk and drops nothing.
TEST_F(DeskWork, EachDesksOwnCloseDropsItsSaleUnasked)
{
    Work w = typeWork();
    ASSERT_TRUE(w.out && w.sale);
    ASSERT_TRUE(testing_support::activate(w.sale));
    keyOnFocus(Qt::Key_Escape);
    ASSERT_TRUE(testing_support::activate(w.out));
    keyOnFocus(Qt::Key_Escape);
    expectKept(w);

    press(w.sale, QStringLiteral("cb_8"));
    w.out->closeWindow();
    shell_testing::pump();
    dialogs().verify();
    EXPECT_TRUE(gone(w.out) && gone(w.sale));
    EXPECT_EQ(booked(), "");
    EXPECT_EQ(balance(kZhang), 10000);
    EXPECT_EQ(stock(QStringLiteral("G2")), 10);
}
