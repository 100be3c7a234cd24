/*
 * Opens the main frame as different operators and checks what it builds: menu and toolbar states,
 * pictures and tips, status bar, client area, first sheet and the close question. Settings,
 * operator and rights rows and the boxes expected on opening are prepared before openFrameAs,
 * because they decide how the frame comes up. The user sys gets every command without rights rows;
 * another operator gets what his rows enable, and one without rows ends the program, which the
 * tests see as a count in programEnds.
 */
#include "shell_fixture.h"

#include "ui/statusbar.h"
#include "ui/toolbar.h"
#include "runtime/profile.h"
#include "runtime/units.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>

using shell::MenuItem;

namespace {

class Frame : public shell_testing::ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Tips are off by default so that w_doyouknow does not open beside the frame; a test that
        // wants it sets the switch again before opening.
        setTips(QStringLiteral("0"));
    }
    static void setTips(const QString& v)
    {
        rt::SetProfileString(QStringLiteral("setup.ini"), QStringLiteral("user"), QStringLiteral("doyouknow"), v);
    }
    static QStringList enabledTexts(shell::w_main* f)
    {
        QStringList out;
        f->menu()->forEach([&](MenuItem* m) {
            // The item's own flag must agree with its Qt action, so a test using this list checks
            // both.
            EXPECT_EQ(m->action()->isEnabled(), m->isEnabled()) << m->text().toStdString();
            if (m->isEnabled()) out << m->text();
        });
        return out;
    }
    static QStringList buttonStates(shell::w_main* f)
    {
        QStringList out;
        for (ui::uo_toolbar_button* b : f->toolbar()->buttons()) out << b->text() + (b->isEnabled() ? "+" : "-");
        return out;
    }
};

} // namespace

