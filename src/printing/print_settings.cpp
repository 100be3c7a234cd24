/*
 * Carries a grid's print settings to a QPrinter and back, so that a print dialog can change them
 * in between. readPrintSettings fills the printer from the grid's properties, and
 * writePrintSettings turns the printer's state into Modify texts, with names and ranges quoted.
 * The grid holds the lasting settings; the printer is only their carrier.
 */
#include "printing/print_settings.h"

#include "printing/print_choice.h"

#include "runtime/dw/datacore.h"
#include "runtime/dw/print.h"
#include "runtime/dw/render.h"

#include <QPageRanges>
#include <QPrinter>
#include <QPrinterInfo>

namespace printing {

namespace {
// A Modify value in single quotes; ~ and ' keep their meaning as text.
QString quoted(QString text)
{
    // The tildes are doubled first; the other way round, the tilde put before a quote would be
    // doubled too. The text a~b'c becomes 'a~~b~'c'.
    text.replace(QLatin1Char('~'), QLatin1String("~~")).replace(QLatin1Char('\''), QLatin1String("~'"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}
} // namespace

void readPrintSettings(const rt::DataCore& grid, QPrinter& printer)
{
    const QString file = grid.Describe(QStringLiteral("DataWindow.Print.FileName"));
    if (!file.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    } else {
        const QPrinterInfo info = QPrinterInfo::printerInfo(rt::dw::PageSetup::printerOf(grid));
        // A printer name the system does not know gives a null info, and the QPrinter keeps the
        // printer it already has.
        if (!info.isNull()) printer.setPrinterName(info.printerName());
    }
    const rt::dw::PageSetup setup = rt::dw::PageSetup::of(grid);
    printer.setPageOrientation(setup.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (const auto sel = rt::dw::pageSelection(grid)) {
        printer.setCopyCount(sel->copies);
        printer.setCollateCopies(sel->collate);
        // A range that does not parse leaves this empty, and the printer is then set to all pages.
        QPageRanges ranges;
        if (const auto spans = rt::dw::parsePageRange(sel->range))
            for (const auto& [from, to] : *spans) ranges.addRange(from, to);
        printer.setPageRanges(ranges);
        printer.setPrintRange(ranges.isEmpty() ? QPrinter::AllPages : QPrinter::PageRange);
    }
}

void writePrintSettings(rt::DataCore& grid, const QPrinter& printer)
{
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
    std::vector<std::pair<int, int>> spans;
    if (printer.printRange() == QPrinter::PageRange)
        for (const QPageRanges::Range& r : printer.pageRanges().toRangeList()) spans.emplace_back(r.from, r.to);
    grid.Modify(QStringLiteral("DataWindow.Print.FileName=%1 DataWindow.Print.Copies=%2 DataWindow.Print.Collate=%3 "
                               "DataWindow.Print.Orientation=%4 DataWindow.Print.Page.Range=%5")
                    .arg(quoted(toFile ? printer.outputFileName() : QString()))
                    .arg(std::max(1, printer.copyCount()))
                    .arg(printer.collateCopies() ? "yes" : "no")
                    .arg(printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 2)
                    .arg(quoted(rangeText(spans))));
    // Choosing a PDF file leaves the grid's printer name as it was.
    if (!toFile && !printer.printerName().isEmpty())
        grid.Modify(QStringLiteral("DataWindow.Print.PrinterName=%1").arg(quoted(printer.printerName())));
}

} // namespace printing
