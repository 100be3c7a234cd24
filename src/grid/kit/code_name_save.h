#pragma once
// The save of a code-and-name table: every new or changed row must have a
// code and a name that no other row holds once the save is done, before the
// grid's changes are written in one unit. The rows the grid read count with
// the values they hold in the grid (so a stored row can be saved again, and
// two rows can swap their codes); a stored row the grid did not read counts
// as it is stored.
#include <QString>

namespace rt {
class DataCore;
}
namespace grid {
class wfc_u_dw;
}

namespace kit {

// Column and table names come from the caller's fixed list, never from
// input.
struct CodeNameTable {
    QString table;
    QString key; // the update key; the original value marks the row's stored copy
    QString code;
    QString name;
};

struct CodeNameTexts {
    QString emptyCode;
    QString emptyName;
    QString codeTaken;
    QString nameTaken;
    QString failedTitle; // empty: a failed write shows only the grid's own report
    QString failedText;
};

enum class CodeNameCheck { Passed, EmptyCode, EmptyName, CodeTaken, NameTaken };
struct CodeNameProblem {
    CodeNameCheck check = CodeNameCheck::Passed;
    long row = 0;
};

// The first problem among the new and changed rows, the current row first.
CodeNameProblem checkCodesAndNames(const rt::DataCore& dw, const CodeNameTable& table);

// Accepts the pending edit (a refused one ends the save), checks, writes every change of the grid and
// commits; a problem is told in a box and the grid goes to its row. True
// when written; false also when there was nothing to save.
bool saveCodesAndNames(grid::wfc_u_dw* dw, const CodeNameTable& table, const CodeNameTexts& texts);

} // namespace kit
