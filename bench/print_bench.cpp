// A 10,000-row, 8-column report, one member's name wrapping over lines:
// pagination alone (the values fitted and the rows laid out), pagination
// and PDF output (pages per second), and the time until the preview shows
// its first page.
#include "member_db.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/print.h"
#include "runtime/dw/printpreview.h"
#include "runtime/dw/render.h"

#include <QApplication>

#include <algorithm>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Fixed, unlike memberCount(), so page counts stay comparable whatever the benchmark scale.
constexpr int kRows = 10000;

// The column names must match those fillMemberReport() sets. Header texts and detail columns share
// x and width pairwise, the last ending at 2740 + 440 = 3180, which is also the end of the row
// line and the width of the footer. The footer prints pagecount(), so the total number of pages
// has to be known before any page can be drawn completely, and the summary adds up the balance of
// all rows.
const char* kReport = R"json({
  "name": "d_print_bench",
  "datawindow": {"processing": "0", "header.height": "160", "detail.height": "72", "summary.height": "80",
                 "footer.height": "80"},
  "table": {"columns": [
    {"name": "card_no", "type": "char(10)"}, {"name": "name", "type": "char(20)"},
    {"name": "sex", "type": "char(2)"}, {"name": "phone", "type": "char(20)"},
    {"name": "balance", "type": "money"}, {"name": "points", "type": "long"},
    {"name": "card_type", "type": "char(10)"}, {"name": "opened", "type": "date"}]},
  "objects": [
    {"type": "text", "name": "title_t", "band": "header", "x": "0", "y": "8", "width": "3300", "height": "72",
     "text": "会员资料一览表", "font.height": "-14", "font.weight": "700", "alignment": "2"},
    {"type": "text", "name": "card_no_t", "band": "header", "x": "0", "y": "96", "width": "380", "height": "60", "text": "卡号"},
    {"type": "text", "name": "name_t", "band": "header", "x": "400", "y": "96", "width": "480", "height": "60", "text": "姓名"},
    {"type": "text", "name": "sex_t", "band": "header", "x": "900", "y": "96", "width": "160", "height": "60", "text": "性别"},
    {"type": "text", "name": "phone_t", "band": "header", "x": "1080", "y": "96", "width": "480", "height": "60", "text": "电话"},
    {"type": "text", "name": "balance_t", "band": "header", "x": "1580", "y": "96", "width": "400", "height": "60", "text": "余额"},
    {"type": "text", "name": "points_t", "band": "header", "x": "2000", "y": "96", "width": "300", "height": "60", "text": "积分"},
    {"type": "text", "name": "card_type_t", "band": "header", "x": "2320", "y": "96", "width": "400", "height": "60", "text": "卡类"},
    {"type": "text", "name": "opened_t", "band": "header", "x": "2740", "y": "96", "width": "440", "height": "60", "text": "开卡日期"},
    {"type": "column", "name": "card_no", "band": "detail", "x": "0", "y": "4", "width": "380", "height": "64"},
    {"type": "column", "name": "name", "band": "detail", "x": "400", "y": "4", "width": "480", "height": "64"},
    {"type": "column", "name": "sex", "band": "detail", "x": "900", "y": "4", "width": "160", "height": "64"},
    {"type": "column", "name": "phone", "band": "detail", "x": "1080", "y": "4", "width": "480", "height": "64"},
    {"type": "column", "name": "balance", "band": "detail", "x": "1580", "y": "4", "width": "400", "height": "64",
     "format": "#,##0.00", "alignment": "1"},
    {"type": "column", "name": "points", "band": "detail", "x": "2000", "y": "4", "width": "300", "height": "64", "alignment": "1"},
    {"type": "column", "name": "card_type", "band": "detail", "x": "2320", "y": "4", "width": "400", "height": "64"},
    {"type": "column", "name": "opened", "band": "detail", "x": "2740", "y": "4", "width": "440", "height": "64"},
    {"type": "line", "name": "row_line", "band": "detail", "x1": "0", "y1": "70", "x2": "3180", "y2": "70", "pen.width": "1"},
    {"type": "compute", "name": "total", "band": "summary", "x": "1580", "y": "8", "width": "400", "height": "64",
     "expression": "sum(balance for all)", "format": "#,##0.00", "alignment": "1"},
    {"type": "compute", "name": "page_c", "band": "footer", "x": "0", "y": "8", "width": "3180", "height": "64",
     "expression": "'第' + string(page()) + '页 共' + string(pagecount()) + '页'", "alignment": "2"}
  ]
})json";

