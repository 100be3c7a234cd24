/*
 * Runs two data-clearing windows through the same steps. It expects a tick in the goods box to
 * clear and disable the stock box, and OK to show a notice without adding a log row or closing the
 * window, which is left to cancel.
 */
#include "admin_fixture.h"

#include <QCheckBox>
#include <QKeyEvent>

using testing_support::control;
using testing_support::press;

namespace {

const QString kTitle = QStringLiteral("数据清除");
const QString kNothing = QStringLiteral("本系统不提供数据清除，没有清除任何数据。");

class DataClearing : public admin_testing::AdminTest { };

} // namespace

TEST_F(DataClearing, GoodsLocksStockAndOkClearsNothing)
{
    struct Form {
        const char* window;
        const char* ok;
        const char* cancel;
    };
    for (const Form f : {Form{"w_data_dele_all", "cb_ok", "cb_cancel"}, Form{"w_data_dele_all_asa", "cb_3", "cb_2"}}) {
        SCOPED_TRACE(f.window);
        rt::Window* w = rt::openWindow(QString::fromLatin1(f.window));
        ASSERT_NE(w, nullptr);
        auto* stock = control<QCheckBox>(w, QStringLiteral("cbx_kcs"));
        auto* goods = control<QCheckBox>(w, QStringLiteral("cbx_hp"));
        auto* other = control<QCheckBox>(w, QStringLiteral("cbx_1"));
        ASSERT_TRUE(stock && goods && other);
        EXPECT_EQ(w->findChildren<QCheckBox*>().size(), 16);
        stock->click();
        other->click();
        goods->click();
        EXPECT_FALSE(stock->isChecked());
        EXPECT_FALSE(stock->isEnabled());
        EXPECT_TRUE(other->isChecked());
        // The second click unticks goods, which enables stock again but does not bring back a
        // tick.
        goods->click();
        EXPECT_TRUE(stock->isEnabled());
        EXPECT_FALSE(stock->isChecked());

        // Counted before the press, so that a log row written by OK would show as a difference.
        const int rows = logRows();
        dialogs().expectBox(kTitle, kNothing);
        press(w, QString::fromLatin1(f.ok));
        EXPECT_EQ(logRows(), rows);
        EXPECT_FALSE(w->isClosed());
        press(w, QString::fromLatin1(f.cancel));
        EXPECT_TRUE(w->isClosed());
    }
}
