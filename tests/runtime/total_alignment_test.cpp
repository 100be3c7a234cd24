// A total stands under its column's values: on the right under numbers,
// on the left under text, wherever the definition leaves its alignment open.
#include "runtime/dw/datawindow.h"
#include "runtime/dw/def.h"
#include "runtime/dw/render.h"

#include <QApplication>
#include <QImage>
#include <QTableView>
#include <map>
#include <gtest/gtest.h>

namespace {

const char* kQuantities = R"json({
  "name": "d_grid_quantities",
  "datawindow": {"processing": "grid", "detail.height": "76", "header.height": "72", "summary.height": "72"},
  "table": {"columns": [{"name": "name", "type": "char(20)"}, {"name": "qty", "type": "long"}]},
  "objects": [
    {"type": "text", "name": "name_t", "band": "header", "text": "商品"},
    {"type": "text", "name": "qty_t", "band": "header", "text": "数量"},
    {"type": "column", "name": "name", "band": "detail", "x": "9", "width": "400"},
    {"type": "column", "name": "qty", "band": "detail", "x": "420", "width": "500"},
    {"type": "compute", "name": "count", "band": "summary", "x": "9", "width": "400", "expression": "count(name for all)"},
    {"type": "compute", "name": "total", "band": "summary", "x": "420", "width": "500", "expression": "sum(qty for all)"}
  ]
})json";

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

} // namespace

TEST(TotalAlignment, ATotalTakesItsColumnsAlignment)
{
    rt::dw::registerDefinition("d_grid_quantities", kQuantities);
    rt::DataWindow grid;
    grid.resize(900, 300);
    grid.SetDataObject("d_grid_quantities");
    for (int q : {3, 4}) {
        const long r = grid.InsertRow(0);
        grid.SetItem(r, "name", QStringLiteral("毛巾"));
        grid.SetItem(r, "qty", q);
    }

    // In print: the quantities and their total on the right, the count of names on the left.
    const rt::dw::PageRenderer renderer(grid);
    rt::dw::BandSlice summary;
    summary.kind = rt::dw::BandSlice::Summary;
    summary.row = 2;
    std::map<QString, Qt::Alignment> printed;
    for (const auto& t : renderer.texts(summary, 1)) printed[t.text] = t.align;
    EXPECT_EQ(printed[QStringLiteral("7")], Qt::AlignRight);
    EXPECT_EQ(printed[QStringLiteral("2")], Qt::AlignLeft);

    // On screen: the total's text ends at its column's right edge.
    grid.show();
    QApplication::processEvents();
    auto* view = grid.findChild<QTableView*>();
    ASSERT_TRUE(view);
    QWidget* bar = nullptr;
    for (QWidget* w : grid.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w != view && w->isVisible() && w->y() > view->y()) bar = w;
    ASSERT_TRUE(bar);
    const int columnLeft =
        view->mapTo(&grid, QPoint(view->viewport()->x() + view->columnViewportPosition(1), 0)).x() - bar->x();
    const int columnRight = columnLeft + view->columnWidth(1);
    const auto [left, right] = ink(bar, columnLeft + 2);
    EXPECT_GT(left, columnLeft + view->columnWidth(1) / 2);
    EXPECT_LE(right, columnRight);
    EXPECT_GE(right, columnRight - 10);
}
