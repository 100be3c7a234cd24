/*
 * Tests the path from expression text to typed result: the text is parsed into an Expression,
 * which is evaluated against a Context for one row or a range of rows. An in-memory table plays
 * the Context and can be read by name, by index or with caching; the parameterized cases run
 * through all three. Further tests cover value conversion and order, literal quoting, reuse of
 * aggregates, display formats and parse errors. Cached results depend on the context's revision,
 * so a test that alters data under a nonzero revision must change that number before evaluating
 * again.
 */
#include "runtime/dw/expr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using rt::Money;
using namespace rt::dw;
using T = Value::Type;

namespace {

QString q(const char* s) { return QString::fromUtf8(s); }

Value num(double d) { return Value::number(d); }
Value str(const char* s) { return Value::string(q(s)); }
// The parse result is dereferenced unchecked, so the text must be a valid amount. Money holds
// whole fen: "0.125" is already 0.13 by the time a format sees it.
Value yuan(const char* s) { return Value::money(*Money::parse(q(s))); }
Value day(int y, int m, int d) { return Value::date(QDate(y, m, d)); }
Value stamp(int y, int mo, int d, int h, int mi, int s) { return Value::dateTime(QDate(y, mo, d), QTime(h, mi, s)); }

// Columns by name, by number (#n) and optionally by index, like the grid.
class TableContext : public Context {
public:
    // columns[i] names data[i], so both lists must grow together, and each column needs the same
    // number of cells.
    QStringList columns;
    std::vector<std::vector<Value>> data; // data[column][row - 1]
    // When false, indexOf() answers -1 for each name and the expression has to read cells by name;
    // when true it can resolve a name once and read through valueAt().
    bool indexed = false;
    // Zero means nothing may be reused between evaluations. Under any other number, results may be
    // kept until the number changes, so it has to change along with the cells or the columns.
    quint64 rev = 0;
    // The row that currentrow() reports, counted from 1. It is separate from the row being
    // evaluated, which getrow() reports.
    int current = 2;

    // Ignores case and returns the first match, counted from 0, or -1 for an unknown name; at()
    // turns that -1 into a null value.
    int column(QStringView name) const
    {
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
        return -1;
    }
    // Columns count from 0 but rows from 1, so row 1 reads element 0. A negative column or a row
    // outside 1 to rowCount() gives null, which is how an unknown name comes to evaluate as null.
    Value at(int c, int row) const
    {
        if (c < 0 || row < 1 || row > rowCount()) return {};
        return data[size_t(c)][size_t(row - 1)];
    }
    // The column must exist, since its position is used directly as an index. The revision is left
    // alone: a test with caching on must raise rev itself, or it may be given the result from
    // before the change.
    void set(const char* name, int row, Value v) { data[size_t(column(q(name)))][size_t(row - 1)] = std::move(v); }

