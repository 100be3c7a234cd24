// The fields that take a card number, a card password or an amount to book,
// in every window, each opened by its command inside the frame: a card
// reader's read is the field's whole text, an amount is the one typed for
// the card read, after a card check and after a refusal, and every field
// that checks a card or books an amount is on the declared list
// (grid/kit/typed_fields.h). Read back from what was stored and printed.
#include "desks_fixture.h"

#include "club/card_password.h"
#include "grid/kit/scan_reader.h"
#include "grid/kit/typed_fields.h"
#include "runtime/core/transaction.h"
#include "runtime/profile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <map>
#include <memory>
#include <set>
#include <sqlite3.h>

namespace {

using testing_support::clickPastText;
using testing_support::keysAtPace;
using testing_support::runFor;

class CardFields : public MemberScans {
protected:
    void SetUp() override
    {
        MemberScans::SetUp();
        exec(QStringLiteral("UPDATE member_card SET 卡余额 = 100000"));
    }
    // A card reader's read: the number and Enter, 1 ms a key, then the pause
    // before the next.
    static void read(const QString& no)
    {
        keysAtPace(no + QLatin1Char('\r'), 1);
        runFor(kit::kScanHoldMs + 20);
    }
    static void person(const QString& keys) { keysAtPace(keys, testing_support::kPersonsGapMs); }
    static QLineEdit* edit(rt::Window* w, const char* name) { return control<QLineEdit>(w, QString::fromLatin1(name)); }
    // The window a command opens, active.
    rt::Window* opened(const char* text, const char* className)
    {
        rt::Window* w = command(QString::fromUtf8(text), QString::fromLatin1(className));
        return w && testing_support::activate(w) ? w : nullptr;
    }
    // A window opened from another's button.
    rt::Window* openedFrom(const char* text, const char* opener, const char* button, const char* className)
    {
        rt::Window* o = command(QString::fromUtf8(text), QString::fromLatin1(opener));
        if (!o) return nullptr;
        press(o, QString::fromLatin1(button));
        shell_testing::pump();
        rt::Window* w = rt::findWindow(QString::fromLatin1(className));
        return w && testing_support::activate(w) ? w : nullptr;
    }
    // A card money window in its edit mode: opened for a card from the
    // card search that names it.
    static rt::Window* editMode(const char* search, const char* className)
    {
        rt::Window* s = rt::openWindow(QString::fromLatin1(search));
        if (!s) return nullptr;
        type(s, QStringLiteral("sle_1"), kLi);
        press(s, QStringLiteral("cb_1"));
        shell_testing::pump();
        rt::Window* w = rt::findWindow(QString::fromLatin1(className));
        return w && testing_support::activate(w) ? w : nullptr;
    }
    void closeAll()
    {
        for (rt::Window* open : rt::openWindows())
            if (open != frame) {
                open->closeWithoutQuestion();
                open->closeWindow();
            }
        shell_testing::pump();
    }
    static QString moneyRows(const QString& card)
    {
        return one(QStringLiteral("SELECT ifnull(group_concat(amount), '') FROM (SELECT amount FROM card_money "
                                  "WHERE 会员卡号 = ? ORDER BY rowid)"),
                   {card});
    }

    // The card money windows: each booking's box, the sign of its change
    // to the balance, whether it writes a money row.
    struct MoneyWindow {
        const char* name;
        std::function<rt::Window*()> open;
        int sign;
        bool moneyRow;
        std::function<void()> booked;
    };
    std::vector<MoneyWindow> moneyWindows()
    {
        const auto topUp = [this] { dialogs().expectReceiptQuestion(QStringLiteral("存款成功"), false); };
        const auto withdrawn = [this] { dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("取款成功")); };
        return {
            {"会员卡存钱", [this] { return opened("会员卡存钱（Ｑ）", "w_member_card_paymoney"); }, 1, true, topUp},
            {"会员卡存钱 修改", [] { return editMode("w_member_card_count_search", "w_member_card_paymoney"); }, 1, true,
             topUp},
            {"会员卡取钱", [this] { return opened("会员卡取钱（Ｒ）", "w_member_card_money_out"); }, -1, true, withdrawn},
            {"会员卡取钱 修改", [] { return editMode("w_member_card_count_search_out", "w_member_card_money_out"); }, -1,
             true, withdrawn},
            {"会员卡返点", [this] { return opened("会员卡返点（S）", "w_member_card_money_sales"); }, 1, false,
             [this] { dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("赠送成功")); }},
        };
    }
};

} // namespace

