#include "runtime/progress.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QProgressDialog>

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

bool canShow()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) && QGuiApplication::primaryScreen()
        && QGuiApplication::platformName() != QLatin1String("offscreen")
        && QGuiApplication::platformName() != QLatin1String("minimal");
}

} // namespace

struct JobProgress::Window {
    QElapsedTimer started, lastUpdate;
    QPointer<QProgressDialog> dialog;
    ~Window() { delete dialog.data(); }
};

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

} // namespace rt
