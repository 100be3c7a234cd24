#pragma once
// A grid's print settings on a printer of Qt's print dialog and back:
// printer or PDF file, copies, collation, orientation and page range.
class QPrinter;
namespace rt { class DataCore; }

namespace printing {

// The printer set up as the grid would print.
void readPrintSettings(const rt::DataCore& grid, QPrinter& printer);
// The grid takes what the operator chose: the printer, or the PDF file when
// one was picked, the copies, collation, orientation and page range.
void writePrintSettings(rt::DataCore& grid, const QPrinter& printer);

} // namespace printing
