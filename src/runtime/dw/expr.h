#pragma once
// Grid expression language: computed fields, filters, finds, sort keys,
// validation rules and column display formats all go through here.
#include "runtime/core/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTime>
#include <QVariant>

#include <memory>
#include <vector>

namespace rt::dw {

// A value of the language; every type can also be null.
class Value {
public:
    enum class Type : quint8 { Null, String, Number, Money, Date, DateTime, Time, Boolean, Decimal };

    Value() = default;
    static Value string(QString s);
    static Value number(double d); // NaN and infinities become Null
    static Value money(rt::Money m);
    // Exact: units x 10^-scale (scale 0..18), kept without trailing zeros.
    static Value decimal(qint64 units, int scale);
    static Value date(QDate d);                 // invalid date -> Null
    static Value dateTime(const QDateTime& dt); // local wall-clock time; invalid -> Null
    static Value dateTime(QDate d, QTime t);    // invalid time counts as 00:00:00
    static Value time(QTime t);                 // milliseconds are kept
    static Value boolean(bool b);
    // qlonglong/int/uint/double/float -> Number, QString -> String, QDate,
    // QDateTime, QTime, bool; invalid or null variant -> Null. Money is not a
    // QVariant type: grid code builds it with Value::money().
    static Value fromVariant(const QVariant& v);

    Type type() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }
    bool isNumeric() const { return type_ == Type::Number || type_ == Type::Money || type_ == Type::Decimal; }
    bool isTemporal() const { return type_ == Type::Date || type_ == Type::DateTime || type_ == Type::Time; }

    // Display text: "12.5", "12.50" (Money), "0.01" (Decimal, exact), "2026-12-16",
    // "2026-12-16 08:30:00", "08:30:00", "true"/"false"; Null -> "".
    QString toString() const;
    // Conversions; *ok is false (and the result zero/invalid) when the value
    // is null or does not convert. Strings convert when they hold a number,
    // an amount or a date/time in one of the usual spellings.
    double toNumber(bool* ok = nullptr) const;
    rt::Money toMoney(bool* ok = nullptr) const;
    QDate toDate() const;
    QDateTime toDateTime() const;
    QTime toTime() const;
    bool toBool() const;
    // Money and Decimal become their exact text ("12.50") so that they never pass through double.
    QVariant toVariant() const;

    // Raw payloads without conversion, for hot paths.
    const QString& stringRef() const { return str_; } // String; empty otherwise
    qint64 julianDay() const { return u_.i; }         // Date, DateTime
    int msecsOfDay() const { return ms_; }            // Time, DateTime
    qint64 decimalUnits() const { return u_.i; }      // Decimal
    int decimalScale() const { return ms_; }          // Decimal

private:
    Type type_ = Type::Null;
    qint32 ms_ = 0; // Time, DateTime: msecs since midnight; Decimal: scale
    union {
        double num; // Number
        qint64 i;   // Money: fen; Decimal: units; Date, DateTime: julian day
        bool b;     // Boolean
    } u_{0.0};
    QString str_; // String
};

// What an expression can see. The grid implements it.
class Context {
public:
    virtual ~Context() = default;
    virtual int rowCount() const = 0;                         // rows in the primary buffer
    virtual int currentRow() const { return 0; }              // currentrow()
    virtual bool hasName(QStringView name) const = 0;         // column or computed field, case-insensitive
    virtual Value value(QStringView name, int row) const = 0; // row is 1-based
    virtual Value valueByNumber(int /*column*/, int /*row*/) const { return {}; } // #3
    virtual QString lookupDisplay(QStringView column, int row) const;             // default: value(column, row).toString()
    virtual int page(int /*row*/) const { return 1; }
    virtual int pageCount() const { return 1; }
    virtual QDateTime now() const; // default: the clock

    // Fast path: a context that numbers its names returns an index >= 0 here
    // and answers valueAt() with it; -1 keeps the name-based path.
    virtual int indexOf(QStringView /*name*/) const { return -1; }
    virtual Value valueAt(int /*index*/, int /*row*/) const { return {}; }

    // Opt-in caching. 0 (default): nothing is kept between evaluate() calls,
    // so names are resolved and "for all" aggregates recomputed on every call
    // (a row-by-row filter using avg(x for all) then costs rows x rows; use
    // Expression::evaluateRows() or give a revision). Non-zero: the
    // expression keeps name indices and aggregate results for as long as
    // this context returns the same number. The context must return a new
    // number whenever names, data or row count change; taking it from one
    // process-wide counter also keeps a new context at a reused address
    // apart from the old one.
    virtual quint64 revision() const { return 0; }
    // What the cache is kept for: by default this context; a context made
    // afresh for every read over the same rows answers the rows instead, so
    // that its aggregates are computed once per change of the rows.
    virtual const void* identity() const { return this; }

