/*
 * Covers the rights query, the about box, the splash window and the centring of windows. The
 * rights tests store rows and compare the answers of a direct call and of one through the class
 * registry. The window tests open a window by name, send it keys, clicks or timer events and check
 * whether it closed. Functions and windows registered by a test take the place of the loader and
 * the login.
 */
#include "admin_fixture.h"

#include "admin/f_window_center.h"
#include "admin/operator_records.h"
#include "runtime/units.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

using testing_support::press;
using testing_support::textOf;

namespace {

class Admin : public admin_testing::AdminTest { };

// A bare popup that has nothing but a name, enough to be opened as the login or moved by the
// centring.
class Fake : public rt::Window {
public:
    explicit Fake(const QString& name) : rt::Window(name, rt::WindowType::Popup) { }
};

} // namespace

TEST_F(Admin, RightsQueryAnswersOneOnlyForAStoredOne)
{
    rt::Transaction& t = rt::sqlca();
    // The awkward values are " 1" with a leading blank, which does not count as 1, an empty text,
    // and m_two stored twice as 1 and 0, where the single 1 is enough.
    const char* rows[][3] = {{"clerk", "m_add", "1"}, {"clerk", "m_upd", "0"}, {"clerk", "m_del", " 1"},
                             {"clerk", "m_qry", ""},  {"clerk", "m_two", "1"}, {"clerk", "m_two", "0"}};
    for (auto& r : rows)
        t.exec(QStringLiteral("INSERT INTO operator_right (u_id, item_name, item_text, abled) VALUES (?, ?, '', ?)"),
               {r[0], r[1], r[2]});
    t.commit();

    // The name matters: under "admin", set further down, every query is answered with 1 and the
    // stored rows would not be tested.
    rt::app().current_operator_name = QStringLiteral("clerk");
    struct Case {
        const char* item;
        int expected;
    };
    for (const Case& c :
         {Case{"m_add", 1}, Case{"m_upd", 0}, Case{"m_del", 0}, Case{"m_qry", 0}, Case{"m_none", 0}, Case{"m_two", 1}}) {
        EXPECT_EQ(admin::uf_get_qx(QStringLiteral("clerk"), QString::fromLatin1(c.item)), c.expected) << c.item;
        // The read ends with the query, found or not.
        EXPECT_FALSE(t.engineInTransaction()) << c.item;
    }
    EXPECT_EQ(admin::uf_get_qx(QStringLiteral("other"), QStringLiteral("m_add")), 0);

    // Asked inside a unit, it leaves the unit's writes to the unit.
    ASSERT_EQ(t.exec(QStringLiteral("INSERT INTO operator_right (u_id, item_name, item_text, abled) "
                                    "VALUES ('clerk', 'm_new', '', '1')")),
              0);
    // The row is not committed yet, but the query runs on the same connection and sees it. The
    // transaction must still be open afterwards, since a commit inside the query would make the
    // rollback below come too late.
    EXPECT_EQ(admin::uf_get_qx(QStringLiteral("clerk"), QStringLiteral("m_new")), 1);
    EXPECT_TRUE(t.engineInTransaction());
    t.rollback();
    EXPECT_EQ(admin::uf_get_qx(QStringLiteral("clerk"), QStringLiteral("m_new")), 0);

    rt::app().current_operator_name = QStringLiteral("admin");
    // Neither the operator nor the item is stored, so the 1 comes from the current operator's name
    // alone.
    EXPECT_EQ(admin::uf_get_qx(QStringLiteral("nobody"), QStringLiteral("anything")), 1);
    // Through the registry as other modules call it.
    EXPECT_EQ(rt::classes().call(QStringLiteral("uf_get_qx"), {QStringLiteral("x"), QStringLiteral("y")}).toInt(), 1);
}

TEST_F(Admin, AboutShowsTheStoredTextAndClosesOnItsKeys)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_about"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(textOf(w, QStringLiteral("st_8")), "系统管理员");
    // A key without a meaning here must leave the box open, which shows that Esc closes it and not
    // just any key.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(w, &other);
    EXPECT_FALSE(w->isClosed());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &esc);
    EXPECT_TRUE(w->isClosed());

    // Unreadable text: the box opens all the same; Enter on its button closes it.
    rt::sqlca().disconnect();
    w = rt::openWindow(QStringLiteral("w_about"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(textOf(w, QStringLiteral("st_8")), "");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(testing_support::control(w, QStringLiteral("cb_1")), &enter);
    EXPECT_TRUE(w->isClosed());
}

TEST_F(Admin, SplashRunsTheLoaderThenOpensTheLoginOnce)
{
    int loads = 0, logins = 0;
    rt::classes().addFunction(QStringLiteral("f_print"), [&](const QVariantList&) {
        ++loads;
        return QVariant();
    });
    rt::classes().addWindow(QStringLiteral("w_login"), [&] {
        ++logins;
        return new Fake(QStringLiteral("w_login"));
    });
    rt::Window* w = rt::openWindow(QStringLiteral("w_splash"));
    ASSERT_NE(w, nullptr);
    // Opening the window has already run the loader, while the login waits for a click or the
    // timer.
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(logins, 0);
    QWidget* picture = testing_support::control(w, QStringLiteral("p_face"));
    // The first click lands on the picture and the next two on the window, followed by a timer
    // event. Of these four triggers only one may open the login.
    for (int i = 0; i < 3; ++i) {
        QMouseEvent click(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(i == 0 ? picture : static_cast<QWidget*>(w), &click);
    }
    w->timer();
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(logins, 1);
    rt::classes().removeWindow(QStringLiteral("w_login"));
}

TEST_F(Admin, WindowCentringKeepsAtLeastOne)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const int sw = rt::pixelsToUnitsX(screen->geometry().width());
    const int sh = rt::pixelsToUnitsY(screen->geometry().height());

    Fake small(QStringLiteral("w_small"));
    small.resize(200, 100);
    ASSERT_EQ(admin::f_window_center(&small), 1);
    // Centring is half the screen less half the window, in units. The height of 100 pixels enters
    // as 400 units, 4 to a pixel: a screen 800 pixels high has 3200 units, so y is 1600 - 200 =
    // 1400 units, or 350 pixels. The tolerance absorbs about one pixel of rounding.
    EXPECT_NEAR(rt::pixelsToUnitsX(small.x()), int(sw * 0.5 - rt::pixelsToUnitsX(200) * 0.5), 5);
    EXPECT_NEAR(rt::pixelsToUnitsY(small.y()), int(sh * 0.5 - 400 * 0.5), 4);

    Fake wide(QStringLiteral("w_wide"));
    // At 50 pixels wider than the screen the centred position would be 25 pixels left of it; it is
    // held at 1 unit instead.
    wide.resize(screen->geometry().width() + 50, 100);
    ASSERT_EQ(admin::f_window_center(&wide), 1);
    EXPECT_EQ(wide.x(), 0); // 1 unit is less than a pixel
    EXPECT_GT(wide.y(), 0);

    EXPECT_EQ(admin::f_window_center(nullptr), -1);
}
