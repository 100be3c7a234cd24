#include "grid/kit/str_printtool.h"

#include "runtime/core/globals.h"
#include "runtime/window.h"

namespace kit {

str_printtool reportPrintTool(rt::DataWindow* grid, const QString& title)
{
    str_printtool p;
    p.dw_report = grid;
    p.title = title;
    p.subtitle = rt::app().report_second_line;
    p.footer = QStringLiteral("todaypage");
    p.title_underline = 1;
    p.subtitle_underline = 0;
    p.footer_underline = 0;
    p.footer_align = 3;
    return p;
}

bool openPrintTool(const str_printtool& parm)
{
    const QString tool = QStringLiteral("w_printtool");
    // A tool still open holds an earlier report: it gives way, rather than
    // being brought to the front in place of the report asked for.
    if (rt::Window* open = rt::findWindow(tool))
        if (!open->closeWindow()) return false;
    return rt::openWindow(tool, QVariant::fromValue(parm)) != nullptr;
}

} // namespace kit