// One grid serves all three benchmarks and is never deleted. Building it happens on the first
// call, which each benchmark makes before its timed loop, so filling 10,000 rows is not measured.
rt::DataStore& report()
{
    static rt::DataStore* ds = [] {
        auto* d = new rt::DataStore;
        // The definition comes first, since the rows are filled by column name.
        d->Create(QString::fromUtf8(kReport));
        bench::fillMemberReport(*d, kRows);
        // Thirty characters in a column 480 wide make this the one row that wraps. Rows count from
        // 1, so this is the fifth; the min keeps the number within the grid if kRows is made
        // smaller. The 5L matches the long of RowCount(), as std::min needs both types equal.
        d->SetItem(std::min(5L, d->RowCount()), QStringLiteral("name"), QStringLiteral("欧阳皇甫容").repeated(6));
        return d;
    }();
    return *ds;
}

// A change of nothing that matters to the layout, so the next use fits
// its values and paginates afresh (a change of the print settings alone
// would keep the values' fitting).
void touch(rt::DataStore& ds, int i) { ds.Modify(QStringLiteral("title_t.tag='会员资料 %1'").arg(i)); }

void BM_Paginate(benchmark::State& state)
{
    rt::DataStore& ds = report();
    int i = 0, pages = 0;
    for (auto _ : state) {
        // The counter gives each iteration of a run a different tag, and the cost of the Modify
        // call is part of the measured time.
        touch(ds, ++i);
        pages = ds.pagination()->pageCount();
        if (pages < 1) {
            state.SkipWithError("no pages");
            // SkipWithError() does not leave the loop by itself, so the break is needed.
            break;
        }
    }
    // A plain counter, reported as it stands: the page count of the last iteration, not a sum.
    state.counters["pages"] = pages;
}

void BM_PaginateAndWritePdf(benchmark::State& state)
{
    rt::DataStore& ds = report();
    // Removed with its contents when the benchmark returns. Each iteration writes to the same file
    // name, so the output does not pile up.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("report.pdf"));
    int i = 0, pages = 0;
    for (auto _ : state) {
        touch(ds, ++i);
        // Any result other than 1 counts as failure and ends the run.
        if (rt::dw::printToPdf(ds, file, false) != 1) {
            state.SkipWithError("PDF not written");
            break;
        }
        pages = ds.pagination()->pageCount();
    }
    state.counters["pages"] = pages;
    // kIsRate divides by the elapsed time, so the value passed is the total of pages written: 300
    // pages over 20 iterations in 6 seconds would show as 1000 per second.
    state.counters["pages_per_s"] =
        benchmark::Counter(double(pages) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// From a changed grid to the first page painted in the preview widget.
void BM_FirstPreviewPage(benchmark::State& state)
{
    rt::DataStore& ds = report();
    int i = 0;
    for (auto _ : state) {
        touch(ds, ++i);
        // A new widget each time, so its construction and destruction are measured along with the
        // painting.
        rt::dw::PrintPreview preview(ds);
        preview.resize(900, 700);
        // grab() renders the widget into a pixmap without showing it on screen, so the size has to
        // be set beforehand.
        const QImage shown = preview.grab().toImage();
        if (shown.isNull()) {
            state.SkipWithError("nothing shown");
            break;
        }
        // Marks the pixels as used, so the compiler cannot drop the work that produced them.
        benchmark::DoNotOptimize(shown.constBits());
    }
}

} // namespace

BENCHMARK(BM_Paginate)->Unit(benchmark::kMillisecond);
// Wall-clock time also covers waiting, such as for the file to be written, which CPU time would
// miss; pages_per_s is then based on it too.
BENCHMARK(BM_PaginateAndWritePdf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FirstPreviewPage)->Unit(benchmark::kMillisecond)->UseRealTime();
