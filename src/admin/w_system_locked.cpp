/*
 * Holds the program locked until the current operator's password is given. The window refuses to
 * close or stay minimised while unlocked_ is false. cb_3 and Enter lead through confirm() to
 * wf_check_password(), which on a match enables w_main, tells it to release its other windows,
 * sets unlocked_ and closes this window.
 */
#include "admin/w_system_locked.h"

#include "admin/f_window_center.h"
#include "club/operators.h"

#include "runtime/dialogs.h"
#include "runtime/core/globals.h"
#include "runtime/object.h"
#include "runtime/core/transaction.h"
#include "runtime/units.h"
#include "runtime/queued_calls.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWindow>

namespace admin {

namespace {
const QString kAgain = QStringLiteral("请输入锁定前用户的正确的密码！\r\n然后再试用\n");
}

w_system_locked::w_system_locked() :
    PasswordDialog(QStringLiteral("w_system_locked"), QStringLiteral("系统已锁定"), QStringLiteral("系统已锁定"), 2000, 900)
{
    // No close button and no system menu: only the password opens it.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    KIT_CREATE_CONTROLS(W_SYSTEM_LOCKED_CONTROLS);
    sle_1->setEchoMode(QLineEdit::Password);
    rt::place(gb_1, 80, 280, 1300, 460);
    rt::place(gb_4, 1440, 280, 480, 460);
    finishLayout();

    connect(cb_3, &QPushButton::clicked, this, [this] { confirm(); });
}

void w_system_locked::open()
{
    // Above the frame it locks, whatever is activated.
    if (rt::Window* frame = rt::findWindow(QStringLiteral("w_main"))) {
        // windowHandle() is null until a native window exists; calling winId() on both creates
        // them, so the transient parent can be set.
        winId();
        frame->winId();
        windowHandle()->setTransientParent(frame->windowHandle());
    }
    f_window_center(this);
    sle_1->setFocus();
}

void w_system_locked::changeEvent(QEvent* e)
{
    rt::Window::changeEvent(e);
    // Minimised, it would leave a frame that takes no input and no way back.
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized) && !unlocked_)
        rt::callLater(this, [this] {
            // Runs after the state change has been handled. Only the minimised bit is removed, so
            // a maximised window comes back maximised.
            setWindowState(windowState() & ~Qt::WindowMinimized);
            show();
            raise();
            activateWindow();
        });
}

// A result of 1 refuses the close, whichever way it was asked for.
int w_system_locked::closequery() { return unlocked_ ? 0 : 1; }

// Escape is swallowed here, so it reaches no base class handling that might act on it.
void w_system_locked::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        cb_3->click();
    else if (e->key() != Qt::Key_Escape)
        rt::Window::keyPressEvent(e);
}

void w_system_locked::confirm()
{
    if (sle_1->text().isEmpty()) {
        rt::MessageBox(QStringLiteral("系统错误！"), kAgain);
        return;
    }
    wf_check_password();
}

void w_system_locked::wf_check_password()
{
    const bool ok = club::operatorPasswordMatches(rt::app().current_operator_name, sle_1->text());
    // Ends the transaction on a match and a mismatch alike, before a message box waits for the
    // operator.
    rt::sqlca().commit();
    if (!ok) {
        rt::MessageBox(QStringLiteral("密码错误！"), kAgain);
        return;
    }
    sle_1->clear();
    rt::MessageBox(QStringLiteral("密码正确！"), QStringLiteral("欢迎再次进入本系统！\r\n继续使用本软件\n"));
    if (rt::Window* frame = rt::findWindow(QStringLiteral("w_main"))) {
        // The frame must take input again before it handles the event and frees the others.
        frame->setEnabled(true);
        // The frame also gives back the windows it locked with it.
        rt::triggerEvent(frame, "ue_unlocked");
    }
    // Must be set before closeWindow(), or closequery() would refuse and the lock would stay up.
    unlocked_ = true;
    closeWindow();
}

} // namespace admin
