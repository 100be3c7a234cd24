#pragma once
// The progress window of a long job (printing, PDF, exports of large grids):
// it appears once the job has run a moment, shows how far it is and has a
// Cancel button. Without a screen nothing is shown and nothing cancels.
#include <QString>

#include <functional>
#include <memory>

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

// Stands in for the window (tests): called at every step with the title,
// steps done and total; answering false cancels. Returns the previous one.
using ProgressHook = std::function<bool(const QString& title, qint64 done, qint64 total)>;
ProgressHook setProgressHook(ProgressHook hook);

} // namespace rt