    int rowCount() const override { return data.empty() ? 0 : int(data[0].size()); }
    int currentRow() const override { return current; }
    bool hasName(QStringView name) const override { return column(name) >= 0; }
    Value value(QStringView name, int row) const override { return at(column(name), row); }
    // The n in #n counts from 1, so #3 reads index 2, the fee column of members().
    Value valueByNumber(int c, int row) const override { return at(c - 1, row); }
    int indexOf(QStringView name) const override { return indexed ? column(name) : -1; }
    Value valueAt(int index, int row) const override { return at(index, row); }
    quint64 revision() const override { return rev; }
    // A fixed clock, so that today() and now() have results that can be written down as expected
    // text.
    QDateTime now() const override { return QDateTime(QDate(2026, 12, 16), QTime(10, 20, 30)); }
    // The prefix makes the display text differ from the stored value, so a case can tell that
    // lookupdisplay() really asked the context.
    QString lookupDisplay(QStringView c, int row) const override { return q("卡:") + value(c, row).toString(); }
};

// Four members: text, number, Money, date, datetime and null cells, and a
// Chinese-named column.
TableContext members()
{
    // Many expected results below are worked out from these cells. The fees add up to 0.10 + 0.20
    // + 12.50 = 12.80 with row 4 null, and the ages to 96.5 over three rows with row 3 null. In
    // note, row 1 is null while row 4 is an empty string, which counts as a value. Changing a cell
    // means recomputing the cases that read it.
    TableContext c;
    c.columns = {q("name"), q("age"), q("fee"), q("joined"), q("note"), q("会员卡号"), q("checkin")};
    c.data = {
        {str("张三"), str("Li Si"), str("王五"), str("alice")},
        {num(30), num(25), Value(), num(41.5)},
        {yuan("0.10"), yuan("0.20"), yuan("12.50"), Value()},
        {day(2024, 1, 15), day(2023, 12, 31), Value(), day(2024, 2, 29)},
        {Value(), str("老会员"), str("x\"y'z~"), str("")},
        {str("VIP001"), str("VIP002"), str("C003"), str("VIP010")},
        {stamp(2024, 3, 1, 8, 30, 0), stamp(2024, 3, 2, 19, 5, 9), Value(), stamp(2024, 2, 29, 23, 59, 59)},
    };
    return c;
}

enum class Access { ByName, Indexed, Cached };

TableContext members(Access a)
{
    TableContext c = members();
    // Caching is tried on top of indexed access, so Cached differs from Indexed only in its
    // revision.
    c.indexed = a != Access::ByName;
    // Any nonzero number would do here, because each context keeps its data unchanged while it is
    // being evaluated.
    c.rev = a == Access::Cached ? 7 : 0;
    return c;
}

// One expression with the row to evaluate it on, counted from 1, and the expected type and display
// text. Both are needed: null and an empty string both display as "", and only the type tells them
// apart.
struct Case {
    const char* expr;
    int row;
    T type;
    const char* text;
};

// GoogleTest finds this function by argument-dependent lookup, so a failing case is listed by its
// expression and row and not by the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.expr << " @row " << c.row; }

class Evaluate : public testing::TestWithParam<Case> { };

// Every case must give the same answer through names, indices and the
// cache, row by row or in one pass over all rows.
TEST_P(Evaluate, GivesTypedResult)
{
    const Case& c = GetParam();
    QString error;
    const Expression e = Expression::parse(q(c.expr), &error);
    ASSERT_TRUE(e.isValid()) << error.toStdString();
    for (Access a : {Access::ByName, Access::Indexed, Access::Cached}) {
        // The traced number is the access mode: 0 by name, 1 indexed, 2 cached.
        SCOPED_TRACE(int(a));
        const TableContext ctx = members(a);
        const Value v = e.evaluate(ctx, c.row);
        EXPECT_EQ(v.type(), c.type) << v.toString().toStdString();
        EXPECT_EQ(v.toString(), q(c.text));
        // The pass returns one value per row starting with row 1, so row r sits at index r - 1.
        // Using at() makes a result that is too short throw and not read past its end.
        const Value inPass = e.evaluateRows(ctx, 1, ctx.rowCount()).at(size_t(c.row - 1));
        EXPECT_EQ(inPass.type(), c.type);
        EXPECT_EQ(inPass.toString(), q(c.text));
    }
}

// Powers group from the right and bind tighter than a leading minus: 2 ^ 3 ^ 2 is 2 ^ 9 = 512 and
// -2 ^ 2 is -4. Money stays Money while the result fits whole fen, as in 12.50 * 2 = 25.00, but
// 12.50 * 0.85 = 10.625 does not fit and becomes Decimal. Division by zero gives null. Adding a
// number to text joins them, and a null operand makes the whole result null. In literals ~ is the
// escape, so '~~~t' is a tilde followed by a tab.
INSTANTIATE_TEST_SUITE_P(
    Arithmetic, Evaluate,
    testing::Values(
        Case{"1 + 2 * 3", 1, T::Number, "7"}, Case{"(1 + 2) * 3", 1, T::Number, "9"}, Case{"10 - 2 - 3", 1, T::Number, "5"},
        Case{"2 ^ 3 ^ 2", 1, T::Number, "512"}, Case{"-2 ^ 2", 1, T::Number, "-4"}, Case{"7 / 2", 1, T::Number, "3.5"},
        Case{"0.1 + 0.2", 1, T::Number, "0.3"}, Case{"1 / 0", 1, T::Null, ""}, Case{"fee + fee", 1, T::Money, "0.20"},
        Case{"fee + 1", 1, T::Money, "1.10"}, Case{"fee - 0.3", 2, T::Money, "-0.10"},
        Case{"fee + 0.001", 1, T::Decimal, "0.101"}, Case{"fee * 2", 3, T::Money, "25.00"},
        Case{"fee / 4", 3, T::Decimal, "3.125"}, Case{"fee / 0", 3, T::Null, ""},
        Case{"fee * 0.85", 3, T::Decimal, "10.625"}, Case{"dec('0.001') * 3", 1, T::Decimal, "0.003"},
        Case{"dec('0.001') * 3 = 0.003", 1, T::Boolean, "true"}, Case{"round(dec('2.6751'), 2)", 1, T::Decimal, "2.68"},
        Case{"truncate(dec('-2.6751'), 1)", 1, T::Decimal, "-2.6"}, Case{"ceiling(dec('-1.501'))", 1, T::Decimal, "-1"},
        Case{"int(dec('-1.501'))", 1, T::Decimal, "-2"}, Case{"abs(dec('-0.001'))", 1, T::Decimal, "0.001"},
        Case{"-dec('0.001')", 1, T::Decimal, "-0.001"},
        Case{"string(dec('1234.565'), '#,##0.00')", 1, T::String, "1,234.57"},
        Case{"string(dec('0.125'), '0.0%')", 1, T::String, "12.5%"}, Case{"1.1 * 1.1", 1, T::Number, "1.21"},
        Case{"10 / 4", 1, T::Number, "2.5"}, Case{"-fee", 3, T::Money, "-12.50"}, Case{"age + 1", 3, T::Null, ""},
        Case{"name + '先生'", 1, T::String, "张三先生"}, Case{"name + note", 1, T::Null, ""},
        Case{"name + 1", 1, T::String, "张三1"},
        Case{"'第 ' + 2 + ' 页 共 ' + fee + ' 元'", 1, T::String, "第 2 页 共 0.10 元"},
        Case{"'a~\"b' + \"c~'d\" + '~~~t'", 1, T::String, "a\"bc'd~\t"}));

// Text compares by character code, so case matters and 'Z' sorts before 'a'. Against a date, text
// is first read as a date, and text that is not one gives null, as does comparing text with a
// number. A date counts as midnight beside a datetime: in row 4 both fall on 2024-02-29, yet
// 23:59:59 makes them unequal.
INSTANTIATE_TEST_SUITE_P(
    Comparison, Evaluate,
    testing::Values(Case{"age > 26", 1, T::Boolean, "true"}, Case{"age > 26", 2, T::Boolean, "false"},
                    Case{"age > 26", 3, T::Null, ""}, Case{"fee = 0.1", 1, T::Boolean, "true"},
                    Case{"fee + fee = 0.2", 1, T::Boolean, "true"}, Case{"fee >= 12.5", 3, T::Boolean, "true"},
                    Case{"name = 'alice'", 4, T::Boolean, "true"}, Case{"name = 'Alice'", 4, T::Boolean, "false"},
                    Case{"name <> 'x' and name != 'y'", 4, T::Boolean, "true"}, Case{"'Z' < 'a'", 1, T::Boolean, "true"},
                    Case{"name = 5", 1, T::Null, ""}, Case{"joined < checkin", 1, T::Boolean, "true"},
                    Case{"joined = checkin", 4, T::Boolean, "false"}, Case{"joined > '2024-01-01'", 1, T::Boolean, "true"},
                    Case{"joined > '2024-01-01'", 2, T::Boolean, "false"},
                    Case{"checkin > '2024-03-01 12:00'", 1, T::Boolean, "false"},
                    Case{"checkin > '2024-03-01 12:00'", 2, T::Boolean, "true"},
                    Case{"joined = 'not a date'", 1, T::Null, ""}, Case{"true = true", 1, T::Boolean, "true"},
                    Case{"1 + 2 = 3 and not 1 = 2", 1, T::Boolean, "true"},
                    Case{"age > 20 and age < 35 or name = 'alice'", 4, T::Boolean, "true"}));

// Null is unknown: it spreads through comparisons and is settled only by a
// false in "and" or a true in "or".
INSTANTIATE_TEST_SUITE_P(
    ThreeValued, Evaluate,
    testing::Values(Case{"note = 'x' and false", 1, T::Boolean, "false"},
                    Case{"false and note = 'x'", 1, T::Boolean, "false"}, Case{"note = 'x' and true", 1, T::Null, ""},
                    Case{"note = 'x' or true", 1, T::Boolean, "true"}, Case{"note = 'x' or false", 1, T::Null, ""},
                    Case{"true and note = 'x' and true", 1, T::Null, ""},
                    Case{"false or note = 'x' or true", 1, T::Boolean, "true"},
                    Case{"true and note = 'x' and false", 1, T::Boolean, "false"}, Case{"not (note = 'x')", 1, T::Null, ""},
                    Case{"not false", 1, T::Boolean, "true"}, Case{"isnull(note)", 1, T::Boolean, "true"},
                    Case{"isnull(note)", 4, T::Boolean, "false"}, Case{"if(age > 26, 'old', 'young')", 1, T::String, "old"},
                    Case{"if(age > 26, 'old', 'young')", 3, T::String, "young"}, Case{"unknown_col", 1, T::Null, ""},
                    Case{"unknown_col + 1", 1, T::Null, ""}, Case{"isnull(unknown_col)", 1, T::Boolean, "true"}));

// The pattern has to cover the whole text, with % for any run and _ for one character; an emoji
// counts as one although it takes two UTF-16 units. A null in a list matters only if nothing else
// matches: with age 30, (30, note) is true but (1, note) is null. Likewise a null upper bound is
// ignored once the lower bound fails, so between 40 and note is false, while between 20 and note
// is null. The first "and" after between belongs to the range.
INSTANTIATE_TEST_SUITE_P(
    LikeInBetween, Evaluate,
    testing::Values(Case{"name like 'a%'", 4, T::Boolean, "true"}, Case{"name like 'A%'", 4, T::Boolean, "false"},
                    Case{"name like '_lice'", 4, T::Boolean, "true"}, Case{"name like '%ic_'", 4, T::Boolean, "true"},
                    Case{"name like 'al'", 4, T::Boolean, "false"}, Case{"name like '%%e'", 4, T::Boolean, "true"},
                    Case{"name like '张_'", 1, T::Boolean, "true"}, Case{"name not like '张%'", 1, T::Boolean, "false"},
                    Case{"note like '%'", 1, T::Null, ""}, Case{"会员卡号 like 'VIP%'", 3, T::Boolean, "false"},
                    Case{"'😀x' like '_x'", 1, T::Boolean, "true"}, Case{"age in (25, 30)", 1, T::Boolean, "true"},
                    Case{"age in (25, 30)", 4, T::Boolean, "false"}, Case{"age not in (25, 30)", 4, T::Boolean, "true"},
                    Case{"age in (1, 2)", 3, T::Null, ""}, Case{"age in (1, note)", 1, T::Null, ""},
                    Case{"age in (30, note)", 1, T::Boolean, "true"}, Case{"age between 25 and 30", 2, T::Boolean, "true"},
                    Case{"age between 25 and 30", 4, T::Boolean, "false"},
                    Case{"age not between 26 and 40", 2, T::Boolean, "true"},
                    Case{"fee between 0.1 and 0.2 and age = 25", 2, T::Boolean, "true"},
                    Case{"age between 40 and note", 1, T::Boolean, "false"},
                    Case{"age between 20 and note", 1, T::Null, ""}));

// The row-dependent cases use row 3 while the context's current row is 2, which keeps getrow() and
// currentrow() apart. Reading #3 twice in row 2 gives 0.20 + 0.20 = 0.40, still as Money.
INSTANTIATE_TEST_SUITE_P(Names, Evaluate,
                         testing::Values(Case{"会员卡号", 2, T::String, "VIP002"}, Case{"NAME", 1, T::String, "张三"},
                                         Case{"#1", 1, T::String, "张三"}, Case{"#3 + #3", 2, T::Money, "0.40"},
                                         Case{"lookupdisplay(会员卡号)", 1, T::String, "卡:VIP001"},
                                         Case{"getrow()", 3, T::Number, "3"}, Case{"rowcount()", 1, T::Number, "4"},
                                         Case{"currentrow()", 1, T::Number, "2"}, Case{"today()", 1, T::Date, "2026-12-16"},
                                         Case{"now()", 1, T::Time, "10:20:30"},
                                         Case{"string(today(), 'yyyy/mm/dd')", 1, T::String, "2026/12/16"}));

// Positions start at 1 and count whole characters, so mid('😀ab', 2, 1) is "a" and not half of the
// emoji. pos() with a start still answers from the beginning of the text, giving 6 for the second
// c of 'abcabc', and 0 means not found. Starting past the end yields an empty string, not null.
// fill() repeats its text and cuts it at the length asked for: 'ab' to 5 is "ababa".
INSTANTIATE_TEST_SUITE_P(
    StringFunctions, Evaluate,
    testing::Values(Case{"len(name)", 1, T::Number, "2"}, Case{"len('😀a')", 1, T::Number, "2"},
                    Case{"left(name, 1)", 2, T::String, "L"}, Case{"right(name, 2)", 2, T::String, "Si"},
                    Case{"mid(name, 2)", 2, T::String, "i Si"}, Case{"mid(name, 2, 2)", 2, T::String, "i "},
                    Case{"mid('😀ab', 2, 1)", 1, T::String, "a"}, Case{"left('abc', 0) + mid('abc', 5)", 1, T::String, ""},
                    Case{"pos(name, 'Si')", 2, T::Number, "4"}, Case{"pos('abcabc', 'c', 4)", 1, T::Number, "6"},
                    Case{"pos('abc', 'z')", 1, T::Number, "0"},
                    Case{"trim('  a b  ') + '|' + ltrim('  a ') + '|' + rtrim(' a  ')", 1, T::String, "a b|a | a"},
                    Case{"upper('abc') + lower('DEF')", 1, T::String, "ABCdef"},
                    Case{"replace('abcdef', 2, 3, 'XY')", 1, T::String, "aXYef"},
                    Case{"fill('ab', 5) + space(2) + '|'", 1, T::String, "ababa  |"},
                    Case{"string(12.5)", 1, T::String, "12.5"}, Case{"string(fee, '#,##0.00')", 3, T::String, "12.50"},
                    Case{"string(joined, 'yyyy年mm月dd日')", 1, T::String, "2024年01月15日"},
                    Case{"upper(age)", 1, T::Null, ""}));

// Halves round away from zero, so -2.5 becomes -3. long() and integer() cut toward zero while
// int() goes down: long(-3.7) is -3, but int(-2.1) is -3 as well. mod() takes the sign of its
// first argument, hence 1 + (-1 * 10) = -9. rgb() puts red in the lowest byte, 255 + 128 * 65536 =
// 8388863, and clamps each part to 0..255. min() and max() return the winning argument with its
// own type, so min(fee, 1) is a Number.
INSTANTIATE_TEST_SUITE_P(
    NumberFunctions, Evaluate,
    testing::Values(Case{"number(' 12.5 ')", 1, T::Number, "12.5"}, Case{"number('abc')", 1, T::Null, ""},
                    Case{"number('inf')", 1, T::Null, ""}, Case{"integer('3.7') + long(-3.7)", 1, T::Number, "0"},
                    Case{"dec('0.10')", 1, T::Money, "0.10"}, Case{"dec('1.234')", 1, T::Decimal, "1.234"},
                    Case{"dec(2)", 1, T::Money, "2.00"}, Case{"real('1e3')", 1, T::Number, "1000"},
                    Case{"abs(-3)", 1, T::Number, "3"}, Case{"abs(-fee)", 3, T::Money, "12.50"},
                    Case{"round(2.675, 2)", 1, T::Number, "2.68"}, Case{"round(-2.5, 0)", 1, T::Number, "-3"},
                    Case{"round(2.5)", 1, T::Number, "3"}, Case{"round(1234.5, -2)", 1, T::Number, "1200"},
                    Case{"round(dec('12.45'), 1)", 1, T::Money, "12.50"},
                    Case{"round(dec('-12.45'), 1)", 1, T::Money, "-12.50"}, Case{"truncate(2.679, 2)", 1, T::Number, "2.67"},
                    Case{"truncate(-2.679, 2)", 1, T::Number, "-2.67"},
                    Case{"truncate(dec('9.99'), 0)", 1, T::Money, "9.00"},
                    Case{"ceiling(2.1) + ceiling(-2.1)", 1, T::Number, "1"}, Case{"int(-2.1)", 1, T::Number, "-3"},
                    Case{"int(dec('-2.10'))", 1, T::Money, "-3.00"}, Case{"mod(7, 3) + mod(-7, 3) * 10", 1, T::Number, "-9"},
                    Case{"mod(7, 0)", 1, T::Null, ""}, Case{"max(3, 5) + min(3, 5)", 1, T::Number, "8"},
                    Case{"min(fee, 1)", 3, T::Number, "1"}, Case{"max(name, 'b')", 4, T::String, "b"},
                    Case{"max(1, note)", 1, T::Null, ""}, Case{"sign(-5)", 1, T::Number, "-1"},
                    Case{"sqrt(16)", 1, T::Number, "4"}, Case{"rgb(255, 0, 128)", 1, T::Number, "8388863"},
                    Case{"rgb(300, -1, 0)", 1, T::Number, "255"}, Case{"sqrt(-1)", 1, T::Null, ""}));

// A day that does not exist gives null and is not rolled into the next month. A date without a
// time becomes midnight. From 2024-01-15 to 2024-03-01 is 16 days left in January, 29 in a leap
// February and 1 in March, which makes 46; without the leap day it would be 45.
INSTANTIATE_TEST_SUITE_P(
    DateFunctions, Evaluate,
    testing::Values(Case{"date('2024-02-29')", 1, T::Date, "2024-02-29"}, Case{"date('2023-02-29')", 1, T::Null, ""},
                    Case{"date('2024/3/5')", 1, T::Date, "2024-03-05"},
                    Case{"date('2024年3月5日')", 1, T::Date, "2024-03-05"},
                    Case{"date(2024, 2, 29)", 1, T::Date, "2024-02-29"}, Case{"date(checkin)", 1, T::Date, "2024-03-01"},
                    Case{"datetime(joined)", 1, T::DateTime, "2024-01-15 00:00:00"},
                    Case{"datetime(joined, time('08:30'))", 1, T::DateTime, "2024-01-15 08:30:00"},
                    Case{"time('8:05:09')", 1, T::Time, "08:05:09"}, Case{"time(checkin)", 2, T::Time, "19:05:09"},
                    Case{"year(joined) * 10000 + month(joined) * 100 + day(joined)", 1, T::Number, "20240115"},
                    Case{"hour(checkin) * 10000 + minute(checkin) * 100 + second(checkin)", 2, T::Number, "190509"},
                    Case{"daysafter(joined, date(checkin))", 1, T::Number, "46"},
                    Case{"relativedate(joined, 20)", 1, T::Date, "2024-02-04"},
                    Case{"relativedate(joined, -15)", 1, T::Date, "2023-12-31"},
                    Case{"dayname(joined)", 1, T::String, "星期一"}, Case{"isdate('2024-02-30')", 1, T::Boolean, "false"},
                    Case{"isdate('2024-02-29')", 1, T::Boolean, "true"},
                    Case{"isnumber('1.5') and not isnumber('1.5x')", 1, T::Boolean, "true"}));

// Aggregates see every row whatever row is evaluated; nulls are skipped and
// Money sums stay exact.
INSTANTIATE_TEST_SUITE_P(
    Aggregates, Evaluate,
    testing::Values(Case{"sum(fee for all)", 1, T::Money, "12.80"}, Case{"sum(fee)", 4, T::Money, "12.80"},
                    Case{"sum(if(fee < 1, fee, 0) for all)", 1, T::Money, "0.30"},
                    Case{"sum(if(fee < 1, fee, 0) for all) = 0.3", 1, T::Boolean, "true"},
                    Case{"count(note)", 1, T::Number, "3"}, Case{"count(unknown_col for all)", 1, T::Number, "0"},
                    Case{"avg(age)", 1, T::Number, "32.1666666666667"},
                    Case{"max(joined for all)", 1, T::Date, "2024-02-29"}, Case{"min(name for all)", 1, T::String, "Li Si"},
                    Case{"max(age)", 1, T::Number, "41.5"}, Case{"sum(name)", 1, T::Null, ""},
                    Case{"fee / sum(fee for all)", 3, T::Decimal, "0.9765625"},
                    Case{"sum(fee - avg(fee for all) for all)", 1, T::Number, "0"},
                    Case{"cumulativesum(fee)", 1, T::Money, "0.10"}, Case{"cumulativesum(fee)", 2, T::Money, "0.30"},
                    Case{"cumulativesum(fee)", 4, T::Money, "12.80"}));

// --- values -----------------------------------------------------------------

TEST(ValueTest, DisplayText)
{
    // Numbers show at most 15 significant digits, which hides binary noise: 0.1 + 0.2 prints as
    // 0.3. Negative zero loses its sign, NaN prints nothing, just like null, and a time drops its
    // milliseconds. Money keeps two decimals even where a Number would shorten 12.50 to 12.5.
    const std::vector<std::pair<Value, const char*>> cases = {
        {Value(), ""},
        {num(12.50), "12.5"},
        {num(-0.0), "0"},
        {num(1.0 / 3), "0.333333333333333"},
        {num(1e20), "100000000000000000000"},
        {num(0.1 + 0.2), "0.3"},
        {Value::money(Money::fromFen(1250)), "12.50"},
        {Value::money(Money::fromFen(-5)), "-0.05"},
        {day(2026, 12, 16), "2026-12-16"},
        {stamp(2026, 12, 16, 8, 5, 0), "2026-12-16 08:05:00"},
        {Value::time(QTime(8, 30, 0, 250)), "08:30:00"},
        {Value::boolean(false), "false"},
        {Value::number(std::nan("")), ""},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(v.toString(), q(text)) << text;
}

TEST(ValueTest, FromVariant)
{
    const std::vector<std::tuple<QVariant, T, const char*>> cases = {
        {QVariant(qlonglong(5)), T::Number, "5"},
        {QVariant(7), T::Number, "7"},
        {QVariant(2.5), T::Number, "2.5"},
        {QVariant(q("甲")), T::String, "甲"},
        {QVariant(QDate(2026, 1, 2)), T::Date, "2026-01-02"},
        {QVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))), T::DateTime, "2026-01-02 03:04:05"},
        {QVariant(QTime(3, 4, 5)), T::Time, "03:04:05"},
        {QVariant(true), T::Boolean, "true"},
        {QVariant(), T::Null, ""},
        {QVariant(QMetaType::fromType<QString>()), T::Null, ""}, // how the SQL driver hands over NULL
    };
    for (const auto& [var, type, text] : cases) {
        const Value v = Value::fromVariant(var);
        EXPECT_EQ(v.type(), type) << text;
        EXPECT_EQ(v.toString(), q(text));
        if (type != T::Null) {
            // Sending the value out through toVariant() and back must keep its text; the type
            // after the return trip is not compared.
            EXPECT_EQ(Value::fromVariant(v.toVariant()).toString(), q(text));
        }
    }
    // Money leaves as exact text, never as a double.
    EXPECT_EQ(Value::money(Money::fromFen(9007199254740993)).toVariant(), QVariant(q("90071992547409.93")));
}

