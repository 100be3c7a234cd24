// The club's settings: loaded from their rows, written back as one unit.
#include "cards_fixture.h"

#include "cards/club_settings.h"

namespace {

using cards::clubSettings;

// Checks the club settings between their tables and the one shared object that clubSettings()
// returns. The loaders copy rows into that object, the save functions write edited texts back to
// the rows, and other modules reach the same loaders and some calculations by name through the
// class registry. A calculation depends on what was loaded before it, so the loaders come first.
class Settings : public cards_testing::CardsTest {
protected:
    void SetUp() override
    {
        CardsTest::SetUp();
        // The settings object outlives a single test, so it is emptied here; otherwise "nothing
        // was loaded" could not be told from values an earlier test left.
        clubSettings() = {};
    }
};

TEST_F(Settings, TheLoadersFillTheSettingsOnlyForSelect)
{
    // Amounts are stored in hundredths of a yuan: 5000 is read back below as 50 yuan, and the 1000
    // of pair_2 as 10 yuan.
    exec(QStringLiteral("UPDATE points_setting SET switch = 't', amount = 5000 WHERE part = 'pair_1'"));
    exec(QStringLiteral("UPDATE points_setting SET amount = 1000 WHERE part = 'pair_2'"));
    exec(QStringLiteral("UPDATE reminder_setting SET switch = 't', threshold = 12.5 WHERE entry = 3"));
    exec(QStringLiteral("UPDATE receipt_print_setting SET title_1 = '健身会所', title_4 = '谢谢惠顾'"));
    // Only the exact lower-case word loads: capitals, an empty text and a trailing blank are all
    // ignored without an error.
    for (const char* action : {"SELECT", "", "select "}) {
        cards::f_b_jf_setup(QString::fromUtf8(action));
        cards::f_b_tx(QString::fromUtf8(action));
        EXPECT_FALSE(clubSettings().points_switch_1) << action;
        // Reminder entries count from 1 in the table and from 0 in the object, so entry 3 is index
        // 2.
        EXPECT_FALSE(clubSettings().reminder_switch[2]) << action;
    }
    cards::f_b_jf_setup(QString());
    EXPECT_FALSE(clubSettings().points_basis);

    cards::f_b_jf_setup(QStringLiteral("select"));
    cards::f_b_tx(QStringLiteral("select"));
    cards::f_print();
    const cards::ClubSettings& s = clubSettings();
    EXPECT_EQ(s.points_switch(), QStringLiteral("t"));
    EXPECT_EQ(s.points_min_amount(), rt::Money::fromYuan(50));
    EXPECT_EQ(s.points_amount_per_point(), rt::Money::fromYuan(10));
    EXPECT_EQ(s.points_value_3, rt::Money());
    EXPECT_EQ(s.points_basis, QStringLiteral("消费"));
    EXPECT_TRUE(s.reminder_switch[2]);
    EXPECT_EQ(s.reminder_threshold[2], 12.5);
    EXPECT_FALSE(s.reminder_switch[3]);
    EXPECT_FALSE(s.reminder_threshold[3]);
    EXPECT_EQ(s.receipt_title[0], "健身会所");
    EXPECT_EQ(s.receipt_title[3], "谢谢惠顾");

    // A part without its row keeps what the last load gave.
    exec(QStringLiteral("DELETE FROM points_setting WHERE part = 'pair_1'"));
    // The changed basis proves that the second load really ran, while the 50 yuan of the deleted
    // pair_1 row stays in the object.
    exec(QStringLiteral("UPDATE points_setting SET basis = '储值' WHERE part = 'basis'"));
    cards::f_b_jf_setup(QStringLiteral("select"));
    EXPECT_EQ(clubSettings().points_min_amount(), rt::Money::fromYuan(50));
    EXPECT_EQ(clubSettings().points_basis, QStringLiteral("储值"));
}

TEST_F(Settings, OtherModulesReachTheSettingsByName)
{
    exec(QStringLiteral("UPDATE points_setting SET switch = 't', amount = 0 WHERE part = 'pair_1'"));
    exec(QStringLiteral("UPDATE points_setting SET amount = 200 WHERE part = 'pair_2'"));
    exec(QStringLiteral("UPDATE receipt_print_setting SET title_2 = '欢迎光临'"));
    rt::ClassRegistry& r = rt::classes();
    // Both loaders run before the calls below, which work from the loaded settings: the points
    // need the amounts, the heading needs the receipt row.
    r.call(QStringLiteral("f_b_jf_setup"), {QStringLiteral("select")});
    r.call(QStringLiteral("f_print"));
    // Whole points kept in hundredths: 11.00 at 2.00 a point is 5.5, six points.
    EXPECT_EQ(r.call(QStringLiteral("f_points_for"), {qlonglong(1100)}).toLongLong(), 600);
    // This call counts headings from 1, so 2 gives title_2, whereas the receipt_title array counts
    // from 0.
    EXPECT_EQ(r.call(QStringLiteral("f_receipt_title"), {2}).toString(), "欢迎光临");
    addCard(QStringLiteral("00000001"), 0);
    EXPECT_TRUE(r.call(QStringLiteral("f_card_password_opens"), {QStringLiteral("00000001"), QString()}).toBool());
    // The same empty password that opens the stored card must fail for a number with no card, so
    // an absent card is not taken for one without a password.
    EXPECT_FALSE(r.call(QStringLiteral("f_card_password_opens"), {QStringLiteral("00000009"), QString()}).toBool());
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

TEST_F(Settings, SavesWriteEveryPartOrNone)
{
    // One line of text for the whole table. The ifnull calls matter: in SQL a NULL joined with ||
    // makes the whole piece NULL, and group_concat skips it, so the row would vanish. The inner
    // ORDER BY gives the parts a fixed order.
    const QString pointsRows =
        QStringLiteral("SELECT group_concat(part || ':' || ifnull(switch, '-') || ':' || ifnull(amount, '-') || ':' || "
                       "ifnull(basis, '-'), ' ') FROM (SELECT * FROM points_setting ORDER BY part)");
    const QString reminderRows =
        QStringLiteral("SELECT group_concat(entry || ':' || switch || ':' || ifnull(threshold, '-'), ' ') "
                       "FROM (SELECT * FROM reminder_setting ORDER BY entry)");

    cards::PointsEdits p;
    // The edits hold the texts as typed, in yuan: "50" is stored as 5000 and "10.5" as 1050, and a
    // value without text becomes NULL. The switch left alone is stored as f.
    p.switch1 = true;
    p.value1 = QStringLiteral("50");
    p.value2 = QStringLiteral("10.5");
    p.value3 = QString();
    ASSERT_TRUE(cards::savePointsSettings(p));
    const QString saved = one(pointsRows);
    EXPECT_EQ(saved, "basis:-:-:消费 pair_1:t:5000:- pair_2:f:1050:- value_3:-:-:-");
    // Checked before any reload: a successful save also updates the shared settings, not only the
    // rows.
    EXPECT_EQ(clubSettings().points_switch_1, QStringLiteral("t"));
    cards::f_b_jf_setup(QStringLiteral("select"));
    EXPECT_EQ(cards::settingText(clubSettings().points_value_2), "10.5");
    EXPECT_EQ(cards::settingText(clubSettings().points_value_1), "50");

    cards::ReminderEdits r;
    r.switches = {true, false, true, true, false};
    // Entry 4 stores only its switch: the "99" given for it ends as NULL, just as the empty text
    // of entry 2 does.
    r.thresholds = {QStringLiteral("7"), QStringLiteral(""), QStringLiteral("100.5"), QStringLiteral("99"),
                    QStringLiteral("3")};
    ASSERT_TRUE(cards::saveReminderSettings(r));
    const QString reminders = one(reminderRows);
    EXPECT_EQ(reminders, "1:t:7 2:f:- 3:t:100.5 4:t:- 5:f:3");

    // A refused amount, and a row the write cannot find, leave every part as it was.
    cards::PointsEdits bad = p;
    // A valid change beside the bad amount: a save that wrote part by part would leave pair_2 at
    // t.
    bad.switch2 = true;
    bad.value1 = QStringLiteral("abc");
    EXPECT_FALSE(cards::savePointsSettings(bad));
    exec(QStringLiteral("DELETE FROM points_setting WHERE part = 'basis'"));
    // Now every text is valid, and only the missing basis row makes the save fail. Had pair_1 been
    // kept, it would read 6000 instead of 5000.
    bad.value1 = QStringLiteral("60");
    EXPECT_FALSE(cards::savePointsSettings(bad));
    EXPECT_EQ(one(pointsRows), "pair_1:t:5000:- pair_2:f:1050:- value_3:-:-:-");

    cards::ReminderEdits badReminder = r;
    // The first entry changes validly and the last is no number, so a save that stopped halfway
    // would already have switched entry 1 off.
    badReminder.switches[0] = false;
    badReminder.thresholds[4] = QStringLiteral("三");
    EXPECT_FALSE(cards::saveReminderSettings(badReminder));
    EXPECT_EQ(one(reminderRows), reminders);
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

} // namespace
