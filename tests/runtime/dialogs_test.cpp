/*
 * Checks how message boxes and file choosers behave under test: scripted boxes are matched in
 * order and hand back their answers, while an unscripted one is reported as a nonfatal failure.
 */
#include "runtime/dialogs.h"
#include "support/testenv.h"

#include <gtest/gtest-spi.h>

using testing_support::AppTest;

class Dialogs : public AppTest { };

TEST_F(Dialogs, ScriptAnswersExpectedBoxesInOrder)
{
    dialogs().expectBox("提示", "确定要退出吗？", 2).expectBoxPrefix("系统错误！", "数据库连接失败！");
    EXPECT_EQ(rt::MessageBox("提示", "确定要退出吗？", rt::Icon::Question, rt::Buttons::YesNo), 2);
    EXPECT_EQ(rt::MessageBox("系统错误！", "数据库连接失败！\r\n请配置数据库连接\nxyz"), 1);
    EXPECT_TRUE(dialogs().allConsumed());
    ASSERT_EQ(dialogs().shown().size(), 2u);
    EXPECT_EQ(dialogs().shown()[0].icon, rt::Icon::Question);
}

TEST_F(Dialogs, UnexpectedBoxFailsTheTest)
{
    EXPECT_NONFATAL_FAILURE(rt::MessageBox("错误", "意外"), "unexpected message box");
    dialogs().expectBox("A", "a");
    EXPECT_NONFATAL_FAILURE(rt::MessageBox("B", "b"), "next expected is");
    // The mismatched B box did not use up A, so verify() still finds it waiting.
    EXPECT_NONFATAL_FAILURE(dialogs().verify(), "expected dialog never shown");
    EXPECT_NONFATAL_FAILURE(rt::dialogs().openFile("打开", {}, {}), "unexpected open-file chooser");
}