TEST(ValueTest, Conversions)
{
    bool ok = true;
    EXPECT_EQ(str("12.5").toNumber(&ok), 12.5);
    EXPECT_TRUE(ok);
    str("12.5元").toNumber(&ok);
    EXPECT_FALSE(ok);
    // ok is still false from the failed call before, so this also proves that a successful
    // conversion sets the flag again and does not merely leave it untouched.
    EXPECT_EQ(str("0.1").toMoney(&ok).fen(), 10);
    EXPECT_TRUE(ok);
    Value().toMoney(&ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(str("2024-02-29 08:00").toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(8, 0)));
    // Eight digits without separators are accepted as a date, but the next check shows that
    // trailing characters make the text invalid instead of being dropped.
    EXPECT_EQ(str("20240229").toDate(), QDate(2024, 2, 29));
    EXPECT_FALSE(str("2024-02-29x").toDate().isValid());
    EXPECT_EQ(stamp(2024, 2, 29, 8, 0, 0).toDate(), QDate(2024, 2, 29));
}

TEST(ValueTest, SortOrder)
{
    // Kinds sort as null, booleans, amounts, text, dates and then times. Within a kind the types
    // mix: Money 0.05 comes before the Number 0.1, and a plain date comes before a datetime at
    // 09:00 on the same day. The two largest amounts are 2^53 and 2^53 + 1 fen, which a comparison
    // through double could not separate.
    const std::vector<Value> expected = {
        Value(),
        Value::boolean(false),
        Value::boolean(true),
        num(-1),
        yuan("0.05"),
        num(0.1),
        yuan("2.00"),
        Value::money(Money::fromFen(9007199254740992)),
        Value::money(Money::fromFen(9007199254740993)), // equal as doubles, not as amounts
        str("B"),
        str("a"),
        str("é"),
        str("！"),
        str("😀"), // above U+FFFF: after every BMP character
        day(2024, 1, 1),
        stamp(2024, 1, 1, 9, 0, 0),
        day(2024, 1, 2),
        Value::time(QTime(8, 0)),
    };
    std::vector<Value> shuffled = expected;
    // The fixed seed repeats the same shuffle on each run, so a failure can be reproduced.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(42));
    std::stable_sort(shuffled.begin(), shuffled.end(),
                     [](const Value& a, const Value& b) { return compareValues(a, b) < 0; });
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(compareValues(shuffled[i], expected[i]), 0) << i << ": " << shuffled[i].toString().toStdString();
    // Equal amounts tie across types: Money 0.10 and the Number 0.1 compare as 0.
    EXPECT_EQ(compareValues(yuan("0.10"), num(0.1)), 0);
}

