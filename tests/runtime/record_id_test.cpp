#include "runtime/record_id.h"

#include <QDateTime>
#include <gtest/gtest.h>

// The ids of one process never repeat, also within one hundredth of a
// second and when the clock goes back; a later clock reading is used as is.
TEST(RecordId, ClockTextAndNextFreeHundredth)
{
    const QDateTime t(QDate(2031, 2, 3), QTime(4, 5, 6, 789));
    EXPECT_EQ(rt::nextRecordId(t), QStringLiteral("31020304050678"));
    EXPECT_EQ(rt::nextRecordId(t.addMSecs(1)), QStringLiteral("31020304050679"));
    EXPECT_EQ(rt::nextRecordId(t), QStringLiteral("31020304050680"));
    EXPECT_EQ(rt::nextRecordId(t.addSecs(-60)), QStringLiteral("31020304050681"));
    EXPECT_EQ(rt::nextRecordId(t.addSecs(1)), QStringLiteral("31020304050778"));

    const QString a = rt::nextRecordId();
    const QString b = rt::nextRecordId();
    EXPECT_EQ(a.size(), 14);
    EXPECT_LT(a, b);
}
