// The club's settings in one typed read.
#include "club_fixture.h"

#include "club/settings.h"

namespace {

class SettingsTest : public club_testing::ClubTest { };

TEST_F(SettingsTest, OneReadGivesEverySettingAndEndsItsRead)
{
    // As delivered: points off, eight-digit cards, no receipt.
    club::Settings s = club::readSettings();
    EXPECT_EQ(testing_support::openTransaction(), QString());
    EXPECT_EQ(s.cardNumberLength, 8);
    EXPECT_EQ(s.points.points_switch(), QStringLiteral("f"));
    EXPECT_EQ(s.points.points_basis, QStringLiteral("消费"));
    ASSERT_TRUE(s.receiptTitles);
    EXPECT_EQ((*s.receiptTitles)[0], "");
    // A fresh database prints check-out receipts.
    EXPECT_TRUE(s.receiptSwitch);

    exec(QStringLiteral("UPDATE club_setting SET value = '10' WHERE name = 'card_number_length'"));
    exec(QStringLiteral("UPDATE receipt_print_setting SET title_1 = '健身会所', title_4 = '谢谢惠顾'"));
    s = club::readSettings();
    EXPECT_EQ(s.cardNumberLength, 10);
    EXPECT_TRUE(s.receiptSwitch);
    EXPECT_EQ((*s.receiptTitles)[0], "健身会所");
    EXPECT_EQ((*s.receiptTitles)[3], "谢谢惠顾");

    exec(QStringLiteral("UPDATE receipt_print_setting SET receipt_switch = 'f'"));
    EXPECT_FALSE(club::readSettings().receiptSwitch);
    // Headings without their row are none, and so is the switch.
    exec(QStringLiteral("DELETE FROM receipt_print_setting"));
    EXPECT_FALSE(club::readSettings().receiptTitles);
    EXPECT_FALSE(club::readSettings().receiptSwitch);
}

TEST_F(SettingsTest, TheLengthSettingIsAWholeNumberOrNone)
{
    struct Case {
        const char* text;
        std::optional<int> length;
    };
    const Case cases[] = {{"8", 8},
                          {" 8 ", 8},
                          {"0", 0},
                          {"08", 8},
                          {"-8", std::nullopt},
                          {"+8", std::nullopt},
                          {"8.0", std::nullopt},
                          {"eight", std::nullopt},
                          {"", std::nullopt},
                          {"99999999999", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(club::cardNumberLengthOf(QString::fromUtf8(c.text)), c.length) << c.text;
}

} // namespace
