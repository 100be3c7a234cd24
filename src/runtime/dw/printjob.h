#pragma once
// Raw print jobs for the receipt printer: PrintOpen, PrintSend of printer
// commands, PrintDataWindow of a grid as lines of text, PrintClose. A job
// collects bytes in the printer's code page and goes out whole at
// PrintClose, one job per receipt.
//
// Where a job goes is set in "setup.ini", section [printer], first match:
//   receipt_file=receipt.prn     the job is appended to this file (tests, no printer)
//   receipt_device=/dev/usb/lp0  the job is written to this device
//   receipt_queue=TM-U220        the job goes to this print queue of the print
//                                service unchanged (raw)
// With none of them, to the current printer's queue (dw::currentPrinter()).
//   receipt_codepage=GB18030     the printer's code page (the default)
#include "runtime/dw/datacore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace rt {

// A new job; its number, or -1 when the code page is unknown.
long PrintOpen(const QString& jobName = QString());
// Text as it is, printer commands included, in the job's code page. 1 or -1.
int PrintSend(long job, const QString& text);
// The grid's bands as text lines (dw::receiptLines), control characters of
// its data removed, each line ended by CR LF: the pages of
// DataWindow.Print.Page.Range and .RangeInclude, the whole receipt
// DataWindow.Print.Copies times. A character the printer's code page lacks
// prints as "?". 1, or -1 (no such job, invalid settings, no page chosen).
int PrintDataWindow(long job, const DataCore& grid);
// Sends the job to its destination and ends it. 1, or -1 with *why saying
// what kept it from the printer (which queue or file, and why).
int PrintClose(long job, QString* why = nullptr);
// Ends a job without sending it.
int PrintCancel(long job);

namespace dw {

// The cells of the receipt printer's line.
constexpr int kReceiptCells = 32;

// The grid as the receipt printer prints it: header, group bands, rows,
// summary and footer one after the other, each band as many lines as its
// height holds at 1/6 inch a line, each item at the column its x gives
// (a character cell is half the height of a 9 pt character; Chinese
// characters take two cells). No line is wider than kReceiptCells: text
// longer than its room goes on in the lines below, at its column, wrapped
// as wrapCells does; an item keeps a blank before the next where the layout
// leaves one, and text that runs past its room keeps one too. Data text has
// its control characters removed.
// pages: the pages (1-based) whose bands print, in order; empty for all.
QStringList receiptLines(const DataCore& grid, const std::vector<int>& pages = {});

// The cells text takes on the receipt printer: two for an East Asian wide
// character, one for any other.
int textCells(const QString& text);

// text in lines of at most cells cells. A line breaks where the text may
// break (after a space, between Chinese characters), at a space or a
// punctuation mark where one fills at least half the line; never inside a run of digits or
// Latin letters unless the run alone is wider than a line. A broken line
// loses its trailing spaces.
QStringList wrapCells(const QString& text, int cells);

// The club's receipt headings as printed above a receipt: each one not blank,
// without control characters, trimmed, wrapped to the roll.
QStringList headingLines(const QStringList& headings);

// Text without control characters (below U+0020, and U+007F to U+009F), so
// that data cannot carry printer commands.
QString stripControls(const QString& text);

} // namespace dw

} // namespace rt
