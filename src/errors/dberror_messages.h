#pragma once
// Messages for known database error numbers of a grid and for the result
// codes of a data pipeline.
#include <optional>

class QObject;

namespace errors {

// Shows the message for a known code and points the grid at the row
// concerned; 1 when the code was known, 0 (nothing shown) otherwise.
// The grid is reached by name: SelectRow(row, select), ScrollToRow(row),
// SetRow(row) and SetFocus() (a widget's own focus when it has none).
int f_dw_dberror(std::optional<long> code, QObject* grid, long row);

// Shows the message for a pipeline result other than 1 (success).
void f_pipeline_error(std::optional<int> code);

} // namespace errors
