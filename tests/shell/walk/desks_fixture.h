#pragma once
// The desks inside the real frame: a member card, goods and a hand tag, the
// desks opened by their commands, and the keys and payments they take.
#include "walk_fixture.h"

#include "club/amounts.h"
#include "club/consumption_refusals.h"
#include "club/counter_sale_refusals.h"
#include "club/desk_refusals.h"
#include "grid/kit/scan_reader.h"
#include "runtime/dw/datawindow.h"
#include "support/goods_rows.h"
#include "support/grid.h"
#include "support/keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <functional>
#include <tuple>

namespace {
using testing_support::control;
using testing_support::keyOnFocus;
using testing_support::onResponse;
using testing_support::press;
using testing_support::textOf;
using testing_support::textOnFocus;
using testing_support::type;
using testing_support::typeInto;

// What a real box does to the window under it: the keyboard leaves it
// while the box is up, and comes back only once the box is gone.
inline void takeTheKeyboard()
{
    if (QWidget* w = QApplication::focusWidget()) w->clearFocus();
}

const QString kZhang = QStringLiteral("10000001");
const QString kLi = QStringLiteral("10000003");
enum Answer { Yes = 1, No = 2, Cancel = 3 };

class Desks : public testing_support::WithGoods<shell_testing::FrameWalkTest> {
protected:
    void SetUp() override
    {
        WithGoods::SetUp();
        exec(QStringLiteral("INSERT INTO card_type (type_name, uses) VALUES ('储值卡', 0)"));
        for (const auto& [no, name] : {std::pair{kZhang, QStringLiteral("张三")}, std::pair{kLi, QStringLiteral("李四")}})
            exec(QStringLiteral("INSERT INTO member_card (会员卡号, 会员姓名, 卡类型, 卡状态, 卡余额, card_password) "
                                "VALUES (?, ?, '储值卡', '启用', 10000, ?)"),
                 {no, name, testing_support::cachedHash(QStringLiteral("123"))});
        exec(QStringLiteral("INSERT INTO hand_tag (id, status) VALUES ('A01', '空闲')"));
        addGoods(QStringLiteral("G1"), QStringLiteral("矿泉水"), 10);
        addGoods(QStringLiteral("G2"), QStringLiteral("毛巾"), 10);
        exec(QStringLiteral("UPDATE goods SET 预售价 = 200, 折扣 = 10000 WHERE 商品编号 = 'G1'"));
        exec(QStringLiteral("UPDATE goods SET 预售价 = 1500, 折扣 = 10000 WHERE 商品编号 = 'G2'"));
        // The consumption's payment prints no receipt.
        exec(QStringLiteral("UPDATE receipt_print_setting SET receipt_switch = 'f'"));
        // clerk may change the operator and use no desk.
        addOperator(QStringLiteral("clerk"));
        addRights(
            QStringLiteral("clerk"),
            {{QStringLiteral("［系统管理］"), QStringLiteral("1")}, {QStringLiteral("更换用户（W）"), QStringLiteral("1")}});
    }

    static rt::DataWindow* grid(rt::Window* w, const char* name = "dw_1")
    {
        return control<rt::DataWindow>(w, QString::fromLatin1(name));
    }
    static QRadioButton* radio(rt::Window* w, const char* name)
    {
        return control<QRadioButton>(w, QString::fromLatin1(name));
    }
    static QWidget* focus() { return QApplication::focusWidget(); }
    // Keys where a response window keeps its focus (it runs modal, over
    // the window that opened it), stamped gapMs apart: a second, a person's.
    static void keysIn(rt::Window* w, const QString& text, int key = 0, int gapMs = 1000)
    {
        static ulong stamp = 50'000'000'000;
        const auto send = [w, gapMs](int code, const QString& keyText) {
            QKeyEvent e(QEvent::KeyPress, code, Qt::NoModifier, keyText);
            e.setTimestamp(stamp += ulong(gapMs));
            QApplication::sendEvent(w->focusWidget() ? w->focusWidget() : w, &e);
        };
        for (const QChar ch : text) send(ch.toUpper().unicode(), QString(ch));
        if (key == 0) return;
        send(key, key == Qt::Key_Return ? QStringLiteral("\r") : QString());
        QApplication::processEvents();
    }
    static bool windowFocusIn(rt::Window* w, const char* name)
    {
        QWidget* c = control(w, QString::fromLatin1(name));
        QWidget* f = w->focusWidget();
        return f && (f == c || c->isAncestorOf(f));
    }
    // Space pressed and let go on the window's focus.
    static void space(rt::Window* w)
    {
        QWidget* at = w->focusWidget();
        ASSERT_TRUE(at);
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent e(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            QApplication::sendEvent(at, &e);
        }
        shell_testing::pump();
    }
    // Whether the focus is in the control (a grid: in its view or edit).
    static bool focusIn(rt::Window* w, const char* name)
    {
        QWidget* c = control(w, QString::fromLatin1(name));
        return focus() && (focus() == c || c->isAncestorOf(focus()));
    }
    // Keys at a person's pace into whatever has the focus, then key.
    static void byHand(const QString& text, int key = 0)
    {
        testing_support::textByHand(text, key);
        if (key != 0) shell_testing::pump();
    }
    // Keys typed into an edit of the active window, then Enter.
    static void keysInto(rt::Window* w, const char* edit, const QString& text)
    {
        ASSERT_TRUE(testing_support::activate(w));
        auto* e = control<QLineEdit>(w, QString::fromLatin1(edit));
        e->setFocus();
        e->selectAll();
        textOnFocus(text);
        keyOnFocus(Qt::Key_Return);
    }

