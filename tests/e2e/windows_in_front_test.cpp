// The window with the keyboard is the one in front, through a real X server
// with a window manager: 商品资料 opened from the menu over 会员入场出场 and
// 会员消费 comes in front of them with the keyboard; the desks come back by
// their commands; a click on the frame beside them leaves the keyboard at
// the till, a click on what shows of 商品资料 brings it in front again, and
// the goods stored after 商品资料 closes are the goods as they were.
#include "program_test.h"

#include "frontdesk/w_member_login_out.h"

#include "club/visits.h"

#include <QThread>

namespace {

using e2e::kBetweenReadsMs;
using e2e::kWaitMs;

using e2e::desk::kBalanceFen;
using e2e::desk::kFirst;
using e2e::desk::kGoodsCode;
using e2e::desk::kPassword;

const e2e::Controls kEntry = {W_MEMBER_LOGIN_OUT_CONTROLS(E2E_CONTROL)};

class FrontOnScreen : public e2e::ProgramTest {
protected:
    void storeData() override
    {
        storeDeskClub({{{kFirst, QStringLiteral("张三")}},
                       e2e::desk::kDiscount,
                       kPassword,
                       kBalanceFen,
                       kGoodsCode,
                       {QStringLiteral("A01")}});
        const club::CheckInResult entered =
            club::checkIn({kFirst, kPassword, QStringLiteral("A01"), QStringLiteral("sys"), {}});
        ASSERT_EQ(entered.outcome, club::CheckIn::Entered) << entered.error.toStdString();
    }
    // The ids of the program's windows the window system shows.
    QStringList shownIds() const
    {
        QStringList ids;
        for (const QString& w : x_->windows(e2e::kClass)) ids << w.section(QLatin1Char(' '), 0, 0);
        return ids;
    }
    QString frame() const { return x_->window(e2e::kClass, e2e::kFrame); }
    // The operator's click on the frame's status bar, beside every other
    // window shown: whether there was such a place.
    bool clickBeside()
    {
        const QString f = frame();
        const QRect at = x_->geometry(f);
        QList<QRect> others;
        for (const QString& id : shownIds())
            if (id != f) others << x_->geometry(id);
        for (int x = 8; x < at.width(); x += 24) {
            const QPoint p(x, at.height() - 6);
            if (std::none_of(others.begin(), others.end(), [&](const QRect& r) { return r.contains(at.topLeft() + p); })) {
                x_->click(f, p);
                return true;
            }
        }
        return false;
    }
    // 商品资料 by its command, the frame active: its sheet in front once no
    // other window of the program is shown over the frame.
    bool goodsInFront()
    {
        if (command(5, 5, e2e::kFrame).isEmpty()) return false;
        return e2e::waitFor([&] { return shownIds() == QStringList{frame()} && x_->activeWindow() == frame(); }, kWaitMs);
    }
};

} // namespace

TEST_F(FrontOnScreen, GoodsOpenedOverTheTillIsInFrontAndAScanAtTheTillChangesNothingInIt)
{
    const QString out = consumptionOf(kFirst);
    ASSERT_FALSE(out.isEmpty()) << shown();
    const QString entry = x_->window(e2e::kClass, QStringLiteral("会员入场出场"));

    // A click on the frame beside the desks brings nothing in front and
    // the till keeps the keyboard.
    ASSERT_TRUE(clickBeside()) << shown();
    QThread::msleep(kBetweenReadsMs);
    EXPECT_TRUE(e2e::waitFor([&] { return x_->activeWindow() == out; }, kWaitMs)) << "the till lost the keyboard\n"
                                                                                  << shown();
    EXPECT_EQ(shownIds().size(), 3) << shown();

    // From the menu, the frame given the keyboard by the window system:
    // 商品资料 in front, nothing of the program over it.
    x_->run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), frame()});
    ASSERT_TRUE(goodsInFront()) << "商品资料 not in front\n" << shown();

    // The desks by their commands, over 商品资料; a scan at the till is the till's.
    ASSERT_EQ(command(4, 0, QStringLiteral("会员入场出场")), entry) << shown();
    click(entry, kEntry, QStringLiteral("cb_5"));
    ASSERT_EQ(active(QStringLiteral("会员消费")), out) << shown();
    read(kGoodsCode, e2e::kScanner);
    ASSERT_TRUE(expectTheDeskAfter(out, "the goods at the till"));

    // A click on 商品资料's first goods' code, where it shows left of the
    // desks (the frame lays its sheets out alike at this screen's size):
    // 商品资料 in front with the keyboard there, the desks aside.
    const QPoint code(80, 240);
    for (const QString& id : shownIds())
        ASSERT_TRUE(id == frame() || !x_->geometry(id).contains(x_->geometry(frame()).topLeft() + code)) << shown();
    x_->click(frame(), code);
    ASSERT_TRUE(e2e::waitFor([&] { return shownIds() == QStringList{frame()} && x_->activeWindow() == frame(); }, kWaitMs))
        << "商品资料 not in front\n"
        << shown();

    // 保存 and 退出 by the keys from its first goods' code (a change saved
    // would say so: Enter closes the box); the desks come back, the
    // keyboard at the till.
    x_->key(QStringLiteral("shift+Tab space"));
    QThread::msleep(kBetweenReadsMs);
    if (x_->activeWindow() != frame()) x_->key(QStringLiteral("Return"));
    x_->key(QStringLiteral("shift+Tab space"));
    ASSERT_TRUE(e2e::waitFor([&] { return x_->activeWindow() == out; }, kWaitMs)) << "the till not back\n" << shown();
    EXPECT_TRUE(shownIds().contains(entry)) << shown();
    connectDatabase();
    EXPECT_EQ(one(QStringLiteral("SELECT 商品编号 || ':' || 商品名称 FROM goods")), kGoodsCode + QStringLiteral(":矿泉水"));
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM goods")), "1");
}
