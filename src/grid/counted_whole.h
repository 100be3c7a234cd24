#pragma once
// What a report's period counted by the day alone, said under its grid.
#include <QString>
#include <QVariantList>

namespace rt::dw {
struct Definition;
}

namespace grid {

// For the query of def retrieved with args; empty when the period counted
// every row by the moment it was booked, or the rows cannot be counted
// (the notice never stops the work).
QString countedWholeNotice(const rt::dw::Definition& def, const QVariantList& args);

} // namespace grid
