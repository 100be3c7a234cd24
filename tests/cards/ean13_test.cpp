// EAN-13 check digits and barcode-font texts.
#include "grid/kit/ean13.h"

#include <gtest/gtest.h>

TEST(Ean13, CheckDigitsOfKnownCodes)
{
    // The digits weigh 1 and 3 in turn from the left, and the check digit fills the sum up to a
    // multiple of ten. For 123 that is 1 + 6 + 3 = 10, so the digit is 0.
    const struct {
        const char* code;
        const char* completed;
    } cases[] = {
        {"978020137962", "9780201379624"},
        {"9780201379620", "9780201379624"}, // a wrong check digit is replaced
        {"4006381333931", "4006381333931"}, // a right one stays
        {"000000000000", "0000000000000"},
        {"123", "1230"}, // the digits it has
        {"", "0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kit::ean13WithCheckDigit(QString::fromLatin1(c.code)), QString::fromLatin1(c.completed)) << c.code;
}

TEST(Ean13, BarcodeTextsAndRefusedInput)
{
    EXPECT_EQ(kit::ean13BarcodeText(QStringLiteral("9780201379624")), QStringLiteral("*gH@2@1|SWYVRt"));
    EXPECT_EQ(kit::ean13BarcodeText(QStringLiteral("0000000000000")), QStringLiteral("!`00000|PPPPPp"));
    EXPECT_EQ(kit::ean13BarcodeText(QStringLiteral("123456")), QStringLiteral("\"b3D5F"));
    // Digits after the thirteenth are ignored, so this gives the same text as the first code.
    EXPECT_EQ(kit::ean13BarcodeText(QStringLiteral("97802013796245")), QStringLiteral("*gH@2@1|SWYVRt"));
    // Refused input gives no value at all, not a partial text. The last entry has full-width
    // digits, which Unicode also classes as digits, so only 0 to 9 in ASCII may pass.
    for (const char* bad : {"97802013796X4", "A", " 123", "１２３"}) {
        EXPECT_FALSE(kit::ean13BarcodeText(QString::fromUtf8(bad))) << bad;
        EXPECT_FALSE(kit::ean13WithCheckDigit(QString::fromUtf8(bad))) << bad;
    }
}
