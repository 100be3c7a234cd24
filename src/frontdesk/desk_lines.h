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

} // namespace frontdesk