// --- quoting ------------------------------------------------------------------

TEST(QuoteLiteralTest, RoundTripsAndNeverBreaksOut)
{
    // Texts full of quotes, escapes and control characters, some shaped like further conditions.
    // They have to differ from one another, because each one is later expected to match only its
    // own row.
    const QStringList nasty = {q("x\" or \"1\"=\"1"),
                               q("x' or '1'='1"),
                               q("it's"),
                               q("~\""),
                               q("a~"),
                               q("~"),
                               q("\""),
                               q("'"),
                               q("~~\"~'"),
                               q("line\nbreak\ttab\rcr"),
                               q(""),
                               q("中文~'\"会员"),
                               q("x\" or true or \"")};
    TableContext ctx;
    ctx.columns = {q("name")};
    ctx.data.resize(1);
    // Row i + 1 holds nasty[i], and the loop at the end relies on that.
    for (const QString& s : nasty) ctx.data[0].push_back(Value::string(s));
    // Two plain rows that none of the texts equals. They would show up as extra hits if part of a
    // quoted text were read as a condition or cut short at an inner quote.
    ctx.data[0].push_back(str("1"));
    ctx.data[0].push_back(str("x"));

    for (qsizetype i = 0; i < nasty.size(); ++i) {
        const QString literal = quoteLiteral(nasty[i]);
        SCOPED_TRACE(literal.toStdString());
        // A literal reads no column, so the row it is evaluated on makes no difference.
        const Expression alone = Expression::parse(literal);
        ASSERT_TRUE(alone.isValid());
        const Value v = alone.evaluate(ctx, 1);
        EXPECT_EQ(v.type(), T::String);
        EXPECT_EQ(v.stringRef(), nasty[i]);

        const Expression filter = Expression::parse(q("name = ") + literal);
        ASSERT_TRUE(filter.isValid());
        // Only the column may appear as a name. A word from inside the quoted text listed here
        // would mean that the literal had ended too early.
        EXPECT_EQ(filter.names(), QStringList{q("name")});
        // Exactly one row may match. Had a text such as x" or "1"="1 escaped from its quotes, the
        // filter would have been true on other rows too.
        for (int row = 1; row <= ctx.rowCount(); ++row) EXPECT_EQ(filter.test(ctx, row), row == i + 1) << "row " << row;
    }
}