// Card A read, an amount typed, then card B read: the amount is selected,
// and what is typed next is B's amount alone. After a refused amount, the
// next card's amount is its own too.
TEST_F(CardFields, EveryCardMoneyWindowBooksTheAmountTypedForTheCardRead)
{
    for (const MoneyWindow& m : moneyWindows()) {
        SCOPED_TRACE(m.name);
        exec(QStringLiteral("UPDATE member_card SET 卡余额 = 100000"));
        exec(QStringLiteral("DELETE FROM card_money"));
        QPointer<rt::Window> w = m.open();
        ASSERT_TRUE(w);
        QLineEdit* card = edit(w, "sle_1");
        QLineEdit* amount = edit(w, "sle_2");
        ASSERT_TRUE(shell_testing::waitFor([card] { return QApplication::focusWidget() == card; }, 2000));
        read(kLi);
        ASSERT_EQ(QApplication::focusWidget(), amount);
        person(QStringLiteral("100"));
        clickPastText(card);
        read(kZhang);
        EXPECT_EQ(card->text(), kZhang);
        EXPECT_EQ(amount->selectedText(), "100");
        m.booked();
        person(QStringLiteral("200\r"));
        dialogs().verify();

        read(kLi);
        dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("金额必须大于零，请重新输入（输入的是“-5”）"));
        person(QStringLiteral("-5\r"));
        dialogs().verify();
        clickPastText(card);
        read(kZhang);
        m.booked();
        person(QStringLiteral("50\r"));
        dialogs().verify();

        EXPECT_EQ(balance(kLi), 100000);
        EXPECT_EQ(balance(kZhang), 100000 + m.sign * 25000);
        EXPECT_EQ(moneyRows(kLi), "");
        EXPECT_EQ(moneyRows(kZhang), m.moneyRow ? "20000,5000" : "");
        closeAll();
    }
}