TEST_F(Frame, SysGetsEveryCommandWithoutRights)
{
    shell::w_main* f = openFrameAs(QStringLiteral("sys"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(programEnds, 0);
    int disabled = 0;
    f->menu()->forEach([&](MenuItem* m) { disabled += m->isEnabled() ? 0 : 1; });
    EXPECT_EQ(disabled, 0);
    EXPECT_EQ(
        buttonStates(f),
        (QStringList{"发新卡（Ｐ）+", "卡存钱（Ｑ）+", "卡取钱（Ｒ）+", "卡禁用（Ｓ）+", "会员进场+", "系统锁定（Y）+"}));
    EXPECT_EQ(f->windowTitle(), shell::frameTitle());
}

TEST_F(Frame, ToolbarButtonsCarryTheMenusPicturesAndTips)
{
    // The delivered pictures in the program folder, as an installation has them.
    const QDir pics(QStringLiteral(CLUBMAIN_SOURCE_DIR "/resources/pics"));
    for (const QString& f : pics.entryList(QDir::Files)) QFile::copy(pics.filePath(f), path(QStringLiteral("pics/") + f));
    shell::w_main* f = openFrameAs(QStringLiteral("sys"));
    ASSERT_NE(f, nullptr);
    // is_picture keeps the name with its backslash, although the files are copied under pics/ on
    // disk; the icon check below proves that the name was still resolved.
    const QStringList pictures = {"pics\\new.ico",   "pics\\modify.ico", "pics\\delete.ico",
                                  "pics\\BINKY.ico", "pics\\query.ico",  "pics\\Pen1 013.ico"};
    const QStringList tips = {"会员卡发卡（Ｐ）", "会员卡存钱（Ｑ）", "会员卡取钱（Ｒ）", "会员卡禁用（Ｓ）"};
    const QList<ui::uo_toolbar_button*> buttons = f->toolbar()->buttons();
    ASSERT_EQ(buttons.size(), pictures.size());
    for (int i = 0; i < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->is_picture, pictures[i]) << i;
        EXPECT_TRUE(buttons[i]->icon().hasIcon()) << pictures[i].toStdString();
        if (i < tips.size()) {
            EXPECT_EQ(buttons[i]->is_tip, tips[i]) << i;
        }
    }
    // No item of the menu asks for toolbar space.
    EXPECT_TRUE(f->toolbar()->separators().isEmpty());
}

TEST_F(Frame, AnOperatorGetsExactlyTheItemsHisRowsEnable)
{
    addOperator(QStringLiteral("clerk"));
    // Only the exact value "1" enables an item, so " 1" leaves 关于软件（Z） disabled. An item without a
    // row is disabled too.
    addRights(QStringLiteral("clerk"),
              {
                  {QStringLiteral("［会员管理］"), QStringLiteral("1")},
                  {QStringLiteral("会员卡发卡（Ｐ）"), QStringLiteral("1")},
                  {QStringLiteral("会员卡存钱（Ｑ）"), QStringLiteral("0")},
                  {QStringLiteral("会员卡取钱(R)"), QStringLiteral("1")}, // half-width: matches nothing
                  {QStringLiteral("会员进场（Z）"), QStringLiteral("1")}, // its group stays disabled
                  {QStringLiteral("系统锁定（Y）"), QStringLiteral("1")},
                  {QStringLiteral("系统锁定（Y）"), QStringLiteral("0")}, // the first row counts
                  {QStringLiteral("-"), QStringLiteral("1")},             // the first separator only:
                  {QStringLiteral("-"), QStringLiteral("0")},             // rows are keyed by item name
                  {QStringLiteral("关于软件（Z）"), QStringLiteral(" 1")},
              });
    shell::w_main* f = openFrameAs(QStringLiteral("clerk"));
    ASSERT_NE(f, nullptr);
    // Both lists are sorted because menu order is not the point here. The single "-" proves that
    // no second separator was enabled.
    QStringList expected = {"［会员管理］", "会员卡发卡（Ｐ）", "会员进场（Z）", "系统锁定（Y）", "-"};
    QStringList got = enabledTexts(f);
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(f->menu()->findText(QStringLiteral("［健身消费］"))->action()->isEnabled());
    // 会员进场 is enabled although its group is not: the button follows the item's own state.
    EXPECT_EQ(
        buttonStates(f),
        (QStringList{"发新卡（Ｐ）+", "卡存钱（Ｑ）-", "卡取钱（Ｒ）-", "卡禁用（Ｓ）-", "会员进场+", "系统锁定（Y）+"}));
}

TEST_F(Frame, AnOperatorWithoutRightsEndsTheProgramBeforeToolbarAndTips)
{
    // With the switch on, the missing tips window shows that the program ends before the tips are
    // reached.
    setTips(QStringLiteral("1"));
    addOperator(QStringLiteral("nobody"));
    dialogs().expectBox(QStringLiteral("警告"), QStringLiteral("未找到相应的用户权限，请重新设置用户权限！"));
    shell::w_main* f = openFrameAs(QStringLiteral("nobody"));
    EXPECT_EQ(programEnds, 1);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->toolbar()->buttons().isEmpty());
    EXPECT_EQ(rt::findWindow(QStringLiteral("w_doyouknow")), nullptr);
}

TEST_F(Frame, TipsOpenOnlyWhenTheSwitchIsOne)
{
    struct Case {
        const char* value;
        bool opens;
    };
    // The switch is compared with "1" and is not a general yes or no: "yes" counts as off.
    for (const Case& c : {Case{"1", true}, Case{"0", false}, Case{"yes", false}}) {
        SCOPED_TRACE(c.value);
        setTips(QString::fromUtf8(c.value));
        shell::w_main* f = openFrameAs(QStringLiteral("sys"));
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(rt::findWindow(QStringLiteral("w_doyouknow")) != nullptr, c.opens);
        // Both windows must be gone before the next round, or findWindow would find the last
        // round's tips. The second look-up avoids deleting a window that already went with the
        // frame.
        delete f;
        if (rt::Window* tips = rt::findWindow(QStringLiteral("w_doyouknow"))) delete tips;
    }
}

