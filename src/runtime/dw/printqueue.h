#pragma once
// Raw jobs for a print queue of the print service (CUPS), and what the
// service says about the queue and the job: lp's exit code alone cannot
// tell a paused queue or an unreachable printer from a printed receipt.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace rt::dw {

// A queue as the service reports it.
struct QueueState {
    bool found = false;
    int state = 3; // printer-state: 3 idle, 4 processing, 5 stopped
    bool accepting = true;
    QStringList reasons; // printer-state-reasons
    QString message;     // printer-state-message
};

// What keeps a job from printing on queue, as the operator reads it; empty
// when nothing does. jobState is the job's job-state (0 before it is sent:
// 3 pending … 9 completed); settled: the short wait after sending is over,
// and a job still waiting then will not print now.
QString queueFault(const QString& queue, const QueueState& printer, int jobState = 0, bool settled = false);

// Sends data unchanged (raw) to queue as one job named title, and waits a
// little for the service to take it. A queue that is missing, paused or
// refusing jobs gets nothing; a job that fails or has not reached its
// printer within the wait is cancelled. Empty on success, else why.
QString sendRawToQueue(const QString& queue, const QString& title, const QByteArray& data);

} // namespace rt::dw