// Every window that refuses a typed amount leaves it selected: the next
// amount replaces it, and what is booked and printed is that amount alone.
// (实收 at 商品外卖 and 入场购物: DevicePace.ARefusedAmountReceivedIsReplacedByTheNextAmount.)
TEST_F(CardFields, ARefusedAmountIsReplacedByTheNextAmount)
{
    exec(QStringLiteral("UPDATE receipt_print_setting SET receipt_switch = 't'"));
    ASSERT_EQ(rt::SetProfileString("setup.ini", "printer", "receipt_file", "receipt.prn"), 1);
    exec(QStringLiteral("INSERT INTO card_type (type_name, pay_kind) VALUES ('折扣卡', '折扣卡')"));
    exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡类型, 卡状态, 卡余额) "
                        "VALUES ('10000005', '王五', '折扣卡', '启用', 0)"));
    const auto topUp = [this] { dialogs().expectReceiptQuestion(QStringLiteral("存款成功"), false); };
    const auto box = [this](const char* title, const char* text) {
        return [=, this] { dialogs().expectBox(QString::fromUtf8(title), QString::fromUtf8(text)); };
    };
    const struct {
        const char* command;
        const char* window;
        const char* refused;
        QString boxTitle, box;
        std::function<void()> booked;
        qint64 balance; // once 30 is booked
    } cardMoney[] = {
        {"会员卡存钱（Ｑ）", "w_member_card_paymoney", "3O", QStringLiteral("注意"),
         club::typedAmountRefusal(QStringLiteral("3O")), topUp, 103000},
        {"会员卡取钱（Ｒ）", "w_member_card_money_out", "2000", QStringLiteral("提醒"), club::kShortBalance,
         box("注意", "取款成功"), 97000},
        {"会员卡返点（S）", "w_member_card_money_sales", "85.555", QStringLiteral("注意"),
         club::typedAmountRefusal(QStringLiteral("85.555")), box("注意", "赠送成功"), 103000},
    };
    std::vector<std::pair<const char*, std::function<void()>>> windows;
    for (const auto& m : cardMoney)
        windows.emplace_back(m.command, [this, &m] {
            rt::Window* w = opened(m.command, m.window);
            ASSERT_TRUE(w);
            read(kZhang);
            const QString refused = QString::fromUtf8(m.refused);
            dialogs().expectBox(m.boxTitle, m.box);
            person(refused + QLatin1Char('\r'));
            dialogs().verify();
            EXPECT_EQ(edit(w, "sle_2")->selectedText(), refused);
            m.booked();
            person(QStringLiteral("30\r"));
            EXPECT_EQ(balance(kZhang), m.balance);
        });
    windows.emplace_back(
        // 会员消费结帐: a discount card pays 15.00 in cash, 10 is short, 20 is paid.
        "会员消费结帐", [this] {
            rt::Window* out = openConsumption(QStringLiteral("10000005"));
            ASSERT_TRUE(out);
            consume(out, QStringLiteral("G2"), QStringLiteral("1"));
            QString selected;
            onResponse([this, &selected](rt::Window* pay) {
                ASSERT_TRUE(testing_support::activate(pay));
                ASSERT_TRUE(
                    shell_testing::waitFor([pay] { return QApplication::focusWidget() == edit(pay, "em_s_jine"); }, 2000));
                dialogs().expectBox(pay->windowTitle(), club::refusalText(club::Settle::ShortPayment));
                person(QStringLiteral("10\r"));
                dialogs().verify();
                selected = edit(pay, "em_s_jine")->selectedText();
                person(QStringLiteral("20"));
                press(pay, QStringLiteral("cb_2"));
            });
            press(out, QStringLiteral("cb_2"));
            testing_support::clearResponses();
            EXPECT_EQ(selected, "10");
            QFile f(path(QStringLiteral("receipt.prn")));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QString receipt = QStringDecoder("GB18030").decode(f.readAll());
            EXPECT_TRUE(receipt.contains(QStringLiteral("收现金额：20.00  元"))) << receipt.toStdString();
            EXPECT_TRUE(receipt.contains(QRegularExpression(QStringLiteral("找零： *5.00  元")))) << receipt.toStdString();
            EXPECT_EQ(one(QStringLiteral("SELECT group_concat(jine) FROM sale_line")), "1500");
        });
    for (const auto& [name, run] : windows) {
        SCOPED_TRACE(name);
        exec(QStringLiteral("UPDATE member_card SET 卡余额 = 100000 WHERE 会员卡号 = ?"), {kZhang});
        run();
        dialogs().verify();
        closeAll();
    }
}