TEST_F(Frame, ExitQuestionDecidesTheClose)
{
    shell::w_main* f = openFrameAs(QStringLiteral("sys"));
    ASSERT_NE(f, nullptr);
    // The last argument is the scripted answer by button number: with YesNo, 2 is No and keeps the
    // frame and its sheet, 1 is Yes and lets it close.
    dialogs().expectBox(QStringLiteral("退出窗口"), QStringLiteral("您真的要退出吗?"), 2);
    EXPECT_FALSE(f->closeWindow());
    EXPECT_EQ(f->sheets().size(), 1);
    EXPECT_EQ(programEnds, 0);
    dialogs().expectBox(QStringLiteral("退出窗口"), QStringLiteral("您真的要退出吗?"), 1);
    EXPECT_TRUE(f->closeWindow());
    ASSERT_FALSE(dialogs().shown().empty());
    EXPECT_EQ(dialogs().shown().back().buttons, rt::Buttons::YesNo);
    EXPECT_EQ(dialogs().shown().back().icon, rt::Icon::Question);
}

TEST_F(Frame, BarsPanelsAndNavigationSheet)
{
    shell::w_main* f = openFrameAs(QStringLiteral("sys"));
    ASSERT_NE(f, nullptr);
    ui::uo_pfc_statusbar* bar = f->statusBar();
    // Panels count from 1; the first is empty until of_set_status_text fills it.
    ASSERT_EQ(bar->panelCount(), 3);
    EXPECT_EQ(bar->panel(1).text, "");
    EXPECT_EQ(bar->panel(2).text, "软件开发及技术支持   Korvan软件");
    EXPECT_EQ(bar->panel(2).font.alignment, 2);
    EXPECT_TRUE(bar->panel(3).font.bold);
    EXPECT_TRUE(bar->panel(3).has_picture);
    f->of_set_status_text(QStringLiteral("就绪"));
    EXPECT_EQ(bar->panel(1).text, "就绪");

    // The navigation sheet is open and listed under the next-to-last title.
    ASSERT_EQ(f->sheets().size(), 1);
    EXPECT_EQ(f->sheets().first()->className(), "w_mainsplash");
    EXPECT_EQ(f->windowListGroup(), 10);

    // The client area stands between toolbar and status bar.
    f->setWindowState(Qt::WindowNoState);
    f->resize(900, 640);
    shell_testing::pump();
    const QRect mdi = f->mdiArea()->geometry();
    // QRect::bottom is top + height - 1, so a toolbar from 0 with height 40 has bottom 39 and the
    // area starts at 40.
    EXPECT_EQ(mdi.top(), f->toolbar()->parentWidget()->geometry().bottom() + 1);
    EXPECT_EQ(mdi.bottom() + 1, bar->geometry().top());
    // Compared in units with a tolerance of 5, since a width in whole pixels cannot match every
    // unit value exactly.
    EXPECT_NEAR(rt::pixelsToUnitsX(f->toolbar()->width()), rt::pixelsToUnitsX(f->width()) - 20, 5);
}

TEST_F(Frame, CascadedSheetsKeepTheirOwnSizes)
{
    shell::w_main* f = openFrameAs(QStringLiteral("sys"));
    ASSERT_NE(f, nullptr);
    rt::Window* first = f->sheets().first();
    // Taken before the second sheet opens, to notice if the cascade resizes the first.
    const QSize own = first->size();
    // Laid out by geometries, without a size hint.
    rt::classes().addWindow(QStringLiteral("t_cascaded_sheet"), [] {
        auto* w = new rt::Window(QStringLiteral("t_cascaded_sheet"), rt::WindowType::Child);
        w->setUnitsSize(2000, 1200);
        return w;
    });
    // The new sheet steps down from the first; neither shrinks to a size hint.
    rt::Window* second = rt::openSheet(QStringLiteral("t_cascaded_sheet"), f, {}, shell::w_main::kSheetArrange);
    ASSERT_NE(second, nullptr);
    shell_testing::pump();
    EXPECT_EQ(first->size(), own);
    EXPECT_EQ(second->size(), QSize(rt::unitsToPixelsX(2000), rt::unitsToPixelsY(1200)));
    EXPECT_GT(second->subWindow()->pos().y(), first->subWindow()->pos().y());
    EXPECT_FALSE(second->subWindow()->isMinimized());
}
