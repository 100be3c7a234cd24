#pragma once
// Export of a grid to a file the user names, offered as a spreadsheet or a
// document but always written as one HTML table with a heading row.
#include <QString>
#include <functional>

namespace rt { class DataCore; }

namespace shell {

// Asks for the file, asks before an existing file is replaced, has save()
// write it and reports the outcome; true when the file was written. save()
// is called only once the user has chosen and confirmed; it must replace an
// existing file only with the finished new one (the grid's SaveAs as an HTML
// table with headings does), so a failed write keeps the old file.
bool exportTableFile(const std::function<bool(const QString& path)>& save);

// The grid's rows as an HTML table with a heading row, under the name the
// user picks (a spreadsheet or a document name, the same content).
bool gf_export_data4(const rt::DataCore& grid);

} // namespace shell
