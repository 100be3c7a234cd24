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
    // Bit by bit with signed arithmetic: bit j is set when the quotient by
    // 2^j, cut toward zero, is odd with a positive remainder. So a negative
    // value brings none of bits 0 to 30 (-1 and 4 give 4), and only
    // -2147483648 brings bit 31.
    auto isSet = [](qint64 value, qint64 p) { return (value / p) % 2 == 1; };
    qint64 result = 0;
    qint64 left = values.front();
    for (qsizetype i = 1; i < values.size(); ++i) {
        const qint64 right = values[i];
        for (int j = 0; j < 32; ++j) {
            const qint64 p = j == 31 ? qint64(INT32_MIN) : qint64(1) << j;
            if ((isSet(left, p) || isSet(right, p)) && !isSet(result, p)) result = qint32(result + p);
        }
        left = result;
    }
    return qint32(result);
}

} // namespace shell
