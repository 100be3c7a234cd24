#pragma once
// The answer of the page-range dialog, read back as numbers: the typed
// range never goes on to a grid as text, only the page spans parsed from it.
#include <QString>
#include <optional>
#include <utility>
#include <vector>

class QVariant;
namespace rt {
class DataCore;
}

namespace printing {

struct PrintChoice {
    int rangeType = 1;                      // 1 all pages, 2 a range, 3 the current row's page
    std::vector<std::pair<int, int>> spans; // for a range: its page spans
    int copies = 1;
};

// The dialog's copies edit as a 16-bit number: 0 for a text that is not one.
int copiesOf(const QString& text);
// The first position (1-based) of a character a range may not hold, 0 when
// there is none.
int illegalRangeCharacter(const QString& text);
// The dialog's close result as a choice; nullopt when it was cancelled or
// is not a complete, valid answer (bad range, fewer than one copy).
std::optional<PrintChoice> readPrintChoice(const QVariant& answer);
// The spans as a range text built from their numbers ("1-3,5").
QString rangeText(const std::vector<std::pair<int, int>>& spans);
// Sets the grid's page range and copies from the choice; the current
// row's page for the third kind.
void applyPrintChoice(rt::DataCore& grid, const PrintChoice& choice);

} // namespace printing
