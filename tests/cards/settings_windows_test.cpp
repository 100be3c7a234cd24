// The settings windows show what is stored and save all of it or none.
#include "cards_fixture.h"

#include "support/keys.h"

#include "cards/club_settings.h"
#include "club/amounts.h"
#include "club/redemption.h"
#include "runtime/dw/datawindow.h"
#include "runtime/window.h"
#include "support/keys.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>

using testing_support::control;
using testing_support::press;
using testing_support::type;

namespace {

// Works the settings windows through their controls and compares the screen with the rows behind
// it. A typical test prepares rows, opens the window, edits, queues the message boxes it expects,
// presses a save button and then reads the table back as one line of text. The same pattern is run
// with bad input, missing rows or refused writes, where the rows must stay as they were. Message
// boxes are queued before the press that raises them, and tests that check or use the keyboard
// focus activate the window first.
class SettingsWindows : public cards_testing::CardsTest {
protected:
    static QString points()
    {
        // The rows come in the order basis, pair_1, pair_2, value_3, each as switch:amount:basis
        // with "-" for NULL. The expected texts name no part, so they are read by position.
        return one(QStringLiteral("SELECT group_concat(ifnull(switch, '-') || ':' || ifnull(amount, '-') || ':' || "
                                  "ifnull(basis, '-'), ' ') FROM (SELECT * FROM points_setting ORDER BY part)"));
    }
    static QString reminders()
    {
        // Entries 1 to 5 by position, each as switch:threshold, with "-" for a threshold that is
        // NULL.
        return one(QStringLiteral("SELECT group_concat(switch || ':' || ifnull(threshold, '-'), ' ') "
                                  "FROM (SELECT * FROM reminder_setting ORDER BY entry)"));
    }
};

TEST_F(SettingsWindows, ThePointsWindowShowsTheStoredValuesAndSavesThemAsAWhole)
{
    exec(QStringLiteral("UPDATE points_setting SET switch = 't', amount = 5000 WHERE part = 'pair_1'"));
    // With no basis stored the window falls back to rb_2, and the save below writes that choice
    // out as 消费.
    exec(QStringLiteral("UPDATE points_setting SET basis = NULL WHERE part = 'basis'"));
    rt::Window* w = rt::openWindow(QStringLiteral("w_card_jifen_setup"));
    ASSERT_TRUE(w);
    auto box = [&](const char* n) { return control<QCheckBox>(w, QString::fromLatin1(n)); };
    EXPECT_TRUE(box("cbx_1")->isChecked());
    EXPECT_FALSE(box("cbx_2")->isChecked());
    EXPECT_TRUE(control<QRadioButton>(w, QStringLiteral("rb_2"))->isChecked());
    EXPECT_EQ(control<QLineEdit>(w, QStringLiteral("em_1"))->text(), "50");

    // Both ticks are turned over but only em_2 is typed into, so the save must also carry the
    // untouched 50 yuan of em_1 along: 5000 stays and "10" becomes 1000.
    box("cbx_1")->setChecked(false);
    box("cbx_2")->setChecked(true);
    type(w, QStringLiteral("em_2"), QStringLiteral("10"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("设置成功！"));
    press(w, QStringLiteral("cb_save"));
    EXPECT_EQ(points(), "-:-:消费 f:5000:- t:1000:- -:0:-");

    // A failed write: nothing of the save stays, and the window says so.
    exec(QStringLiteral("DELETE FROM points_setting WHERE part = 'basis'"));
    box("cbx_1")->setChecked(true);
    dialogs().expectBox(QStringLiteral("警告"), QStringLiteral("设置失败，请重新设置！"));
    press(w, QStringLiteral("cb_save"));
    EXPECT_EQ(points(), "f:5000:- t:1000:- -:0:-");
    EXPECT_FALSE(w->isClosed());

    // A load shows exactly what is stored: a tick of a stored "f" goes.
    // 关闭 drops the tick not stored without a question.
    press(w, QStringLiteral("cb_2"));
    EXPECT_TRUE(w->isClosed());
    rt::Window* again = rt::openWindow(QStringLiteral("w_card_jifen_setup"));
    ASSERT_TRUE(again);
    EXPECT_FALSE(control<QCheckBox>(again, QStringLiteral("cbx_1"))->isChecked());
    EXPECT_TRUE(control<QCheckBox>(again, QStringLiteral("cbx_2"))->isChecked());
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

// A value typed into a value field and the program left: the question's
// default (是, what Enter answers) saves the value typed, not the one
// stored before.
TEST_F(SettingsWindows, ThePointsWindowsCloseQuestionSavesTheValueTyped)
{
    // All three amounts start at the same value, so a save that missed the typing would leave 5000
    // where 1250 is expected.
    exec(QStringLiteral("UPDATE points_setting SET amount = 5000 WHERE part IN ('pair_1', 'pair_2', 'value_3')"));
    for (const auto& [field, part] : {std::pair{"em_1", "pair_1"}, {"em_2", "pair_2"}, {"em_3", "value_3"}}) {
        SCOPED_TRACE(field);
        rt::Window* w = rt::openWindow(QStringLiteral("w_card_jifen_setup"));
        ASSERT_TRUE(w);
        // Text is sent to whatever holds the keyboard focus, and a widget only gets that in an
        // active window.
        ASSERT_TRUE(testing_support::activate(w));
        auto* edit = control<QLineEdit>(w, QString::fromLatin1(field));
        edit->setFocus();
        edit->selectAll();
        // Replaces the selected text and leaves the focus in the edit. Closing must therefore pick
        // up a value that no change of focus has confirmed yet.
        testing_support::textOnFocus(QStringLiteral("12.5"));
        // The boxes are expected in this order: the question about unsaved work, answered with
        // button 1, then the report of the save that this answer starts.
        dialogs().expectBox(QStringLiteral("保存数据"), rt::unsavedWorkQuestion(w, true), 1);
        dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("设置成功！"));
        EXPECT_TRUE(rt::closeWindows({w}));
        // Guards the index below: the size is unsigned, so subtracting 2 from a smaller one would
        // wrap round.
        ASSERT_GE(dialogs().shown().size(), 2u);
        // The report of success is the last box, so the question is the one before it. Counting
        // from the end also holds in later passes, whatever boxes were shown earlier.
        EXPECT_EQ(dialogs().shown()[dialogs().shown().size() - 2].defaultButton, 1);
        EXPECT_TRUE(w->isClosed());
        EXPECT_EQ(one(QStringLiteral("SELECT amount FROM points_setting WHERE part = ?"), {QString::fromLatin1(part)}),
                  "1250");
        // Puts the amount back to 5000, so every pass starts from the same rows.
        exec(QStringLiteral("UPDATE points_setting SET amount = 5000 WHERE part = ?"), {QString::fromLatin1(part)});
    }
}

TEST_F(SettingsWindows, TheFullPointsWindowSavesSilentlyFromItsRulesPage)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_b_jf_setup"));
    ASSERT_TRUE(w);
    // rb_1 is the choice stored as 储值, the counterpart of the 消费 that rb_2 stands for.
    control<QRadioButton>(w, QStringLiteral("rb_1"))->setChecked(true);
    type(w, QStringLiteral("em_1"), QStringLiteral("20"));
    // No box is queued here: unlike the smaller points window, this one reports nothing when a
    // save succeeds. A refused amount is still reported, as the next save shows.
    press(w, QStringLiteral("cb_save"));
    EXPECT_EQ(points(), "-:-:储值 f:2000:- f:0:- -:0:-");
    type(w, QStringLiteral("em_1"), QStringLiteral("二十"));
    dialogs().expectBox(QStringLiteral("提示"),
                        QStringLiteral("最低积分金额“二十”不正确：须为数字，最多两位小数，须在 0 到 "
                                       "999999999999999.99 之间，请重新输入"));
    press(w, QStringLiteral("cb_save"));
    EXPECT_EQ(points(), "-:-:储值 f:2000:- f:0:- -:0:-");
}

// An amount is refused as typed, never rounded to the fen or stored below
// zero: the save stores nothing and the focus is back on the amount.
TEST_F(SettingsWindows, ThePointsWindowRefusesANegativeOrFinerThanFenAmount)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_card_jifen_setup"));
    ASSERT_TRUE(w);
    ASSERT_TRUE(testing_support::activate(w));
    // Types as a user would: focus, select all, delete, then the new text, so nothing of the old
    // value is left. Returns the edit for comparing it with the focus later.
    const auto typeInto = [&](const char* edit, const QString& text) {
        auto* e = control<QLineEdit>(w, QString::fromLatin1(edit));
        e->setFocus();
        e->selectAll();
        testing_support::keyOnFocus(Qt::Key_Delete);
        testing_support::textOnFocus(text);
        return e;
    };
    const QString before = points();
    // Each row breaks one rule: a minus sign, or more than two decimals. -0.01 has a valid number
    // of decimals and is refused for its sign alone; 0.015 yuan would be one and a half fen.
    const struct {
        const char *edit, *typed, *box;
    } refused[] = {
        {"em_1", "-5", "最低积分金额“-5”不正确：不能为负数，请重新输入"},
        {"em_2", "0.015", "每积一分金额“0.015”不正确：最多两位小数，请重新输入"},
        {"em_3", "12.345", "积分值三“12.345”不正确：最多两位小数，请重新输入"},
        {"em_2", "-0.01", "每积一分金额“-0.01”不正确：不能为负数，请重新输入"},
    };
    for (const auto& [edit, typed, box] : refused) {
        SCOPED_TRACE(typed);
        QLineEdit* e = typeInto(edit, QString::fromUtf8(typed));
        dialogs().expectBox(QStringLiteral("提示"), QString::fromUtf8(box));
        press(w, QStringLiteral("cb_save"));
        EXPECT_EQ(points(), before);
        // Pressing the button must leave the user in the field at fault, not on the button or in
        // the first edit.
        EXPECT_EQ(QApplication::focusWidget(), e);
        // A valid amount replaces the refused one; otherwise the next pass could be stopped by
        // this field instead of its own.
        typeInto(edit, QStringLiteral("1"));
    }
    // A third decimal of 0 is still the fen.
    typeInto("em_2", QStringLiteral("12.340"));
    // 12.340 yuan is exactly 1234 fen, so the save goes through although three decimals were
    // typed.
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("设置成功！"));
    press(w, QStringLiteral("cb_save"));
    EXPECT_EQ(one(QStringLiteral("SELECT amount FROM points_setting WHERE part = 'pair_2'")), "1234");
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