// A second read replaces the first in every card field: the window's check
// runs on the card read, and a password read after a wrong one opens it.
TEST_F(CardFields, AReadIsTheWholeNumberInEveryCardField)
{
    exec(QStringLiteral("UPDATE member_card SET 卡积分 = 3300 WHERE 会员卡号 = ?"), {kZhang});
    const auto name = [](const char* grid) {
        return
            [grid](rt::Window* w) { EXPECT_EQ(Desks::grid(w, grid)->GetItemString(1, QStringLiteral("会员姓名")), "张三"); };
    };
    const auto points = [](rt::Window* w) { EXPECT_EQ(edit(w, "em_1")->text(), "33.00"); };
    struct Password {
        const char* field;
        std::function<void()> refused, opened;
        std::function<void(rt::Window*)> stored;
    };
    const Password lost{"sle_2", [this] { dialogs().expectBox(QStringLiteral("警告"), club::kWrongCardPassword); },
                        [this] { dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("卡挂失成功！")); },
                        [](rt::Window*) {
                            EXPECT_EQ(one(QStringLiteral("SELECT 卡状态 FROM member_card WHERE 会员卡号 = ?"), {kZhang}),
                                      "挂失");
                        }};
    const Password changed{"sle_1", [this] { dialogs().expectBox(QStringLiteral("警告"), club::kWrongCardPassword); }, [] {},
                           [this](rt::Window*) {
                               dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("密码已更改！"));
                               person(QStringLiteral("456\r456\r"));
                               dialogs().verify();
                               EXPECT_EQ(club::checkCardPassword(kZhang, QStringLiteral("456")), club::PasswordCheck::Opens);
                           }};
    const struct {
        const char* name;
        std::function<rt::Window*()> open;
        const char* card;
        std::function<void(rt::Window*)> shows;
        const Password* password = nullptr;
        const char* state = "启用"; // the cards' state the window takes
    } windows[] = {
        {"积分兑现", [this] { return opened("积分兑现（Ｅ）", "w_dj_oup"); }, "sle_1", points},
        {"会员兑现", [this] { return openedFrom("积分兑现（Ｅ）", "w_dj_oup", "cb_9", "w_dj_oup1"); }, "sle_1", points},
        {"逐项兑现", [this] { return openedFrom("积分兑现（Ｅ）", "w_dj_oup", "cb_10", "w_member_card_goods_duixian"); },
         "sle_1", points},
        {"会员卡存钱", [this] { return opened("会员卡存钱（Ｑ）", "w_member_card_paymoney"); }, "sle_1", name("dw_1")},
        {"会员卡取钱", [this] { return opened("会员卡取钱（Ｒ）", "w_member_card_money_out"); }, "sle_1", name("dw_1")},
        {"会员卡返点", [this] { return opened("会员卡返点（S）", "w_member_card_money_sales"); }, "sle_1", name("dw_1")},
        {"会员卡禁用", [this] { return opened("会员卡禁用（Ｓ）", "w_member_card_states_stop"); }, "sle_1", name("dw_1")},
        {"会员卡启用", [this] { return opened("会员卡启用（T）", "w_member_card_states_start"); }, "sle_1", name("dw_1"),
         nullptr, "禁用"},
        {"会员卡退卡", [this] { return opened("会员卡退卡（A）", "w_member_card_states_logoff"); }, "sle_1", name("dw_1")},
        {"会员卡挂失", [this] { return opened("会员卡挂失（B）", "w_member_card_states_lost"); }, "sle_1", name("dw_1"),
         &lost},
        {"会员卡改密码", [this] { return opened("会员卡改密码（R）", "w_member_card_password_stop_change"); }, "sle_4",
         [](rt::Window* w) { EXPECT_EQ(QApplication::focusWidget(), edit(w, "sle_1")); }, &changed},
    };
    for (const auto& r : windows) {
        SCOPED_TRACE(r.name);
        exec(QStringLiteral("UPDATE member_card SET 卡状态 = ?"), {QString::fromUtf8(r.state)});
        QPointer<rt::Window> w = r.open();
        ASSERT_TRUE(w);
        QLineEdit* card = edit(w, r.card);
        card->setFocus();
        read(kLi);
        clickPastText(card);
        read(kZhang);
        EXPECT_EQ(card->text(), kZhang);
        r.shows(w);
        if (const Password* p = r.password) {
            QLineEdit* password = edit(w, p->field);
            ASSERT_EQ(QApplication::focusWidget(), password);
            p->refused();
            read(QStringLiteral("999"));
            dialogs().verify();
            clickPastText(password);
            p->opened();
            read(QStringLiteral("123"));
            dialogs().verify();
            p->stored(w);
        }
        dialogs().verify();
        closeAll();
    }
}

