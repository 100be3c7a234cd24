#pragma once
// Colours the rows of a grid through the background of its columns: by
// default the current row light blue, even rows light cyan, odd rows white.
#include <QString>

namespace rt {
class DataCore;
}

namespace grid {

// The default expression: a default value, a tab, the per-row expression.
QString defaultRowColorExpression();
// Gives every column object of a grid-style grid the background colour
// expression (empty: the default). Always 0.
int gf_dw_row_color(rt::DataCore* grid, const QString& expression = QString());

} // namespace grid
