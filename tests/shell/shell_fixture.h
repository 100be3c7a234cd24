/*
 * Prepares the application for tests that open real shell windows, and catches the two things that
 * would reach outside: ending the program and starting other programs. SetUp registers the shell
 * and admin classes before any window can be opened by name, and TearDown takes back whatever
 * refers to the test object. A typical test adds operators and rights, which are committed at
 * once, logs in with openFrameAs, picks commands with choose, and then looks at open windows,
 * started programs or the committed log.
 */
#pragma once
// The shell's windows on a fresh database: operators with rights, the frame,
// choosing commands, and what the commands left in the operation log.
#include "support/testenv.h"
#include "support/ui.h"

#include "admin/admin.h"
#include "runtime/desktop.h"
#include "runtime/core/globals.h"
#include "runtime/object.h"
#include "runtime/core/secrets.h"
#include "runtime/core/transaction.h"
#include "runtime/window.h"
#include "shell/menu.h"
#include "shell/program.h"
#include "shell/shell.h"
#include "shell/w_main.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <memory>

namespace shell_testing {

// The capital letter and the blank matter: the login tests check that case and surrounding blanks
// count.
inline const QString kPassword = QStringLiteral("Pass 1");
inline const QString& passwordHash() { return testing_support::cachedHash(kPassword); }

// A window of another module that a command opens.
class FakeWindow : public rt::Window {
public:
    explicit FakeWindow(const QString& name, rt::WindowType type = rt::WindowType::Popup) : rt::Window(name, type)
    {
        setWindowTitle(name);
        resize(200, 100);
    }
};

// Runs the event loop once even with ms = 0, and goes on until ms have passed. Deferred deletions
// are sent by name because processEvents alone would leave them waiting.
inline void pump(int ms = 0)
{
    QElapsedTimer t;
    t.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (t.elapsed() < ms);
}

// Waits until done() holds or ms pass; answers done().
template <class F> bool waitFor(F done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) pump(10);
    // Asked once more, so that a condition met during the last pump still counts. done() is called
    // repeatedly and must bear that.
    return done();
}

class ShellTest : public testing_support::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        shell::registerShell(rt::classes());
        admin::registerAdmin(rt::classes());
        connectDatabase();
        // Counts the request and returns, so the test process goes on.
        shell::setEndProgramHandler([this] { ++programEnds; });
        // Records the program with its arguments as one list, the program first, and reports
        // success without starting anything.
        rt::desktop::setStarter([this](const QString& program, const QStringList& args) {
            started << QStringList{program} + args;
            return true;
        });
    }

    // Both handlers capture this and have to be cleared before the test object is gone. The fake
    // classes leave the registry so that the next test finds it without them.
    void TearDown() override
    {
        for (const QString& name : fakes_) rt::classes().removeWindow(name);
        shell::setEndProgramHandler({});
        rt::desktop::setStarter({});
        AppTest::TearDown();
    }

    // The operator's id serves as his name too. Passing "0" for qx makes an operator who is
    // refused at login.
    void addOperator(const QString& uid, const QString& qx = QStringLiteral("1"))
    {
        rt::Transaction& t = rt::sqlca();
        ASSERT_EQ(t.exec(QStringLiteral("INSERT INTO operator (u_id, u_name, u_password, qx) VALUES (?, ?, ?, ?)"),
                         {uid, uid, passwordHash(), qx}),
                  0)
            << t.SQLErrText.toStdString();
        ASSERT_EQ(t.commit(), 0);
    }

    // Rights rows for the menu items of these texts (an unknown text gets a
    // row that names no item).
    void addRights(const QString& uid, const QList<QPair<QString, QString>>& rows)
    {
        rt::Transaction& t = rt::sqlca();
        std::unique_ptr<shell::MenuItem> menu(shell::createMainMenu());
        for (const auto& [text, abled] : rows) {
            shell::MenuItem* item = menu->findText(text);
            // m_x stands for a row whose item the menu does not have.
            const QString name = item ? item->name() : QStringLiteral("m_x");
            ASSERT_EQ(t.exec(QStringLiteral("INSERT INTO operator_right (u_id, item_name, item_text, abled) "
                                            "VALUES (?, ?, ?, ?)"),
                             {uid, name, text, abled}),
                      0);
        }
        ASSERT_EQ(t.commit(), 0);
    }

    shell::w_main* openFrameAs(const QString& uid)
    {
        loginAs(uid);
        // Null when the frame did not open, so callers check it.
        return qobject_cast<shell::w_main*>(rt::openWindow(QStringLiteral("w_main")));
    }

    // A window class of another module, gone again after the test.
    void fakeWindow(const QString& name, rt::WindowType type = rt::WindowType::Popup)
    {
        // Name and type are captured by value because the factory runs later, when the window is
        // opened.
        rt::classes().addWindow(name, [name, type] { return new FakeWindow(name, type); });
        fakes_ << name;
    }

    static QAction* action(shell::w_main* frame, const QString& text)
    {
        shell::MenuItem* item = frame->menu()->findText(text);
        return item ? item->action() : nullptr;
    }

    // Chooses a command from the menu as the operator does.
    static void choose(shell::w_main* frame, const QString& text)
    {
        QAction* a = action(frame, text);
        ASSERT_NE(a, nullptr) << text.toStdString();
        // trigger() on a disabled action does nothing, so without this check a missing right would
        // look like a command without effect.
        ASSERT_TRUE(a->isEnabled()) << text.toStdString() << " is disabled";
        testing_support::operatorAction(QStringLiteral("the command ") + text, [a] { a->trigger(); });
    }

    // Rows of the operation log as another connection sees them: committed only.
    QList<QPair<QString, QString>> committedLog()
    {
        QList<QPair<QString, QString>> rows;
        // A name of its own keeps this connection apart from the program's.
        const QString name = QUuid::createUuid().toString();
        {
            // The inner block ends the query and the database object before removeDatabase, which
            // requires that nothing uses the connection any more.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path(QStringLiteral("clubmain.db")));
            // If the file cannot be opened, the list comes back empty.
            if (db.open()) {
                QSqlQuery q(QStringLiteral("SELECT operator_name, operation FROM operation_log ORDER BY log_id"), db);
                while (q.next()) rows.append({q.value(0).toString(), q.value(1).toString()});
            }
        }
        QSqlDatabase::removeDatabase(name);
        return rows;
    }

    // Counts the open windows of a class, for commands that may open one more than once.
    static int count(const QString& className)
    {
        int n = 0;
        for (rt::Window* w : rt::openWindows())
            if (w->className() == className) ++n;
        return n;
    }

    int programEnds = 0;
    QList<QStringList> started;

private:
    // Names added by fakeWindow, kept for TearDown to remove.
    QStringList fakes_;
};

} // namespace shell_testing
