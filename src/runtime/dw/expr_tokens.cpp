// The tokenizer of the grid expression language: numbers, quoted texts
// with their ~ escapes, #column numbers, names and operators, full-width
// ones from the input method included.
#include "runtime/dw/expr_engine_internal.h"

#include <charconv>
#include <cmath>
#include <string>

namespace rt::dw::engine {

namespace {

// Turns an expression's text into a flat list of tokens in one left-to-right pass, with a single
// index over UTF-16 units. Each turn of the loop in tokenize skips spaces, records where the token
// starts, and picks a branch from the first character: number, quoted text, column number, name or
// operator. A branch leaves the index just past what it consumed, and the next turn goes on from
// there. Input that fits no branch ends the pass with a ParseError holding a position in the same
// text and a message.
bool isAsciiDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

// Code point at i and its length in UTF-16 units.
char32_t codePointAt(QStringView s, qsizetype i, int& len)
{
    // The caller must make sure that i is inside s. An unpaired surrogate comes back as itself
    // with length 1; it is neither letter nor number, so no name can contain it.
    const QChar c = s[i];
    if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
        len = 2;
        return QChar::surrogateToUcs4(c, s[i + 1]);
    }
    len = 1;
    return c.unicode();
}

bool isNameStart(char32_t c) { return c == '_' || QChar::isLetter(c); }
bool isNamePart(char32_t c) { return c == '_' || QChar::isLetterOrNumber(c); }

} // namespace

// The list ends with a token of default kind whose pos is s.size(), so blank input yields just
// that one.
std::vector<Token> tokenize(QStringView s)
{
    std::vector<Token> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    for (;;) {
        while (i < n && s[i].isSpace()) ++i;
        Token t;
        t.pos = i;
        if (i >= n) {
            out.push_back(t);
            return out;
        }
        const char16_t u = s[i].unicode();
        // A dot starts a number only when a digit follows: .5 is a number, while a lone dot falls
        // through to the operators and is rejected.
        if (isAsciiDigit(s[i]) || (u == '.' && i + 1 < n && isAsciiDigit(s[i + 1]))) {
            std::string digits;
            while (i < n && isAsciiDigit(s[i])) digits += char(s[i++].unicode());
            if (i < n && s[i] == QLatin1Char('.')) {
                digits += '.';
                ++i;
                while (i < n && isAsciiDigit(s[i])) digits += char(s[i++].unicode());
            }
            // The exponent is consumed only once a digit is seen behind it. 2e3 gives 2000; in 2e+
            // the index stays on the e, and the check below reports it there.
            if (i < n && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) {
                qsizetype j = i + 1;
                if (j < n && (s[j] == QLatin1Char('+') || s[j] == QLatin1Char('-'))) ++j;
                if (j < n && isAsciiDigit(s[j])) {
                    digits += 'e';
                    for (qsizetype k = i + 1; k < j; ++k) digits += char(s[k].unicode());
                    i = j;
                    while (i < n && isAsciiDigit(s[i])) digits += char(s[i++].unicode());
                }
            }
            if (i < n) {
                int len;
                if (isNamePart(codePointAt(s, i, len))) throw ParseError{i, QStringLiteral("数字后面不能直接跟名称")};
            }
            if (digits.front() == '.') digits.insert(digits.begin(), '0');
            if (digits.back() == '.') digits.pop_back();
            // from_chars ignores the locale, so the decimal separator is a dot everywhere. 1e999
            // is reported at the number's start.
            const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), t.num);
            if (r.ec != std::errc() || !std::isfinite(t.num)) throw ParseError{t.pos, QStringLiteral("数字超出范围")};
            t.kind = Tk::Number;
        } else if (u == '"' || u == '\'') {
            ++i;
            for (;;) {
                if (i >= n) throw ParseError{t.pos, QStringLiteral("字符串缺少结束引号")};
                const QChar c = s[i++];
                // Only the quote that opened the text closes it; the other kind is ordinary
                // content, as in 'a"b'.
                if (c.unicode() == u) break;
                if (c != QLatin1Char('~')) {
                    t.text += c;
                    continue;
                }
                if (i >= n) throw ParseError{t.pos, QStringLiteral("字符串缺少结束引号")};
                // The escape takes one UTF-16 unit. If that is a high surrogate, its low half is
                // copied as plain text on the next turn, so the pair stays whole.
                const QChar e = s[i++];
                switch (e.unicode()) {
                case 'n': t.text += QLatin1Char('\n'); break;
                case 't': t.text += QLatin1Char('\t'); break;
                case 'r': t.text += QLatin1Char('\r'); break;
                default: t.text += e; break; // ~" ~' ~~ and anything else: the character itself
                }
            }
            t.kind = Tk::String;
        } else if (u == '#') {
            ++i;
            qint64 col = 0;
            const qsizetype start = i;
            while (i < n && isAsciiDigit(s[i]) && col < 100000) col = col * 10 + (s[i++].unicode() - '0');
            // Column numbers count from 1, so both # alone and #0 are rejected.
            if (i == start || col == 0) throw ParseError{t.pos, QStringLiteral("# 后面应为列号")};
            t.kind = Tk::ColNum;
            t.num = double(col);
            // The text is rebuilt from the number, so #007 and #7 give the same token.
            t.text = QLatin1Char('#') + QString::number(col);
        } else {
            int len;
            const char32_t cp = codePointAt(s, i, len);
            if (isNameStart(cp)) {
                const qsizetype start = i;
                i += len;
                while (i < n && isNamePart(codePointAt(s, i, len))) i += len;
                t.kind = Tk::Ident;
                t.text = s.mid(start, i - start).toString();
            } else {
                // At the end of the input next is 0, so a final < or > is read as the
                // one-character operator.
                const char16_t next = i + 1 < n ? s[i + 1].unicode() : 0;
                int width = 1;
                switch (u) {
                case '(':
                case 0xFF08: t.kind = Tk::LParen; break; // full-width from the IME too
                case ')':
                case 0xFF09: t.kind = Tk::RParen; break;
                case ',':
                case 0xFF0C: t.kind = Tk::Comma; break;
                case '=': t.kind = Tk::Eq; break;
                case '+': t.kind = Tk::Plus; break;
                case '-': t.kind = Tk::Minus; break;
                case '*': t.kind = Tk::Star; break;
                case '/': t.kind = Tk::Slash; break;
                case '^': t.kind = Tk::Caret; break;
                case '<':
                    if (next == '>') {
                        t.kind = Tk::Ne;
                        width = 2;
                    } else if (next == '=') {
                        t.kind = Tk::Le;
                        width = 2;
                    } else
                        t.kind = Tk::Lt;
                    break;
                case '>':
                    if (next == '=') {
                        t.kind = Tk::Ge;
                        width = 2;
                    } else
                        t.kind = Tk::Gt;
                    break;
                case '!':
                    if (next == '=') {
                        t.kind = Tk::Ne;
                        width = 2;
                        break;
                    }
                    [[fallthrough]];
                // len still holds the length found by codePointAt, so the message shows a
                // surrogate pair whole.
                default: throw ParseError{i, QStringLiteral("无法识别的字符“%1”").arg(s.mid(i, len))};
                }
                i += width;
            }
        }
        out.push_back(std::move(t));
    }
}

} // namespace rt::dw::engine
