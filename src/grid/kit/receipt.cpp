#include "grid/kit/receipt.h"

#include "runtime/dialogs.h"
#include "runtime/dw/printjob.h"

namespace kit {

bool sendReceipt(const rt::DataCore& form, const QString& jobName, QString* why)
{
    const long job = rt::PrintOpen(jobName);
    if (job < 0 || rt::PrintDataWindow(job, form) != 1) {
        if (job >= 0) rt::PrintCancel(job);
        if (why) *why = QStringLiteral("小票打印机设置无效");
        return false;
    }
    QString fault;
    if (rt::PrintClose(job, &fault) != 1) {
        if (why) *why = fault.isEmpty() ? QStringLiteral("小票打印机无法打印") : fault;
        return false;
    }
    return true;
}

bool printReceipt(const rt::DataCore& form, const QString& title)
{
    QString why;
    if (sendReceipt(form, title, &why)) return true;
    rt::MessageBox(title, QStringLiteral("打印失败：") + why, rt::Icon::StopSign);
    return false;
}

} // namespace kit
