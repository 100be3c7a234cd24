#pragma once
// What the lines grids of both desks share.
#include "club/discount.h"
#include "runtime/core/money.h"

#include <QString>
#include <optional>

namespace rt {
class DataCore;
class DataWindow;
} // namespace rt

namespace frontdesk {

// A typed quantity the grid cannot take (not whole, not a number) is refused
// with the quantity's own box, as a negative or too large one is; other
// cells keep the grid's format box.
void refuseQuantitiesAsTyped(rt::DataWindow* lines);

// Whether data typed into the line's column is refused, with its box: a
// price (jia) or a quantity (shu) that is none or below zero, a discount
// (zk) that is no percentage with at most two decimals. Never rounded or
// zeroed into the line; nothing typed is the line's none, not refused.
bool refusedAsTyped(const QString& column, const QString& data);

// The cell of a line whose typed text the line refuses.
struct RefusedCell {
    long row = 0;
    QString column;
};
// Before anything comes between (a card's look-up, its question): a text
// the line refuses, still in the current cell's edit, gives way to the
// line's last good value, so it is never shown as the line's; the cell, or
// none.
RefusedCell dropRefusedText(rt::DataWindow* lines);
// The keyboard back in that cell, its value selected.
void backToRefusedCell(rt::DataWindow* lines, const RefusedCell& cell);

// The line's discount (zk), shown as the percent (85.5): in hundredths, the
// discount's own count.
std::optional<club::Discount> shownDiscount(const rt::DataCore* lines, long row);
void showDiscount(rt::DataCore* lines, long row, club::Discount discount);

// A scan came before Enter: what the operator typed into the current cell is
// taken as Enter takes it. A text still selected (a refused one, or the
// value the cell showed) was to be replaced, and gives way to the value the
// line holds, as does one the cell refuses (its box says so).
void takeTypedCell(rt::DataWindow* lines);

// The lines a desk holds for the card it checked, not yet settled: lines
// with a code typed (an empty line is no work) and their amount.
struct HeldLines {
    QString card;   // the card they were entered for; empty for a walk-in
    QString member; // its member's name
    int lines = 0;
    rt::Money amount;
};
// What a card look-up (read or typed) does with them: go on at once (no
// lines held, a walk-in's lines, the look-up of the card they are for: the
// lines stay), or ask the operator first, since it would drop the lines or
// move them to another card.
enum class CardLookUp { AtOnce, Ask };
CardLookUp cardLookUp(const HeldLines& held, const QString& number);
// What the desk does with the lines on 是.
enum class HeldLinesGo { Dropped, Moved };
// The question: the member on screen, the lines and their amount, what 是
// and 否 do.
QString heldLinesQuestion(const HeldLines& held, const QString& number, HeldLinesGo onYes);
// Asks it (否 the default, and Esc): true when the look-up goes on.
bool lookUpOverHeldLines(const QString& title, const HeldLines& held, const QString& number, HeldLinesGo onYes);

} // namespace frontdesk
