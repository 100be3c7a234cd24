#pragma once
// The progress window of a long job (printing, PDF, exports of large grids):
// it appears once the job has run a moment, shows how far it is and has a
// Cancel button. Without a screen nothing is shown and nothing cancels.
#include "runtime/core/work_shown.h"

#include <QString>

#include <functional>
#include <memory>

struct sqlite3;

namespace rt {

class JobProgress {
public:
    // title: what the job does ("正在打印…"); total: the number of steps.
    JobProgress(const QString& title, qint64 total);
    ~JobProgress();
    JobProgress(const JobProgress&) = delete;
    JobProgress& operator=(const JobProgress&) = delete;

    // Reports steps done; false once the operator has cancelled, and from
    // then on. The caller then stops and leaves no partial output.
    bool step(qint64 done);
    bool cancelled() const { return cancelled_; }

private:
    struct Window;
    QString title_;
    qint64 total_ = 0;
    bool cancelled_ = false;
    std::unique_ptr<Window> window_;
};

// Long database work (a report's query, a restore, a backup): once it has
// run a moment, the progress window shows a bar that moves while the engine
// works, and the program's windows stay painted. Nothing cancels it: the
// work ends whole, as without the window. The operator's input, timers,
// socket notifiers and the program's queued calls (callLater, postEvent)
// wait until it is over, in order: while a statement steps, nothing else may
// run on its connection. A raw QTimer::singleShot(0) or queued invokeMethod
// would be delivered by the window (Qt cannot hold one back): the program's
// posted work goes through callLater (runtime/queued_calls.h).
class DatabaseProgress : public WorkShown {
public:
    DatabaseProgress(const QString& title, sqlite3* db = nullptr);
    ~DatabaseProgress() override;
    DatabaseProgress(const DatabaseProgress&) = delete;
    DatabaseProgress& operator=(const DatabaseProgress&) = delete;

    // Another connection of the same work, watched until the work ends or
    // forget(db) (before the connection is closed).
    void watch(sqlite3* db) override;
    void forget(sqlite3* db) override;
    // Work between statements (a page copy) moves the bar too.
    void tick() override;
    void showNow() override;
    // True while any such work is under way.
    static bool active();
    // What the window does to stay painted, for a test's progress hook that
    // stands in for it: window-system events and paints, no input, no timer,
    // no socket notifier, no queued call of the program's.
    static void letPaintsThrough();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Stands in for the window (tests): called at every step with the title,
// steps done and total (0: a database work of unknown length, whose done
// counts the bar's moves); answering false cancels a job. Returns the
// previous one.
using ProgressHook = std::function<bool(const QString& title, qint64 done, qint64 total)>;
ProgressHook setProgressHook(ProgressHook hook);

// Tests see the progress windows themselves on the offscreen platform (not
// shown there otherwise), to read them as painted.
void showProgressWindowsOffscreenForTests(bool on);

} // namespace rt
