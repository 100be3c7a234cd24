#pragma once
// How long work on the database (an upgrade, a backup, a restore) is shown
// to the operator: the caller that has a screen lends it.
#include <QString>
#include <functional>
#include <memory>

struct sqlite3;

namespace rt {

// What shows the work (the progress window): told of every connection of
// the work's own while it runs, and of each step between the engine's
// statements (a block copied).
class WorkShown {
public:
    virtual ~WorkShown() = default;
    virtual void watch(sqlite3* db) = 0;
    virtual void forget(sqlite3* db) = 0;
    virtual void tick() = 0;
    // The work has waited its moment already (a desk's write shown once it
    // has waited for the lock a while): shown at the next step, with no
    // delay of the window's own.
    virtual void showNow() { }
};
// Made with the work's title (and its first connection, when it has one)
// as the work starts, ended as it ends; empty: nothing is shown.
using ShowWork = std::function<std::unique_ptr<WorkShown>(const QString& title, sqlite3* db)>;

// Runs work on a worker thread of its own while this one keeps shown moving
// (null: just waits): a commit's flush or a checkpoint runs for seconds at
// club scale with no step between which the engine calls back. Nothing else
// runs on work's connections meanwhile. What work returned.
bool onWorkerThread(WorkShown* shown, const std::function<bool()>& work);

// What a desk shows while another's long work holds the file's write lock:
// at its start (toWrite false: it waits to open the file) or at a write.
QString otherWorkWaitTitle(bool toWrite);

} // namespace rt
