/*
 * Checks how packed 32-bit colour values and colour names are turned into colours. For each test
 * the fixture swaps in a palette with known entries and a scripted dialog service, and puts the
 * old ones back afterwards. Many expected values are read from that same palette through plain()
 * or ui::systemColor, so the tables follow the palette instead of repeating its numbers. Codes
 * that decode quietly are kept apart from codes that raise a box, and the name lookup runs without
 * the fixture.
 */
#include "support/scripted_dialogs.h"
#include "ui/colors.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <gtest/gtest.h>

namespace {

using testing_support::ScriptedDialogs;

// Packs a palette entry with red in the low byte and blue in the third, so QColor(0x99, 0x66,
// 0x33) becomes 0x00336699.
quint32 plain(QPalette::ColorRole role, QPalette::ColorGroup group = QPalette::Active)
{
    const QColor c = QApplication::palette().color(group, role);
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

// Every palette role a colour of its own, so a code read as the wrong system
// colour shows.
class ColorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = QApplication::palette();
        QPalette p;
        // Red encodes the role and green the group: role 1 in group 2 gets (19, 140, 90). A wrong
        // role or a wrong group therefore changes the result.
        for (int r = 0; r < QPalette::NColorRoles; ++r)
            for (int g = 0; g < QPalette::NColorGroups; ++g)
                p.setColor(QPalette::ColorGroup(g), QPalette::ColorRole(r), QColor(10 + r * 9, 20 + g * 60, 90));
        QApplication::setPalette(p);
        auto script = std::make_unique<ScriptedDialogs>();
        dialogs_ = script.get();
        previous_ = rt::setDialogs(std::move(script));
    }
    void TearDown() override
    {
        // The script is checked before it is replaced, because dialogs_ is a plain pointer to an
        // object whose ownership went to setDialogs.
        dialogs_->verify();
        rt::setDialogs(std::move(previous_));
        QApplication::setPalette(saved_);
    }
    ScriptedDialogs* dialogs_ = nullptr;

private:
    QPalette saved_;
    std::unique_ptr<rt::DialogService> previous_;
};

TEST_F(ColorTest, PlainAndEncodedValuesDecodeWithoutABox)
{
    struct Case {
        quint32 value;
        quint32 expected;
    };
    // The table is built inside the test because plain() and systemColor read the palette that
    // SetUp has just installed.
    const Case cases[] = {
        {0, 0},
        {0x00FFFFFF, 0x00FFFFFF},
        {0x00336699, 0x00336699},
        {16777216, 0},
        {33554430, 16777214},
        {33554431, plain(QPalette::Text)}, // window text, from the first value of its range
        {0x02000000, plain(QPalette::Text)},
        {0x04000000, plain(QPalette::Button)}, // button face
        {0x10000000, plain(QPalette::Dark)},   // application workspace
        {0x40000000, plain(QPalette::Base)},   // window background
        {0x08000000 + 15, plain(QPalette::Button)},
        {0x08000000 + 16, plain(QPalette::Dark)},
        {0x08000000 + 20, plain(QPalette::Light)},
        {0x08000000 + 17, plain(QPalette::Text, QPalette::Disabled)},
        {0x08000000 + 30, plain(QPalette::Window)},
        {0x08000000 + 31, 31}, // beyond the system colours: the number itself
        {134217828, 100},
        {134217720, 0}, // a negative index
        {134217727, 0},
        {1090519039, ui::systemColor(5)}, // window background, as bars write it
    };
    for (const Case& c : cases) EXPECT_EQ(ui::colorValue(c.value), c.expected) << c.value;
    // Past the known system colours systemColor answers 0, whereas colorValue above hands back the
    // index itself: 31 gives 31 there and 0 here.
    EXPECT_EQ(ui::systemColor(25), 0u);
    EXPECT_EQ(ui::systemColor(31), 0u);
    EXPECT_EQ(ui::qcolor(0x00336699), QColor(0x99, 0x66, 0x33));
}

TEST_F(ColorTest, AnUnknownCodeIsReportedAndStillGivesAColour)
{
    struct Case {
        quint32 value;
        quint32 expected;
    };
    const Case cases[] = {
        {0x03000000, ui::systemColor(3)},
        {0x20000000, 24},
        {520093670, 4294967293u}, // 5 - 8, wrapped
        {0xFFFFFFFF, 247},
    };
    for (const Case& c : cases) {
        // The box is announced before the call that raises it; its text is the code in decimal.
        dialogs_->expectBox(QStringLiteral("unknow color values:"), QString::number(c.value));
        EXPECT_EQ(ui::colorValue(c.value), c.expected) << c.value;
        ASSERT_EQ(dialogs_->shown().back().icon, rt::Icon::StopSign);
    }
}

TEST(ColorNames, NamesInAnyCaseAndUnknownNames)
{
    struct Case {
        const char* name;
        qint32 value;
    };
    // Letter case is ignored but blanks are not trimmed, and -1 marks a name that is not found.
    // TRANSPARENT gives 536870912, which is 0x20000000, a value colorValue reports as unknown in
    // the test above.
    const Case cases[] = {
        {"BUTTON_FACE", 67108864},
        {"button_face", 67108864},
        {"Button_Face", 67108864},
        {"SCROLLBAR", 134217728},
        {"SCROLL_BAR", 134217728},
        {"WINDOW_TEXT", 33554432},
        {"APPLICATION_WORKSPACE", 268435456},
        {"TRANSPARENT", 536870912},
        {"LINK_VISITED", 0x08000083},
        {"INACTIVE_TITLE_BAR_TEXT", 0x08000013},
        {"TOOLTIP", 0x08000018},
        {"ACTIVE_BORDER", 0x0800000A},
        {"WINDOW_BACKGROUND", -1},
        {"WINDOW", -1},
        {"BUTTONFACE", -1},
        {" DESKTOP", -1},
        {"DESKTOP ", -1},
        {"", -1},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::nvo_color::of_color_by_name(QString::fromLatin1(c.name)), c.value) << c.name;
}

} // namespace
