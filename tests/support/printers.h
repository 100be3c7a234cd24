#pragma once
// What a failed comparison shows of the values it compared: a text as its
// characters (UTF-8), an amount in yuan, instead of their bytes. gtest finds
// these by the argument's namespace; every test has them through gtest's
// own printers (support/gtest_custom).
#include "runtime/core/money.h"

#include <QString>
#include <iosfwd>

void PrintTo(const QString& text, std::ostream* os);

namespace rt {
void PrintTo(const Money& amount, std::ostream* os);
}