    // Groups: rows first..last (1-based) of the group of `level` (1 outermost)
    // that holds row; false when there is no such group.
    virtual bool groupRange(int /*level*/, int /*row*/, int& /*first*/, int& /*last*/) const { return false; }
    // The rows an aggregate without "for" covers: 0 all, N the group of level
    // N (a computed field drawn in that group's header or trailer).
    virtual int aggregateLevel() const { return 0; }
};

class Expression {
public:
    Expression();
    ~Expression();
    Expression(const Expression&);
    Expression& operator=(const Expression&);
    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;

    // Invalid text gives isValid() false and a message (Chinese, with the
    // character position) in *error and errorString(). Unknown names are not
    // an error: they evaluate to Null.
    static Expression parse(QStringView text, QString* error = nullptr);

    bool isValid() const;
    QString errorString() const;
    QString text() const;

    // row is 1-based. Errors at run time (type mismatch, division by zero,
    // bad conversion) give Null. Copies share the parsed tree; evaluating
    // one expression from several threads at once is safe.
    Value evaluate(const Context& ctx, int row) const;
    // Filters, finds, validation: true only for a true Boolean.
    bool test(const Context& ctx, int row) const;
    // Rows first..last (1-based, inclusive) in one pass, for filters and
    // sort keys: names are resolved and aggregates computed once for the
    // whole pass even when the context does not give a revision().
    std::vector<Value> evaluateRows(const Context& ctx, int first, int last) const;

    // Names referenced, each once, spelled as first written; "#3" for column
    // numbers. For dependency tracking.
    QStringList names() const;
    // True when the value depends on other rows (aggregates, cumulativesum):
    // it changes whenever any row changes.
    bool usesAggregate() const;
    // True when the value may change with a change of another row: an
    // aggregate, or the row's place or the rows' count (getrow(), rowcount(),
    // currentrow(), page(), pagecount()).
    bool readsOtherRows() const;

    // The expression as "and"/"or" over parts, for an engine that tests rows
    // itself: a comparison of a name with a literal, or any other part as an
    // expression of its own. Such a tree is true exactly when its leaves
    // make it true counting every leaf that is not true (false or null) as
    // false, as "and" and "or" have no negation above them.
    struct Part {
        // Contains: pos(string(name), 'literal') > 0, the quick search's test.
        // Left: left(name, count) op 'literal', a test of the text's start.
        enum class Kind { And, Or, Compare, Contains, Left, Other } kind = Kind::Other;
        enum class Op { Eq, Ne, Lt, Gt, Le, Ge } op = Op::Eq;
        std::vector<Part> parts;                // And, Or
        QString name;                           // Compare: name op literal, the name on the left; Contains
        Value literal;                          // Compare; Contains: the non-empty text; Left
        qint64 count = 0;                       // Left: characters taken
        std::shared_ptr<Expression> expression; // Compare and Other: the part alone
    };
    Part parts() const;

private:
    struct Impl;
    std::shared_ptr<Impl> d;
};

// A string literal of the language holding exactly s, whatever quotes,
// tildes or line breaks it contains.
QString quoteLiteral(QStringView s);

// Total order for sorting: nulls first, then booleans, numbers (Number,
// Money and Decimal numerically, exact when both are exact), strings (case-sensitive,
// Unicode code points), dates and datetimes, times.
int compareValues(const Value& a, const Value& b);
// Texts in Unicode code point order, as compareValues orders strings.
int compareCodePoints(QStringView a, QStringView b);
// The UTF-16 offset of character index `chars`, clamped to the end: text
// functions count characters, not UTF-16 units.
qsizetype charOffset(QStringView s, qint64 chars);

// Display format codes shared by string(x, format) and column formats:
// numbers "#,##0.00", "0.00", "0", "0.0%", "￥#,##0.00", "#,##0.00;(#,##0.00)";
// dates "yyyy-mm-dd", "yyyy年mm月dd日", "mm/dd/yyyy"; times "hh:mm:ss";
// strings "@@@-@@@@". "mm" is minutes after an hour or before seconds,
// otherwise month. Empty format or "[General]" gives toString().
QString formatValue(const Value& v, QStringView format);

// x rounded to `decimals` places (may be negative), halves away from zero,
// judged on the shortest decimal spelling of x (2.675 -> 2.68).
double roundDecimal(double x, int decimals);
// Same but dropping the extra places (toward zero).
double truncateDecimal(double x, int decimals);

} // namespace rt::dw
