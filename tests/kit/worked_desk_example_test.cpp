// A worked example of a desk window on the club's layer: the window asks and
// shows; the card check, the typed amount and the booking are the club's
// (src/club), called as typed functions with typed results. A window never
// reads or writes a card itself, so no rule is written twice. It declares
// its card field and its amount where it is built: a card reader's read
// and the amount rule come from that declaration alone.
#include "support/testenv.h"
#include "support/ui.h"

// ---- the window: begin -------------------------------------------------------
#include "club/amounts.h"
#include "club/card_check.h"
#include "club/card_operations.h"
#include "grid/kit/controls.h"
#include "grid/kit/typed_fields.h"
#include "runtime/dialogs.h"
#include "runtime/core/globals.h"
#include "runtime/object.h"
#include "runtime/units.h"
#include "runtime/window.h"

#include <QLineEdit>
#include <QPushButton>

// One list feeds both KIT_CREATE_CONTROLS and KIT_CONTROL_MEMBERS, so a control added or renamed
// here changes in both places at once.
#define W_KIT_REBATE_CONTROLS(X)                      \
    X(QLineEdit, sle_card, 40, 40, 900, 92, "", 1)    \
    X(QLineEdit, sle_amount, 40, 160, 900, 92, "", 2) \
    X(QPushButton, cb_ok, 980, 150, 260, 104, "确定", 3)

// Desk window for booking a rebate onto a card. The constructor builds and declares the fields,
// and book() runs one attempt from the texts typed in them. The window keeps no state of its own
// besides its controls.
class w_kit_rebate : public rt::Window {
public:
    w_kit_rebate() : rt::Window(QStringLiteral("w_kit_rebate"), rt::WindowType::Main)
    {
        setWindowTitle(QStringLiteral("返利"));
        setUnitsSize(1300, 320);
        // Must come before the declarations and connections below, which use the control pointers
        // it sets.
        KIT_CREATE_CONTROLS(W_KIT_REBATE_CONTROLS);
        kit::declareFields(this, {{sle_card, kit::FieldKind::CardNumber}, {sle_amount, kit::FieldKind::Amount}});
        // Enter in the card field only moves the cursor on. The card is not checked until the
        // button is pressed.
        connect(sle_card, &QLineEdit::returnPressed, this, [this] { sle_amount->setFocus(); });
        connect(cb_ok, &QPushButton::clicked, this, [this] { book(); });
    }

private:
    // Runs the steps in a fixed order: card, amount, booking. Each refusal shows one box and
    // returns, so bookRebate is reached only with a passed card and an amount above zero.
    void book()
    {
        const club::CheckedCard card = club::checkCard(sle_card->text());
        if (!card.passed()) {
            rt::MessageBox(club::kRefusalTitle, club::refusalText(card.outcome));
            return;
        }
        const std::optional<rt::Money> amount = club::parseTypedAmount(sle_amount->text());
        // The empty optional is tested first, since the other two tests dereference it. Negative
        // and zero amounts are turned away here as well, with a text built from what was typed.
        if (!amount || amount->isNegative() || amount->isZero()) {
            rt::MessageBox(club::kRefusalTitle, club::typedAmountRefusal(sle_amount->text()));
            return;
        }
        // The booking gets the card number from the check's result, not the raw field text, and
        // the amount twice: as parsed money and as the trimmed text.
        const club::BookingResult r =
            club::bookRebate(card.cardNo, *amount, sle_amount->text().trimmed(), rt::app().current_operator_name);
        // There is no default case, so a compiler that warns about unhandled enumerators can point
        // here when an outcome is added.
        switch (r.outcome) {
        case club::Booking::Booked:
            rt::MessageBox(windowTitle(), QStringLiteral("返利成功，卡余额：") + r.balance.toString());
            return;
        case club::Booking::OutOfRange: rt::MessageBox(club::kRangeTitle, club::kAmountOutOfRange); return;
        case club::Booking::NoCard:
        case club::Booking::NotInUse:
        case club::Booking::BalanceTooLow:
        case club::Booking::Failed: rt::MessageBox(windowTitle(), QStringLiteral("返利失败！") + r.error); return;
        }
    }

    KIT_CONTROL_MEMBERS(W_KIT_REBATE_CONTROLS)
};
// ---- the window: end ---------------------------------------------------------

#include "grid/kit/scan_reader.h"
#include "runtime/core/transaction.h"
#include "support/keys.h"

using testing_support::press;
using testing_support::type;

