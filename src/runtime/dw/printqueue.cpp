#include "runtime/dw/printqueue.h"

#include <QElapsedTimer>
#include <QThread>

#include <cups/cups.h>
#include <memory>
#include <vector>

namespace rt::dw {

namespace {

// IPP's printer-state and job-state values.
constexpr int kPrinterStopped = 5;
constexpr int kJobPending = 3, kJobHeld = 4, kJobProcessing = 5, kJobStopped = 6, kJobCanceled = 7, kJobAborted = 8;

// How long a job is watched after it is sent: a receipt printer takes a
// raw job of a few hundred bytes at once. One not taken by then is not
// printing now: its printer cannot be reached (the service's backends say
// so in a message of their own words only, not in a reason).
constexpr int kWaitMs = 4000;
constexpr int kPollMs = 100;

// A reason without its severity: "offline-report" is "offline".
bool hasReason(const QStringList& reasons, const char* keyword)
{
    for (QString r : reasons) {
        for (const char* suffix : {"-error", "-warning", "-report"})
            if (r.endsWith(QLatin1String(suffix))) r.chop(int(qstrlen(suffix)));
        if (r == QLatin1String(keyword)) return true;
    }
    return false;
}

bool outOfReach(const QStringList& reasons)
{
    return hasReason(reasons, "connecting-to-device") || hasReason(reasons, "offline") || hasReason(reasons, "timed-out");
}

struct HttpClose {
    void operator()(http_t* h) const { httpClose(h); }
};
using Http = std::unique_ptr<http_t, HttpClose>;
struct IppDelete {
    void operator()(ipp_t* i) const { ippDelete(i); }
};
using Ipp = std::unique_ptr<ipp_t, IppDelete>;

QByteArray printerUri(const QString& queue)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     queue.toUtf8().constData());
    return QByteArray(uri);
}

QStringList strings(ipp_attribute_t* a)
{
    QStringList out;
    for (int i = 0; a && i < ippGetCount(a); ++i) out << QString::fromUtf8(ippGetString(a, i, nullptr));
    return out;
}

Ipp request(http_t* http, ipp_op_t op, const QByteArray& uri, const std::initializer_list<const char*>& wanted)
{
    ipp_t* req = ippNewRequest(op);
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.constData());
    ippAddString(req, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    std::vector<const char*> names(wanted);
    ippAddStrings(req, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", int(names.size()), nullptr, names.data());
    return Ipp(req);
}

QueueState readQueue(http_t* http, const QString& queue)
{
    QueueState q;
    Ipp req = request(http, IPP_OP_GET_PRINTER_ATTRIBUTES, printerUri(queue),
                      {"printer-state", "printer-state-reasons", "printer-state-message", "printer-is-accepting-jobs"});
    Ipp resp(cupsDoRequest(http, req.release(), "/"));
    if (!resp || cupsLastError() > IPP_STATUS_OK_CONFLICTING) return q;
    q.found = true;
    if (ipp_attribute_t* a = ippFindAttribute(resp.get(), "printer-state", IPP_TAG_ENUM)) q.state = ippGetInteger(a, 0);
    if (ipp_attribute_t* a = ippFindAttribute(resp.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        q.accepting = ippGetBoolean(a, 0) != 0;
    q.reasons = strings(ippFindAttribute(resp.get(), "printer-state-reasons", IPP_TAG_KEYWORD));
    if (ipp_attribute_t* a = ippFindAttribute(resp.get(), "printer-state-message", IPP_TAG_TEXT))
        q.message = QString::fromUtf8(ippGetString(a, 0, nullptr));
    return q;
}

int readJobState(http_t* http, const QString& queue, int job)
{
    Ipp req = request(http, IPP_OP_GET_JOB_ATTRIBUTES, printerUri(queue), {"job-state"});
    ippAddInteger(req.get(), IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", job);
    Ipp resp(cupsDoRequest(http, req.release(), "/"));
    ipp_attribute_t* a = resp ? ippFindAttribute(resp.get(), "job-state", IPP_TAG_ENUM) : nullptr;
    return a ? ippGetInteger(a, 0) : 0;
}

bool waiting(int jobState) { return jobState == kJobPending || jobState == kJobHeld || jobState == kJobProcessing; }

} // namespace

QString queueFault(const QString& queue, const QueueState& printer, int jobState, bool settled)
{
    const auto text = [&](const char* what) {
        return QStringLiteral("小票打印机 %1 %2").arg(queue, QString::fromUtf8(what));
    };
    // The queue's own words, where the service keeps some ("out of paper roll").
    const QString said = printer.message.isEmpty() ? QString() : QStringLiteral("：") + printer.message;
    if (!printer.found) return text("不存在");
    const bool stopped = printer.state == kPrinterStopped || hasReason(printer.reasons, "paused") || jobState == kJobStopped;
    // A queue stopped because its printer could not be reached says so; one
    // stopped by hand says the reason it was given ("纸卷用完"), not the
    // service's placeholder for none.
    if (stopped && outOfReach(printer.reasons)) return text("无法连接");
    if (stopped)
        return text("已暂停")
            + (printer.message == QLatin1String("Paused") || printer.message == QLatin1String("Reason Unknown") ? QString()
                                                                                                                : said);
    if (jobState == 0 && !printer.accepting) return text("不接受打印任务") + said;
    if (jobState == kJobCanceled) return text("的打印任务已被取消");
    if (jobState == kJobAborted) return text("打印失败") + said;
    if (settled && waiting(jobState)) return text("无法连接");
    return QString();
}

QString sendRawToQueue(const QString& queue, const QString& title, const QByteArray& data)
{
    // Short time-outs: a print service that does not answer must not hold the desk.
    Http http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr));
    if (!http) return QStringLiteral("小票打印机 %1 无法连接：打印服务没有运行").arg(queue);
    httpSetTimeout(http.get(), 10.0, nullptr, nullptr);

    QueueState printer = readQueue(http.get(), queue);
    if (QString fault = queueFault(queue, printer); !fault.isEmpty()) return fault;

    const QByteArray name = queue.toUtf8();
    const int job = cupsCreateJob(http.get(), name.constData(), title.toUtf8().constData(), 0, nullptr);
    if (job <= 0)
        return QStringLiteral("小票打印机 %1 不接受打印任务：%2").arg(queue, QString::fromUtf8(cupsLastErrorString()));
    bool sent = cupsStartDocument(http.get(), name.constData(), job, nullptr, CUPS_FORMAT_RAW, 1) == HTTP_STATUS_CONTINUE;
    sent = sent && cupsWriteRequestData(http.get(), data.constData(), size_t(data.size())) == HTTP_STATUS_CONTINUE;
    sent = cupsFinishDocument(http.get(), name.constData()) == IPP_STATUS_OK && sent;
    if (!sent) {
        const QString why = QString::fromUtf8(cupsLastErrorString());
        cupsCancelJob2(http.get(), name.constData(), job, 0);
        return QStringLiteral("小票打印机 %1 没有收到小票：%2").arg(queue, why);
    }

    int state = kJobPending;
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        state = readJobState(http.get(), queue, job);
        if (!waiting(state) || clock.elapsed() >= kWaitMs) break;
        QThread::msleep(kPollMs);
    }
    printer = readQueue(http.get(), queue);
    const QString fault = queueFault(queue, printer, state, true);
    // What is reported as not printed must not come out later.
    if (!fault.isEmpty() && (waiting(state) || state == kJobStopped)) cupsCancelJob2(http.get(), name.constData(), job, 0);
    return fault;
}

} // namespace rt::dw