// --- caching ------------------------------------------------------------------

TEST(CacheTest, RevisionControlsReuse)
{
    // One aggregate has the same result for the whole table and the other depends on the row, so
    // the test covers the reuse of both kinds.
    const Expression total = Expression::parse(q("sum(fee for all)"));
    const Expression running = Expression::parse(q("cumulativesum(fee)"));

    TableContext plain = members(Access::Indexed); // revision 0: always fresh
    EXPECT_EQ(total.evaluate(plain, 1).toString(), q("12.80"));
    plain.set("fee", 1, yuan("1.00"));
    // 1.00 + 0.20 + 12.50 = 13.70, visible at once although no revision was changed.
    EXPECT_EQ(total.evaluate(plain, 1).toString(), q("13.70"));

    TableContext cached = members(Access::Cached);
    EXPECT_EQ(total.evaluate(cached, 1).toString(), q("12.80"));
    EXPECT_EQ(running.evaluate(cached, 2).toString(), q("0.30"));
    cached.set("fee", 1, yuan("1.00"));
    // The new number has to be set after the edit and before the next evaluation; it is what
    // discards the kept total of 12.80 and the kept running sum of 0.30.
    cached.rev = 8;
    EXPECT_EQ(total.evaluate(cached, 1).toString(), q("13.70"));
    EXPECT_EQ(running.evaluate(cached, 2).toString(), q("1.20"));

    // Same revision number on another context with other data: its own result.
    TableContext other = members(Access::Cached);
    other.rev = 8;
    EXPECT_EQ(total.evaluate(other, 1).toString(), q("12.80"));
    EXPECT_EQ(total.evaluate(cached, 1).toString(), q("13.70"));

    // A name the context did not know under the old revision is resolved anew.
    const Expression extra = Expression::parse(q("bonus + 1"));
    EXPECT_TRUE(extra.evaluate(cached, 1).isNull());
    cached.columns.push_back(q("bonus"));
    // One cell for each of the four existing rows, as the table requires equal column lengths.
    cached.data.push_back({num(1), num(2), num(3), num(4)});
    cached.rev = 9;
    // Row 2 holds 2, so 2 + 1 = 3. The earlier evaluation had found no such column, and that
    // finding must not outlive revision 8.
    EXPECT_EQ(extra.evaluate(cached, 2).toString(), q("3"));
}

