#pragma once
// Printing a grid with the print settings it carries: to a printer of the
// print system (CUPS through Qt), to the file of DataWindow.Print.FileName,
// or to PDF; the printer set-up; the session's and the system's default
// printer. Pages come from the band renderer (dw/render.h).
#include "runtime/dw/datacore.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace rt::dw {

// Which pages a print takes and how often: DataWindow.Print.Page.Range
// ("" or "0" all pages; "1-3,5", blanks allowed), .Page.RangeInclude (0 all,
// 1 even, 2 odd pages), .Copies and .Collate.
struct PageSelection {
    QString range;
    int include = 0;
    int copies = 1;
    bool collate = true;
};

// The selection a grid's print properties ask for; nullopt with a reason in
// *error when copies or the range include are not valid.
std::optional<PageSelection> pageSelection(const DataCore& core, QString* error = nullptr);

// A range text as page spans, in the order written; an empty list means all
// pages. nullopt when the text is not a range: a part other than N or N-M
// with 1 <= N <= M.
std::optional<std::vector<std::pair<int, int>>> parsePageRange(const QString& text);

// The pages to send, in order, copies included: the range (ascending, each
// page once, pages past the end dropped), then even or odd pages, then the
// copies, collated (1 2 3 1 2 3) or not (1 1 2 2 3 3). nullopt when the
// selection is not valid.
std::optional<std::vector<int>> pageSequence(const PageSelection& sel, int pageCount, QString* error = nullptr);

// The file a print file name stands for: one in the Windows style is the
// program folder's, one from a file dialog stays as chosen.
QString printFilePath(const QString& file);

// The grid's pages as a PDF file (replaced only once it is complete). With
// settings, the page selection of the print properties applies; otherwise
// every page once. 1, or -1 (*error says why).
int printToPdf(const DataCore& core, const QString& file, bool settings = true, QString* error = nullptr);

// The grid's Print(): the pages its print properties select, to the file of
// DataWindow.Print.FileName when one is set (a PDF), otherwise to the printer
// DataWindow.Print.PrinterName names, or the current printer. With prompt
// (or DataWindow.Print.Prompt = yes) the printer chooser comes first.
// A file that exists is replaced only when the operator says so, and a
// file printed is named to him. 1; 0 when he declined; -1 (*error says why).
int print(const DataCore& core, bool prompt = false, QString* error = nullptr);

// The printers of the print system.
QStringList printerNames();
// The system's default printer ("" when there is none).
QString defaultPrinter();
// Makes a printer the user's default printer of the print system
// (lpoptions -d). 1, or -1 for a printer that is not installed or a failure.
int setDefaultPrinter(const QString& name, QString* error = nullptr);
// The printer this program prints to unless a grid names its own: the one
// chosen in the printer set-up, otherwise the system default.
QString currentPrinter();
void setCurrentPrinter(const QString& name);

// The printer set-up dialog: the chosen printer becomes the current printer.
// 1 chosen, -1 cancelled or no printer. The dialog comes from the dialogs
// service when it offers a PrinterChooser; otherwise Qt's print dialog is
// shown where there is a screen to show it on.
int PrintSetup();

} // namespace rt::dw
