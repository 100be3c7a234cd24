// A restore chosen from the frame closes every other window before it
// replaces the data, as a change of operator does: a window with unsaved
// work asks first, and Cancel keeps them all and stops the restore.
#include "walk_fixture.h"

#include "runtime/database_work.h"
#include "runtime/dw/datawindow.h"
#include "support/grid.h"
#include "support/scripted_dialogs.h"

using testing_support::typeInto;

namespace {

const QString kTitle = QStringLiteral("Korvan会员管理系统");
const QString kQuestion = QStringLiteral("您确定要恢复以前的数据库吗?\r\n这将覆盖掉现在的数据库。");
enum Answer { Yes = 1, No = 2, Cancel = 3 };

class RestoreWindows : public shell_testing::FrameWalkTest { };

} // namespace

TEST_F(RestoreWindows, EveryOtherWindowClosesFirstAndCancelStopsTheRestore)
{
    exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 预售价, 折扣) VALUES ('g1', 'A1', '毛巾', 1250, 9000)"));
    const QString saved = path(QStringLiteral("saved.bak"));
    const rt::FileOutcome b = rt::backupDatabase(rt::sqlca(), saved, rt::copyWorkOnScreen());
    ASSERT_TRUE(b.ok) << b.reason.toStdString();
    exec(QStringLiteral("UPDATE goods SET 预售价 = 1500")); // after the backup

    const QPointer<rt::Window> goods = command(QStringLiteral("商品资料（Ａ）"), QStringLiteral("w_goods_basic"));
    ASSERT_TRUE(goods);
    auto* grid = testing_support::control<rt::DataWindow>(goods, QStringLiteral("dw_1"));
    EXPECT_EQ(typeInto(*grid, 1, QStringLiteral("商品名称"), QStringLiteral("浴巾")), 1);
    // one without unsaved work
    const QPointer<rt::Window> levels = command(QStringLiteral("卡等级设置（W）"), QStringLiteral("w_card_level_weihu"));
    ASSERT_TRUE(levels);
    const QString question =
        QStringLiteral("“%1”中有尚未保存的数据。\n你是否要保存你所填写的数据？").arg(goods->windowTitle());
    const auto restore = [&](Answer answer) {
        dialogs()
            .expectOpenFile(saved)
            .expectBox(kTitle, kQuestion, Yes)
            .expectBox(QStringLiteral("保存数据"), question, answer);
        if (answer != Cancel) dialogs().expectBox(kTitle, QStringLiteral("数据库恢复成功。"));
        choose(frame, QStringLiteral("数据恢复（X）"));
        shell_testing::pump();
        dialogs().verify();
    };

    // Cancel: every window stays with its work; nothing is restored.
    restore(Cancel);
    ASSERT_TRUE(goods && levels);
    EXPECT_FALSE(goods->isClosed());
    EXPECT_FALSE(levels->isClosed());
    EXPECT_EQ(grid->GetItemString(1, QStringLiteral("商品名称")), "浴巾");
    EXPECT_EQ(one(QStringLiteral("SELECT 商品名称 || '/' || 预售价 FROM goods")), "毛巾/1500");

    // No: the windows close, then the backup's data come in; the frame stays.
    restore(No);
    EXPECT_TRUE(!goods || goods->isClosed());
    EXPECT_TRUE(!levels || levels->isClosed());
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->isClosed());
    EXPECT_TRUE(rt::sqlca().isConnected());
    EXPECT_EQ(one(QStringLiteral("SELECT 商品名称 || '/' || 预售价 FROM goods")), "毛巾/1250");
}
