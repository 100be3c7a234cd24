// Every desk that takes a card number refuses what the club's card check
// refuses, each in its own words, and shows only a card that passed.
#include "frontdesk_fixture.h"

#include "runtime/dw/datawindow.h"
#include "runtime/window.h"

#include <QLineEdit>
#include <functional>

using testing_support::pressEnter;
using testing_support::textOf;
using testing_support::type;

namespace {

// What the card check makes of a swiped number. checkAt turns each of the three refusals into one
// of the desk's own texts; Passed has no text, so no box is announced for it.
enum class Seen { Passed, WrongLength, NotFound, NotInUse };

class DeskCardCheck : public frontdesk_testing::FrontdeskTest {
protected:
    void SetUp() override
    {
        FrontdeskTest::SetUp();
        // The order fixes the card numbers: 启用 becomes 70000001, 禁用 70000002, 挂失 70000003, 退卡
        // 70000004 and the empty state 70000005. The cases in checkAt name these numbers outright,
        // so a state inserted in the middle shifts them; add new ones at the end.
        const char* states[] = {"启用", "禁用", "挂失", "退卡", ""}; // "": no recorded state
        int n = 0;
        for (const char* state : states) {
            const QString no = QStringLiteral("7000000%1").arg(++n);
            addCard(no, QStringLiteral("储值卡"), 0, {}, QString::fromUtf8(state));
            // Points differ from card to card, so a window can be recognised by the points it
            // shows: 70000003 gets 300 here, which the redemption windows show as 3.00.
            exec(QStringLiteral("UPDATE member_card SET 会员姓名 = '张三', 卡积分 = ? WHERE 会员卡号 = ?"),
                 {qlonglong(n * 100), no});
        }
    }

    // What differs from desk to desk: the window class, the wording of its refusals and how to
    // tell that it took the card. checkAt supplies everything else.
    struct Desk {
        const char* cls;
        const char* title; // of the refusal boxes
        const char *wrongLength, *notFound, *notInUse;
        // Whether the window shows the card as the one it works on.
        std::function<bool(rt::Window*, const QString&)> shows;
    };

    static rt::DataWindow* grid(rt::Window* w, const char* name)
    {
        return testing_support::control<rt::DataWindow>(w, QString::fromLatin1(name));
    }
    static bool gridShows(rt::Window* w, const char* name, const QString& card, const char* column = "会员卡号")
    {
        rt::DataWindow* g = grid(w, name);
        // Rows count from 1, and the row count is tested first, so an empty grid answers false
        // instead of being read.
        return g->RowCount() > 0 && g->GetItemString(1, QString::fromUtf8(column)) == card;
    }

    void setLength(const char* value)
    {
        exec(QStringLiteral("UPDATE club_setting SET value = ? WHERE name = 'card_number_length'"),
             {QString::fromUtf8(value)});
    }

    // The same cases at every desk: the length setting, the number swiped
    // and what the check makes of it.
    void checkAt(const Desk& desk)
    {
        // Each row changes one thing against the last one, which passes. Seven and nine digits
        // miss the length on either side, -8 refuses even a card that exists and is in use, and
        // 79999999 has the right length but was never added.
        const struct {
            const char* setting;
            const char* card;
            Seen seen;
        } cases[] = {
            {"8", "7000001", Seen::WrongLength},   {"8", "700000011", Seen::WrongLength},
            {"-8", "70000001", Seen::WrongLength}, {"8", "79999999", Seen::NotFound},
            {"8", "70000002", Seen::NotInUse}, // 禁用
            {"8", "70000003", Seen::NotInUse}, // 挂失
            {"8", "70000004", Seen::NotInUse}, // 退卡
            {"8", "70000005", Seen::Passed},   // no recorded state
            {"8", "70000001", Seen::Passed},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(desk.cls) + " setting " + c.setting + " card " + c.card);
            setLength(c.setting);
            // The window is opened afresh for each case and closed at its end, so a card accepted
            // in one case cannot still be on show in the next.
            rt::Window* w = rt::openWindow(QString::fromLatin1(desk.cls));
            ASSERT_TRUE(w);
            const QString card = QString::fromUtf8(c.card);
            const char* text = c.seen == Seen::WrongLength ? desk.wrongLength
                : c.seen == Seen::NotFound                 ? desk.notFound
                : c.seen == Seen::NotInUse                 ? desk.notInUse
                                                           : nullptr;
            // The box has to be announced before Enter is pressed, because the check runs, and
            // refuses, during that key press.
            if (text) dialogs().expectBox(QString::fromUtf8(desk.title), QString::fromUtf8(text));
            type(w, QStringLiteral("sle_1"), card);
            pressEnter(w, QStringLiteral("sle_1"));
            // Compared both ways: a passed card must be shown, and a refused one must not be, even
            // when its box was right.
            EXPECT_EQ(desk.shows(w, card), c.seen == Seen::Passed);
            // Passed or refused, the desk must not leave a transaction open behind the check.
            EXPECT_EQ(testing_support::openTransaction(), QString());
            w->closeWindow();
        }
    }
};

TEST_F(DeskCardCheck, TheEntryDesk)
{
    checkAt({"w_member_login_out", "注意", "卡号位数不正确", "卡号不存在，请发行后再用", "卡号未发行，请检查状态后再试",
             [](rt::Window* w, const QString& card) {
                 // This desk needs two signs: the card stands in the grid and the next field,
                 // sle_2, has opened for input.
                 return testing_support::control<QLineEdit>(w, QStringLiteral("sle_2"))->isEnabled()
                     && gridShows(w, "dw_2", card);
             }});
}

TEST_F(DeskCardCheck, TheCounterSale)
{
    checkAt({"w_sales_pos", "注意", "卡号位数不正确", "卡号不存在，请发行后再用", "卡号未正常启用，请检查状态后再试",
             [](rt::Window* w, const QString& card) { return gridShows(w, "dw_2", card); }});
}

TEST_F(DeskCardCheck, ThePointsRedemptions)
{
    // Each card holds its number's last digit in points.
    const auto showsPoints = [](rt::Window* w, const QString& card) {
        // For 70000001 the window must read 1.00. A refused 70000002 would give itself away with
        // 2.00, so the same comparison also proves that a refused card's points stay hidden.
        return textOf(w, QStringLiteral("em_1")) == card.right(1) + QStringLiteral(".00");
    };
    for (const char* cls : {"w_dj_oup", "w_member_card_goods_duixian"})
        checkAt({cls, "注意", "卡号位数不正确", "卡号不存在，请发行后再用", "卡号未发行，请检查状态后再试", showsPoints});
}

TEST_F(DeskCardCheck, TheConsumption)
{
    // The grid of this window keeps the card number in the column bianhao, hence the column given
    // in place of the default.
    checkAt({"w_out", "会员消费", "卡号位数不正确", "无该卡信息 ...", "该卡已停用，不能进行消费 ...",
             [](rt::Window* w, const QString& card) { return gridShows(w, "dw_2", card, "bianhao"); }});
}

} // namespace