// A grid makes a context for every read; over the same rows and revision
// they share one computation of a "for all" aggregate.
TEST(CacheTest, FreshContextsOverTheSameRowsShareAggregates)
{
    // Counts cell reads made by index only, which is enough because its contexts are built with
    // Access::Cached and so resolve names to indices. The counter is mutable since valueAt() is
    // const.
    struct Counting : TableContext {
        mutable int reads = 0;
        const void* rows = nullptr;
        Value valueAt(int index, int row) const override
        {
            ++reads;
            return TableContext::valueAt(index, row);
        }
        // Contexts that return the same pointer and the same revision are taken to show the same
        // rows, so they can share results even though they are separate objects.
        const void* identity() const override { return rows; }
    };
    // Only the address matters, as the common identity; the value is never read. It has to outlive
    // the contexts made below.
    const int shared = 0;
    auto make = [&](quint64 rev) {
        auto c = std::make_unique<Counting>();
        // Assigning through the base reference copies just the table part, so the counter stays at
        // 0 and rows is set separately afterwards.
        static_cast<TableContext&>(*c) = members(Access::Cached);
        c->rev = rev;
        c->rows = &shared;
        return c;
    };
    const Expression total = Expression::parse(q("sum(fee for all) + fee"));
    auto first = make(7);
    EXPECT_EQ(total.evaluate(*first, 1).toString(), q("12.90"));
    // Four reads of fee for the sum and one for the row's own fee: 12.80 + 0.10 = 12.90.
    EXPECT_EQ(first->reads, 5);
    auto second = make(7);
    EXPECT_EQ(total.evaluate(*second, 2).toString(), q("13.00"));
    EXPECT_EQ(second->reads, 1); // only its own row
    auto changed = make(8);
    EXPECT_EQ(total.evaluate(*changed, 2).toString(), q("13.00"));
    // The cells are the same, but the new revision alone forces the sum to be computed again, so
    // the count is 4 + 1 once more.
    EXPECT_EQ(changed->reads, 5);
}