    rt::Window* openSale() { return command(QStringLiteral("商品外卖（Ｙ）"), QStringLiteral("w_sales_pos")); }

    // Enter on a new line of the counter sale; in the goods lookup, the
    // code and Enter, then Enter on the row it narrowed to; the quantity.
    void sell(rt::Window* sale, const QString& code, const QString& quantity)
    {
        press(sale, QStringLiteral("cb_6"));
        rt::DataWindow* lines = grid(sale);
        const long row = lines->RowCount();
        onResponse([code](rt::Window* lookup) {
            keysIn(lookup, code, Qt::Key_Return);
            keysIn(lookup, {}, Qt::Key_Return);
        });
        ASSERT_TRUE(windowFocusIn(sale, "dw_1"));
        keysIn(sale, {}, Qt::Key_Return);
        ASSERT_EQ(lines->GetItemString(row, QStringLiteral("bianhao")), code);
        ASSERT_EQ(typeInto(*lines, row, QStringLiteral("shu"), quantity), 1);
    }
    // 结帐 on the card: its password, then the receipt question.
    void payByCard(rt::Window* sale, const QString& card)
    {
        onResponse([card](rt::Window* dialog) {
            EXPECT_EQ(textOf(dialog, QStringLiteral("sle_1")), card);
            type(dialog, QStringLiteral("sle_2"), QStringLiteral("123"));
            press(dialog, QStringLiteral("cb_1"));
        });
        dialogs().expectReceiptQuestion(QStringLiteral("消费成功"), false);
        press(sale, QStringLiteral("cb_1"));
    }

    // 会员消费 for the card, opened from the entry desk's 消费.
    rt::Window* openConsumption(const QString& card)
    {
        rt::Window* entry = command(QStringLiteral("会员进场（Z）"), QStringLiteral("w_member_login_out"));
        if (!entry) return nullptr;
        keysInto(entry, "sle_1", card);
        press(entry, QStringLiteral("cb_5"));
        shell_testing::pump();
        return rt::findWindow(QStringLiteral("w_out"));
    }
    // A goods code typed into the consumption's new line, Enter, the quantity.
    static void consume(rt::Window* out, const QString& code, const QString& quantity)
    {
        rt::DataWindow* lines = grid(out);
        const long row = lines->RowCount();
        ASSERT_EQ(typeInto(*lines, row, QStringLiteral("bianhao"), code), 1);
        ASSERT_TRUE(testing_support::activate(out));
        // Typed by hand: the Enter a while after the code.
        shell_testing::pump(testing_support::kPersonsGapMs);
        keyOnFocus(Qt::Key_Return);
        ASSERT_EQ(lines->GetItemString(row, QStringLiteral("name")).isEmpty(), false);
        ASSERT_EQ(typeInto(*lines, row, QStringLiteral("shu"), quantity), 1);
        shell_testing::pump();
    }

    static qint64 balance(const QString& card)
    {
        return one(QStringLiteral("SELECT 卡余额 FROM member_card WHERE 会员卡号 = ?"), {card}).toLongLong();
    }
    // The booked lines, "buyer:goods×quantity" in the order booked.
    static QString booked()
    {
        return one(QStringLiteral("SELECT group_concat(ifnull(b_2, '-') || ':' || bianhao || '×' || shu, ',') FROM "
                                  "(SELECT * FROM sale_line ORDER BY rowid)"));
    }
};

} // namespace

