/*
 * Turns the dialog's answer, three fields joined by '&', into a checked PrintChoice and writes
 * that into a grid's print properties. readPrintChoice drops the whole answer if a field it needs
 * fails, so applyPrintChoice does no checking of the type or copies itself.
 */
#include "printing/print_choice.h"

#include "runtime/dw/datacore.h"
#include "runtime/dw/print.h"

#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <limits>

namespace printing {

int copiesOf(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // 40000 gives 0 rather than wrapping; -3 passes here and is refused by the copies check in
    // readPrintChoice.
    if (!ok || n < std::numeric_limits<qint16>::min() || n > std::numeric_limits<qint16>::max()) return 0;
    return n;
}

int illegalRangeCharacter(const QString& text)
{
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool legal = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(' ') || c == QLatin1Char('-')
            || c == QLatin1Char(',');
        if (!legal) return i + 1;
    }
    return 0;
}

std::optional<PrintChoice> readPrintChoice(const QVariant& answer)
{
    if (answer.typeId() != QMetaType::QString) return std::nullopt; // cancelled: the number -1
    const QStringList parts = answer.toString().split(QLatin1Char('&'));
    // Empty fields count as parts: "1&&2" is all pages in two copies.
    if (parts.size() != 3) return std::nullopt;
    PrintChoice c;
    bool ok = false;
    c.rangeType = parts[0].toInt(&ok);
    if (!ok || c.rangeType < 1 || c.rangeType > 3) return std::nullopt;
    c.copies = copiesOf(parts[2]);
    if (c.copies < 1) return std::nullopt;
    // The range field matters just for type 2; with the other types its content is ignored.
    if (c.rangeType == 2) {
        const auto spans = rt::dw::parsePageRange(parts[1]);
        if (!spans || spans->empty()) return std::nullopt;
        c.spans = *spans;
    }
    return c;
}

QString rangeText(const std::vector<std::pair<int, int>>& spans)
{
    QStringList out;
    for (const auto& [from, to] : spans)
        out << (from == to ? QString::number(from) : QStringLiteral("%1-%2").arg(from).arg(to));
    return out.join(QLatin1Char(','));
}

void applyPrintChoice(rt::DataCore& grid, const PrintChoice& choice)
{
    QString range;
    if (choice.rangeType == 2) range = rangeText(choice.spans);
    if (choice.rangeType == 3) {
        // Without a current row, row 1 stands in, and an unreadable page becomes 1, so type 3
        // never turns into the empty range of type 1.
        const long row = std::max(1L, grid.GetRow());
        const int page = grid.Describe(QStringLiteral("Evaluate('page()', %1)").arg(row)).toInt();
        range = QString::number(std::max(1, page));
    }
    // An empty range is written too, replacing one the grid still held.
    grid.Modify(QStringLiteral("DataWindow.Print.Page.Range='%1' DataWindow.Print.Copies=%2").arg(range).arg(choice.copies));
}

} // namespace printing
