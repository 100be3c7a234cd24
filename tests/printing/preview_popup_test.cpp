#include "support/testenv.h"
#include "support/ui.h"

#include "printing/printing.h"
#include "printing/w_dw_print_preview_popup.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/def.h"
#include "runtime/dw/printpreview.h"
#include "runtime/object.h"
#include "runtime/profile.h"
#include "runtime/window.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <memory>

using testing_support::onResponse;
using testing_support::press;
using testing_support::textOf;
using testing_support::type;

namespace {

// 800 x 1000 pixel paper, ten rows a page: 25 rows make three pages.
const char* kReport = R"json({
  "name": "d_preview_report",
  "datawindow": {"processing": "0", "units": "1",
                 "print.paper.size": "256", "print.paper.width": "800", "print.paper.height": "1000",
                 "print.margin.top": "50", "print.margin.bottom": "50", "print.documentname": "会员名单",
                 "header.height": "100", "detail.height": "70", "footer.height": "100"},
  "table": {"columns": [{"name": "name", "type": "char(20)"}]},
  "objects": [
    {"type": "column", "name": "name", "band": "detail", "x": "0", "y": "15", "width": "300", "height": "40"},
    {"type": "compute", "name": "page_c", "band": "footer", "x": "0", "y": "30", "width": "300", "height": "40",
     "expression": "'page ' + string(page())"}
  ]
})json";

class PreviewPopup : public testing_support::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        printing::registerPrinting(rt::classes());
        rt::dw::registerDefinition("d_preview_report", kReport);
        source = std::make_unique<rt::DataWindow>();
        ASSERT_TRUE(source->SetDataObject("d_preview_report"));
    }
    void TearDown() override
    {
        for (rt::Window* w : rt::openWindows()) w->closeWindow();
        source.reset();
        AppTest::TearDown();
    }
    void fill(int rows)
    {
        for (int i = 1; i <= rows; ++i) source->SetItem(source->InsertRow(0), "name", QStringLiteral("row%1").arg(i));
    }
    printing::w_dw_print_preview_popup* openPreview(const char* name = "gf_dw_printpreview_popup")
    {
        rt::classes().call(QString::fromLatin1(name), {QVariant::fromValue<QObject*>(source.get())});
        const bool receipt = QByteArray(name).endsWith("danju");
        return qobject_cast<printing::w_dw_print_preview_popup*>(rt::findWindow(
            receipt ? QStringLiteral("w_dw_print_preview_popup_danju") : QStringLiteral("w_dw_print_preview_popup")));
    }
    static rt::DataWindow* printGrid(QWidget* w) { return testing_support::control<rt::DataWindow>(w, "dw_print"); }
    // Runs posted events (the page text is refreshed that way).
    static void settle() { QCoreApplication::processEvents(); }

    std::unique_ptr<rt::DataWindow> source;
};

} // namespace

TEST_F(PreviewPopup, OpensOnACopyWithTitlePageTextAndZoom)
{
    fill(25);
    source->SetRow(12);
    auto* w = openPreview();
    ASSERT_TRUE(w);
    settle();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("会员名单  预览"));
    EXPECT_EQ(textOf(w, "em_page"), QStringLiteral("1/3"));
    EXPECT_EQ(testing_support::control<QComboBox>(w, "ddlb_pre")->currentText(), QStringLiteral("100%"));
    EXPECT_EQ(textOf(w, "em_font"), QStringLiteral("100"));
    rt::DataWindow* dw = printGrid(w);
    EXPECT_EQ(dw->RowCount(), 25);
    EXPECT_EQ(dw->Describe("DataWindow.Print.Preview.Rulers").toLower(), QStringLiteral("yes"));

    // Changing the copy leaves the caller's grid as it was.
    testing_support::control<QComboBox>(w, "ddlb_pre")->setCurrentText(QStringLiteral("150%"));
    emit testing_support::control<QComboBox>(w, "ddlb_pre")->textActivated(QStringLiteral("150%"));
    EXPECT_EQ(dw->printPreview()->zoom(), 150);
    press(w, "cb_last");
    press(w, "cbx_rule");
    EXPECT_EQ(dw->Describe("DataWindow.Print.Preview.Rulers").toLower(), QStringLiteral("no"));
    EXPECT_EQ(source->Describe("DataWindow.Print.Preview").toLower(), QStringLiteral("no"));
    EXPECT_EQ(source->Describe("DataWindow.Print.Preview.Zoom"), QStringLiteral("100"));
    EXPECT_EQ(source->GetRow(), 12);
}

TEST_F(PreviewPopup, AnEmptyReportWarnsAndLeavesNoWindow)
{
    dialogs().expectBox(QStringLiteral("警告"), QStringLiteral("没有数据,不能打印！"));
    EXPECT_FALSE(openPreview());
    EXPECT_FALSE(rt::findWindow(QStringLiteral("w_dw_print_preview_popup")));
}

TEST_F(PreviewPopup, PagingKeepsThePageTextCurrent)
{
    fill(25);
    auto* w = openPreview();
    ASSERT_TRUE(w);
    struct Step { const char* button; const char* text; };
    const Step steps[] = {{"cb_next", "2/3"}, {"cb_next", "3/3"}, {"cb_next", "3/3"}, {"cb_first", "1/3"},
                          {"cb_prior", "1/3"}, {"cb_last", "3/3"}, {"cb_prior", "2/3"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button);
        press(w, s.button);
        settle();
        EXPECT_EQ(textOf(w, "em_page"), QString::fromLatin1(s.text));
    }
    // The current row's page follows the grid too.
    printGrid(w)->ScrollToRow(15);
    settle();
    EXPECT_EQ(textOf(w, "em_page"), QStringLiteral("2/3"));
}