TEST_F(SettingsWindows, TheFullPointsWindowsTabKeepsItsMarginsAndTheGridsFollowIt)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_b_jf_setup"));
    ASSERT_TRUE(w);
    auto* tab = control<QWidget>(w, QStringLiteral("tab_1"));
    auto* without = control<QWidget>(w, QStringLiteral("dw_2"));
    auto* with = control<QWidget>(w, QStringLiteral("dw_3"));
    auto* frame = control<QWidget>(w, QStringLiteral("gb_op_2"));
    // The gaps from the tab to the window's right and bottom edges, and from the tab's bottom to
    // that of the frame. QRect's right() and bottom() lie one pixel inside the true edge, which
    // does no harm because the values are only compared with each other.
    const auto margins = [&] {
        return std::tuple{w->width() - tab->geometry().right(), w->height() - tab->geometry().bottom(),
                          frame->geometry().bottom() - tab->geometry().bottom()};
    };
    const auto [right, bottom, below] = margins();
    // Taken once before any resizing, so both passes are measured against the opening layout and
    // an error cannot build up from one to the next.
    const QSize tab0 = tab->size(), without0 = without->size(), with0 = with->size();
    const QSize window0 = w->size();
    // Doubled: a proportional margin would double too; then back again.
    for (const QSize grow : {window0, QSize(0, 0)}) {
        SCOPED_TRACE(grow.width());
        w->resize(window0 + grow);
        // Lets pending layout work finish before the geometry is read.
        QApplication::processEvents();
        const auto [r, b, f] = margins();
        EXPECT_NEAR(r, right, 1);
        EXPECT_NEAR(b, bottom, 1);
        EXPECT_NEAR(f, below, 1);
        const QSize tabGrowth = tab->size() - tab0;
        // Both grids take over the tab's growth in height, but only dw_3 takes the growth in
        // width; dw_2 keeps the width it opened with. One pixel is allowed for rounding.
        EXPECT_NEAR(without->height() - without0.height(), tabGrowth.height(), 1);
        EXPECT_NEAR(with->height() - with0.height(), tabGrowth.height(), 1);
        EXPECT_NEAR(without->width(), without0.width(), 1);
        EXPECT_NEAR(with->width() - with0.width(), tabGrowth.width(), 1);
        // If the window had not grown at all, every difference above would hold with zeros. The
        // doubled pass must therefore give the tab more than half of the added width; the pass
        // back to the old size adds nothing and is skipped.
        if (!grow.isEmpty()) {
            EXPECT_GT(tabGrowth.width(), grow.width() / 2);
        }
    }
}

