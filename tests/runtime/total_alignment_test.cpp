// A total stands under its column's values: on the right under numbers,
// on the left under text, wherever the definition leaves its alignment open;
// and on its own line of the summary band, on screen as in print.
#include "runtime/dw/datawindow.h"
#include "runtime/dw/def.h"
#include "runtime/dw/render.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QTableView>
#include <map>
#include <gtest/gtest.h>

namespace {

// Goods and their quantities in a grid, with the summary band's objects given.
QByteArray goodsGrid(const char* name, int summaryHeight, const char* summary)
{
    return QStringLiteral(R"json({
  "name": "%1",
  "datawindow": {"processing": "grid", "detail.height": "76", "header.height": "72", "summary.height": "%2"},
  "table": {"columns": [{"name": "name", "type": "char(20)"}, {"name": "qty", "type": "long"}]},
  "objects": [
    {"type": "text", "name": "name_t", "band": "header", "text": "商品"},
    {"type": "text", "name": "qty_t", "band": "header", "text": "数量"},
    {"type": "column", "name": "name", "band": "detail", "x": "9", "width": "400"},
    {"type": "column", "name": "qty", "band": "detail", "x": "420", "width": "500"},
    %3
  ]
})json")
        .arg(QLatin1String(name))
        .arg(summaryHeight)
        .arg(QString::fromUtf8(summary))
        .toUtf8();
}

const char* kQuantities = R"json(
    {"type": "compute", "name": "count", "band": "summary", "x": "9", "width": "400", "expression": "count(name for all)"},
    {"type": "compute", "name": "total", "band": "summary", "x": "420", "width": "500", "expression": "sum(qty for all)"}
)json";

// The leftmost and rightmost dark pixel the widget paints from x = from on.
std::pair<int, int> ink(QWidget* w, int from)
{
    const QImage image = w->grab().toImage();
    int left = image.width(), right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = std::max(0, from); x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 110) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return {left, right};
}

// A grid of the definition with two rows of towels, 3 and 4 of them.
void fillTowels(rt::DataWindow& grid, const char* definition)
{
    grid.resize(900, 300);
    grid.SetDataObject(definition);
    for (int q : {3, 4}) {
        const long r = grid.InsertRow(0);
        grid.SetItem(r, "name", QStringLiteral("毛巾"));
        grid.SetItem(r, "qty", q);
    }
}

// The texts the summary band prints.
std::vector<rt::dw::PageRenderer::Text> printedTotals(const rt::DataWindow& grid)
{
    const rt::dw::PageRenderer renderer(grid);
    rt::dw::BandSlice summary;
    summary.kind = rt::dw::BandSlice::Summary;
    summary.row = grid.RowCount();
    return renderer.texts(summary, 1);
}

// The summary line of the grid shown, and where its second column starts in it.
std::pair<QWidget*, int> shownSummary(rt::DataWindow& grid)
{
    grid.show();
    QApplication::processEvents();
    auto* view = grid.findChild<QTableView*>();
    if (!view) return {nullptr, 0};
    QWidget* bar = nullptr;
    for (QWidget* w : grid.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != view && w->isVisible() && w->y() > view->y()) bar = w;
    if (!bar) return {nullptr, 0};
    return {bar, view->mapTo(&grid, QPoint(view->viewport()->x() + view->columnViewportPosition(1), 0)).x() - bar->x()};
}

} // namespace

TEST(TotalAlignment, ATotalTakesItsColumnsAlignment)
{
    rt::dw::registerDefinition("d_grid_quantities", goodsGrid("d_grid_quantities", 72, kQuantities));
    rt::DataWindow grid;
    fillTowels(grid, "d_grid_quantities");

    // In print: the quantities and their total on the right, the count of names on the left.
    std::map<QString, Qt::Alignment> printed;
    for (const auto& t : printedTotals(grid)) printed[t.text] = t.align;
    EXPECT_EQ(printed[QStringLiteral("7")], Qt::AlignRight);
    EXPECT_EQ(printed[QStringLiteral("2")], Qt::AlignLeft);

    // On screen: the total's text ends at its column's right edge.
    const auto [bar, columnLeft] = shownSummary(grid);
    ASSERT_TRUE(bar);
    auto* view = grid.findChild<QTableView*>();
    const int columnRight = columnLeft + view->columnWidth(1);
    const auto [left, right] = ink(bar, columnLeft + 2);
    EXPECT_GT(left, columnLeft + view->columnWidth(1) / 2);
    EXPECT_LE(right, columnRight);
    EXPECT_GE(right, columnRight - 10);
}

namespace {

using Span = std::pair<int, int>;

// The quantities' total and the count of lines below it.
const char* kTwoLines = R"json(
    {"type": "compute", "name": "total", "band": "summary", "x": "420", "y": "4", "width": "500", "height": "64",
     "expression": "sum(qty for all)"},
    {"type": "compute", "name": "lines", "band": "summary", "x": "420", "y": "80", "width": "500", "height": "64",
     "expression": "count(qty for all)"}
)json";

// The first and last pixel row of each run of rows with dark pixels from x = from on.
std::vector<Span> inkRows(QWidget* w, int from)
{
    const QImage image = w->grab().toImage();
    std::vector<Span> runs;
    for (int y = 0; y < image.height(); ++y) {
        bool dark = false;
        for (int x = std::max(0, from); x < image.width() && !dark; ++x) dark = qGray(image.pixel(x, y)) < 110;
        if (!dark) continue;
        if (!runs.empty() && runs.back().second == y - 1)
            runs.back().second = y;
        else
            runs.emplace_back(y, y);
    }
    return runs;
}

} // namespace

TEST(TotalAlignment, TotalsOnTwoLinesShowBothWhereTheyPrint)
{
    rt::dw::registerDefinition("d_grid_two_total_lines", goodsGrid("d_grid_two_total_lines", 152, kTwoLines));
    rt::DataWindow grid;
    fillTowels(grid, "d_grid_two_total_lines");

    // In print each total stands in its own field of the band.
    std::vector<double> printedMiddles;
    for (const auto& t : printedTotals(grid))
        if (t.text == QLatin1String("7") || t.text == QLatin1String("2")) printedMiddles.push_back(t.rect.center().y());
    ASSERT_EQ(printedMiddles.size(), 2u);

    // On screen the line is as tall as the band, and both totals show whole, as printed.
    const auto [bar, columnLeft] = shownSummary(grid);
    ASSERT_TRUE(bar);
    auto* view = grid.findChild<QTableView*>();
    EXPECT_EQ(bar->height(), 38);
    const std::vector<Span> runs = inkRows(bar, columnLeft + 2);
    ASSERT_EQ(runs.size(), 2u);
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR((runs[i].first + runs[i].second) / 2.0, printedMiddles[i], 2.5);
    }
    EXPECT_LT(runs.back().second, bar->height() - 1); // not cut at the line's bottom

    // The pointer over the lower line is over the lower total.
    const QPoint lower(columnLeft + view->columnWidth(1) / 2, (runs[1].first + runs[1].second) / 2);
    QCursor::setPos(bar->mapToGlobal(lower));
    EXPECT_EQ(grid.GetObjectAtPointer(), "lines\t2");
    QCursor::setPos(bar->mapToGlobal(QPoint(lower.x(), (runs[0].first + runs[0].second) / 2)));
    EXPECT_EQ(grid.GetObjectAtPointer(), "total\t2");
}
