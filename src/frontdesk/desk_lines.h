#pragma once
// What the lines grids of both desks share.

namespace rt {
class DataWindow;
}

namespace frontdesk {

// A typed quantity the grid cannot take (not whole, not a number) is refused
// with the quantity's own box, as a negative or too large one is; other
// cells keep the grid's format box.
void refuseQuantitiesAsTyped(rt::DataWindow* lines);

// A scan came before Enter: what the operator typed into the current cell is
// taken as Enter takes it. A text still selected (a refused one, or the
// value the cell showed) was to be replaced, and gives way to the value the
// line holds, as does one the cell refuses (its box says so).
void takeTypedCell(rt::DataWindow* lines);

} // namespace frontdesk
