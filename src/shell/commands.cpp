/*
 * Carries out the command behind a clicked menu item and holds the helpers for tools, web address
 * and locking. runCommand makes its checks first (a window or restore function that is not
 * registered, an unusable web address), so a command refused there neither acts nor writes a log
 * row. It then logs, runs the one switch case chosen by act_, refreshes a window that was already
 * open, and logs again or instead according to log_. Two windows are kept apart throughout: frame
 * holds the menu and receives events, while programFrame is what gets locked, closed or given
 * sheets.
 */
#include "shell/commands.h"

#include "shell/menu.h"
#include "shell/program.h"
#include "shell/w_main.h"

#include "runtime/desktop.h"
#include "runtime/dialogs.h"
#include "runtime/external.h"
#include "runtime/object.h"
#include "runtime/profile.h"
#include "runtime/window.h"
#include "runtime/core/files.h"

#include <QPointer>
#include <QProcess>
#include <QUrl>

namespace shell {

namespace {

const QString kSetup = rt::programFileName(rt::ProgramFile::Setup);

// Names the command as the operator sees it.
void notBuilt(const QString& text)
{
    rt::MessageBox(QStringLiteral("提示"), QStringLiteral("“%1”的功能尚未提供，暂时不能使用。").arg(text),
                   rt::Icon::Information);
}

// Searched only when setup.ini names no calculator of its own; the same holds for the editors
// below.
const QStringList kCalculators = {QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),
                                  QStringLiteral("galculator"),       QStringLiteral("mate-calc"),
                                  QStringLiteral("qalculate-gtk"),    QStringLiteral("xcalc")};
const QStringList kEditors = {QStringLiteral("gnome-text-editor"),
                              QStringLiteral("gedit"),
                              QStringLiteral("kwrite"),
                              QStringLiteral("kate"),
                              QStringLiteral("mousepad"),
                              QStringLiteral("pluma"),
                              QStringLiteral("xed"),
                              QStringLiteral("featherpad"),
                              QStringLiteral("leafpad")};

} // namespace

// Both failures, no program found and a program that would not start, are told to the operator
// here, so a caller need not show a message of its own.
bool startTool(const QString& key, const QStringList& defaults, const QString& title, const QString& what)
{
    // The setting is a command line of its own: program and arguments, split
    // as a shell would but never run through one.
    const QString setting = rt::ProfileString(kSetup, QStringLiteral("tools"), key, QString()).trimmed();
    QStringList args;
    QString program;
    // A setting that is present decides alone: if its program cannot be found, program stays empty
    // and the message below appears, without falling back to the defaults.
    if (!setting.isEmpty()) {
        args = QProcess::splitCommand(setting);
        // The first word is removed from args as it is looked up, so only the arguments remain: a
        // setting of kate -n "my notes.txt" leaves -n and my notes.txt. takeFirst needs a
        // non-empty list, hence the check.
        if (!args.isEmpty()) program = rt::desktop::findProgram({args.takeFirst()});
    } else {
        program = rt::desktop::findProgram(defaults);
    }
    if (program.isEmpty()) {
        rt::MessageBox(title,
                       QStringLiteral("没有找到%1程序。\n请安装%1，或在 setup.ini 的 [tools] 段用 %2= 指定要启动的程序。")
                           .arg(what, key),
                       rt::Icon::Exclamation);
        return false;
    }
    if (!rt::desktop::startDetached(program, args)) {
        rt::MessageBox(title, QStringLiteral("%1程序 %2 无法启动。").arg(what, program), rt::Icon::Exclamation);
        return false;
    }
    return true;
}

QString webSiteAddress()
{
    return rt::ProfileString(kSetup, QStringLiteral("help"), QStringLiteral("website"), QString()).trimmed();
}

void lockProgram(rt::Window* frame)
{
    // w_main has its own way of locking its windows; another kind of frame is merely disabled, and
    // a null frame is ignored. Whoever undoes the lock has to follow the same split.
    if (auto* f = qobject_cast<w_main*>(frame)) {
        f->lockWindows();
        return;
    }
    if (frame) frame->setEnabled(false);
}

void MenuItem::clicked()
{
    if (act_ == Act::None || isSeparator()) return;
    runCommand();
}

