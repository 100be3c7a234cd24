/*
 * Checks two shell helpers against tables of input and expected output: one turns a text into a
 * single line without double quotes, the other ORs a list of integers and reports a list that is
 * too short.
 */
#include "shell/common/small_helpers.h"
#include "support/testenv.h"

using testing_support::AppTest;

namespace {

TEST(Strip, OneLineWithoutQuotes)
{
    struct Case {
        QString text, expected;
    };
    // A tab, CR or LF counts as one blank each, so CR LF leaves two; blanks are trimmed at the
    // ends but kept inside.
    const Case cases[] = {
        {"a\tb", "a b"},
        {"\"quoted\"", "quoted"},
        {"  \t\r\n ", ""},
        {"line\r\nnext", "line  next"},
        {"it's \x01 会员", "it's \x01 会员"},
        {" a  b ", "a  b"},
    };
    for (const Case& c : cases) EXPECT_EQ(shell::f_strip(c.text), c.expected) << c.text.toStdString();
    EXPECT_TRUE(shell::f_strip(QString()).isNull());
}

class BitOr : public AppTest { };

TEST_F(BitOr, CombinesAllBits)
{
    struct Case {
        QList<qint32> values;
        qint32 expected;
    };
    const Case cases[] = {
        {{5, 3}, 7},    {{12, 10}, 14},
        {{1, 2, 4}, 7}, {{0, 0}, 0},
        {{7, 7}, 7},    {{-1, 4}, 4},                                  // a negative value brings none of bits 0 to 30
        {{-8, -3}, 0},  {{qint32(0x80000000), 1}, qint32(0x80000001)}, // bit 31 comes only from -2147483648
    };
    for (const Case& c : cases) EXPECT_EQ(shell::bitor_(c.values), c.expected);

    // One box is expected per call, since a single value and an empty list both fail with -1.
    dialogs().expectBox(QStringLiteral("Error"), QStringLiteral("This function needs 2 values!"));
    EXPECT_EQ(shell::bitor_({5}), -1);
    dialogs().expectBox(QStringLiteral("Error"), QStringLiteral("This function needs 2 values!"));
    EXPECT_EQ(shell::bitor_({}), -1);
}

} // namespace
