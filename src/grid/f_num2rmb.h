#pragma once
// An amount in yuan written in Chinese capital numerals, as cheques and
// receipts print it.
#include <QString>
#include <optional>

namespace rt {
class Money;
}

namespace grid {

// The amount rounded to the fen; nothing for amounts of 10^13 yuan or more
// (after rounding) and for values that are no number.
std::optional<QString> f_num2rmb(double amount);
std::optional<QString> f_num2rmb(rt::Money amount);

} // namespace grid
