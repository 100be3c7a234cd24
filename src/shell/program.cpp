/*
 * Ends the program and writes operation-log rows. An installed handler takes over endProgram
 * completely; otherwise the ending flag is set, windows are hidden and the event loop is told to
 * leave.
 */
#include "shell/program.h"

#include "club/operators.h"
#include "runtime/core/globals.h"
#include "runtime/core/unit_of_work.h"
#include "runtime/queued_calls.h"

#include <QApplication>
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
    // Set before anything is hidden or quits: the main frame's closequery and onClose read it to
    // skip their question and a second ending.
    ending = true;
    for (QWidget* w : QApplication::topLevelWidgets()) w->hide();
    QCoreApplication::exit(0);
    // Also when the event loop has not started yet.
    rt::callLater(qApp, [] { QCoreApplication::quit(); });
}

bool logOperation(const QString& operation)
{
    rt::UnitOfWork unit;
    // A failed insert skips the commit, so the row counts only when both succeed.
    return club::writeLogRow(rt::app().current_operator_name, operation) && unit.commit() == 0;
}

} // namespace shell