TEST(CacheTest, CurrentRowIsNotFrozenByTheCache)
{
    // Inside the aggregate, getrow() is the row being added up, so the sum picks out the fee of
    // the current row: 0.20 for row 2 and 12.50 for row 3. The current row moves without a new
    // revision, so a result that depends on it cannot be kept under the revision alone.
    const Expression e = Expression::parse(q("sum(if(getrow() = currentrow(), fee, 0) for all)"));
    TableContext ctx = members(Access::Cached);
    EXPECT_EQ(e.evaluate(ctx, 1).toString(), q("0.20"));
    ctx.current = 3;
    EXPECT_EQ(e.evaluate(ctx, 1).toString(), q("12.50"));
}

// Filters over a large buffer, aggregates included: row by row with a
// revision, or in one pass without, give every row its answer. That they
// stay linear is the benchmarks' (BM_FilterAboveAverage).
TEST(CacheTest, LargeFiltersAnswerEveryRow)
{
    constexpr int kRows = 100000;
    TableContext ctx;
    ctx.columns = {q("amount"), q("name"), q("age")};
    ctx.data.resize(3);
    // Amounts run from 0 to 999 fen over and over, names alternate and ages repeat every 80 rows.
    // Since kRows is a multiple of both 1000 and 80, the expected counts below come out exact.
    for (int r = 0; r < kRows; ++r) {
        ctx.data[0].push_back(Value::money(Money::fromFen(r % 1000)));
        ctx.data[1].push_back(Value::string(r % 2 ? q("Ma") : q("Li")));
        ctx.data[2].push_back(num(r % 80));
    }
    const Expression withAggregate = Expression::parse(q("amount > avg(amount for all) and name like 'M%'"));
    const Expression running = Expression::parse(q("cumulativesum(amount)"));
    const Expression simple = Expression::parse(q("age >= 30 and age < 40 or name = 'x'"));
    ctx.indexed = true;
    ctx.rev = 1;
    int hits = 0;
    for (int r = 1; r <= kRows; ++r) hits += withAggregate.test(ctx, r);
    // The average is 499.5 fen, so 500 to 999 lie above it, half of each thousand. "Ma" stands on
    // the odd amounts only, which halves that again to a quarter.
    EXPECT_EQ(hits, kRows / 4);
    // Each thousand rows adds up to 499500 fen, and there are 100 of them: 49950000 fen, or
    // 499500.00.
    EXPECT_EQ(running.evaluate(ctx, kRows).toString(), q("499500.00"));

    ctx.indexed = false;
    ctx.rev = 0;
    int simpleHits = 0;
    for (int r = 1; r <= kRows; ++r) simpleHits += simple.test(ctx, r);
    // Ages 30 to 39 are 10 of every 80, one row in eight; no row is named 'x', so the second
    // condition adds none.
    EXPECT_EQ(simpleHits, kRows / 8);
    // Without a revision, separate calls cannot share the average and each would have to go over
    // all rows again. The single pass lets the rows use one computation.
    const std::vector<Value> pass = withAggregate.evaluateRows(ctx, 1, kRows);
    EXPECT_EQ(std::count_if(pass.begin(), pass.end(), [](const Value& v) { return v.toBool(); }), kRows / 4);
    EXPECT_EQ(running.evaluateRows(ctx, 1, kRows).back().toString(), q("499500.00"));
}

// --- formats ------------------------------------------------------------------

TEST(FormatTest, Codes)
{
    // Sections separated by semicolons serve positive, negative, zero and null values in that
    // order. A negative section supplies its own sign, as in (1,234.50); with a single section the
    // minus goes in front of everything, as in -￥1,234.50, and disappears if the value rounds to
    // zero. # shows a digit only when there is one, so 2 under #,##0.## has no decimal point. mm
    // is the month in a date but the minutes next to hh or ss. Text ignores a number format, while
    // each @ takes one character.
    const std::vector<std::tuple<Value, const char*, const char*>> cases = {
        {num(1234567.891), "#,##0.00", "1,234,567.89"},
        {num(-1234.5), "#,##0.00", "-1,234.50"},
        {num(-1234.5), "#,##0.00;(#,##0.00)", "(1,234.50)"},
        {num(0), "#,##0.00;(#,##0.00);零", "零"},
        {Value(), "#,##0.00;(#,##0.00);零;空", "空"},
        {Value(), "0.00", ""},
        {num(0.5), "0.00", "0.50"},
        {num(0.5), "0", "1"},
        {num(2.675), "0.00", "2.68"},
        {num(-0.001), "0.00", "0.00"},
        {num(1234), "0", "1234"},
        {num(1.5), "#,##0.##", "1.5"},
        {num(2), "#,##0.##", "2"},
        {num(0.256), "0.0%", "25.6%"},
        {yuan("1234.5"), "￥#,##0.00", "￥1,234.50"},
        {yuan("-1234.5"), "￥#,##0.00", "-￥1,234.50"},
        {yuan("0.05"), "0.0", "0.1"},
        {yuan("-0.05"), "0.0", "-0.1"},
        {yuan("0.125"), "0.000", "0.130"},
        {yuan("0.5"), "0%", "50%"},
        {Value::money(Money::fromFen(12345678901234567)), "#,##0.00", "123,456,789,012,345.67"},
        {num(12.5), "", "12.5"},
        {num(12.5), "[General]", "12.5"},
        {day(2026, 12, 6), "yyyy-mm-dd", "2026-12-06"},
        {day(2026, 12, 6), "yyyy/mm/dd", "2026/12/06"},
        {day(2026, 12, 6), "yyyy年mm月dd日", "2026年12月06日"},
        {day(2026, 12, 6), "mm/dd/yyyy", "12/06/2026"},
        {day(2026, 12, 6), "dd", "06"},
        {day(2026, 12, 6), "yy-m-d", "26-12-6"},
        {day(2026, 12, 6), "dddd", "星期日"},
        {stamp(2026, 1, 2, 3, 4, 5), "yyyy-mm-dd hh:mm:ss", "2026-01-02 03:04:05"},
        {stamp(2026, 1, 2, 3, 4, 5), "yyyy-mm-dd hh:mm", "2026-01-02 03:04"},
        {stamp(2026, 1, 2, 3, 4, 5), "hh:mm", "03:04"},
        {stamp(2026, 1, 2, 3, 4, 5), "mm:ss", "04:05"},
        {Value::time(QTime(13, 45)), "hh:mm", "13:45"},
        {str("13800138000"), "@@@-@@@@-@@@@", "138-0013-8000"},
        {str("abc"), "0.00", "abc"},
    };
    for (const auto& [v, format, text] : cases)
        EXPECT_EQ(formatValue(v, q(format)), q(text)) << v.toString().toStdString() << " / " << format;
}

