#pragma once
// A grid handed to the desktop's spreadsheet program: a new workbook with the
// grid's detail columns and computed fields, as the grid shows them, left
// open for the operator to view and save.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace rt {
class DataCore;
}

namespace shell {

// What goes into the sheet: the headings of the export columns and, per grid
// row, the text the grid gives for each of them.
struct SheetContent {
    QStringList headings;
    std::vector<QStringList> rows;
};

// The detail-band columns and computed fields in the order of the grid's
// object list (hidden ones too, "asd" never), headed by the text of their
// "_t" label ("!" when there is none), with the display value of a column
// and the evaluated value of a computed field.
SheetContent spreadsheetContent(const rt::DataCore& grid);

// Writes the grid into a new workbook in the temporary folder and opens it;
// 1, or 0 after the failure box.
int f_outputtoexcel(const rt::DataCore& grid);

// How a finished workbook is shown; true when the desktop took it. Tests
// replace it; answers the previous one.
using SpreadsheetOpener = std::function<bool(const QString& file)>;
SpreadsheetOpener setSpreadsheetOpener(SpreadsheetOpener opener);

} // namespace shell