namespace {

// Opens the window on a database with two cards and drives it by control name. Balances are stored
// in hundredths: 10000 is 100.00.
class WorkedDeskExample : public testing_support::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        kit::attachTypedFieldsToEveryWindow();
        connectDatabase();
        loginAs(QStringLiteral("sys"));
        // The first card is in use and holds 100.00. The second is reported lost, for the refusal
        // test.
        exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡类型, 卡状态, 卡余额) VALUES "
                            "('00000001', '张三', '储值卡', '启用', 10000), ('00000002', '李四', '储值卡', '挂失', 0)"));
        rt::classes().addWindow(QStringLiteral("w_kit_rebate"), [] { return new w_kit_rebate; });
        w = rt::openWindow(QStringLiteral("w_kit_rebate"));
        // A fatal failure in SetUp keeps the test body from running, so the tests may use w
        // without checking it.
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override
    {
        // Undoes the registration made in SetUp, so that the name does not stay behind for later
        // tests.
        rt::classes().removeWindow(QStringLiteral("w_kit_rebate"));
        AppTest::TearDown();
    }
    // Fills both fields and presses the button, which runs book(). A test therefore names the box
    // it expects before calling this.
    void rebate(const QString& card, const QString& amount)
    {
        type(w, QStringLiteral("sle_card"), card);
        type(w, QStringLiteral("sle_amount"), amount);
        press(w, QStringLiteral("cb_ok"));
    }
    static QString balance(const char* card)
    {
        return one(QStringLiteral("SELECT 卡余额 FROM member_card WHERE 会员卡号 = ?"), {QString::fromLatin1(card)});
    }
    static QString logRows() { return one(QStringLiteral("SELECT count(*) FROM card_operation_log")); }
    // A reader's read: the number and Enter, 1 ms a key.
    static void read(const QString& code)
    {
        testing_support::keysAtPace(code + QLatin1Char('\r'), 1);
        // Waits 20 ms beyond kScanHoldMs, so that the checks after a read see the fields in their
        // final state.
        testing_support::runFor(kit::kScanHoldMs + 20);
    }
    rt::Window* w = nullptr;
};

} // namespace

TEST_F(WorkedDeskExample, TheLayerBooksTheRebateWithItsLogRow)
{
    dialogs().expectBox(QStringLiteral("返利"), QStringLiteral("返利成功，卡余额：112.50"));
    rebate(QStringLiteral("00000001"), QStringLiteral("12.50"));
    // 12.50 is 1250 hundredths, and 10000 + 1250 = 11250.
    EXPECT_EQ(balance("00000001"), "11250");
    EXPECT_EQ(logRows(), "1");
}

TEST_F(WorkedDeskExample, TheLayersRefusalsLeaveNothingWritten)
{
    // In order: seven digits instead of eight, a card that is not in the table, the lost card,
    // three decimals, and an amount too large to store.
    const struct {
        const char *card, *amount, *title, *text;
    } cases[] = {
        {"0000001", "10", "注意", "卡号位数不正确"},
        {"00000009", "10", "注意", "卡号不存在，请发行后再用"},
        {"00000002", "10", "注意", "卡号未发行，请检查状态后再试"},
        {"00000001", "512.001", "注意", "金额“512.001”不正确：最多两位小数，请重新输入"},
        {"00000001", "999999999999999", "注意", "金额超出范围，不能保存"},
    };
    // The cases share one window, and each overwrites both fields. The balance and the log are
    // checked once, after all of them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        dialogs().expectBox(QString::fromUtf8(c.title), QString::fromUtf8(c.text));
        rebate(QString::fromLatin1(c.card), QString::fromLatin1(c.amount));
    }
    EXPECT_EQ(balance("00000001"), "10000");
    EXPECT_EQ(logRows(), "0");
}

TEST_F(WorkedDeskExample, AFailedLogRowBooksNothing)
{
    // With the log insert refused, the balance must stay at 10000: the rebate and its log row are
    // written together or not at all.
    refuse("INSERT", "card_operation_log");
    // Only the start of the text is compared, because the window appends the error it got from the
    // booking.
    dialogs().expectBoxPrefix(QStringLiteral("返利"), QStringLiteral("返利失败！"));
    rebate(QStringLiteral("00000001"), QStringLiteral("12.50"));
    EXPECT_EQ(balance("00000001"), "10000");
}

// What the window declared decides a read: a card read with the cursor in
// the amount is the card field's, and a code read there is refused, the
// amount kept as typed.
TEST_F(WorkedDeskExample, TheDeclarationDecidesWhereAReadGoes)
{
    ASSERT_TRUE(testing_support::activate(w));
    auto* card = w->findChild<QLineEdit*>(QStringLiteral("sle_card"));
    auto* amount = w->findChild<QLineEdit*>(QStringLiteral("sle_amount"));
    amount->setFocus();
    amount->setText(QStringLiteral("12.50"));
    read(QStringLiteral("00000001"));
    EXPECT_EQ(card->text(), "00000001");
    EXPECT_EQ(amount->text(), "12.50");
    dialogs().expectBox(kit::kReadRefusedTitle,
                        kit::readRefusal(QStringLiteral("6901234"), kit::route::Read::Other, kit::ReadsGo::CardField));
    // The first read may have left the cursor elsewhere, so it is put back in the amount before
    // the second.
    amount->setFocus();
    read(QStringLiteral("6901234"));
    EXPECT_EQ(amount->text(), "12.50");
    // The card number that was read and the amount that was kept are now booked together: 100.00 +
    // 12.50 = 112.50.
    dialogs().expectBox(QStringLiteral("返利"), QStringLiteral("返利成功，卡余额：112.50"));
    press(w, QStringLiteral("cb_ok"));
    EXPECT_EQ(balance("00000001"), "11250");
}
