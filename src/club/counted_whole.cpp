/*
 * Words the notice of rows counted whole; zero or less gives no text.
 */
#include "club/counted_whole.h"

#include <QString>

namespace club {

QString rowsCountedWholeText(qint64 rows)
{
    if (rows <= 0) return {};
    return QStringLiteral("本期间的开始或结束落在某一天之中：有 %1 条消费和销售记录只记了日期、没有记下时刻，已按整天计入。")
        .arg(rows);
}

} // namespace club
