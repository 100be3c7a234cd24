// A timed card's end date as a hand-edited or imported file holds it: the
// entry and the consumption desk read it as their card grids show it, and
// refuse a card whose end date nobody can read.
#include "frontdesk_fixture.h"

#include "club/card.h"
#include "runtime/dw/datawindow.h"
#include "runtime/window.h"

#include <gtest/gtest.h>

using testing_support::control;
using testing_support::press;
using testing_support::pressEnter;
using testing_support::type;

namespace {

class EndDates : public frontdesk_testing::FrontdeskTest {
protected:
    // How a desk must treat the card. Expired and Unreadable are both refusals, but each is
    // announced with its own text.
    enum class Desk { Admits, Expired, Unreadable };
    struct Case {
        QString stored;
        QDate read; // what the card grids show; invalid: nothing
        Desk desk;
    };
    // One date in four spellings. For 5 March 2026, 0 gives 2026-3-5 without padding, 1 gives
    // 20260305, 2 gives the padded date with a leading blank and a time of day, and the default
    // gives 2026年3月5日.
    static QString spelled(const QDate& d, int how)
    {
        const QString y = QString::number(d.year()), m = QString::number(d.month()), day = QString::number(d.day());
        switch (how) {
        case 0: return y + QLatin1Char('-') + m + QLatin1Char('-') + day;
        case 1: return d.toString(QStringLiteral("yyyyMMdd"));
        case 2: return d.toString(QStringLiteral(" yyyy-MM-dd 23:59:00"));
        default: return y + QStringLiteral("年") + m + QStringLiteral("月") + day + QStringLiteral("日");
        }
    }
    static std::vector<Case> cases()
    {
        // Dates are counted from the current day, so the expected outcomes hold whenever the test
        // runs. Forty days either way always lands in another month, so a reading that mixes up
        // month and day is likely to show.
        const QDate today = QDate::currentDate();
        std::vector<Case> out;
        for (int how = 0; how < 4; ++how) {
            out.push_back({spelled(today.addDays(-40), how), today.addDays(-40), Desk::Expired});
            out.push_back({spelled(today.addDays(40), how), today.addDays(40), Desk::Admits});
        }
        out.push_back({spelled(today, 0), today, Desk::Admits}); // the end date is still a valid day
        out.push_back({QStringLiteral("下月底"), {}, Desk::Unreadable});
        // Shaped like a date, but February has no 30th: it must be refused, not rolled over into
        // March.
        out.push_back({QStringLiteral("2026-2-30"), {}, Desk::Unreadable});
        // Reads as no date, just like the two before it, yet the card is admitted. An invalid date
        // alone therefore does not tell a desk to refuse; it has to tell blank text from
        // unreadable text.
        out.push_back({QStringLiteral("  "), {}, Desk::Admits}); // blank: no end date
        return out;
    }
    void addTimedCard(const QString& no, const QString& stored)
    {
        addCard(no, QStringLiteral("月卡"));
        // The card is made first without an end date, then the text is put in exactly as spelled,
        // so the desk meets the odd spelling itself and not a normalised date.
        storedBefore(QStringLiteral("UPDATE member_card SET 截止日期 = ? WHERE 会员卡号 = ?"), {stored, no});
    }
    static rt::DataWindow* grid(rt::Window* w, const char* name)
    {
        return control<rt::DataWindow>(w, QString::fromLatin1(name));
    }
};

TEST_F(EndDates, TheEntryReadsTheStoredEndDateOrRefusesTheCard)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_member_login_out"));
    ASSERT_TRUE(w);
    int n = 0;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.stored.toStdString());
        // A new card for each case, padded to eight digits (61000001, 61000002 and so on), so
        // openVisits counts only what this case opened.
        const QString card = QStringLiteral("6100%1").arg(++n, 4, 10, QLatin1Char('0'));
        addTimedCard(card, c.stored);
        // An admitted case opens its visit on tag A01. The tag is set free again before each case,
        // so the outcome depends on the end date alone.
        exec(QStringLiteral("UPDATE hand_tag SET status = '空闲' WHERE id = 'A01'"));
        type(w, QStringLiteral("sle_1"), card);
        pressEnter(w, QStringLiteral("sle_1"));
        // The entry desk shows even an expired or unreadable card after Enter. The refusal comes
        // only when cb_1 is pressed, so the grid is checked for every case.
        ASSERT_EQ(grid(w, "dw_2")->RowCount(), 1);
        EXPECT_EQ(grid(w, "dw_2")->GetItemDate(1, QStringLiteral("截止日期")), c.read);
        type(w, QStringLiteral("sle_2"), QStringLiteral("123"));
        type(w, QStringLiteral("sle_3"), QStringLiteral("A01"));
        if (c.desk == Desk::Expired) dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("此卡已失效"));
        if (c.desk == Desk::Unreadable) dialogs().expectBox(QStringLiteral("提示"), club::kEndDateUnreadable);
        press(w, QStringLiteral("cb_1"));
        // The visit count is the real proof: exactly one for an admitted card and none for a
        // refused one, whatever box was shown.
        EXPECT_EQ(openVisits(card), c.desk == Desk::Admits ? 1 : 0);
    }
    w->closeWindow();
}

TEST_F(EndDates, TheConsumptionLookUpReadsTheStoredEndDateOrRefusesTheCard)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_out"));
    ASSERT_TRUE(w);
    int n = 0;
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.stored.toStdString());
        const QString card = QStringLiteral("6200%1").arg(++n, 4, 10, QLatin1Char('0'));
        addTimedCard(card, c.stored);
        type(w, QStringLiteral("sle_1"), card);
        // Here the look-up itself refuses, so the box is announced before Enter, not before a
        // later button.
        if (c.desk == Desk::Expired)
            dialogs().expectBox(QStringLiteral("会员消费"), QStringLiteral("该卡已过期，不能继续使用 ..."));
        if (c.desk == Desk::Unreadable) dialogs().expectBox(QStringLiteral("会员消费"), club::kEndDateUnreadable);
        pressEnter(w, QStringLiteral("sle_1"));
        // Found: the card is shown with its end date and a line waits for goods.
        rt::DataWindow* shown = grid(w, "dw_2");
        // The same window serves all cases, and expired and admitted cards alternate at first. A
        // refused card must therefore also leave no row from the card admitted just before it.
        ASSERT_EQ(shown->RowCount(), c.desk == Desk::Admits ? 1 : 0);
        if (c.desk == Desk::Admits) {
            EXPECT_EQ(shown->GetItemDate(1, QStringLiteral("end_date")), c.read);
            EXPECT_EQ(grid(w, "dw_1")->RowCount(), 1);
        }
    }
    w->closeWindow();
}

} // namespace
