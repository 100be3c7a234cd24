// The report layout tool on a 100,000-row grid: the print layout built from
// the grid copy and its first preview page painted (target one second),
// against a raw baseline that creates the same finished layout directly,
// shares the rows and paints the same page. Each value is measured once:
// the layout tool's own fitting and the preview's are one.
#include "member_db.h"
#include "support.h"
#include "grid/kit/str_printtool.h"
#include "printing/printing.h"
#include "printing/w_printtool.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/printpreview.h"
#include "runtime/core/globals.h"
#include "runtime/object.h"

#include <QImage>
#include <benchmark/benchmark.h>

namespace {

const int kRows = bench::scaled(100000);

const char* kGrid = R"json({
  "name": "d_printtool_bench",
  "datawindow": {"processing": "1", "header.height": "72", "detail.height": "76", "summary.height": "80"},
  "table": {"columns": [
    {"name": "card_no", "type": "char(10)"}, {"name": "name", "type": "char(20)"},
    {"name": "sex", "type": "char(2)"}, {"name": "phone", "type": "char(20)"},
    {"name": "balance", "type": "money"}, {"name": "points", "type": "long"},
    {"name": "card_type", "type": "char(10)"}, {"name": "opened", "type": "date"}]},
  "objects": [
    {"type": "text", "name": "card_no_t", "band": "header", "text": "卡号"},
    {"type": "text", "name": "name_t", "band": "header", "text": "姓名"},
    {"type": "text", "name": "sex_t", "band": "header", "text": "性别"},
    {"type": "text", "name": "phone_t", "band": "header", "text": "电话"},
    {"type": "text", "name": "balance_t", "band": "header", "text": "余额"},
    {"type": "text", "name": "points_t", "band": "header", "text": "积分"},
    {"type": "text", "name": "card_type_t", "band": "header", "text": "卡类"},
    {"type": "text", "name": "opened_t", "band": "header", "text": "开卡日期"},
    {"type": "column", "name": "card_no", "band": "detail", "x": "9", "width": "380"},
    {"type": "column", "name": "name", "band": "detail", "x": "400", "width": "480"},
    {"type": "column", "name": "sex", "band": "detail", "x": "900", "width": "160"},
    {"type": "column", "name": "phone", "band": "detail", "x": "1080", "width": "480"},
    {"type": "column", "name": "balance", "band": "detail", "x": "1580", "width": "400", "format": "#,##0.00"},
    {"type": "column", "name": "points", "band": "detail", "x": "2000", "width": "300"},
    {"type": "column", "name": "card_type", "band": "detail", "x": "2320", "width": "400"},
    {"type": "column", "name": "opened", "band": "detail", "x": "2740", "width": "440"},
    {"type": "compute", "name": "total", "band": "summary", "x": "1580", "y": "8", "width": "400", "height": "64",
     "expression": "sum(balance for all)", "format": "#,##0.00"}
  ]
})json";

rt::DataWindow& report()
{
    static rt::DataWindow* dw = [] {
        auto* d = new rt::DataWindow;
        d->Create(QString::fromUtf8(kGrid));
        bench::fillMemberReport(*d, kRows);
        return d;
    }();
    return *dw;
}

printing::w_printtool* tool()
{
    static printing::w_printtool* w = [] {
        printing::registerPrinting(rt::classes());
        rt::app().report_second_line = QStringLiteral("TODAY");
        kit::openPrintTool(kit::reportPrintTool(&report(), QStringLiteral("会员资料一览表")));
        return qobject_cast<printing::w_printtool*>(rt::findWindow(QStringLiteral("w_printtool")));
    }();
    return w;
}

QImage firstPage(rt::DataWindow& dw)
{
    rt::dw::PrintPreview* preview = dw.printPreview();
    return preview ? preview->pageImage(1) : QImage();
}

// The grid print layout built and its first page shown, in turn with the
// same finished layout created directly, its rows shared and its first page
// shown.
void BM_LayoutAndFirstPage(benchmark::State& state)
{
    printing::w_printtool* w = tool();
    if (!w) {
        state.SkipWithError("w_printtool did not open");
        return;
    }
    w->cb_4_clicked();
    const QString syntax = w->dw_3->Describe(QStringLiteral("DataWindow.Syntax"));
    rt::DataWindow raw;
    const auto shown = [](rt::DataWindow& dw) {
        const QImage page = firstPage(dw);
        benchmark::DoNotOptimize(page.constBits());
        return page.isNull() ? QStringLiteral("no preview page") : QString();
    };
    int pages = 0;
    bench::Interleaved pair(state);
    for (auto _ : state) {
        // Each side lets the rows go before the other shares them, so that
        // sharing them does not make the other's pages again on its time.
        const auto layerSide = [&] {
            raw.ShareDataOff();
            w->cb_4_clicked();
            const QString fault = shown(*w->dw_3);
            pages = w->dw_3->printPreview() ? w->dw_3->printPreview()->pageCount() : 0;
            return fault;
        };
        const auto rawSide = [&] {
            w->dw_3->ShareDataOff();
            raw.Create(syntax);
            report().ShareData(raw);
            raw.Modify(QStringLiteral("DataWindow.Print.Preview=yes"));
            return shown(raw);
        };
        if (!pair.run(layerSide, rawSide)) break;
    }
    pair.report();
    state.counters["pages"] = pages;
}

} // namespace

BENCHMARK(BM_LayoutAndFirstPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Apply(bench::againstRaw);
