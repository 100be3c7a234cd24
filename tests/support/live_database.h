#pragma once
// The database in use as other processes see it, and the platform's own file
// choosers driven as an operator would: for the faults that only show with a
// real chooser listing the run folder and a second program on the database.
#include "runtime/dialogs.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QFileDialog;

namespace testing_support {

// While alive, the platform's choosers and boxes answer instead of the
// test's script.
class SystemDialogs {
public:
    SystemDialogs();
    ~SystemDialogs();

private:
    std::unique_ptr<rt::DialogService> scripted_;
};

// Handles the next file chooser this process shows, once it has listed its
// folder: calls look, then cancels the chooser if look left it open. Fails
// the test when no chooser comes within a few seconds.
void onNextFileChooser(std::function<void(QFileDialog&)> look);
// What the chooser lists in its folder now, in its order.
QStringList listedNames(QFileDialog& chooser);
// Accepts the chooser with name typed in; a box it shows instead is closed
// and its text returned.
QString acceptTyped(QFileDialog& chooser, const QString& name);
// Whether this process still holds SQLite's shared locks on the database in
// file and on its -shm, as another process finds them.
bool holdsDatabaseLock(const QString& file);
// How many POSIX locks this process holds on file, through its own
// descriptors of it (by the file's device and inode): closing any
// descriptor of the file drops them all.
int locksHeldOn(const QString& file);
// Runs statements through the sqlite3 shell, a program of its own; its
// output, trimmed. A failure fails the test.
QString sqliteShell(const QString& file, const QString& sql);

} // namespace testing_support
