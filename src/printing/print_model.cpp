/*
 * Converts between the texts of the printer dialogs and the values a report or the print system
 * holds. Edit texts are mostly read by toNumber, stepped or converted, and written back by
 * numberText, so unreadable input acts as 0. Margins pass through the report's units in both
 * directions. Nothing is stored here: results go back to the caller, into the grid through Modify,
 * or into the print system, and the two apply functions check their input before they change
 * anything.
 */
#include "printing/print_model.h"

#include "runtime/dialogs.h"
#include "runtime/dw/datacore.h"
#include "runtime/dw/print.h"
#include "runtime/dw/printsystem.h"
#include "runtime/units.h"

#include <QPageSize>

#include <algorithm>
#include <cmath>

namespace printing {

namespace {

const QString kTitle = QStringLiteral("提示");

struct Paper {
    const char* name;
    const char* width;
    const char* height;
};

// A paper's code is its index plus one, so A4, the ninth entry, is code 9. The order is therefore
// part of the meaning, and the entries must number kStandardPapers.
constexpr Paper kPapers[kStandardPapers] = {
    {"Letter", "21.59", "27.94"},
    {"Letter Small", "21.59", "27.94"},
    {"Tabloid", "27.94", "43.18"},
    {"Ledger", "43.18", "27.94"},
    {"Legal", "21.59", "35.56"},
    {"Statement", "13.97", "21.59"},
    {"Executive", "18.42", "26.67"},
    {"A3", "29.69", "42.01"},
    {"A4", "21.00", "29.70"},
    {"A4 Small", "21.00", "29.70"},
    {"A5", "14.80", "21.00"},
    {"B4 (JIS)", "25.70", "36.40"},
    {"B5 (JIS)", "18.20", "25.70"},
    {"Folio", "21.59", "33.02"},
    {"Quarto", "21.50", "27.50"},
    {"10 × 14 in", "25.40", "35.56"},
    {"11 × 17 in", "27.94", "43.18"},
    {"Note", "21.59", "27.94"},
    {"Envelope #9", "9.83", "22.53"},
    {"Envelope #10", "10.48", "24.13"},
    {"Envelope #11", "11.43", "26.35"},
    {"Envelope #12", "12.07", "27.94"},
    {"Envelope #14", "12.70", "29.21"},
    {"C-size sheet", "43.18", "55.88"},
    {"D-size sheet", "55.88", "86.36"},
    {"E-size sheet", "86.36", "111.76"},
    {"Envelope DL", "11.00", "22.00"},
    {"Envelope C5", "16.20", "22.90"},
    {"Envelope C3", "32.40", "45.80"},
    {"Envelope C4", "22.90", "32.40"},
    {"Envelope C6", "11.40", "16.20"},
    {"Envelope C65", "11.40", "22.90"},
    {"Envelope B4", "25.00", "35.30"},
    {"Envelope B5", "17.60", "25.00"},
    {"Envelope B6", "17.60", "12.50"},
    {"Envelope Italy", "11.00", "23.00"},
    {"Envelope Monarch", "9.84", "19.05"},
    {"6¾ Envelope", "9.22", "16.51"},
    {"US Std Fanfold", "37.78", "27.94"},
    {"German Std Fanfold", "21.59", "30.48"},
    {"German Legal Fanfold", "21.59", "33.02"},
};

// Codes outside the table give null, which the three text functions turn into an empty string.
const Paper* paper(int code) { return code >= 1 && code <= kStandardPapers ? &kPapers[code - 1] : nullptr; }

// Rounded as a decimal number: the binary noise of a sum goes first.
double roundTo(double value, int places)
{
    // Fifteen significant digits drop the noise: 0.1 + 0.2, held as 0.30000000000000004, becomes
    // 0.3 before it is scaled.
    const double v = QString::number(value, 'g', 15).toDouble();
    const double f = std::pow(10.0, places);
    return std::round(v * f) / f;
}

// The report's units as the dialogs know them: "0" to "3", else the text.
QString unitsOf(const rt::DataCore& grid)
{
    const QString u = grid.Describe(QStringLiteral("DataWindow.Units")).trimmed();
    // Describe answers "?" for a property without a value and "!" for an invalid one; both count
    // as layout units here.
    return u.isEmpty() || u == QLatin1String("?") || u == QLatin1String("!") ? QStringLiteral("0") : u;
}

const char* marginKey(Side side)
{
    switch (side) {
    case Side::Left: return "DataWindow.Print.Margin.Left";
    case Side::Top: return "DataWindow.Print.Margin.Top";
    case Side::Right: return "DataWindow.Print.Margin.Right";
    case Side::Bottom: return "DataWindow.Print.Margin.Bottom";
    }
    return "";
}

// Layout units convert to pixels by separate functions for each axis, so the side decides which
// one applies.
bool across(Side side) { return side == Side::Left || side == Side::Right; }

// Truncates toward zero and holds the result to 16 bits: 37.9 gives 37, 40000 gives 32767.
// Clamping comes before the cast because casting a double too large for int is undefined.
int to16(double v) { return int(std::clamp(std::trunc(v), -32768.0, 32767.0)); }

QString quotedValue(QString text)
{
    // The tilde is Modify's escape character and must be doubled first; otherwise the tilde put
    // before a quote would be doubled as well. a~b'c becomes 'a~~b~'c'.
    text.replace(QLatin1Char('~'), QLatin1String("~~")).replace(QLatin1Char('\''), QLatin1String("~'"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

} // namespace

QString paperName(int code) { return paper(code) ? QString::fromUtf8(paper(code)->name) : QString(); }
QString paperWidthText(int code)
{
    return paper(code) ? QString::fromLatin1(paper(code)->width) + QLatin1String("cm") : QString();
}
QString paperHeightText(int code)
{
    return paper(code) ? QString::fromLatin1(paper(code)->height) + QLatin1String("cm") : QString();
}

double toNumber(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

QString numberText(double value, int places)
{
    QString t = QString::number(roundTo(value, places), 'f', places);
    // Zeros are cut only after a decimal point; without this test, 100 at 0 places would shrink to
    // 1.
    if (t.contains(QLatin1Char('.'))) {
        while (t.endsWith(QLatin1Char('0'))) t.chop(1);
        if (t.endsWith(QLatin1Char('.'))) t.chop(1);
    }
    // A small negative such as -0.04 at one place rounds to negative zero, which must not show its
    // sign.
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

QString marginCm(const rt::DataCore& grid, Side side)
{
    const QString m = grid.Describe(QString::fromLatin1(marginKey(side)));
    const QString units = unitsOf(grid);
    if (units == QLatin1String("0")) {
        // Whole pixels times 0.026, in decimal: thousandths of a centimetre.
        const int units16 = to16(toNumber(m));
        const long long px = across(side) ? rt::unitsToPixelsX(units16) : rt::unitsToPixelsY(units16);
        const long long thousandths = px * 26;
        // Integers round halves away from zero without binary noise: 25 pixels are 650
        // thousandths, plus 50 and divided by 100 gives 7 tenths, so 0.7. Negatives are mirrored
        // because integer division truncates toward zero.
        const long long tenths = thousandths >= 0 ? (thousandths + 50) / 100 : -((-thousandths + 50) / 100);
        return numberText(double(tenths) / 10, 1);
    }
    const double v = toNumber(m);
    if (units == QLatin1String("1")) return numberText(v * 0.026, 1);
    // Units "2" are thousandths of an inch: 1000 becomes 2.54 and is shown as 2.5. Units "3" are
    // thousandths of a centimetre.
    if (units == QLatin1String("2")) return numberText(v / 1000 * 2.54, 1);
    if (units == QLatin1String("3")) return numberText(v / 1000, 1);
    return m;
}

QString marginValue(const rt::DataCore& grid, Side side, const QString& cm)
{
    const QString units = unitsOf(grid);
    const double c = toNumber(cm);
    if (units == QLatin1String("0")) {
        // Layout units go through whole pixels, cut rather than rounded: 0.1 cm is 3.8 pixels and
        // becomes 3, whereas the pixel units below round it to 4.
        const int px = to16(c * 38.0);
        return QString::number(across(side) ? rt::pixelsToUnitsX(px) : rt::pixelsToUnitsY(px));
    }
    if (units == QLatin1String("1")) return numberText(c * 38, 0);
    if (units == QLatin1String("2")) return numberText(c * 395, 0);
    if (units == QLatin1String("3")) return numberText(c * 1000, 0);
    return cm;
}

QString stepMargin(const QString& text, bool up)
{
    const double v = toNumber(text);
    // At or past the limit the text comes back exactly as typed. Unreadable text counts as 0, so
    // up gives "0.1" and down leaves it alone.
    if (up ? !(v < 100) : !(v > 0)) return text;
    return numberText(v + (up ? 0.1 : -0.1), 1);
}

QString stepScale(const QString& text, bool up)
{
    const double v = toNumber(text);
    if (up ? !(v < 400) : !(v > 10)) return text;
    return numberText(v + (up ? 1 : -1));
}

QString stepCopies(const QString& text, bool up)
{
    const double v = toNumber(text);
    // Empty or unreadable text reads as 0 and fails both tests, so neither arrow changes it.
    if (up ? !(v > 0) : !(v > 1)) return text;
    return numberText(v + (up ? 1 : -1));
}

// A text shorter than two characters gives 0; the max matters because left() with a negative count
// returns the entire string.
double paperCm(const QString& text) { return toNumber(text.left(std::max<qsizetype>(0, text.size() - 2))); }

QString stepPaper(const QString& text, bool up, bool height)
{
    const double v = paperCm(text);
    const double limit = up ? (height ? kMaxPaperHeightCm : kMaxPaperWidthCm) : kMinPaperCm;
    // The test is made before the step and also pulls in a text beyond the limit: up from a width
    // of "50.00cm" gives "41.91cm", while down gives "49.99cm".
    if (up ? v >= limit : v <= limit) return QString::number(limit, 'f', 2) + QLatin1String("cm");
    return QString::number(roundTo(v + (up ? 0.01 : -0.01), 2), 'f', 2) + QLatin1String("cm");
}

QString scaleText(const rt::DataCore& grid)
{
    const QString s = grid.Describe(QStringLiteral("DataWindow.Print.Scale")).trimmed();
    if (s.isEmpty() || s == QLatin1String("0") || s == QLatin1String("?") || s == QLatin1String("!"))
        return QStringLiteral("100");
    return s;
}

std::optional<int> scaleOf(const QString& text)
{
    bool ok = false;
    // toNumber is not used here because its 0 would hide the difference between a typed number and
    // unreadable text.
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    const int n = to16(v);
    // The fraction is already cut, so "99.9" gives 99, while "0.5" becomes 0 and is refused.
    if (n < 1) return std::nullopt;
    return n;
}

QString currentPageRange(const rt::DataCore& grid)
{
    const long row = grid.GetRow();
    if (row < 1) return QString();
    return grid.Describe(QStringLiteral("Evaluate('page()', %1)").arg(row));
}

void setText(rt::DataCore& grid, const QString& property, const QString& value)
{
    grid.Modify(property + QLatin1Char('=') + quotedValue(value));
}

bool applyPrinter(rt::DataCore& grid, const QString& name)
{
    const QString n = name.trimmed();
    if (n.isEmpty()) {
        // Without any printer there was nothing to choose: printing to a
        // file goes on, and printing to paper says why it cannot.
        if (!rt::dw::printSystem().printers().isEmpty())
            rt::MessageBox(kTitle, QStringLiteral("没有选择打印机，打印机未改变。"));
        return false;
    }
    // The name must match a listed printer exactly, letter case included.
    if (!rt::dw::plausiblePrinterName(n) || !rt::dw::printSystem().printers().contains(n)) {
        rt::MessageBox(kTitle, QStringLiteral("没有打印机“%1”，打印机未改变。").arg(n));
        return false;
    }
    // The report names its printer too, so it prints there whatever the
    // system's default becomes.
    setText(grid, QStringLiteral("DataWindow.Print.PrinterName"), n);
    QString why;
    // The report already names the new printer at this point, so a failure here returns false with
    // that setting kept.
    if (rt::dw::setDefaultPrinter(n, &why) != 1) {
        rt::MessageBox(kTitle, why, rt::Icon::Exclamation);
        return false;
    }
    return true;
}

bool applyCustomPaper(const QString& printer, double widthCm, double heightCm)
{
    if (printer.isEmpty() || !rt::dw::printSystem().printers().contains(printer)) {
        rt::MessageBox(kTitle, QStringLiteral("未找到指定的打印机！ "));
        return false;
    }
    // Sizes become whole thousandths of a millimetre, so the bounds compare exactly: 21 cm is
    // 210000, and the minimum of 1.27 cm is 12700. These limits and the message texts must stay in
    // step with the constants used by stepPaper.
    const long long w = std::llround(roundTo(widthCm * 10000, 0)), h = std::llround(roundTo(heightCm * 10000, 0));
    if (w < 12700 || w > 419100) {
        rt::MessageBox(kTitle, QStringLiteral("自定义纸张的宽度尺寸不对，应在『1.27cm-41.91cm』之间！ "));
        return false;
    }
    if (h < 12700 || h > 2311900) {
        rt::MessageBox(kTitle, QStringLiteral("自定义纸张的高度尺寸不对，应在『1.27cm-231.19cm』之间！ "));
        return false;
    }
    // Dividing by 1000 gives millimetres, 210000 becoming 210. ExactMatch keeps QPageSize from
    // snapping a size that is merely close to a standard paper onto that paper.
    const QPageSize paper(QSizeF(double(w) / 1000, double(h) / 1000), QPageSize::Millimeter, QStringLiteral("LAG_FORM"),
                          QPageSize::ExactMatch);
    QString why;
    if (!rt::dw::printSystem().setDefaultPaper(printer, paper, &why)) {
        QString text = QStringLiteral("增加用户自定义纸张时出错！ ");
        // The print system's reason goes on a second line when it gives one.
        if (!why.isEmpty()) text += QLatin1Char('\n') + why;
        rt::MessageBox(kTitle, text);
        return false;
    }
    return true;
}

} // namespace printing