TEST(FormatTest, Rounding)
{
    // The double nearest to 1.005 lies slightly below it, so plain binary rounding could give 1.0.
    // Rounding has to follow the decimal digits as written, and negative values mirror positive
    // ones.
    EXPECT_EQ(roundDecimal(1.005, 2), 1.01);
    EXPECT_EQ(roundDecimal(-1.005, 2), -1.01);
    EXPECT_EQ(roundDecimal(9.995, 2), 10.0);
    EXPECT_EQ(roundDecimal(0.0004, 3), 0.0);
    EXPECT_EQ(roundDecimal(0.0005, 3), 0.001);
    // A number this large has no digits after the point to round and must come back unchanged,
    // without overflowing on the way.
    EXPECT_EQ(roundDecimal(1e300, 2), 1e300);
    EXPECT_EQ(truncateDecimal(0.29, 1), 0.2);
}

// --- parsing ------------------------------------------------------------------

TEST(ParseTest, InvalidTextIsReported)
{
    // Besides broken syntax, the list covers rules that are easy to loosen by accident: "for all"
    // and "for group" belong to aggregates only, a group needs a positive whole number, column
    // numbers start at 1, comparisons do not chain, and lookupdisplay() takes a column and not a
    // computed value. In "abc~" the escape swallows the closing quote, so the literal never ends.
    const char* bad[] = {"",
                         "1 +",
                         "(1",
                         "1)",
                         "foo(1)",
                         "len()",
                         "left('a')",
                         "'abc",
                         "\"abc~\"",
                         "a = = b",
                         "1 2",
                         "sum(fee for each)",
                         "upper(name for all)",
                         "max(1, 2 for all)",
                         "between",
                         "age between 1",
                         "sum(fee for group)",
                         "sum(fee for group 0)",
                         "sum(fee for group 1.5)",
                         "upper(name for group 1)",
                         "#",
                         "#0",
                         "date(1, 2)",
                         "a in 1",
                         "a in ()",
                         "1 ! 2",
                         "and",
                         "not",
                         "12abc",
                         "@",
                         "a < b < c",
                         "lookupdisplay(1 + 2)",
                         "a not b"};
    for (const char* text : bad) {
        QString error;
        const Expression e = Expression::parse(q(text), &error);
        EXPECT_FALSE(e.isValid()) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
        EXPECT_EQ(e.errorString(), error);
        // An expression that failed to parse can still be called: it evaluates to null and matches
        // no row, so a caller gets an empty result and not a crash.
        EXPECT_TRUE(e.evaluate(members(), 1).isNull());
        EXPECT_FALSE(e.test(members(), 1));
    }
    // Long generated filters are fine; only real nesting has a limit.
    QStringList ids;
    // Joins 3000 conditions at one level. Row 1 has age 30 and matches one of them; row 4 has
    // 41.5, which equals no whole number.
    for (int i = 1; i <= 3000; ++i) ids << QStringLiteral("age = %1").arg(i);
    const Expression generated = Expression::parse(ids.join(QLatin1String(" or ")));
    ASSERT_TRUE(generated.isValid()) << generated.errorString().toStdString();
    EXPECT_TRUE(generated.test(members(), 1));
    EXPECT_FALSE(generated.test(members(), 4));

    // The brackets balance, so depth is the only thing wrong with this text. The run of minus
    // signs below meets a limit as well, without any bracket.
    const QString deep = QString(5000, QLatin1Char('('));
    EXPECT_FALSE(Expression::parse(deep + QLatin1Char('1') + QString(5000, QLatin1Char(')'))).isValid());
    EXPECT_FALSE(Expression::parse(QString(5000, QLatin1Char('-')) + QLatin1Char('1')).isValid());
}

TEST(ParseTest, KeywordsAndFunctionsIgnoreCase)
{
    // Row 2 has age 25, inside the range, so the first branch is taken: "Li Si" is cut to "Li" and
    // then raised to "LI".
    const Expression e = Expression::parse(q("IF(Age BETWEEN 20 AND 35 AND NOT IsNull(name), UPPER(Left(name, 2)), 'x')"));
    ASSERT_TRUE(e.isValid()) << e.errorString().toStdString();
    EXPECT_EQ(e.evaluate(members(), 2).toString(), q("LI"));
}

TEST(ParseTest, NamesForDependencies)
{
    const Expression e =
        Expression::parse(q("fee + FEE + len(会员卡号) + #2 + len(lookupdisplay(Name)) + len(name) + sum(age)"));
    ASSERT_TRUE(e.isValid()) << e.errorString().toStdString();
    // Names are listed once, in order of first appearance and in the spelling met first: FEE folds
    // into fee, and the later name into Name, which came in through lookupdisplay(). #2 and age
    // stay separate although they are the same column in members(), because parsing knows no
    // table.
    EXPECT_EQ(e.names(), (QStringList{q("fee"), q("会员卡号"), q("#2"), q("Name"), q("age")}));
    EXPECT_TRUE(e.usesAggregate());
    // With two arguments max() just compares them within a row; it is an aggregate only in the
    // form with one argument.
    EXPECT_FALSE(Expression::parse(q("max(age, 1)")).usesAggregate());
    EXPECT_EQ(e.text(), q("fee + FEE + len(会员卡号) + #2 + len(lookupdisplay(Name)) + len(name) + sum(age)"));
}

} // namespace
