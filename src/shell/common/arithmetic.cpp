/*
 * Evaluates an arithmetic text by recursive descent, computing the value while reading. Each level
 * calls the next tighter one: sum, product, unary, power, primary, and primary returns to sum for
 * a parenthesis. All share the position i_, which moves forward through the text. An empty
 * optional means failure and is passed straight up, so no level tries another reading after one.
 */
#include "shell/common/arithmetic.h"

#include <cmath>

namespace shell {

namespace {

class Parser {
public:
    explicit Parser(const QString& text) : s_(text) { }

    std::optional<double> parse()
    {
        const std::optional<double> v = sum();
        skipBlanks();
        // Text left over means the whole was not one expression: "2 3" stops after the 2 and is
        // refused.
        if (!v || i_ != s_.size() || !std::isfinite(*v)) return std::nullopt;
        return v;
    }

private:
    // Deep nesting is refused rather than allowed to exhaust the stack.
    static constexpr int kMaxDepth = 200;

    void skipBlanks()
    {
        while (i_ < s_.size() && s_[i_].isSpace()) ++i_;
    }
    // Consumes c only on a match; otherwise just the blanks before it are passed, so callers can
    // try one operator after another.
    bool take(QChar c)
    {
        skipBlanks();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }

    std::optional<double> sum()
    {
        // Looping rather than recursing groups to the left: 10-4-3 is (10-4)-3 = 3.
        std::optional<double> v = product();
        while (v) {
            if (take(QLatin1Char('+'))) {
                const auto r = product();
                if (!r) return std::nullopt;
                *v += *r;
            } else if (take(QLatin1Char('-'))) {
                const auto r = product();
                if (!r) return std::nullopt;
                *v -= *r;
            } else {
                break;
            }
        }
        return v;
    }

    std::optional<double> product()
    {
        std::optional<double> v = unary();
        while (v) {
            if (take(QLatin1Char('*'))) {
                const auto r = unary();
                if (!r) return std::nullopt;
                *v *= *r;
            } else if (take(QLatin1Char('/'))) {
                const auto r = unary();
                if (!r || *r == 0) return std::nullopt;
                *v /= *r;
            } else {
                break;
            }
        }
        return v;
    }

    std::optional<double> unary()
    {
        // Signs, parentheses and exponents all nest through here, so this one counter bounds them:
        // "((1))" reaches depth 3. The early return leaves depth_ raised, which does no harm
        // because the whole parse then fails.
        if (++depth_ > kMaxDepth) return std::nullopt;
        std::optional<double> v;
        if (take(QLatin1Char('-'))) {
            v = unary();
            if (v) v = -*v;
        } else if (take(QLatin1Char('+'))) {
            v = unary();
        } else {
            v = power();
        }
        --depth_;
        return v;
    }

    // ^ binds tighter than a sign on its left and groups to the right: -2^2 = -4, 2^3^2 = 512.
    std::optional<double> power()
    {
        const std::optional<double> base = primary();
        if (!base) return std::nullopt;
        if (!take(QLatin1Char('^'))) return base;
        // Reading the exponent with unary admits a sign, 2^-1 = 0.5, and leads back to power for
        // the grouping to the right.
        const std::optional<double> exponent = unary();
        if (!exponent) return std::nullopt;
        const double v = std::pow(*base, *exponent);
        // Catches overflow as well as a power with no real value, such as (-8)^0.5.
        if (!std::isfinite(v)) return std::nullopt;
        return v;
    }

    std::optional<double> primary()
    {
        if (take(QLatin1Char('('))) {
            const std::optional<double> v = sum();
            if (!v || !take(QLatin1Char(')'))) return std::nullopt;
            return v;
        }
        skipBlanks();
        const qsizetype start = i_;
        auto digits = [&] {
            const qsizetype from = i_;
            while (i_ < s_.size() && s_[i_] >= QLatin1Char('0') && s_[i_] <= QLatin1Char('9')) ++i_;
            return i_ - from;
        };
        qsizetype n = digits();
        if (i_ < s_.size() && s_[i_] == QLatin1Char('.')) {
            ++i_;
            n += digits();
        }
        // Digits on both sides of the point are counted together, so ".5" passes and a lone "."
        // does not.
        if (n == 0) return std::nullopt;
        if (i_ < s_.size() && (s_[i_] == QLatin1Char('e') || s_[i_] == QLatin1Char('E'))) {
            const qsizetype mark = i_++;
            if (i_ < s_.size() && (s_[i_] == QLatin1Char('+') || s_[i_] == QLatin1Char('-'))) ++i_;
            if (digits() == 0) i_ = mark; // "2e" is not a number followed by e
        }
        bool ok = false;
        const double v = s_.mid(start, i_ - start).toDouble(&ok);
        if (!ok) return std::nullopt;
        return v;
    }

    // Only a reference is held, so the text must outlive the parser; evaluateArithmetic uses its
    // parser within one expression.
    const QString& s_;
    qsizetype i_ = 0;
    int depth_ = 0;
};

} // namespace

std::optional<double> evaluateArithmetic(const QString& text)
{
    if (text.isNull()) return std::nullopt;
    return Parser(text).parse();
}

} // namespace shell
