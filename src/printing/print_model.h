#pragma once
// What the two printer settings dialogs share: the paper list, margins in
// centimetres against the report's units, the arrow steps of their edits,
// the page of the current row, and the printer and custom paper put into
// the print system and the report.
#include <QString>
#include <QStringList>
#include <optional>

namespace rt {
class DataCore;
}

namespace printing {

// The standard papers of the paper lists, by code 1 to 41: the name and the
// width and height texts ("21.00cm").
constexpr int kStandardPapers = 41;
QString paperName(int code);
QString paperWidthText(int code);
QString paperHeightText(int code);

// A custom paper, bounds included, in centimetres.
constexpr double kMinPaperCm = 1.27;
constexpr double kMaxPaperWidthCm = 41.91;
constexpr double kMaxPaperHeightCm = 231.19;

// The runtime's reading of text as a number: 0 for text that is not one.
double toNumber(const QString& text);
// A number as plain text, rounded to places digits, without trailing zeros.
QString numberText(double value, int places = 10);

enum class Side { Left, Top, Right, Bottom };
// The report's margin in centimetres with one decimal, converted by the
// report's units (layout units through screen pixels at 0.026 cm a pixel);
// units the dialogs do not know leave the number as the report holds it.
QString marginCm(const rt::DataCore& grid, Side side);
// Centimetres back into the report's units (38 pixels a centimetre).
QString marginValue(const rt::DataCore& grid, Side side, const QString& cm);

// The arrows of the margin edits: a tenth up while below 100, down while
// above 0.
QString stepMargin(const QString& text, bool up);
// The arrows of the scale: one up while below 400, down while above 10.
QString stepScale(const QString& text, bool up);
// The arrows of the copies: one up while above 0, down while above 1.
QString stepCopies(const QString& text, bool up);
// The arrows of a custom paper's width or height ("21.00cm"): a hundredth
// up or down, held at the limit by the arrow that points past it.
QString stepPaper(const QString& text, bool up, bool height);
// A paper text's centimetres: the text less its last two characters.
double paperCm(const QString& text);

// The report's print scale as the dialogs show it: 100 for 0.
QString scaleText(const rt::DataCore& grid);
// The scale typed: a positive whole number, else nothing (the report keeps
// its scale).
std::optional<int> scaleOf(const QString& text);
// The page that holds the report's current row; "" (all pages) without one.
QString currentPageRange(const rt::DataCore& grid);

// Sets a property to text, quoted for Modify.
void setText(rt::DataCore& grid, const QString& property, const QString& value);

// Makes a listed printer the user's default printer and the report's own.
// An empty or unlisted name changes nothing and says so; false then.
bool applyPrinter(rt::DataCore& grid, const QString& name);
// Keeps a custom paper as the printer's default paper, after checking its
// size; false after a message.
bool applyCustomPaper(const QString& printer, double widthCm, double heightCm);

} // namespace printing
