// The pick lists and the dialogs that open them.
#include "cards_fixture.h"

#include "support/grid.h"

#include "admin/admin.h"
#include "runtime/dw/datawindow.h"
#include "runtime/window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

using testing_support::onResponse;
using testing_support::press;
using testing_support::textOf;
using testing_support::type;

namespace {

// Drives the card pick lists and the dialogs around them as a user would, over two stored cards,
// 00000001 and 00000002. A response window hands its result to the caller, so a test first queues
// with onResponse what is to happen inside the window and then opens it. An ordinary window is
// opened directly and worked through its named controls. The tests check what comes back to the
// caller, which window follows, and whether a dialog closes or stays.
class Pickers : public cards_testing::CardsTest {
protected:
    void SetUp() override
    {
        CardsTest::SetUp();
        addCard(QStringLiteral("00000001"), 0, QStringLiteral("启用"), QStringLiteral("张三"));
        addCard(QStringLiteral("00000002"), 0, QStringLiteral("启用"), QStringLiteral("李四"));
    }
    static rt::DataWindow* list(rt::Window* w)
    {
        return testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"));
    }
    static void key(QWidget* w, int k)
    {
        // The event can live on the stack: sendEvent delivers it before returning and does not
        // take ownership, which postEvent would.
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    }
};

} // namespace

// Asked for a card number, both pickers hand back the card number for
// either gesture; Esc and a click outside the rows hand back nothing.
TEST_F(Pickers, AChoiceHandsBackTheCardNumber)
{
    for (const char* cls : {"w_consumer_ziliao_list_search", "w_member_card_ziliao_list_search"}) {
        SCOPED_TRACE(cls);
        // The handler has to be queued before openResponse, because the result is only there once
        // the window has been answered. Choosing row 2 here and row 1 below gives the two gestures
        // different answers, so a fixed or left-over result would show.
        onResponse([](rt::Window* w) {
            testing_support::clickRow(*list(w), 2);
            testing_support::pressKey(*list(w), Qt::Key_Return);
        });
        EXPECT_EQ(rt::openResponse(QString::fromLatin1(cls)).toString(), "00000002");
        onResponse([](rt::Window* w) {
            // Row 0 is the heading. A double click there must leave the window open, or the double
            // click on row 1 would have no list to work on.
            testing_support::doubleClickItem(*list(w), 0, QStringLiteral("会员卡号_t"));
            EXPECT_FALSE(w->isClosed());
            testing_support::doubleClickRow(*list(w), 1);
        });
        EXPECT_EQ(rt::openResponse(QString::fromLatin1(cls)).toString(), "00000001");
        // Giving up returns an invalid QVariant rather than an empty text, so a caller can tell it
        // from a choice by isValid() alone.
        onResponse([](rt::Window* w) { key(list(w), Qt::Key_Escape); });
        EXPECT_FALSE(rt::openResponse(QString::fromLatin1(cls)).isValid());
    }
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

TEST_F(Pickers, AnEmptyListPicksNothing)
{
    // Removes both cards from SetUp, so Enter finds no row to hand back and must leave the window
    // open. The handler then closes the window itself, which ends the openResponse call without a
    // value.
    exec(QStringLiteral("DELETE FROM member_card"));
    onResponse([](rt::Window* w) {
        testing_support::pressKey(*list(w), Qt::Key_Return);
        EXPECT_FALSE(w->isClosed());
        w->closeWindow();
    });
    EXPECT_FALSE(rt::openResponse(QStringLiteral("w_member_card_ziliao_list_search")).isValid());
}

TEST_F(Pickers, TheCountSearchHandsThePickedCardToTheMoneyWindow)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_member_card_count_search"));
    ASSERT_TRUE(w);
    // The leading blank makes an untouched field recognisable: if the search trimmed or rewrote
    // the text after an empty answer, " 123" would not survive.
    type(w, QStringLiteral("sle_1"), QStringLiteral(" 123"));
    onResponse([](rt::Window* p) { p->closeWindow(); }); // nothing chosen
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(textOf(w, QStringLiteral("sle_1")), " 123");
    onResponse([](rt::Window* p) { testing_support::doubleClickRow(*list(p), 2); });
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(textOf(w, QStringLiteral("sle_1")), "00000002");
    // The search closes itself and leaves the money window open, so the test looks that one up by
    // its class name. The picked number must have reached row 1 of its list.
    press(w, QStringLiteral("cb_1"));
    EXPECT_TRUE(w->isClosed());
    rt::Window* money = rt::findWindow(QStringLiteral("w_member_card_paymoney"));
    ASSERT_TRUE(money);
    EXPECT_EQ(textOf(money, QStringLiteral("st_3")), "卡上充值修改");
    EXPECT_EQ(list(money)->GetItemString(1, QStringLiteral("会员卡号")), "00000002");
    money->closeWindow();

    // The second search window takes the same button to a different money window, told apart by
    // its class and by the heading in st_3.
    w = rt::openWindow(QStringLiteral("w_member_card_count_search_out"));
    ASSERT_TRUE(w);
    press(w, QStringLiteral("cb_1"));
    money = rt::findWindow(QStringLiteral("w_member_card_money_out"));
    ASSERT_TRUE(money);
    EXPECT_EQ(textOf(money, QStringLiteral("st_3")), "会员取钱");
}

TEST_F(Pickers, TheInertDialogsOnlyClose)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_consumer_select_ziliao"));
    ASSERT_TRUE(w);
    type(w, QStringLiteral("sle_1"), QStringLiteral("x"));
    press(w, QStringLiteral("cb_1"));
    press(w, QStringLiteral("cb_3"));
    // F5 shows that not just any key closes the dialog; Esc, sent in the same way, does.
    key(w, Qt::Key_F5);
    EXPECT_FALSE(w->isClosed());
    key(w, Qt::Key_Escape);
    EXPECT_TRUE(w->isClosed());

    // This dialog is closed by its cb_2 button instead of Esc; cb_1 and cb_3 again do nothing to
    // it.
    w = rt::openWindow(QStringLiteral("w_cx_yuebiaodi"));
    ASSERT_TRUE(w);
    press(w, QStringLiteral("cb_1"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_FALSE(w->isClosed());
    press(w, QStringLiteral("cb_2"));
    EXPECT_TRUE(w->isClosed());
}

// The module's operator password dialog is the operator administration's.
TEST_F(Pickers, ThePasswordDialogIsReachedByItsClass)
{
    // openWindow finds a window by its class name, so the administration's classes are registered
    // before the dialog is asked for.
    admin::registerAdmin(rt::classes());
    rt::Window* w = rt::openWindow(QStringLiteral("w_member_card_paymoney_new"));
    ASSERT_TRUE(w);
    // All three edits must hide what is typed; the name streamed at the end tells which one
    // failed.
    for (const char* e : {"sle_1", "sle_2", "sle_3"})
        EXPECT_EQ(testing_support::control<QLineEdit>(w, QString::fromLatin1(e))->echoMode(), QLineEdit::Password) << e;
}
