// Every command of the main menu, chosen inside the real frame with every
// module registered, opens its window where the operator can use it: a
// sheet in the frame's work area, or a window of its own that the frame
// owns (it stays above the frame), shown and wholly on the screen. Never a
// frameless child painted over the frame's menu bar and toolbar.
#include "walk_fixture.h"

#include "app/modules.h"
#include "runtime/centring.h"
#include "runtime/dw/datawindow.h"
#include "runtime/profile.h"
#include "support/ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <map>

using shell::Act;
using shell::MenuItem;

namespace {

class MenuWalk : public shell_testing::WalkTest {
protected:
    // The way to a window: a command, the window it opens (the opener) and,
    // for a window the opener opens, the opener's button.
    struct Path {
        const char* command;
        const char* opener;
        const char* button; // null: the opener is the window
        const char* window;
    };
    // The window at the path's end; null when it is not there.
    static rt::Window* reach(shell::w_main* frame, const Path& p)
    {
        choose(frame, QString::fromUtf8(p.command));
        shell_testing::pump();
        rt::Window* w = rt::findWindow(QString::fromLatin1(p.opener));
        if (!w || !p.button) return w;
        if (auto* grid = w->findChild<rt::DataWindow*>(QStringLiteral("dw_1")))
            if (grid->RowCount() == 0) grid->InsertRow(0); // something to print
        testing_support::press(w, QString::fromLatin1(p.button));
        shell_testing::pump();
        return rt::findWindow(QString::fromLatin1(p.window));
    }
    static void closeAllBut(shell::w_main* frame)
    {
        for (rt::Window* open : rt::openWindows())
            if (open != frame) open->closeWindow();
        shell_testing::pump();
    }

