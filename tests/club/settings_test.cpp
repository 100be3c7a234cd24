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

// The one reading of a reminder entry: the switch as the settings window
// shows it and the list obeys it, the threshold as stored and as yuan.
TEST_F(SettingsTest, AReminderEntryIsOnForTOrNoValueAndItsThresholdIsExactYuan)
{
    struct Case {
        const char* stored; // nullptr: no value
        const char* threshold;
        bool on;
        std::optional<double> days;
        std::optional<qint64> fen;
    };
    const Case cases[] = {
        {"t", "7", true, 7, 700},
        {"f", "100.5", false, 100.5, 10050},
        {nullptr, "0.1", true, 0.1, 10},
        // The stored digits, rounded as an amount is, not a product of doubles.
        {"t", "1.005", true, 1.005, 101},
        {"t", nullptr, true, std::nullopt, std::nullopt},
    };
    rt::Transaction& t = rt::sqlca();
    for (const Case& c : cases) {
        exec(QStringLiteral("UPDATE reminder_setting SET switch = ?, threshold = ? WHERE entry = 3"),
             {c.stored ? rt::Bind(QString::fromLatin1(c.stored)) : rt::Bind(),
              c.threshold ? rt::Bind(QString::fromLatin1(c.threshold).toDouble()) : rt::Bind()});
        const std::string what = std::string(c.stored ? c.stored : "NULL") + " " + (c.threshold ? c.threshold : "NULL");
        const std::optional<club::ReminderSetting> s = club::readReminderSetting(t, 3);
        ASSERT_TRUE(s) << what;
        EXPECT_EQ(s->on, c.on) << what;
        EXPECT_EQ(s->threshold, c.days) << what;
        EXPECT_EQ(s->amount ? std::optional<qint64>(s->amount->fen()) : std::nullopt, c.fen) << what;
    }
    exec(QStringLiteral("DELETE FROM reminder_setting WHERE entry = 3"));
    EXPECT_FALSE(club::readReminderSetting(t, 3));
    t.rollback();
}

} // namespace
