/*
 * Fills the print settings dialog from a report and writes the operator's choices back to it. The
 * constructor builds four tab pages and wires the buttons, open() takes the report from the open
 * parameter, and the posted ue_postopen() then loads the printers, paper, orientation, margins and
 * scale. The print and OK buttons both go through wf_apply_settings(), and a false result keeps
 * the dialog open. Without a report the dialog still opens and closes, but settings are neither
 * loaded nor applied.
 */
#include "printing/w_printer.h"
#include "grid/kit/controls.h"

#include "printing/print_model.h"
#include "printing/print_pages.h"

#include "grid/kit/forms.h"
#include "runtime/centring.h"
#include "runtime/dialogs.h"
#include "runtime/dw/datacore.h"
#include "runtime/dw/print.h"
#include "runtime/dw/printsystem.h"
#include "runtime/object.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>

namespace printing {

namespace {
const QString kTitle = QStringLiteral("提示");
const QString kDevice = QStringLiteral("设备：     ");
const QString kPort = QStringLiteral("位置：     ");
// One-based positions in lb_papersize, not paper codes for the report. The two extra items are
// appended after the standard papers, so these values fit only while kStandardPapers is 41.
constexpr int kDefaultPaperItem = 42;
constexpr int kCustomPaperItem = 43;
} // namespace

// ---- printer utility --------------------------------------------------------

QStringList uo_spooler_1::of_get_printer_list() const { return rt::dw::printSystem().printers(); }

QString uo_spooler_1::of_get_default_printer() const
{
    const QString name = rt::dw::printSystem().defaultPrinter();
    // No printer at all is no error: the dialog still prints to a file.
    if (name.isEmpty() && !of_get_printer_list().isEmpty())
        rt::MessageBox(kTitle, QStringLiteral("取得默认打印机时出错！ "), rt::Icon::Exclamation);
    return name;
}

QString uo_spooler_1::of_get_printer_driver(const QString& printer) const
{
    // An empty name gets an empty text without asking the print system, so showPrinter() then
    // shows the caption alone.
    return printer.isEmpty() ? QString() : rt::dw::printSystem().driver(printer);
}

QString uo_spooler_1::of_get_printer_port(const QString& printer) const
{
    return printer.isEmpty() ? QString() : rt::dw::printSystem().port(printer);
}

// The mode is ignored, so each value opens the same set-up.
void uo_spooler_1::of_print_dialog(int) const { rt::dw::PrintSetup(); }

// ---- dialog -----------------------------------------------------------------

w_printer::w_printer() : rt::Window(QStringLiteral("w_printer"), rt::WindowType::Response)
{
    setWindowTitle(QStringLiteral("打印设置"));
    setUnitsSize(2000, 1530);
    KIT_CREATE_CONTROLS(W_PRINTER_CONTROLS);
    // The pages must exist before the controls below are created on them. The printer page has to
    // stay first, because wf_apply_settings() turns to tab index 0 when the page range is missing.
    tabpage_printer = addPage(tab_print, "tabpage_printer", QStringLiteral("打印机"));
    tabpage_page = addPage(tab_print, "tabpage_page", QStringLiteral("页边距"));
    tabpage_paper = addPage(tab_print, "tabpage_paper", QStringLiteral("纸张"));
    tabpage_other = addPage(tab_print, "tabpage_other", QStringLiteral("其他"));
    PRINTING_CREATE_PAGE(W_PRINTER_PRINTER_PAGE, tabpage_printer);
    PRINTING_CREATE_PAGE(PRINTING_MARGINS_PAGE, tabpage_page);
    PRINTING_CREATE_PAGE(W_PRINTER_PAPER_PAGE, tabpage_paper);
    PRINTING_CREATE_PAGE(PRINTING_OTHER_PAGE, tabpage_other);
    finishPages({gb_1, gb_2, gb_5, gb_4, gb_6, gb_3}, {ln_1, ln_2, ln_3, ln_4, ln_5, ln_6});
    kit::fixSize(this);
    kit::bindKey(this, Qt::Key_Escape, cb_2);

    // Printer page.
    makeRangeButtons(rb_all, rb_current, rb_range, sle_range);
    rb_all->setChecked(true);
    sle_range->setEnabled(false);
    cbx_normal->setChecked(true);
    cbx_collate->setChecked(true);
    makeOrientation(rb_l, rb_t, p_l, p_t);
    connect(ddlb_printername, &QComboBox::currentIndexChanged, this,
            [this] { showPrinter(ddlb_printername->currentText()); });

    // The four edits go in the order left, top, right, bottom, the same order loadMargins() and
    // applyMargins() are given.
    makeMarginArrows({sle_left, sle_top, sle_right, sle_bottom}, vsb_left, vsb_top, vsb_right, vsb_bottom);

    // Paper page.
    for (int code = 1; code <= kStandardPapers; ++code) lb_papersize->addItem(paperName(code));
    lb_papersize->addItem(QStringLiteral("打印机默认纸张"));
    lb_papersize->addItem(QStringLiteral("自定义纸张"));
    sle_paperinfo->setReadOnly(true);
    st_24->setWordWrap(true);
    // Qt counts rows from 0 and gives -1 for no selection; paperSelected() counts from 1. Row 8
    // becomes item 9, and -1 becomes 0, which matches no item.
    connect(lb_papersize, &QListWidget::currentRowChanged, this, [this](int row) { paperSelected(row + 1); });
    makeSpin(vsb_paperwidth, sle_paperwidth, [](const QString& t, bool up) { return stepPaper(t, up, false); });
    makeSpin(vsb_paperheight, sle_paperheight, [](const QString& t, bool up) { return stepPaper(t, up, true); });
    // Only the custom paper uses these arrows; paperSelected() shows them when that item is
    // chosen.
    vsb_paperwidth->hide();
    vsb_paperheight->hide();

    // Other page.
    rb_printall->setChecked(true);
    makeOtherPage(vsb_bile, sle_bili, vsb_copies, sle_copies, cbx_printtofile, sle_printtofile, cb_selectfile);

    connect(cb_3, &QPushButton::clicked, this, [this] {
        if (!wf_apply_settings()) return;
        if (rt::DataCore* r = report()) {
            kit::printGrid(r, QStringLiteral("打印"));
            // A file chosen for this print is for this print: the next one
            // goes to the printer again, as the dialog will then show.
            if (cbx_printtofile->isChecked()) setText(*r, QStringLiteral("DataWindow.Print.FileName"), QString());
        }
        closeWindow();
    });
    connect(cb_1, &QPushButton::clicked, this, [this] {
        if (wf_apply_settings()) closeWindow();
    });
    connect(cb_2, &QPushButton::clicked, this, [this] { closeWindow(); });
    connect(cb_advance, &QPushButton::clicked, this, [this] { iuo_spooler.of_print_dialog(1); });
}

void w_printer::open()
{
    // The guarded pointer turns null when the report is destroyed, and report() checks it before
    // handing out the plain idw_report. An object that is not a DataCore leaves idw_report null,
    // which counts as no report.
    reportObject_ = rt::open_parameter().powerObjectParm;
    idw_report = dynamic_cast<rt::DataCore*>(reportObject_.data());
    rt::centreOnScreen(this);
    // The handler is found by its text name, so renaming ue_postopen() means changing this line
    // too.
    rt::postEvent(this, "ue_postopen");
}

void w_printer::showPrinter(const QString& name)
{
    st_device->setText(kDevice + iuo_spooler.of_get_printer_driver(name));
    st_port->setText(kPort + iuo_spooler.of_get_printer_port(name));
}

void w_printer::ue_postopen()
{
    const QStringList printers = iuo_spooler.of_get_printer_list();
    const QString name = iuo_spooler.of_get_default_printer();
    {
        // Filling an empty combo box selects its first entry, which would look up that printer's
        // driver and port for nothing. The signal stays blocked, and showPrinter() is called once
        // below with the default printer.
        const QSignalBlocker quiet(ddlb_printername);
        ddlb_printername->addItems(printers);
        // A default printer missing from the list gives index -1, which leaves the box without a
        // choice.
        ddlb_printername->setCurrentIndex(int(printers.indexOf(name)));
    }
    showPrinter(name);

    rt::DataCore* r = report();
    if (!r) return;
    const int size = int(toNumber(r->Describe(QStringLiteral("DataWindow.Print.Paper.Size"))));
    // The report's size 0 stands for the printer's own paper, which is item 42 here. Other sizes
    // double as item numbers.
    const int item = size == 0 ? kDefaultPaperItem : size;
    {
        const QSignalBlocker quiet(lb_papersize);
        // A size beyond the list selects no row. With size 256, for example, the row is -1 and
        // paperSelected(256) shows the code with an empty name; applying without a new choice then
        // leaves the report's paper size alone.
        lb_papersize->setCurrentRow(item >= 1 && item <= lb_papersize->count() ? item - 1 : -1);
    }
    paperSelected(item);

    // Only the answer 1 counts as landscape; 0 or other text is passed as false.
    showOrientation(r->Describe(QStringLiteral("DataWindow.Print.Orientation")).trimmed() == QLatin1String("1"), rb_l, rb_t,
                    p_l, p_t);

    loadMargins(*r, {sle_left, sle_top, sle_right, sle_bottom});

    sle_bili->setText(scaleText(*r));
    showPrintToFile(*r, cbx_printtofile, sle_printtofile, cb_selectfile);
}

void w_printer::paperSelected(int index)
{
    vsb_paperwidth->hide();
    vsb_paperheight->hide();
    const QListWidgetItem* item = index >= 1 ? lb_papersize->item(index - 1) : nullptr;
    sle_paperinfo->setText(item ? item->text() : QString());
    st_papersize->setText(QString::number(index));
    if (index >= 1 && index <= kStandardPapers) {
        sle_paperwidth->setText(paperWidthText(index));
        sle_paperheight->setText(paperHeightText(index));
    } else if (index == kDefaultPaperItem) {
        st_papersize->setText(QStringLiteral("0"));
        sle_paperwidth->clear();
        sle_paperheight->clear();
    } else if (index == kCustomPaperItem) {
        // The width and height are not touched here, so the sizes of the paper chosen before
        // remain as a starting point. Coming from item 9 they are that paper's sizes; coming from
        // item 42 they are empty.
        st_papersize->setText(QStringLiteral("256"));
        vsb_paperwidth->show();
        vsb_paperheight->show();
    }
}

bool w_printer::wf_apply_settings()
{
    // This check and the print file check come before the first change to the report, so a refusal
    // here has nothing to undo.
    if (rb_range->isChecked() && sle_range->text().trimmed().isEmpty()) {
        tab_print->setCurrentIndex(0);
        kit::refuse(sle_range, {kTitle, QStringLiteral("页码范围选择出错！ ")});
        return false;
    }
    // A refused print file keeps every setting as it was and the dialog open.
    if (!checkPrintFile(cbx_printtofile, sle_printtofile)) {
        tab_print->setCurrentWidget(tabpage_other);
        sle_printtofile->setFocus();
        return false;
    }
    rt::DataCore* r = report();
    // With no report there is nothing to apply, and true lets the caller close the dialog.
    if (!r) return true;

    // Only a printer the list shows: a default the list lacks leaves the
    // choice empty, never the first printer listed.
    const QString printer = ddlb_printername->currentIndex() >= 0 ? ddlb_printername->currentText().trimmed() : QString();

    const int index = lb_papersize->currentRow() + 1;
    if (index == kCustomPaperItem) {
        // A paper that could not be set keeps the dialog open: printing on
        // the old paper is not what the operator asked for. It is set before
        // the printer changes, so a refusal leaves the printer as it was.
        if (!applyCustomPaper(printer, paperCm(sle_paperwidth->text()), paperCm(sle_paperheight->text()))) return false;
    }
    applyPrinter(*r, printer);
    if (index == kCustomPaperItem) {
        // The 256 shown in the dialog is not written. The custom measurements went to
        // applyCustomPaper() above, and the report is set to 0, as for the printer's own paper.
        r->Modify(QStringLiteral("DataWindow.Print.Paper.Size=0"));
    } else if (index == kDefaultPaperItem) {
        r->Modify(QStringLiteral("DataWindow.Print.Paper.Size=0"));
    } else if (index >= 1) {
        // Index 0 means no row is selected and falls through all branches, keeping the report's
        // paper size.
        r->Modify(QStringLiteral("DataWindow.Print.Paper.Size=%1").arg(index));
    }

    // Writes 1 or 2, never 0, so a report that left the orientation to the printer gets a fixed
    // one once settings are applied.
    r->Modify(QStringLiteral("DataWindow.Print.Orientation=%1").arg(rb_t->isChecked() ? 2 : 1));
    r->Modify(QStringLiteral("DataWindow.Print.Collate=%1").arg(cbx_collate->isChecked() ? "Yes" : "No"));

    applyMargins(*r, {sle_left, sle_top, sle_right, sle_bottom});
    applyScale(*r, sle_bili);
    applyPrintFile(*r, cbx_printtofile, sle_printtofile);
    // When the box is off, the report keeps the parity, copies and page range it already had; they
    // are not reset.
    if (cbx_normal->isChecked()) {
        applyParity(*r, rb_printall, rb_printdouble, rb_printsingle);
        setText(*r, QStringLiteral("DataWindow.Print.Copies"), sle_copies->text());
        applyRange(*r, rb_all, rb_current, rb_range, sle_range);
    }
    return true;
}

} // namespace printing
