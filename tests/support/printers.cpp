/*
 * Writes texts in quotes, so blanks at their ends show, and amounts with their unit.
 */
#include "support/printers.h"

#include <ostream>

void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

namespace rt {
void PrintTo(const Money& amount, std::ostream* os) { *os << amount.toString().toStdString() << " yuan"; }
} // namespace rt