namespace {

// Goods whose codes hold one another, as a scanner reads them.
class Scans : public Desks {
protected:
    void SetUp() override
    {
        Desks::SetUp();
        for (const auto& [code, name, fen] :
             {std::tuple{"0101", "商品甲", 100}, {"101", "商品乙", 350}, {"1010", "商品丙", 850}}) {
            addGoods(QString::fromLatin1(code), QString::fromUtf8(name), 200);
            exec(QStringLiteral("UPDATE goods SET 预售价 = ?, 折扣 = 10000 WHERE 商品编号 = ?"),
                 {fen, QString::fromLatin1(code)});
        }
    }
    // 商品外卖 for a walk-in, its first line made, the window active.
    rt::Window* walkInSale()
    {
        rt::Window* sale = openSale();
        if (!sale) return nullptr;
        press(sale, QStringLiteral("rb_3"));
        press(sale, QStringLiteral("cb_6"));
        return testing_support::activate(sale) ? sale : nullptr;
    }
    // A code and Enter as a scanner sends them, at full speed to the focus.
    static void scan(const QString& code)
    {
        testing_support::scanOnFocus(code);
        shell_testing::pump();
    }
    // The stored lines, "code|price|quantity|amount" in fen, in the order booked.
    static QString stored()
    {
        return one(QStringLiteral("SELECT group_concat(bianhao || '|' || jia || '|' || shu || '|' || jine, ',') FROM "
                                  "(SELECT * FROM sale_line ORDER BY rowid)"));
    }
};

} // namespace

namespace {

// A member's goods at either desk: 0101 on the first line, the desk active.
class MemberScans : public Scans {
protected:
    // A card reader's read: the number and Enter, 1 ms a key, then the pause
    // before the next.
    static void read(const QString& no)
    {
        testing_support::keysAtPace(no + QLatin1Char('\r'), 1);
        testing_support::runFor(kit::kScanHoldMs + 20);
    }
    static void person(const QString& keys) { testing_support::keysAtPace(keys, testing_support::kPersonsGapMs); }
    static QLineEdit* edit(rt::Window* w, const char* name) { return control<QLineEdit>(w, QString::fromLatin1(name)); }
    struct Desk {
        const char* name;
        std::function<rt::Window*()> open;
        std::function<void(rt::Window*)> pay;
        const char* button; // one that does nothing when it has the focus
    };
    std::vector<Desk> desks()
    {
        return {
            {"商品外卖",
             [this]() -> rt::Window* {
                 rt::Window* sale = openSale();
                 if (!sale) return nullptr;
                 keysInto(sale, "sle_1", kZhang);
                 press(sale, QStringLiteral("cb_6"));
                 EXPECT_TRUE(testing_support::activate(sale));
                 scan(QStringLiteral("0101"));
                 return sale;
             },
             [this](rt::Window* sale) { payByCard(sale, kZhang); }, "cb_2"},
            {"入场购物",
             [this]() -> rt::Window* {
                 // For the member who entered last, from the entry desk.
                 rt::Window* entry = command(QStringLiteral("会员进场（Z）"), QStringLiteral("w_member_login_out"));
                 if (!entry) return nullptr;
                 if (one(QStringLiteral("SELECT count(*) FROM entry_log")) == "0") {
                     keysInto(entry, "sle_1", kZhang);
                     byHand(QStringLiteral("123"), Qt::Key_Return);
                     byHand(QStringLiteral("A01"), Qt::Key_Return);
                 }
                 press(entry, QStringLiteral("cb_6"));
                 shell_testing::pump();
                 rt::Window* sale = rt::findWindow(QStringLiteral("w_member_jinchangDxiaofei"));
                 if (!sale) return nullptr;
                 // An entry desk opened afresh sells to nobody yet (the
                 // member entered earlier): the card is read at the desk.
                 if (edit(sale, "sle_1")->text().isEmpty()) keysInto(sale, "sle_1", kZhang);
                 press(sale, QStringLiteral("cb_6"));
                 EXPECT_TRUE(testing_support::activate(sale));
                 scan(QStringLiteral("0101"));
                 return sale;
             },
             [this](rt::Window* sale) { payByCard(sale, kZhang); }, "cb_2"},
            {"会员消费",
             [this]() -> rt::Window* {
                 rt::Window* out = openConsumption(kZhang);
                 if (out) consume(out, QStringLiteral("0101"), QStringLiteral("1"));
                 return out;
             },
             [](rt::Window* out) {
                 onResponse([](rt::Window* pay) {
                     type(pay, QStringLiteral("sle_car_pass"), QStringLiteral("123"));
                     press(pay, QStringLiteral("cb_2"));
                 });
                 press(out, QStringLiteral("cb_2"));
             },
             "cb_1"},
        };
    }
    // A box as the window system shows one: while it is up it holds the
    // keyboard, and its button takes Enter.
    static void underARealBox(const std::function<void()>& act)
    {
        QMessageBox box(QApplication::activeWindow());
        box.setText(QStringLiteral("stands for the box"));
        box.setStandardButtons(QMessageBox::Ok);
        box.show();
        // The window system makes it active at once; offscreen it is told.
        QApplication::setActiveWindow(&box);
        box.button(QMessageBox::Ok)->setFocus();
        ASSERT_TRUE(box.isAncestorOf(focus()));
        act();
        EXPECT_FALSE(box.isVisible());
    }
};

} // namespace