    static QString rect(const QRect& r)
    {
        return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

    // What is wrong with where w opened; empty when nothing is.
    static QStringList faultsOf(shell::w_main* frame, rt::Window* w)
    {
        QStringList faults;
        if (!w->isVisible()) faults << QStringLiteral("not shown");
        if (QMdiSubWindow* sw = w->subWindow()) {
            if (!frame->mdiArea()->subWindowList().contains(sw)) faults << QStringLiteral("a sheet of another frame");
            const QRect work(QPoint(0, 0), frame->mdiArea()->viewport()->size());
            if (!work.contains(sw->geometry()))
                faults << QStringLiteral("sheet %1 outside the work area %2").arg(rect(sw->geometry()), rect(work));
            return faults;
        }
        if (!w->isWindow()) {
            faults << QStringLiteral("a child widget of %1 at %2")
                          .arg(w->parentWidget() ? w->parentWidget()->objectName() : QString(), rect(w->geometry()));
            return faults;
        }
        // Owned, and so on the window system, which keeps it above the
        // frame: Qt names an owner there (X11's transient-for) for dialogs,
        // tools and splash screens only. A window that stays on top needs
        // it not.
        const QWindow* handle = w->windowHandle();
        const Qt::WindowType kind = w->QWidget::windowType();
        if (!handle || handle->transientParent() != frame->windowHandle())
            faults << QStringLiteral("a window the frame does not own");
        else if ((kind == Qt::Window || kind == Qt::Widget) && !(w->windowFlags() & Qt::WindowStaysOnTopHint))
            faults << QStringLiteral("owned, but not to the window system: a click on the frame hides it");
        const QRect screen = rt::availableScreenRect(frame);
        if (!screen.contains(w->frameGeometry()))
            faults << QStringLiteral("window %1 not inside the screen %2").arg(rect(w->frameGeometry()), rect(screen));
        return faults;
    }
};

// The class of the window a command opens; empty for the commands the walk
// leaves out: ending the program, asking for a file, starting another
// program (calculator, editor, help, browser).
QString windowOf(const MenuItem* item)
{
    switch (item->act()) {
    case Act::OpenWindow:
    case Act::OpenSheet:
    case Act::ChangeOperator:
    case Act::Lock: return item->windowName();
    case Act::Navigation: return QStringLiteral("w_mainsplash");
    default: return QString();
    }
}

} // namespace

TEST_F(MenuWalk, EveryCommandOpensASheetOrAWindowTheFrameOwnsOnTheScreen)
{
    shell::w_main* frame = openFrameAs(QStringLiteral("sys"));
    ASSERT_NE(frame, nullptr);
    shell_testing::pump();
    // The navigation sheet is open from the start: its command brings it back.
    if (rt::Window* splash = rt::findWindow(QStringLiteral("w_mainsplash"))) splash->closeWindow();
    shell_testing::pump();

    // The lock closes by the operator's password only.
    const std::map<QString, std::function<void(rt::Window*)>> closing = {
        {QStringLiteral("w_system_locked"),
         [this](rt::Window* w) {
             dialogs().expectBox(QStringLiteral("密码正确！"), QStringLiteral("欢迎再次进入本系统！\r\n继续使用本软件\n"));
             testing_support::type(w, QStringLiteral("sle_1"), QStringLiteral("sys"));
             testing_support::press(w, QStringLiteral("cb_3"));
         }},
    };

    QStringList faults;
    int walked = 0;
    frame->menu()->forEach([&](MenuItem* item) {
        const QString className = windowOf(item);
        if (className.isEmpty()) return;
        SCOPED_TRACE(item->text().toStdString());
        choose(frame, item->text());
        shell_testing::pump();
        QPointer<rt::Window> w = rt::findWindow(className);
        if (!w) {
            faults << item->text() + QStringLiteral(": no window ") + className;
            return;
        }
        ++walked;
        for (const QString& f : faultsOf(frame, w)) faults << item->text() + QStringLiteral(": ") + f;
        if (const auto c = closing.find(className); c != closing.end())
            c->second(w);
        else if (w)
            w->closeWindow();
        shell_testing::pump();
        if (w && !w->isClosed()) faults << item->text() + QStringLiteral(": would not close");
        dialogs().verify();
    });
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(walked, 0);
    EXPECT_EQ(programEnds, 0);
}

// Windows that the menu's windows open from their buttons are the frame's
// too, and outlive their opener: closing the opener neither hides them nor
// deletes them without their close question.
TEST_F(MenuWalk, WindowsOpenedFromWindowsAreTheFramesAndOutliveTheirOpener)
{
    shell::w_main* frame = openFrameAs(QStringLiteral("sys"));
    ASSERT_NE(frame, nullptr);
    shell_testing::pump();
    struct Case {
        const char* command;
        const char* opener;
        const char* button;
        const char* opened;
        bool asksToSave; // the visitor form comes with its time filled in; its 关闭 asks
    };
    const Case cases[] = {
        {"会员进场（Z）", "w_member_login_out", "cb_5", "w_out", false},
        {"商品进货单（Ｄ）", "w_goods_basic_login", "cb_1", "w_goods_basic_login_add", false},
        {"访客登记（X）", "w_fangke_dengji_view", "cb_1", "w_fangke_dengji_view_add", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        choose(frame, QString::fromUtf8(c.command));
        shell_testing::pump();
        QPointer<rt::Window> opener = rt::findWindow(QString::fromLatin1(c.opener));
        ASSERT_TRUE(opener);
        testing_support::press(opener, QString::fromLatin1(c.button));
        shell_testing::pump();
        QPointer<rt::Window> opened = rt::findWindow(QString::fromLatin1(c.opened));
        ASSERT_TRUE(opened);
        EXPECT_EQ(faultsOf(frame, opened), QStringList());
        EXPECT_TRUE(opener->closeWindow());
        shell_testing::pump();
        ASSERT_TRUE(opened);
        EXPECT_TRUE(opened->isVisible());
        EXPECT_FALSE(opened->isClosed());
        // Its close question is still asked.
        if (c.asksToSave) {
            dialogs().expectBox(QStringLiteral("保存数据"), QStringLiteral("你是否要保存你所填写的数据？"), 2);
            testing_support::press(opened, QStringLiteral("cb_2"));
        } else {
            opened->closeWindow();
        }
        shell_testing::pump();
        EXPECT_TRUE(!opened || opened->isClosed());
        dialogs().verify();
    }
}

// Each window says what it is: titled as the command or button that opens
// it, never as another window of the same kind.
TEST_F(MenuWalk, WindowsAreTitledAsTheCommandsThatOpenThem)
{
    shell::w_main* frame = openFrameAs(QStringLiteral("sys"));
    ASSERT_NE(frame, nullptr);
    shell_testing::pump();
    struct Case {
        Path path;
        const char* title;
    };
    const Case cases[] = {
        {{"商品利润排名（T）", "w_goods_xiaofei_lirun_log_search", nullptr, ""}, "商品利润排名"},
        {{"商品销量排名（Ｗ）", "w_goods_xiaofei_count_log_search", nullptr, ""}, "商品销量排名"},
        {{"积分兑现（Ｅ）", "w_dj_oup", nullptr, ""}, "积分兑现"},
        {{"积分兑现（Ｅ）", "w_dj_oup", "cb_9", "w_dj_oup1"}, "会员兑现"},
        {{"积分兑现（Ｅ）", "w_dj_oup", "cb_10", "w_member_card_goods_duixian"}, "逐项兑现"},
        {{"积分设置（C）", "w_card_jifen_setup", nullptr, ""}, "积分设置"},
        {{"积分设置（C）", "w_card_jifen_setup", "cb_more", "w_b_jf_setup"}, "积分完整设置"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QPointer<rt::Window> w = reach(frame, c.path);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.title));
        closeAllBut(frame);
    }
}

namespace {

// The controls of w whose text is wider than the room their control gives
// it, as "name: text (needs n, has m)".
QStringList cutTexts(QWidget* w)
{
    QStringList cut;
    for (QWidget* c : w->findChildren<QWidget*>()) {
        if (!c->isVisibleTo(w)) continue;
        c->ensurePolished();
        QString text;
        int room = 0;
        if (auto* label = qobject_cast<QLabel*>(c)) {
            if (label->wordWrap() || label->textFormat() == Qt::RichText || !label->pixmap().isNull()) continue;
            text = label->text();
            room = label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
        } else if (auto* button = qobject_cast<QAbstractButton*>(c)) {
            text = button->text();
            QStyleOptionButton option;
            option.initFrom(button);
            const QStyle::SubElement contents = qobject_cast<QCheckBox*>(button) ? QStyle::SE_CheckBoxContents
                : qobject_cast<QRadioButton*>(button)                            ? QStyle::SE_RadioButtonContents
                                                                                 : QStyle::SE_PushButtonContents;
            room = button->style()->subElementRect(contents, &option, button).width();
        }
        text.remove(QLatin1Char('&'));
        if (text.trimmed().isEmpty()) continue;
        const int needs = c->fontMetrics().horizontalAdvance(text);
        if (needs > room) cut << QStringLiteral("%1: %2 (needs %3, has %4)").arg(c->objectName(), text).arg(needs).arg(room);
    }
    return cut;
}

} // namespace

// No text is cut: every label's and button's text fits its control, and a
// report's heading band reaches the window's right edge.
TEST_F(MenuWalk, TextsFitTheirControls)
{
    // At a desktop's usual 10 points, where these texts were cut.
    struct FontSize {
        QFont before = QApplication::font();
        FontSize()
        {
            QFont f = before;
            f.setPointSize(10);
            QApplication::setFont(f);
        }
        ~FontSize() { QApplication::setFont(before); }
    } tenPoints;
    shell::w_main* frame = openFrameAs(QStringLiteral("sys"));
    ASSERT_NE(frame, nullptr);
    shell_testing::pump();
    struct Case {
        Path path;
        bool asksToSave = false; // a new record's form, with its question on 关闭
    };
    const Case cases[] = {
        {{"会员卡发卡（Ｐ）", "w_member_make_card_view", "cb_1", "w_member_make_card_start"}, true},
        {{"会员卡改密码（R）", "w_member_card_password_stop_change", nullptr, ""}},
        {{"积分兑现（Ｅ）", "w_dj_oup", nullptr, ""}},
        {{"积分兑现（Ｅ）", "w_dj_oup", "cb_9", "w_dj_oup1"}},
        {{"积分兑现（Ｅ）", "w_dj_oup", "cb_10", "w_member_card_goods_duixian"}},
        {{"会员存款查询（Ｅ）", "w_member_card_loginmoney_search", nullptr, ""}},
        {{"会员存款查询（Ｅ）", "w_member_card_loginmoney_search", "uo_cb_3", "w_printtool"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.button ? c.path.window : c.path.opener);
        QPointer<rt::Window> w = reach(frame, c.path);
        ASSERT_TRUE(w);
        const QStringList cut = cutTexts(w);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1Char('\n')).toStdString();
        if (auto* band = w->findChild<QFrame*>(QStringLiteral("r_1"))) {
            // The band's blue goes on to the edge, through the picture at its end.
            const QImage shot = w->grab().toImage();
            const QColor edge = shot.pixelColor(shot.width() - 2, band->geometry().center().y());
            EXPECT_GT(edge.blue(), edge.red() + 40) << edge.name().toStdString();
        }
        if (c.asksToSave) {
            dialogs().expectBox(QStringLiteral("保存数据"), QStringLiteral("你是否要保存你所填写的数据？"), 2);
            testing_support::press(w, QStringLiteral("cb_2"));
        } else {
            w->closeWindow();
        }
        closeAllBut(frame);
        dialogs().verify();
    }
}

// On a screen 1024 pixels wide every group of the main menu shows on the
// bar, none behind the bar's extension button.
TEST_F(MenuWalk, EveryMenuGroupShowsOnABar1024PixelsWide)
{
    shell::w_main* frame = openFrameAs(QStringLiteral("sys"));
    ASSERT_NE(frame, nullptr);
    frame->setWindowState(Qt::WindowNoState);
    frame->resize(1024, 768);
    shell_testing::pump();
    auto* bar = frame->findChild<QMenuBar*>();
    ASSERT_TRUE(bar);
    ASSERT_LE(bar->width(), 1024);
    const QList<QAction*> groups = bar->actions();
    EXPECT_EQ(groups.size(), int(shell::mainMenuDefinition().size()));
    for (QAction* group : groups) {
        const QRect at = bar->actionGeometry(group);
        EXPECT_FALSE(at.isEmpty()) << group->text().toStdString();
        EXPECT_TRUE(bar->rect().contains(at)) << group->text().toStdString();
    }
    const auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
    EXPECT_TRUE(!more || !more->isVisible());
}
