#pragma once
// Totals of three money columns of a grid over all its rows, shown as whole
// yuan ("￥1,234,568") in three text controls.
#include "runtime/core/money.h"

#include <QString>
#include <optional>

class QObject;

namespace rt {
class DataCore;
}

namespace shell {

// The total of a column over the grid's rows; nullopt when a row holds null
// or the grid has no such column.
std::optional<rt::Money> columnTotal(const rt::DataCore& grid, const QString& column);
// "￥###,###,00": whole yuan (halves away from zero), grouped, at least two
// digits; null gives the empty text.
QString totalText(const std::optional<rt::Money>& total);

// Each control's "text" property receives its total: jfdfk_endfk, jfdfk_qfk
// and totul for countrow; xshdshk_endshk, xshdshk_qshk and totul for
// countrow_xsh.
void countrow(const rt::DataCore& grid, QObject* first, QObject* second, QObject* third);
void countrow_xsh(const rt::DataCore& grid, QObject* first, QObject* second, QObject* third);

} // namespace shell