namespace {

// The statements the program runs, with the values bound into them.
class Statements {
public:
    Statements() : db_(rt::sqlca().handle()) { sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &Statements::keep, this); }
    ~Statements() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
    void clear() { run_.clear(); }
    // A statement looked the card up (its number bound, never a pattern).
    bool lookedUp(const QString& number) const
    {
        const QString literal = QLatin1Char('\'') + number + QLatin1Char('\'');
        for (const QString& sql : run_)
            if (sql.contains(literal)) return true;
        return false;
    }
    // A write holding the amount in fen.
    bool wrote(qint64 fen) const
    {
        const QRegularExpression amount(QStringLiteral("\\b%1\\b").arg(fen));
        for (const QString& sql : run_) {
            const QString verb = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
            if ((verb == QLatin1String("INSERT") || verb == QLatin1String("UPDATE")) && sql.contains(amount)) return true;
        }
        return false;
    }

private:
    static int keep(unsigned, void* self, void* statement, void*)
    {
        if (char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement))) {
            static_cast<Statements*>(self)->run_ << QString::fromUtf8(sql);
            sqlite3_free(sql);
        }
        return 0;
    }
    sqlite3* db_;
    QStringList run_;
};

// Every box answered as an operator who wants nothing done: No where it
// asks, OK where it tells; no file or printer chosen.
class AnswerNothing : public rt::DialogService {
public:
    int messageBox(const QString&, const QString&, rt::Icon, rt::Buttons buttons, int) override
    {
        return buttons == rt::Buttons::YesNo || buttons == rt::Buttons::YesNoCancel ? 2 : 1;
    }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&, QString*) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    QString choosePrinter(const QString&, const QStringList&, const QString&) override { return {}; }
};

// The edits of a window the operator may type into, outside its grids
// (some open only once a card passed).
QStringList typedEdits(rt::Window* w)
{
    QStringList names;
    for (QLineEdit* e : w->findChildren<QLineEdit*>()) {
        if (e->objectName().isEmpty() || !e->isVisibleTo(w) || e->isReadOnly()) continue;
        bool inGrid = false;
        for (QWidget* p = e->parentWidget(); p && p != w; p = p->parentWidget())
            if (qobject_cast<rt::DataWindow*>(p) || qobject_cast<QAbstractSpinBox*>(p)) inGrid = true;
        if (!inGrid && !names.contains(e->objectName())) names << e->objectName();
    }
    return names;
}

// Typed by a person into the edit, then Enter: each key stamped a second
// after the one before, so that no reader takes them for a device's.
void enterIn(QLineEdit* e, const QString& text)
{
    static ulong stamp = 1000000;
    e->setFocus();
    e->selectAll();
    const auto send = [e](int key, const QString& keyText) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent k(type, key, Qt::NoModifier, keyText);
            k.setTimestamp(stamp += 1000);
            QApplication::sendEvent(e, &k);
        }
    };
    for (const QChar ch : text) send(ch.toUpper().unicode(), QString(ch));
    send(Qt::Key_Return, QStringLiteral("\r"));
    shell_testing::pump();
}

} // namespace

