#include "shell/program.h"

#include "runtime/globals.h"
#include "runtime/transaction.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace shell {

namespace {
std::function<void()>& handlerSlot()
{
    static std::function<void()> h;
    return h;
}
bool ending = false;
} // namespace

QString frameTitle() { return QStringLiteral("健身俱乐部会员管理系统"); }

void setEndProgramHandler(std::function<void()> handler)
{
    handlerSlot() = std::move(handler);
    ending = false;
}

bool programEnding() { return ending; }

void endProgram()
{
    if (handlerSlot()) {
        handlerSlot()();
        return;
    }
    ending = true;
    for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
    QCoreApplication::exit(0);
    // Also when the event loop has not started yet.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

bool logOperation(const QString& operation)
{
    rt::Transaction& t = rt::sqlca();
    // A savepoint, so that a refused log row takes nothing else with it.
    if (t.exec(QStringLiteral("SAVEPOINT log_row")) != 0) return false;
    if (t.exec(QStringLiteral("INSERT INTO operation_log (operator_name, operation) VALUES (?, ?)"),
               {rt::app().current_operator_name, operation})
        != 0) {
        t.exec(QStringLiteral("ROLLBACK TO log_row"));
        t.exec(QStringLiteral("RELEASE log_row"));
        return false;
    }
    return t.exec(QStringLiteral("RELEASE log_row")) == 0 && t.commit() == 0;
}

} // namespace shell
