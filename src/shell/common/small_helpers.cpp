#include "shell/common/small_helpers.h"

#include "runtime/dialogs.h"

namespace shell {

QString f_strip(const QString& text)
{
    if (text.isNull()) return text;
    QString s = text;
    for (QChar& c : s)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('"'))
            c = QLatin1Char(' ');
    qsizetype from = 0, to = s.size();
    while (from < to && s[from] == QLatin1Char(' ')) ++from;
    while (to > from && s[to - 1] == QLatin1Char(' ')) --to;
    return s.mid(from, to - from);
}

qint32 bitor_(const QList<qint32>& values)
{
    if (values.size() < 2) {
        rt::MessageBox(QStringLiteral("Error"), QStringLiteral("This function needs 2 values!"), rt::Icon::StopSign);
        return -1;
    }
    // A real OR of all 32 bits: negative values keep their bits too.
    quint32 result = 0;
    for (qint32 v : values) result |= quint32(v);
    return qint32(result);
}

} // namespace shell