// Each window of the frame, opened afresh for each of its edits: a card
// number and Enter typed into it; a field whose Enter looks that card up is
// a card field. Then, a card checked there, an amount and Enter into each
// other edit: a field whose Enter writes the amount books it. Each must be
// on the declared list, and each declared field of a window is there.
TEST_F(CardFields, EveryFieldThatChecksACardOrBooksAnAmountIsDeclared)
{
    std::map<QString, std::function<rt::Window*()>> windows;
    frame->menu()->forEach([&](shell::MenuItem* item) {
        if (item->act() != shell::Act::OpenWindow && item->act() != shell::Act::OpenSheet) return;
        const QString text = item->text(), cls = item->windowName();
        windows[cls] = [this, text, cls] {
            choose(frame, text);
            shell_testing::pump();
            return rt::findWindow(cls);
        };
    });
    const auto from = [this](const char* command, const char* opener, const char* button, const char* cls) {
        return [=, this] { return openedFrom(command, opener, button, cls); };
    };
    windows[QStringLiteral("w_dj_oup1")] = from("积分兑现（Ｅ）", "w_dj_oup", "cb_9", "w_dj_oup1");
    windows[QStringLiteral("w_member_card_goods_duixian")] =
        from("积分兑现（Ｅ）", "w_dj_oup", "cb_10", "w_member_card_goods_duixian");
    windows[QStringLiteral("w_member_make_card_start")] =
        from("会员卡发卡（Ｐ）", "w_member_make_card_view", "cb_1", "w_member_make_card_start");
    windows[QStringLiteral("w_out")] = [this] { return openConsumption(kZhang); };
    windows[QStringLiteral("w_member_jinchangDxiaofei")] = [this] { return desks()[1].open(); };
    windows[QStringLiteral("w_card_pass_mody")] = [] { return rt::openWindow(QStringLiteral("w_card_pass_mody")); };
    windows[QStringLiteral("w_member_card_count_search")] = [] {
        return rt::openWindow(QStringLiteral("w_member_card_count_search"));
    };

    std::unique_ptr<rt::DialogService> script = rt::setDialogs(std::make_unique<AnswerNothing>());
    rt::setResponseHook([](rt::Window* w) { w->closeWindow(); });
    const auto declared = [](rt::Window* w, const QString& field, bool card) {
        const kit::FieldKind kind = kit::declaredKind(w->findChild<QLineEdit*>(field));
        return card ? kind == kit::FieldKind::CardNumber || kind == kit::FieldKind::CardPassword
                    : kind == kit::FieldKind::Amount;
    };
    QStringList faults;
    std::set<QString> cardWindows;
    for (const auto& [cls, open] : windows) {
        closeAll();
        rt::Window* w = open();
        if (!w || w->className() != cls) continue;
        const QStringList edits = typedEdits(w);
        QStringList cards;
        for (const QString& name : edits) {
            closeAll();
            w = open();
            QLineEdit* e = w ? w->findChild<QLineEdit*>(name) : nullptr;
            if (!e || !e->isEnabled() || e->isReadOnly()) continue;
            Statements run;
            enterIn(e, kZhang);
            if (!run.lookedUp(kZhang)) continue;
            cards << name;
            cardWindows.insert(cls);
            if (!declared(w, name, true)) faults << cls + QStringLiteral(": ") + name + QStringLiteral(" checks a card");
        }
        for (const QString& card : cards)
            for (const QString& name : edits) {
                if (cards.contains(name)) continue;
                closeAll();
                w = open();
                QLineEdit* c = w ? w->findChild<QLineEdit*>(card) : nullptr;
                if (!c) continue;
                enterIn(c, kZhang);
                QLineEdit* e = w->findChild<QLineEdit*>(name);
                if (!e || !e->isVisibleTo(w) || !e->isEnabled() || e->isReadOnly()) continue;
                Statements run;
                enterIn(e, QStringLiteral("7.31"));
                if (run.wrote(731) && !declared(w, name, false))
                    faults << cls + QStringLiteral(": ") + name + QStringLiteral(" books an amount");
            }
    }
    closeAll();
    testing_support::clearResponses();
    rt::setDialogs(std::move(script));
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    // The walk reached the windows that check cards.
    for (const char* cls : {"w_member_card_paymoney", "w_dj_oup", "w_member_login_out", "w_sales_pos", "w_out",
                            "w_member_card_states_lost", "w_member_card_password_stop_change"})
        EXPECT_TRUE(cardWindows.count(QString::fromLatin1(cls))) << cls;
}
