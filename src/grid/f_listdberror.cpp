/*
 * Records a grid database error in the log and then tells the operator, with the entry's text
 * built apart from the writing.
 */
#include "grid/f_listdberror.h"

#include "runtime/dialogs.h"
#include "runtime/files.h"

namespace grid {

// The time is passed in, so the text depends on the arguments alone; code 5 gives "错误码: 5" after
// date and time.
QString dbErrorLogEntry(long code, const QString& text, const QDateTime& at)
{
    return at.date().toString(QStringLiteral("yyyy/MM/dd")) + QLatin1Char(' ')
        + at.time().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(" 错误码: ") + QString::number(code)
        + QStringLiteral(" 错误信息: ") + text + QStringLiteral("\r\n\r\n");
}

int f_listdberror(long code, const QString& text, long row)
{
    // On disk before the box opens; a log that cannot be written costs only the entry.
    rt::appendLog(QStringLiteral("error.log"), dbErrorLogEntry(code, text, QDateTime::currentDateTime()).toUtf8(),
                  QStringLiteral("数据储存错误"));
    // The row number appears in this message but not in the log entry.
    rt::MessageBox(QStringLiteral("数据储存错误"),
                   QStringLiteral("第 ") + QString::number(row) + QStringLiteral(" 行错误 !\r\n")
                       + QStringLiteral("错误码: ") + QString::number(code) + QLatin1Char(' ') + text,
                   rt::Icon::StopSign, rt::Buttons::OK, 1);
    return 1;
}

} // namespace grid
