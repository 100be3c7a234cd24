/*
 * Prints a form as one job, heading lines first and the form after them, and turns a failure into
 * a sentence for the operator. printReceipt() adds the message box to what sendReceipt() reports.
 */
#include "grid/kit/receipt.h"

#include "runtime/dialogs.h"
#include "runtime/dw/printjob.h"

namespace kit {

bool sendReceipt(const rt::DataCore& form, const QString& jobName, QString* why, const QStringList& headings)
{
    QString top;
    for (const QString& line : rt::dw::headingLines(headings)) top += line + QLatin1String("\r\n");
    const long job = rt::PrintOpen(jobName);
    // The tests run in order: without a job nothing is sent, and empty headings skip PrintSend().
    if (job < 0 || (!top.isEmpty() && rt::PrintSend(job, top) != 1) || rt::PrintDataWindow(job, form) != 1) {
        // Only a job that was opened can be cancelled.
        if (job >= 0) rt::PrintCancel(job);
        if (why) *why = QStringLiteral("小票打印机设置无效");
        return false;
    }
    QString fault;
    // Closing can fail too; the reason it gives is preferred to the general sentence.
    if (rt::PrintClose(job, &fault) != 1) {
        if (why) *why = fault.isEmpty() ? QStringLiteral("小票打印机无法打印") : fault;
        return false;
    }
    return true;
}

bool printReceipt(const rt::DataCore& form, const QString& title, const QStringList& headings)
{
    QString why;
    if (sendReceipt(form, title, &why, headings)) return true;
    rt::MessageBox(title, QStringLiteral("打印失败：") + why, rt::Icon::StopSign);
    return false;
}

} // namespace kit
