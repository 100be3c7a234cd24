// The hand-tag register.
#include "frontdesk_fixture.h"

#include "runtime/dw/datawindow.h"
#include "runtime/window.h"

using testing_support::press;

namespace {

class HandTags : public frontdesk_testing::FrontdeskTest {
protected:
    rt::DataWindow* grid(rt::Window* w) { return testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1")); }
};

TEST_F(HandTags, NewTagsAreFreeAndTheStatusStaysTheDesks)
{
    for (const char* cls : {"w_member_login_out_log", "w_hand_shezhi_weihu"}) {
        SCOPED_TRACE(cls);
        rt::Window* w = rt::openWindow(QString::fromLatin1(cls));
        ASSERT_TRUE(w);
        rt::DataWindow* dw = grid(w);
        ASSERT_EQ(dw->RowCount(), 3);
        EXPECT_EQ(dw->GetRow(), 3);   // the last tag is current
        press(w, QStringLiteral("cb_1"));
        ASSERT_EQ(dw->RowCount(), 4);
        EXPECT_EQ(dw->GetItemString(4, QStringLiteral("status")), "空闲");
        dw->SetItem(4, QStringLiteral("id"), QString::fromLatin1(cls).right(3));
        dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
        press(w, QStringLiteral("cb_4"));
        EXPECT_EQ(tag(QString::fromLatin1(cls).right(3)), "空闲");
        w->closeWindow();
        exec(QStringLiteral("DELETE FROM hand_tag WHERE id = ?"), {QString::fromLatin1(cls).right(3)});
    }
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

} // namespace