// The goods page works the same for both kinds of points: what a unit of a
// goods earns at the check-out (the default) and what a redeemable item takes.
TEST_F(SettingsWindows, TheGoodsPageGivesAndTakesTheGoodsPointsOneCommitEach)
{
    // In each table P1 starts without points and P2 with 500, which is 5 points. "Without" is NULL
    // for goods and 0 for redeemable goods.
    exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 单品积分) VALUES "
                        "('g1', 'P1', '毛巾', NULL), ('g2', 'P2', '水杯', 500)"));
    exec(QStringLiteral("INSERT INTO redeemable_goods (id, bianhao, name, points_needed) VALUES "
                        "('r1', 'P1', '毛巾', 0), ('r2', 'P2', '水杯', 500)"));
    // One pass per kind of points: the radio button that selects it, and the table and columns
    // where the result is checked.
    const struct Kind {
        const char *radio, *table, *code, *points;
        const char* none; // what a goods without points stores
    } kinds[] = {
        {"rb_3", "goods", "商品编号", "单品积分", "-"},
        {"rb_4", "redeemable_goods", "bianhao", "points_needed", "0"},
    };
    rt::Window* w = rt::openWindow(QStringLiteral("w_b_jf_setup"));
    ASSERT_TRUE(w);
    auto* without = control<rt::DataWindow>(w, QStringLiteral("dw_2"));
    auto* with = control<rt::DataWindow>(w, QStringLiteral("dw_3"));
    EXPECT_EQ(without->RowCount(), 0); // read when the page is turned to
    auto* tab = control<QTabWidget>(w, QStringLiteral("tab_1"));
    // Turning to the page is what reads the goods; until then the grids are empty.
    tab->setCurrentIndex(1);
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.table);
        const auto stored = [&k] {
            return one(QStringLiteral("SELECT group_concat(%1 || ':' || ifnull(%2, '-'), ' ') FROM "
                                      "(SELECT * FROM %3 ORDER BY %1)")
                           .arg(QString::fromUtf8(k.code), QString::fromUtf8(k.points), QString::fromUtf8(k.table)));
        };
        // A null pointer stands for "no points" and is written in the way of the current kind:
        // expected("275", nullptr) is "P1:275 P2:-" for goods and "P1:275 P2:0" for redeemable
        // goods.
        const auto expected = [&k](const char* p1, const char* p2) {
            return QStringLiteral("P1:%1 P2:%2")
                .arg(QString::fromUtf8(p1 ? p1 : k.none), QString::fromUtf8(p2 ? p2 : k.none));
        };
        // The radio button reloads both grids from the other table: dw_2 lists what has no points,
        // dw_3 what has some.
        press(w, QString::fromLatin1(k.radio));
        ASSERT_EQ(without->RowCount(), 1);
        ASSERT_EQ(with->RowCount(), 1);
        EXPECT_EQ(without->GetItemString(1, QString::fromUtf8(k.code)), "P1");
        press(w, QStringLiteral("cb_save")); // the rules are not on this page

        // 0.5 is turned away like an empty text, zero and letters, although it could be held in
        // hundredths; 2.75 is accepted further down.
        for (const char* typed : {"", "0", "0.5", "abc"}) {
            type(w, QStringLiteral("em_4"), QString::fromUtf8(typed));
            dialogs().expectBox(QStringLiteral("提示："), QStringLiteral("请录入积分 ..."));
            press(w, QStringLiteral("cb_1"));
        }
        EXPECT_EQ(stored(), expected(nullptr, "500"));
        // Points to the hundredth, stored in hundredths.
        type(w, QStringLiteral("em_4"), QStringLiteral("2.75"));
        press(w, QStringLiteral("cb_1"));
        EXPECT_EQ(stored(), expected("275", "500"));
        // P1 has moved from the list without points to the list with them, which now holds both
        // goods.
        EXPECT_EQ(without->RowCount(), 0);
        ASSERT_EQ(with->RowCount(), 2);
        press(w, QStringLiteral("cb_1")); // no goods left without points: nothing
        EXPECT_EQ(stored(), expected("275", "500"));
        // Row 2 is P2, the goods whose points the next button is to take away.
        with->SetRow(2);
        if (QString::fromUtf8(k.table) == QLatin1String("redeemable_goods")) {
            // A redeemable item always takes points: the club refuses to
            // take them away, as the redeemable goods window refuses it.
            dialogs().expectBox(QStringLiteral("提示"), club::kPointsNeededRefusal);
            press(w, QStringLiteral("cb_2"));
            EXPECT_EQ(stored(), expected("275", "500"));
            EXPECT_EQ(with->RowCount(), 2);
            // A write that fails is reported.
            exec(QStringLiteral("UPDATE redeemable_goods SET points_needed = 0 WHERE bianhao = 'P2'"));
            // The row was changed behind the window's back, so the page is turned away and back to
            // read it again. P2 then stands in the list without points and gives cb_1 something to
            // write.
            tab->setCurrentIndex(0);
            tab->setCurrentIndex(1);
            ASSERT_EQ(without->RowCount(), 1);
            refuse("UPDATE", k.table);
            type(w, QStringLiteral("em_4"), QStringLiteral("3"));
            dialogs().expectBox(QStringLiteral("警告"), QStringLiteral("设置失败，请重新设置！"));
            press(w, QStringLiteral("cb_1"));
            // P2 keeps the 0 set directly in the table: neither the typed 3 points nor an open
            // transaction may remain after the refused write.
            EXPECT_EQ(stored(), expected("275", nullptr));
            EXPECT_EQ(testing_support::openTransaction(), QString());
            allowAll();
            // The steps below take points away successfully, which this kind does not allow, so
            // they run for goods only.
            continue;
        }
        press(w, QStringLiteral("cb_2"));
        EXPECT_EQ(stored(), expected("275", nullptr));
        // With its points gone, P2 is back in the list of goods without points.
        EXPECT_EQ(without->GetItemString(1, QString::fromUtf8(k.code)), "P2");

        // P1 is the only goods still in dw_3, so this press aims at it; the write is refused and
        // its 275 must stay.
        refuse("UPDATE", k.table);
        dialogs().expectBox(QStringLiteral("警告"), QStringLiteral("设置失败，请重新设置！"));
        press(w, QStringLiteral("cb_2"));
        EXPECT_EQ(stored(), expected("275", nullptr));
        EXPECT_EQ(testing_support::openTransaction(), QString());
        // Lifts the refusal, so the next kind starts with writes allowed.
        allowAll();
    }
}

