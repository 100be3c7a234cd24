#pragma once
// A plain arithmetic expression: decimal numbers (with an optional exponent),
// + - * / ^, unary signs and parentheses. No names, functions or any other
// code are ever run.
#include <QString>
#include <optional>

namespace shell {

// Empty when the text is not such an expression, or the value is not a
// finite number (division by zero, overflow).
std::optional<double> evaluateArithmetic(const QString& text);

} // namespace shell
