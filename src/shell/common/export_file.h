#pragma once
// Export of a grid to a file the user names: a workbook, or for a Word
// document name one HTML table, each with a heading row.
#include <QString>
#include <functional>

namespace rt {
class DataCore;
enum class SaveAsType;
} // namespace rt

namespace shell {

// Asks for the file, asks before an existing file is replaced, has save()
// write it and reports the outcome (a failure with the file and save()'s
// reason); true when the file was written. save()
// is called only once the user has chosen and confirmed; it must replace an
// existing file only with the finished new one (the grid's SaveAs does), so
// a failed write keeps the old file. A name typed without an ending gets
// ".xlsx".
bool exportTableFile(const std::function<bool(const QString& path, QString* why)>& save);

// What a chosen name is written as: an HTML table for a ".doc", otherwise a
// workbook (also under an ".xls" name, which spreadsheet programs open by
// content).
rt::SaveAsType exportTypeOf(const QString& path);

// The grid's rows with a heading row, under the name the user picks.
bool gf_export_data4(const rt::DataCore& grid);

} // namespace shell
