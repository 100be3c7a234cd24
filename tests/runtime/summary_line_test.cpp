// Where a grid's summary line places its totals down the line.
#include "runtime/dw/datawindow_p.h"

#include <QFontMetrics>
#include <gtest/gtest.h>

namespace {

using Span = std::pair<int, int>;

// A summary object; y or height below 0 leaves it out of the definition.
rt::dw::Slot total(int y, int height)
{
    rt::dw::Slot s;
    if (y >= 0) {
        s.y = y;
        s.obj.props.set(QStringLiteral("y"), QString::number(y));
    }
    if (height >= 0) {
        s.height = height;
        s.obj.props.set(QStringLiteral("height"), QString::number(height));
    }
    s.font.setPixelSize(10);
    return s;
}

} // namespace

TEST(SummaryLine, EachTotalGetsItsRowOfTheBand)
{
    struct Case {
        const char* what;
        int unitKind, zoom, bandUnits;
        std::vector<Span> objects; // y and height, -1 where the definition leaves it out
        std::vector<Span> spans;   // top and height in the bar, pixels
        int height;                // the bar's
        bool oneLine;
    };
    const Case cases[] = {
        // One line: as the line has always shown, each centred in the whole line.
        {"no places given", 0, 100, 72, {{-1, -1}, {-1, -1}}, {{0, 18}, {0, 18}}, 18, true},
        {"one line placed", 0, 100, 72, {{4, 64}, {4, 60}}, {{1, 18}, {1, 18}}, 18, true},
        {"a label beside a total", 0, 100, 72, {{-1, -1}, {0, 64}}, {{0, 18}, {0, 18}}, 18, true},
        // Several lines: each at its own y and height.
        {"two lines", 0, 100, 152, {{4, 64}, {80, 64}}, {{1, 16}, {20, 16}}, 38, false},
        {"two lines zoomed", 0, 150, 152, {{4, 64}, {80, 64}}, {{1, 24}, {30, 24}}, 57, false},
        {"a receipt in pixels",
         1,
         100,
         32,
         {{0, 16}, {16, 16}, {0, 16}, {16, 16}},
         {{0, 16}, {16, 16}, {0, 16}, {16, 16}},
         32,
         false},
        // The band too short for its lines: the line grows to the lowest.
        {"below the band", 0, 100, 72, {{0, 64}, {72, 64}}, {{0, 16}, {18, 16}}, 34, false},
        // A label without a place spans the band, beside the lines it overlaps.
        {"a label over two lines", 0, 100, 152, {{-1, -1}, {4, 64}, {80, 64}}, {{1, 36}, {1, 16}, {20, 16}}, 38, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt::dw::Layout L;
        L.unitKind = c.unitKind;
        L.zoom = c.zoom;
        L.summaryUnits = c.bandUnits;
        L.summaryHeight = L.scaleY(c.bandUnits);
        for (const auto& [y, height] : c.objects) L.summary.push_back(total(y, height));
        const rt::dw::SummaryRows rows = rt::dw::summaryRows(L);
        EXPECT_EQ(rows.spans, c.spans);
        EXPECT_EQ(rows.height, c.height);
        EXPECT_EQ(rows.oneLine, c.oneLine);
    }
}

TEST(SummaryLine, AFieldShorterThanItsFontGrowsAboutItsMiddle)
{
    rt::dw::Layout L;
    L.summaryUnits = 72;
    L.summaryHeight = L.scaleY(72);
    L.summary = {total(0, 20), total(40, 20)}; // 5 px each, at 0 and 10 px
    const int font = QFontMetrics(L.summary.front().font).height();
    ASSERT_GT(font, 5);
    const rt::dw::SummaryRows rows = rt::dw::summaryRows(L);
    ASSERT_EQ(rows.spans.size(), 2u);
    EXPECT_EQ(rows.spans[0], Span(0, font)); // no higher than the line's top
    EXPECT_EQ(rows.spans[1].second, font);
    EXPECT_LE(std::abs(2 * rows.spans[1].first + font - 2 * 10 - 5), 1);
    EXPECT_GE(rows.height, rows.spans[1].first + font);
}