void MenuItem::runCommand()
{
    rt::Window* frame = parentWindow();
    // The lock and the close act on the program's frame, whichever window
    // holds the menu.
    rt::Window* programFrame = rt::findWindow(QStringLiteral("w_main"));
    // Without an open w_main the window holding the menu stands in for it. Either pointer can
    // still be null afterwards, which is why the cases below test them before use.
    if (!programFrame) programFrame = frame;
    auto* mainFrame = qobject_cast<w_main*>(programFrame);
    const bool needsWindow = act_ == Act::OpenWindow || act_ == Act::OpenSheet || act_ == Act::Lock;
    if (needsWindow && !rt::classes().hasWindow(window_)) {
        notBuilt(text_);
        return;
    }
    // The restore is called by name through the class registry, so its presence is asked for
    // before anything is logged.
    if (act_ == Act::Restore && !rt::classes().hasFunction(QString::fromLatin1(kRestoreFunction))) {
        notBuilt(text_);
        return;
    }
    // Declared outside the check because the switch uses the same address again after the log row
    // is written.
    QString webSite;
    if (act_ == Act::WebSite) {
        webSite = webSiteAddress();
        const QUrl url = QUrl::fromUserInput(webSite);
        // fromUserInput supplies a missing scheme, so a bare host name passes; an empty setting is
        // caught separately.
        if (webSite.isEmpty() || !url.isValid()) {
            rt::MessageBox(text_,
                           QStringLiteral("没有设置公司网站的地址。\n请在 setup.ini 的 [help] 段用 website= 指定网址。"),
                           rt::Icon::Exclamation);
            return;
        }
    }

    // Written before the action, this row stands whether or not the action then succeeds.
    if (log_ == LogRow::Before) logOperation(text_);

    // A window already open only comes forward: one that shows stored rows
    // reads them again, so that it shows what the other windows booked since.
    const QPointer<rt::Window> alreadyOpen =
        act_ == Act::OpenWindow || act_ == Act::OpenSheet ? rt::findWindow(window_) : nullptr;
    switch (act_) {
    case Act::OpenWindow:
        // A pop-up opened from the frame stays above it.
        rt::openWindow(window_, {}, frame);
        break;
    case Act::OpenSheet: {
        auto* f = qobject_cast<rt::FrameWindow*>(programFrame);
        rt::openSheet(window_, f, {}, w_main::kSheetArrange);
        // The position in the window list belongs to w_main, so a sheet opened under another frame
        // goes without it.
        if (mainFrame) mainFrame->setWindowListPosition(sheetPosition_);
        break;
    }
    case Act::ChangeOperator:
        // Above the frame, which stays open behind it.
        rt::openWindow(window_, {}, programFrame);
        break;
    case Act::Lock:
        // The lock comes before its window opens, so a failed opening has to be undone in the else
        // branch.
        lockProgram(programFrame);
        // The frame never stays disabled without the window that unlocks it.
        if (rt::Window* lock = rt::openWindow(window_)) {
            if (mainFrame) mainFrame->keepLockWindow(lock);
        } else {
            // Mirrors the two ways of lockProgram: ue_unlocked for w_main, plain enabling for any
            // other frame.
            if (mainFrame)
                mainFrame->ue_unlocked();
            else if (programFrame)
                programFrame->setEnabled(true);
        }
        break;
    case Act::CloseFrame:
        if (programFrame) programFrame->closeWindow();
        break;
    case Act::TriggerEvent:
        // For this act window_ holds the name of an event, not of a window. The temporary Latin-1
        // bytes last until the call returns.
        if (frame) rt::triggerEvent(frame, window_.toLatin1().constData());
        break;
    case Act::Restore:
        // The window holding the menu stays open through the restore.
        rt::classes().call(QString::fromLatin1(kRestoreFunction), {QVariant::fromValue<QObject*>(frame)});
        break;
    case Act::Calculator: startTool(QStringLiteral("calculator"), kCalculators, text_, QStringLiteral("计算器")); break;
    case Act::Notepad: startTool(QStringLiteral("editor"), kEditors, text_, QStringLiteral("文本编辑器")); break;
    case Act::Navigation:
        if (frame) rt::triggerEvent(frame, "cb_opensplash");
        break;
    case Act::HelpTopics:
        rt::ext::HtmlHelp(reinterpret_cast<quintptr>(frame), QStringLiteral("main.chm > main"), 0,
                          QStringLiteral("index.htm"));
        break;
    case Act::WebSite:
        if (!rt::desktop::openUrl(QUrl::fromUserInput(webSite)))
            rt::MessageBox(text_, QStringLiteral("无法打开网址 %1：没有找到可用的浏览器。").arg(webSite),
                           rt::Icon::Exclamation);
        break;
    case Act::None: break;
    }
    // alreadyOpen was looked up before the switch, since afterwards a newly opened window would be
    // found too. The QPointer turns null if the window was destroyed meanwhile, and isClosed
    // covers one closed but not yet deleted.
    if (alreadyOpen && !alreadyOpen->isClosed()) rt::triggerEvent(alreadyOpen, "ue_brought_forward");

    // The cases leave by break, so this is reached even when a tool did not start or no browser
    // was found.
    if (log_ == LogRow::After) logOperation(text_);
}

} // namespace shell
