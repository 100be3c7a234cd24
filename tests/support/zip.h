#pragma once
// Reading back the workbooks the program writes: a small zip reader.
#include <QByteArray>
#include <QString>
#include <map>

namespace testing_support {

// Entries by name (stored or deflated, CRC checked); empty when the data is
// not a complete zip archive.
std::map<QString, QByteArray> unzip(const QByteArray& archive);

// A cell of a workbook's first sheet as a spreadsheet program reads it.
struct WorkbookCell {
    bool isString = false; // a shared or inline string, never a number
    QString text;          // the string, or the number as written
    QString format;        // the number format code, "" for General
    bool bold = false;     // its font is bold
};

// Cells by reference ("A1"); empty when the workbook lacks its first sheet.
std::map<QString, WorkbookCell> workbookCells(const std::map<QString, QByteArray>& workbook);

} // namespace testing_support
