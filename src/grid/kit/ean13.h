#pragma once
// EAN-13 texts for a barcode font: the characters that draw a code's bars,
// and a code completed with its check digit. Codes of anything but the
// digits 0-9 are refused (nullopt).
#include <QString>
#include <optional>

namespace kit {

// Up to 13 digits: first digit, second digit, five left-half digits in the
// parity the first digit selects, the centre guard "|" (after the seventh),
// five right-half digits, the last digit. Digits after the 13th add nothing.
std::optional<QString> ean13BarcodeText(const QString& code);
// The first 12 digits followed by their check digit.
std::optional<QString> ean13WithCheckDigit(const QString& code);

} // namespace kit
