/*
 * Answers which printers exist, which one is the default and what paper they take, by combining
 * Qt's QPrinterInfo with the output of the CUPS commands lpstat and lpoptions. Callers reach it
 * through printSystem(), which hands out the one shared object that setPrintSystem can swap.
 * Settings are written through lpoptions, and a paper travels as a Custom.WxH media text that
 * customMediaOption writes and customMediaPaper reads back. Commands run synchronously, so a slow
 * print service holds up the caller.
 */
#include "runtime/dw/printsystem.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPageSize>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>

namespace rt::dw {

namespace {

// A CUPS command with its arguments as a list (never through a shell).
bool runCups(const QString& program, const QStringList& args, QString* out, QString* error)
{
    // Blocks for up to 15 seconds. A command that cannot start, runs out of time, crashes or exits
    // with a code other than 0 gives false; *error can then still be empty, when the command wrote
    // nothing.
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(15000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = p.error() == QProcess::FailedToStart ? QStringLiteral("没有找到 %1 命令").arg(program)
                                                          : QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return false;
    }
    if (out) *out = QString::fromLocal8Bit(p.readAllStandardOutput());
    return true;
}

} // namespace

QPageSize customMediaPaper(const QString& media)
{
    static const QRegularExpression re(QStringLiteral("^Custom\\.([0-9.]+)x([0-9.]+)(mm|cm|in)$"));
    const QRegularExpressionMatch m = re.match(media);
    if (!m.hasMatch()) return {};
    double w = m.captured(1).toDouble(), h = m.captured(2).toDouble();
    const QString unit = m.captured(3);
    // QPageSize has no centimetre unit, so 21x29.7cm becomes 210 x 297 mm.
    if (unit == QLatin1String("cm")) w *= 10, h *= 10;
    if (!(w > 0 && h > 0)) return {};
    return QPageSize(QSizeF(w, h), unit == QLatin1String("in") ? QPageSize::Inch : QPageSize::Millimeter, media,
                     QPageSize::ExactMatch);
}

QString customMediaOption(const QPageSize& paper)
{
    const QSizeF mm = paper.size(QPageSize::Millimeter);
    // Tenths of a millimetre with a decimal point in any locale, the form customMediaPaper reads.
    return QStringLiteral("media=Custom.%1x%2mm").arg(mm.width(), 0, 'f', 1).arg(mm.height(), 0, 'f', 1);
}

namespace {

class CupsPrintSystem : public PrintSystem {
public:
    QStringList printers() override { return QPrinterInfo::availablePrinterNames(); }
    QString defaultPrinter() override { return QPrinterInfo::defaultPrinterName(); }
    QString driver(const QString& printer) override { return QPrinterInfo::printerInfo(printer).makeAndModel(); }
    QString port(const QString& printer) override
    {
        QString out;
        if (plausiblePrinterName(printer)
            && runCups(QStringLiteral("lpstat"), {QStringLiteral("-v"), printer}, &out, nullptr)) {
            // "device for NAME: URI"
            const int colon = out.indexOf(QLatin1String(": "));
            if (colon >= 0) {
                const QString uri = out.mid(colon + 2).trimmed();
                if (!uri.isEmpty()) return uri;
            }
        }
        return QPrinterInfo::printerInfo(printer).location();
    }
    bool setDefaultPrinter(const QString& printer, QString* error) override
    {
        return runCups(QStringLiteral("lpoptions"), {QStringLiteral("-d"), printer}, nullptr, error);
    }
    QPageSize defaultPaper(const QString& printer) override
    {
        // Asked again after a few seconds: the print system can be slow to
        // answer, and paper is changed between prints, not during one.
        auto it = known_.find(printer);
        if (it == known_.end() || it->age.hasExpired(3000)) {
            Known k{askPaper(printer), {}};
            k.age.start();
            it = known_.insert(printer, k);
        }
        return it->paper;
    }
    bool setDefaultPaper(const QString& printer, const QPageSize& paper, QString* error) override
    {
        // Dropped before the command runs, whether or not it succeeds, so that the next
        // defaultPaper asks again instead of repeating an answer up to 3 seconds old.
        known_.remove(printer);
        return runCups(QStringLiteral("lpoptions"),
                       {QStringLiteral("-p"), printer, QStringLiteral("-o"), customMediaOption(paper)}, nullptr, error);
    }

private:
    struct Known {
        QPageSize paper;
        QElapsedTimer age;
    };
    // The user's own media option first (a custom size set here), then the
    // printer's default paper.
    static QPageSize askPaper(const QString& printer)
    {
        if (printer.isEmpty()) return {};
        QString out;
        if (plausiblePrinterName(printer)
            && runCups(QStringLiteral("lpoptions"), {QStringLiteral("-p"), printer}, &out, nullptr)) {
            static const QRegularExpression media(QStringLiteral("(?:^|\\s)media=(\\S+)"));
            // Without a media option, or with a named one, the result is invalid and the printer's
            // own default below decides.
            if (const QPageSize p = customMediaPaper(media.match(out).captured(1)); p.isValid()) return p;
        }
        return QPrinterInfo::printerInfo(printer).defaultPageSize();
    }
    QHash<QString, Known> known_;
};

std::unique_ptr<PrintSystem>& installed()
{
    static std::unique_ptr<PrintSystem> system = std::make_unique<CupsPrintSystem>();
    return system;
}

} // namespace

PrintSystem& printSystem() { return *installed(); }

std::unique_ptr<PrintSystem> setPrintSystem(std::unique_ptr<PrintSystem> system)
{
    // A reference taken earlier from printSystem() belongs to the object returned here and dies
    // with it.
    std::unique_ptr<PrintSystem> old = std::move(installed());
    installed() = system ? std::move(system) : std::make_unique<CupsPrintSystem>();
    return old;
}

bool plausiblePrinterName(const QString& name)
{
    // A leading '-' would be read as an option by lpstat or lpoptions; a '-' further in is
    // accepted, and so are spaces.
    if (name.isEmpty() || name.startsWith(QLatin1Char('-'))) return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x20 || c == QLatin1Char('/'); });
}

} // namespace rt::dw
