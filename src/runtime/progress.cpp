#include "runtime/progress.h"

#include "runtime/core/statement_callback.h"
#include "runtime/queued_calls.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QScreen>
#include <QVBoxLayout>
#include <sqlite3.h>
#include <vector>

namespace rt {

namespace {

ProgressHook& hookSlot()
{
    static ProgressHook hook;
    return hook;
}

// Jobs shorter than this show nothing.
constexpr qint64 kDelayMs = 600;
// Steps are reported to the window at most this often, so a job of many
// short steps does not spend its time redrawing.
constexpr qint64 kUpdateMs = 50;

bool windowsOffscreen = false;

bool canShow()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) && QGuiApplication::primaryScreen()
        && (windowsOffscreen || QGuiApplication::platformName() != QLatin1String("offscreen"))
        && QGuiApplication::platformName() != QLatin1String("minimal");
}

} // namespace

struct JobProgress::Window {
    QElapsedTimer started, lastUpdate;
    QPointer<QProgressDialog> dialog;
    ~Window() { delete dialog.data(); }
};

void showProgressWindowsOffscreenForTests(bool on) { windowsOffscreen = on; }

ProgressHook setProgressHook(ProgressHook hook)
{
    ProgressHook old = std::move(hookSlot());
    hookSlot() = std::move(hook);
    return old;
}

JobProgress::JobProgress(const QString& title, qint64 total) : title_(title), total_(std::max<qint64>(total, 1))
{
    if (hookSlot() || !canShow()) return;
    window_ = std::make_unique<Window>();
    window_->started.start();
    window_->lastUpdate.start();
}

JobProgress::~JobProgress() = default;

bool JobProgress::step(qint64 done)
{
    if (cancelled_) return false;
    if (const ProgressHook& hook = hookSlot()) {
        cancelled_ = !hook(title_, done, total_);
        return !cancelled_;
    }
    if (!window_) return true;
    if (window_->lastUpdate.elapsed() < kUpdateMs) return true;
    window_->lastUpdate.restart();
    if (!window_->dialog) {
        // Shown only for a job that will still take a while.
        if (window_->started.elapsed() < kDelayMs || done * 2 > total_) return true;
        auto* d = new QProgressDialog(title_, QStringLiteral("取消"), 0, 1000);
        d->setWindowTitle(QStringLiteral("请稍候"));
        d->setWindowModality(Qt::ApplicationModal);
        d->setMinimumDuration(0);
        d->setAutoClose(false);
        d->setAutoReset(false);
        window_->dialog = d;
        d->show();
    }
    // A modal progress dialog takes the window system's events here,
    // the Cancel button's click among them.
    window_->dialog->setValue(int(std::min<qint64>(1000, done * 1000 / total_)));
    QCoreApplication::processEvents();
    if (window_->dialog && window_->dialog->wasCanceled()) cancelled_ = true;
    return !cancelled_;
}

// ---- database work --------------------------------------------------------

namespace {
// The engine calls back after this many of its steps: a few hundred
// microseconds of work, so a check of the clock costs nothing.
constexpr int kEngineSteps = 20000;

// A window of its own, not QProgressDialog: that one takes events on every
// setValue, with nothing to keep timers and queued calls out.
class BusyWindow : public QWidget {
public:
    explicit BusyWindow(const QString& title) : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setWindowTitle(QStringLiteral("请稍候"));
        setWindowModality(Qt::ApplicationModal);
        setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(title, this));
        bar_ = new QProgressBar(this);
        bar_->setRange(0, 100);
        bar_->setTextVisible(false);
        bar_->setMinimumWidth(300);
        layout->addWidget(bar_);
        // Painted to its edges by itself, at the size of what it holds: the
        // window system is given no edge to stretch it by and no room
        // beyond what is painted.
        setAutoFillBackground(true);
        adjustSize();
        setFixedSize(size());
        // Over the window the operator works in, else mid-screen.
        const QWidget* over = QApplication::activeWindow();
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect area = over ? over->frameGeometry() : screen ? screen->availableGeometry() : QRect();
        if (!area.isEmpty()) move(area.center() - rect().center());
    }
    // Sweeps from left to right and starts again: the length of the work is
    // not known.
    void advance(qint64 moves) { bar_->setValue(int((moves * 4) % 104)); }

private:
    QProgressBar* bar_ = nullptr;
};

} // namespace

struct DatabaseProgress::State {
    // Taken first and given up last: the window is gone before what waited runs.
    QueuedCallsHeld held;
    QString title;
    QElapsedTimer started, lastUpdate;
    QPointer<BusyWindow> dialog;
    std::vector<sqlite3*> watched;
    qint64 moves = 0;
    qint64 delayMs = kDelayMs;
    bool window = false;
    // The next move shows the window however soon it comes (showNow).
    bool due = false;
    ~State() { delete dialog.data(); }

    void move()
    {
        if (inStatementCallback()) return;
        if (const ProgressHook& hook = hookSlot()) {
            setInStatementCallback(true);
            hook(title, ++moves, 0);
            setInStatementCallback(false);
            return;
        }
        if (lastUpdate.elapsed() < kUpdateMs && !due) return;
        due = false;
        lastUpdate.restart();
        if (!window || started.elapsed() < delayMs) return;
        ++moves;
        if (!dialog) {
            dialog = new BusyWindow(title);
            dialog->show();
        }
        dialog->advance(moves);
        setInStatementCallback(true);
        letPaintsThrough();
        setInStatementCallback(false);
    }
    static int engineCallback(void* self)
    {
        static_cast<State*>(self)->move();
        return 0;
    }
};

DatabaseProgress::DatabaseProgress(const QString& title, sqlite3* db) : state_(std::make_unique<State>())
{
    state_->title = title;
    state_->window = !hookSlot() && canShow();
    state_->started.start();
    state_->lastUpdate.start();
    if (db) watch(db);
}

DatabaseProgress::~DatabaseProgress()
{
    for (sqlite3* db : state_->watched) sqlite3_progress_handler(db, 0, nullptr, nullptr);
    state_.reset();
}

void DatabaseProgress::watch(sqlite3* db)
{
    if (!db) return;
    sqlite3_progress_handler(db, kEngineSteps, &State::engineCallback, state_.get());
    state_->watched.push_back(db);
}

void DatabaseProgress::forget(sqlite3* db)
{
    auto& w = state_->watched;
    if (std::find(w.begin(), w.end(), db) == w.end()) return;
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    w.erase(std::find(w.begin(), w.end(), db));
}

void DatabaseProgress::tick() { state_->move(); }

void DatabaseProgress::showNow()
{
    state_->delayMs = 0;
    state_->due = true;
}

bool DatabaseProgress::active() { return QueuedCallsHeld::any(); }

void DatabaseProgress::letPaintsThrough()
{
    // Window-system events and paints only: the operator's keys and clicks
    // and every timer wait, and the program's queued calls and socket
    // activations wait in the hold of queued calls.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers
                                    | QEventLoop::X11ExcludeTimers);
}

} // namespace rt
