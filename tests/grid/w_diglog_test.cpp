/*
 * Drives a report window through the runtime: the fixture registers a small report class, opens it
 * by name under a clock it controls, and the tests then work its child controls or send it keys. A
 * query lands in the overridden query(), which asks of_get_period for the period and keeps both
 * the times and the answer, so the assertions see what a report would have read. The clock is read
 * at each call, which lets a test move time between opening and querying.
 */
#include "grid/uo_date_sec.h"
#include "runtime/core/transaction.h"
#include "grid/w_diglog.h"
#include "grid/wfc_u_dw.h"
#include "support/testenv.h"
#include "support/ui.h"
#include "runtime/object.h"
#include "runtime/units.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A report as the report windows will be: it counts its queries and reads
// the period when it runs.
class w_test_report : public grid::w_diglog {
public:
    w_test_report() : w_diglog(QStringLiteral("w_test_report")) { }
    int queries = 0, prints = 0;
    QDateTime start, end;
    bool accepted = false;

protected:
    void query() override
    {
        ++queries;
        // The answer is overwritten on each query, so a refused period shows as accepted falling
        // back to false after an earlier true.
        accepted = of_get_period(start, end);
    }
    void print() override { ++prints; }
};

class DialogBase : public testing_support::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The lambda captures the fixture, so TearDown has to clear it before the fixture is
        // destroyed.
        rt::serverClock() = [this] { return clock; };
        rt::classes().addWindow(QStringLiteral("w_test_report"), [] { return new w_test_report; });
        w = static_cast<w_test_report*>(rt::openWindow(QStringLiteral("w_test_report")));
        ASSERT_NE(w, nullptr);
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // Close while the test clock is still installed; a window the test has already closed with
        // Escape is left alone.
        if (w && !w->isClosed()) w->closeWindow();
        rt::serverClock() = nullptr;
        AppTest::TearDown();
    }
    void key(int k)
    {
        QKeyEvent e(QEvent::KeyPress, k, Qt::ShiftModifier);
        QApplication::sendEvent(w, &e);
    }
    template <class T> T* c(const char* name) { return testing_support::control<T>(w, QString::fromLatin1(name)); }
    QDateTime clock = QDateTime(QDate(2024, 1, 15), QTime(13, 0, 0));
    w_test_report* w = nullptr;
};

} // namespace

TEST_F(DialogBase, GridTakesTheGrowthAndButtonsKeepTheirCorner)
{
    auto* grid = c<QWidget>("dw_1");
    auto* query = c<QWidget>("uo_cb_1");
    auto* picker = c<QWidget>("uo_1");
    const QRect g = grid->geometry(), q = query->geometry(), p = picker->geometry();
    const int dx = rt::unitsToPixelsX(300), dy = rt::unitsToPixelsY(200);
    w->resize(w->width() + dx, w->height() + dy);
    QApplication::processEvents();
    // The grid's origin stays and its far corner moves by dx and dy, while the button keeps its
    // size and moves by the same amounts.
    EXPECT_EQ(grid->geometry(), g.adjusted(0, 0, dx, dy));
    EXPECT_EQ(query->geometry(), q.translated(dx, dy));
    EXPECT_EQ(picker->geometry(), p);
    EXPECT_EQ(c<QWidget>("gb_2")->width(), w->width());
    EXPECT_EQ(c<QWidget>("p_1")->geometry().right() + 1, w->width());
}

TEST_F(DialogBase, QueryRefreshesAFixedSectionsEndAndRefusesAReversedPeriod)
{
    auto* section = c<QComboBox>("ddlb_section");
    section->setCurrentText(QStringLiteral("本月"));
    // 13:00 on the 15th plus 12 hours is 01:00 on the 16th, so an end kept from the moment of
    // choosing would still name the 15th.
    clock = clock.addSecs(12 * 3600); // past midnight: the month of the query, to its day's end
    key(Qt::Key_F4);                  // Shift makes no difference
    ASSERT_EQ(w->queries, 1);
    EXPECT_TRUE(w->accepted);
    EXPECT_EQ(w->start, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    EXPECT_EQ(w->end, QDateTime(QDate(2024, 1, 16), QTime(23, 59, 59)));

    section->setCurrentText(grid::kCustomSection);
    c<QLineEdit>("em_2")->setText(QStringLiteral("00:00:00"));
    c<QLineEdit>("em_1")->setText(QStringLiteral("08:00:00"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("开始时间大于结束时间!"));
    testing_support::press(w, QStringLiteral("uo_cb_1"));
    EXPECT_FALSE(w->accepted);
    EXPECT_EQ(w->end.time(), QTime(0, 0)); // the typed end stays

    key(Qt::Key_F5);
    EXPECT_EQ(w->prints, 1);
    key(Qt::Key_Escape);
    EXPECT_TRUE(w->isClosed());
}
