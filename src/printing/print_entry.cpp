#include "printing/print_entry.h"

#include "runtime/dialogs.h"
#include "runtime/dw/print.h"
#include "runtime/dw/printjob.h"
#include "runtime/object.h"
#include "runtime/window.h"

#include <QObject>

namespace printing {

namespace {
// ESC 2: 1/6-inch line spacing; ESC C 22: a page of 22 lines (the length is
// the single byte 22).
const QString kLineSpacing = QString(QChar(27)) + QChar(50);
const QString kPageLength = QString(QChar(27)) + QChar(67) + QChar(22);
} // namespace

int sys_print_report(const rt::DataCore& dw)
{
    QString why;
    const int done = rt::dw::print(dw, false, &why);
    if (done >= 0) return done;
    rt::MessageBox(QStringLiteral("打印"), QStringLiteral("打印失败：") + why, rt::Icon::StopSign);
    return -1;
}

int sys_print_danju(const rt::DataCore& dw)
{
    const long job = rt::PrintOpen();
    if (job < 0) {
        rt::MessageBox(QStringLiteral("打印"), QStringLiteral("打印失败：不能打开小票打印机"), rt::Icon::StopSign);
        return -1;
    }
    // Both settings go ahead of the receipt, in the same job.
    bool ok = rt::PrintSend(job, kLineSpacing) == 1;
    ok = ok && rt::PrintSend(job, kPageLength) == 1;
    ok = ok && rt::PrintDataWindow(job, dw) == 1;
    QString why;
    if (!ok) {
        rt::PrintCancel(job);
    } else if (rt::PrintClose(job, &why) == 1) {
        return 1;
    }
    rt::MessageBox(QStringLiteral("打印"),
                   QStringLiteral("打印失败：") + (why.isEmpty() ? QStringLiteral("小票没有送到打印机") : why),
                   rt::Icon::StopSign);
    return -1;
}

namespace {
void openPreview(const QString& className, QObject* dw)
{
    // A preview still open shows another report (or older rows): it gives
    // way, rather than being brought to the front in place of this one.
    if (rt::Window* open = rt::findWindow(className)) open->closeWindow();
    rt::openWindow(className, QVariant::fromValue<QObject*>(dw));
}
} // namespace

void gf_dw_printpreview_popup(QObject* dw) { openPreview(QStringLiteral("w_dw_print_preview_popup"), dw); }

void gf_dw_printpreview_popup_danju(QObject* dw) { openPreview(QStringLiteral("w_dw_print_preview_popup_danju"), dw); }

} // namespace printing
