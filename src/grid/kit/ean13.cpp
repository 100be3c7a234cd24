/*
 * Turns digit strings into the characters a barcode font draws as EAN-13 bars, and computes the
 * check digit that completes a code. The two functions are independent: the first draws the 13th
 * digit as given, without testing it.
 */
#include "grid/kit/ean13.h"

#include <algorithm>

namespace kit {

namespace {

bool allDigits(const QString& code)
{
    return std::all_of(code.begin(), code.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

// The parity of the third to seventh digits by the first digit: A odd, B even.
const char* const kParity[10] = {"AAAAA", "ABABB", "ABBAB", "ABBBA", "BAABB", "BBAAB", "BBBAA", "BABAB", "BABBA", "BBABA"};

} // namespace

// 1234567 becomes "b3D5FG| : the leading 1 selects ABABB, which sets the 3, 5 as A and the 4, 6, 7
// as B. An empty code gives an empty text.
std::optional<QString> ean13BarcodeText(const QString& code)
{
    if (!allDigits(code)) return std::nullopt;
    QString text;
    const char* parity = kParity[0];
    const int n = std::min<int>(int(code.size()), 13);
    for (int pos = 1; pos <= n; ++pos) {
        const int d = code[pos - 1].unicode() - '0';
        char base;
        if (pos == 1) {
            parity = kParity[d];
            base = '!';
        } else if (pos == 2) {
            base = '`';
        } else if (pos <= 7) {
            base = parity[pos - 3] == 'A' ? '0' : '@';
        } else if (pos <= 12) {
            base = 'P';
        } else {
            base = 'p';
        }
        text += QLatin1Char(char(base + d));
        if (pos == 7) text += QLatin1Char('|');
    }
    return text;
}

std::optional<QString> ean13WithCheckDigit(const QString& code)
{
    if (!allDigits(code)) return std::nullopt;
    const QString first = code.left(12);
    int odd = 0, even = 0;
    for (int i = 0; i < first.size(); ++i) (i % 2 == 0 ? odd : even) += first[i].unicode() - '0';
    // For 123456789012 the sums are 26 and 22, so s is 92 and the digit 8. The outer % 10 turns a
    // 10 into 0.
    const int s = 3 * even + odd;
    return first + QLatin1Char(char('0' + (10 - s % 10) % 10));
}

} // namespace kit
