// The consumption log list: one window under three names, find and close only.
#include "cards_fixture.h"

#include "cards/card_records.h"
#include "runtime/dw/datawindow.h"
#include "runtime/window.h"

#include <QPushButton>

using testing_support::press;

namespace {

class LogSearch : public cards_testing::CardsTest {
protected:
    void TearDown() override
    {
        testing_support::clearResponses();
        rt::classes().removeWindow(QStringLiteral("w_dw_filter"));
        CardsTest::TearDown();
    }
};

TEST_F(LogSearch, EveryNameListsTheRowsAndFindsAmongThem)
{
    addCard(QStringLiteral("00000001"), 0);
    for (int fen : {500, 700})
        ASSERT_EQ(cards::bookCardMoney(cards::MoneyKind::TopUp, QStringLiteral("00000001"), rt::Money::fromFen(fen),
                                       QStringLiteral("sys"))
                      .outcome,
                  cards::Booking::Booked);
    rt::classes().addWindow(QStringLiteral("w_dw_filter"),
                            [] { return new rt::Window(QStringLiteral("w_dw_filter"), rt::WindowType::Response); });
    for (const char* name : {"w_member_xiaofei_log_search", "w_goods_xiaofei_lirun_log_search",
                             "w_goods_xiaofei_count_log_search"}) {
        rt::Window* w = rt::openWindow(QString::fromLatin1(name));
        ASSERT_TRUE(w) << name;
        auto* dw = testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"));
        EXPECT_EQ(dw->RowCount(), 2) << name;
        for (const char* hidden : {"cb_1", "cb_修改", "cb_删除", "cb_导入excel"})
            EXPECT_FALSE(testing_support::control<QPushButton>(w, QString::fromUtf8(hidden))->isVisible()) << hidden;
        testing_support::onResponse([](rt::Window* f) {
            if (auto* dw = qobject_cast<rt::DataWindow*>(rt::open_parameter().powerObjectParm.data()))
                dw->SetFilter(QStringLiteral("amount > 6"));
            f->closeWindow();
        });
        press(w, QStringLiteral("cb_查询"));
        ASSERT_EQ(dw->RowCount(), 1) << name;
        EXPECT_EQ(dw->GetItemString(1, QStringLiteral("会员姓名")), "张三");
        w->closeWindow();
    }
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

} // namespace