TEST_F(SettingsWindows, TheReminderWindowSavesAllEntriesOrNone)
{
    exec(QStringLiteral("UPDATE reminder_setting SET switch = 't', threshold = 3 WHERE entry = 2"));
    rt::Window* w = rt::openWindow(QStringLiteral("w_b_tx_setup"));
    // The window is activated because the end of the test asks which edit has the focus.
    ASSERT_TRUE(w && testing_support::activate(w));
    EXPECT_TRUE(control<QCheckBox>(w, QStringLiteral("cbx_2"))->isChecked());
    EXPECT_EQ(control<QLineEdit>(w, QStringLiteral("em_2"))->text(), "3");
    control<QCheckBox>(w, QStringLiteral("cbx_4"))->setChecked(true);
    // Entry 4 keeps only its switch: the 5 typed here does not reach the row, which ends as "t:-".
    // The emptied em_5 is stored as NULL, and the untouched entries keep 7, 3 and 100.
    type(w, QStringLiteral("em_4"), QStringLiteral("5"));
    type(w, QStringLiteral("em_5"), QString());
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("设置成功！"));
    press(w, QStringLiteral("cb_3"));
    const QString saved = reminders();
    EXPECT_EQ(saved, "f:7 t:3 f:100 t:- f:-");

    // A text that is no number of days is refused before anything is
    // written, in the keyboard's edit.
    type(w, QStringLiteral("em_1"), QStringLiteral("x"));
    // A valid change beside the bad text: had anything been written, the last entry would have
    // turned from f to t.
    control<QCheckBox>(w, QStringLiteral("cbx_5"))->setChecked(true);
    dialogs().expectBox(QStringLiteral("提示"),
                        QStringLiteral("会员生日提醒“x”不正确：须为整数，须在 0 到 365 之间，请重新输入"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(reminders(), saved);
    EXPECT_EQ(QApplication::focusWidget(), control<QLineEdit>(w, QStringLiteral("em_1")));
}

TEST_F(SettingsWindows, TheReceiptWindowStoresTheHeadingsAndStaysOpenOnFailure)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_b_print_setup"));
    ASSERT_TRUE(w);
    auto* dw = control<rt::DataWindow>(w, QStringLiteral("dw_1"));
    ASSERT_EQ(dw->RowCount(), 1);
    // Every column shows in the window, the switch at the end too.
    w->show();
    // Column positions and the viewport width are only meaningful once the window has been shown
    // and laid out.
    QCoreApplication::processEvents();
    auto* view = dw->findChild<QTableView*>();
    ASSERT_TRUE(view);
    const int last = view->model()->columnCount() - 1;
    // The left edge of the last column plus its width is its right edge; lying within the viewport
    // means that no scrolling is needed to reach the switch.
    EXPECT_LE(view->columnViewportPosition(last) + view->columnWidth(last), view->viewport()->width());
    dw->SetItem(1, QStringLiteral("title_1"), QStringLiteral("健身会所"));
    // The check-out's receipt switch is edited with the headings; delivered on.
    EXPECT_EQ(dw->GetItemString(1, QStringLiteral("receipt_switch")), "t");
    dw->SetItem(1, QStringLiteral("receipt_switch"), QStringLiteral("f"));
    // No box is expected: a successful save is shown by the window closing itself.
    press(w, QStringLiteral("cb_save"));
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(one(QStringLiteral("SELECT receipt_switch FROM receipt_print_setting")), "f");
    // Reads the row again into the shared settings, which shows that the new heading reaches the
    // code that uses them.
    cards::f_print();
    EXPECT_EQ(cards::clubSettings().receipt_title[0], "健身会所");

    // Makes every update of the receipt row fail inside the database, so the window meets a write
    // error although the input is valid.
    exec(QStringLiteral("CREATE TRIGGER no_titles BEFORE UPDATE ON receipt_print_setting "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    rt::Window* again = rt::openWindow(QStringLiteral("w_b_print_setup"));
    ASSERT_TRUE(again);
    control<rt::DataWindow>(again, QStringLiteral("dw_1"))->SetItem(1, QStringLiteral("title_2"), QStringLiteral("x"));
    dialogs().expectBoxPrefix(QStringLiteral("数据储存错误"), QString());
    press(again, QStringLiteral("cb_save"));
    // The window stays open so the typed heading is not lost, while the row still has its old
    // title_2 and no transaction is left open.
    EXPECT_FALSE(again->isClosed());
    EXPECT_EQ(one(QStringLiteral("SELECT title_2 FROM receipt_print_setting")), "");
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

} // namespace
