#pragma once
// The parameter record of the report layout tool w_printtool, which lives in
// the printing module: every window that prints its grid as a report fills
// one and opens the tool by class name.
#include <QMetaType>
#include <QString>
#include <optional>

namespace rt {
class DataWindow;
}

namespace kit {

// Members in the record's order; a std::nullopt or null QString is "not set".
struct str_printtool {
    rt::DataWindow* dw_report = nullptr; // the grid to lay out; must outlive the opening
    QString title;                       // first header line
    QString subtitle;                    // second header line; "TODAY" prints today's date
    QString footer;                      // "TODAY", "PAGE", "TODAYPAGE" or a text printed as is
    std::optional<int> title_underline = 0;
    std::optional<int> subtitle_underline = 0;
    std::optional<int> footer_underline = 0;
    std::optional<int> footer_align = 0;    // 1, 2 or 3
    std::optional<int> direct_print = 0;    // 1: the print layout at once
    QString layout = QStringLiteral("");    // "subentry": separate heading marks for a free-form report
    std::optional<bool> row_number = false; // a row-number column at open
    std::optional<int> row_number_width = 0;
    // Ours, after the record's members: the report's notes (the rows its
    // period left out or counted by their day alone), printed under the rows.
    QString notes;
};

// The record the report windows pass: their grid and title, the second
// heading line (the application's report_second_line), "todaypage" and the
// options 1, 0, 0, 3.
str_printtool reportPrintTool(rt::DataWindow* grid, const QString& title);

// Opens w_printtool with the record; false when the tool is not registered.
bool openPrintTool(const str_printtool& parm);

} // namespace kit

Q_DECLARE_METATYPE(kit::str_printtool)
