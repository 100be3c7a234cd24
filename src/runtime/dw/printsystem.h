#pragma once
// The print system as the program sees it: the printers, the user's default
// printer, a printer's driver and port, and the paper a printer takes by
// default. The installed one asks Qt's printer information and CUPS; tests
// put a stand-in of their own in its place.
#include <QString>
#include <QStringList>
#include <memory>

class QPageSize;

namespace rt::dw {

class PrintSystem {
public:
    virtual ~PrintSystem() = default;
    virtual QStringList printers() = 0;
    // The user's default printer ("" when there is none).
    virtual QString defaultPrinter() = 0;
    // The printer's driver: its make and model.
    virtual QString driver(const QString& printer) = 0;
    // Where the printer is: its device URI, else its location.
    virtual QString port(const QString& printer) = 0;
    // Makes a listed printer the user's default; false with *error on failure.
    virtual bool setDefaultPrinter(const QString& printer, QString* error) = 0;
    // The paper a printer takes by default; invalid when it cannot say.
    virtual QPageSize defaultPaper(const QString& printer) = 0;
    // Keeps a paper as the printer's default media for the user.
    virtual bool setDefaultPaper(const QString& printer, const QPageSize& paper, QString* error) = 0;
};

PrintSystem& printSystem();
// Installs a print system (a test's stand-in); null puts the installed
// one back. Returns the previous one.
std::unique_ptr<PrintSystem> setPrintSystem(std::unique_ptr<PrintSystem> system);

// The CUPS media option that keeps a paper ("media=Custom.210.0x297.0mm"),
// and the paper a media name stands for (invalid for other than Custom.WxH
// in mm, cm or in).
QString customMediaOption(const QPageSize& paper);
QPageSize customMediaPaper(const QString& media);

// A name handed to the print system's commands: never an option or a path.
bool plausiblePrinterName(const QString& name);

} // namespace rt::dw
