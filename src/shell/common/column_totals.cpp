/*
 * Adds up three money columns of a grid and puts the formatted totals into three controls.
 * countrow and countrow_xsh differ only in their first two column names; both end in showTotals.
 */
#include "shell/common/column_totals.h"

#include "runtime/dw/datacore.h"
#include "runtime/dw/expr.h"

#include <QObject>

namespace shell {

namespace {

void show(QObject* control, const std::optional<rt::Money>& total)
{
    // A null control is skipped, so a caller may leave one out; a missing total clears the text.
    if (control) control->setProperty("text", totalText(total));
}

void showTotals(const rt::DataCore& grid, QObject* first, QObject* second, QObject* third, const QString& firstColumn,
                const QString& secondColumn)
{
    const auto a = columnTotal(grid, firstColumn);
    const auto b = columnTotal(grid, secondColumn);
    const auto c = columnTotal(grid, QStringLiteral("totul"));
    show(first, a);
    show(second, b);
    show(third, c);
}

} // namespace

std::optional<rt::Money> columnTotal(const rt::DataCore& grid, const QString& column)
{
    // A missing column shows nothing rather than a total of nothing.
    if (grid.columnNumber(column) == 0) return std::nullopt;
    rt::Money total;
    for (long r = 1, n = grid.RowCount(); r <= n; ++r) {
        // One null makes the whole total unknown instead of counting as zero, so the control shows
        // nothing rather than a sum that is too small.
        if (grid.IsNull(r, column)) return std::nullopt;
        total += grid.GetItemDecimal(r, column);
    }
    return total;
}

QString totalText(const std::optional<rt::Money>& total)
{
    // Keeps an unknown total distinct from a total of zero, which is formatted.
    if (!total) return QString();
    return rt::dw::formatValue(rt::dw::Value::money(*total), u"￥###,###,00");
}

void countrow(const rt::DataCore& grid, QObject* first, QObject* second, QObject* third)
{
    showTotals(grid, first, second, third, QStringLiteral("jfdfk_endfk"), QStringLiteral("jfdfk_qfk"));
}

void countrow_xsh(const rt::DataCore& grid, QObject* first, QObject* second, QObject* third)
{
    showTotals(grid, first, second, third, QStringLiteral("xshdshk_endshk"), QStringLiteral("xshdshk_qshk"));
}

} // namespace shell
