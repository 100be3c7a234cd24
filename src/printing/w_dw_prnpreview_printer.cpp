/*
 * Shows a report's print settings on three tab pages and writes them back when cb_1 is clicked.
 * The constructor builds the pages and wires the controls; open() then takes the report from the
 * open parameter, shows the printer's driver and port, and loads the settings through
 * ue_initialize. Until apply() runs, choices live only in the controls and in ii_papersize, so
 * cancelling leaves the report as it was. print() gives the report, or null once its object is
 * gone, and has to be checked before use.
 */
#include "printing/w_dw_prnpreview_printer.h"

#include "printing/print_model.h"
#include "printing/print_pages.h"

#include "runtime/dw/datacore.h"
#include "runtime/dw/printsystem.h"
#include "runtime/object.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>

namespace printing {

namespace {
// Stands for "no paper size set": a report size of 0 is held as 42, and apply() writes no size for
// 42.
constexpr int kDefaultPaper = 42;
}

// ---- printer list -------------------------------------------------------------

uo_spooler::uo_spooler(QWidget* parent) : QComboBox(parent)
{
    // Without printers nothing is selected and the current text stays empty, which
    // ue_getprinterinfo checks for.
    if (!of_fill_printers()) return;
    const int at = findText(rt::dw::printSystem().defaultPrinter().trimmed());
    setCurrentIndex(at >= 0 ? at : 0);
}

bool uo_spooler::of_fill_printers()
{
    const QStringList printers = rt::dw::printSystem().printers();
    addItems(printers);
    return !printers.isEmpty();
}

// ---- dialog -------------------------------------------------------------------

w_dw_prnpreview_printer::w_dw_prnpreview_printer() :
    rt::Window(QStringLiteral("w_dw_prnpreview_printer"), rt::WindowType::Response)
{
    setWindowTitle(QStringLiteral("打印设置"));
    setUnitsSize(2000, 1510);
    KIT_CREATE_CONTROLS(W_DW_PRNPREVIEW_PRINTER_CONTROLS);
    // The pages need tab_print from the line above, and the controls created below need the pages
    // as parents.
    tabpage_printer = addPage(tab_print, "tabpage_printer", QStringLiteral("打印机"));
    tabpage_page = addPage(tab_print, "tabpage_page", QStringLiteral("页边距"));
    tabpage_other = addPage(tab_print, "tabpage_other", QStringLiteral("其他"));
    PRINTING_CREATE_PAGE(W_DW_PRNPREVIEW_PRINTER_PRINTER_PAGE, tabpage_printer);
    PRINTING_CREATE_PAGE(PRINTING_MARGINS_PAGE, tabpage_page);
    PRINTING_CREATE_PAGE(PRINTING_OTHER_PAGE, tabpage_other);
    finishPages({gb_1, gb_2, gb_5, gb_4, gb_3}, {ln_1, ln_2, ln_3, ln_4, ln_5, ln_6});
    kit::fixSize(this);
    kit::bindKey(this, Qt::Key_Escape, cb_2);

    makeRangeButtons(rb_all, rb_current, rb_range, sle_range);
    makeOrientation(rb_l, rb_t, p_l, p_t);
    // The list filled itself and chose its printer while it was being constructed, before this
    // connection, so open() has to ask for the first driver and port itself.
    connect(ddlb_printername, &QComboBox::currentIndexChanged, this, [this] { ue_getprinterinfo(); });
    for (int code = 1; code <= kStandardPapers; ++code) ddlb_papersize->addItem(paperName(code));
    ddlb_papersize->addItem(QStringLiteral("打印机默认纸张"));
    // Rows count from 0 and paper codes from 1, so row 8 is code 9. Connected after the list is
    // filled, since the first item added selects row 0 and would overwrite ii_papersize.
    connect(ddlb_papersize, &QComboBox::currentIndexChanged, this, [this](int row) { ii_papersize = row + 1; });

    makeMarginArrows({sle_left, sle_top, sle_right, sle_bottom}, vsb_left, vsb_top, vsb_right, vsb_bottom);
    makeOtherPage(vsb_bile, sle_bili, vsb_copies, sle_copies, cbx_printtofile, sle_printtofile, cb_selectfile);

    connect(cb_1, &QPushButton::clicked, this, [this] { apply(); });
    connect(cb_2, &QPushButton::clicked, this, [this] { closeWindow(); });
}

void w_dw_prnpreview_printer::open()
{
    // The QPointer notices when the report is destroyed; the plain pointer beside it cannot, so
    // print() tests the first before giving out the second.
    printObject_ = rt::open_parameter().powerObjectParm;
    idw_print = dynamic_cast<rt::DataCore*>(printObject_.data());
    ue_getprinterinfo();
    ue_initialize();
}

void w_dw_prnpreview_printer::ue_getprinterinfo()
{
    const QString name = ddlb_printername->currentText().trimmed();
    if (name.isEmpty()) return;
    st_driver->setText(rt::dw::printSystem().driver(name));
    st_port->setText(rt::dw::printSystem().port(name));
}

void w_dw_prnpreview_printer::ue_initialize()
{
    // Set before the report is looked for, so the range controls are consistent even without one.
    rb_all->setChecked(true);
    sle_range->setEnabled(false);
    rt::DataCore* dw = print();
    if (!dw) return;

    const QString size = dw->Describe(QStringLiteral("DataWindow.Print.Paper.Size")).trimmed();
    ii_papersize = size == QLatin1String("0") ? kDefaultPaper : int(toNumber(size));
    {
        // A code beyond the list selects row -1. Unblocked, the signal would store -1 + 1 = 0 in
        // ii_papersize and lose the report's own code, which apply() writes back.
        const QSignalBlocker quiet(ddlb_papersize);
        ddlb_papersize->setCurrentIndex(ii_papersize >= 1 && ii_papersize <= ddlb_papersize->count() ? ii_papersize - 1
                                                                                                     : -1);
    }

    showOrientation(dw->Describe(QStringLiteral("DataWindow.Print.Orientation")).trimmed() == QLatin1String("1"), rb_l, rb_t,
                    p_l, p_t);

    loadMargins(*dw, {sle_left, sle_top, sle_right, sle_bottom});

    sle_bili->setText(scaleText(*dw));
    showPrintToFile(*dw, cbx_printtofile, sle_printtofile, cb_selectfile);
    // Copies start at 1 and the odd or even choice at all pages; neither is read from the report.
    sle_copies->setText(QStringLiteral("1"));
    rb_printall->setChecked(true);
}

void w_dw_prnpreview_printer::apply()
{
    rt::DataCore* dw = print();
    // With the report gone there is nothing to write to, so OK just closes.
    if (!dw) {
        closeWindow();
        return;
    }
    // A refused print file keeps every setting as it was and the dialog open.
    if (!checkPrintFile(cbx_printtofile, sle_printtofile)) {
        // The field may sit on a page that is not showing, so its page is brought forward before
        // it gets the focus.
        tab_print->setCurrentWidget(tabpage_other);
        sle_printtofile->setFocus();
        return;
    }
    applyPrinter(*dw, ddlb_printername->currentText());
    dw->Modify(QStringLiteral("DataWindow.Print.Orientation=%1").arg(rb_t->isChecked() ? 2 : 1));
    // Leaving size 42 unwritten lets a report that came with size 0 keep it.
    if (ii_papersize != kDefaultPaper) dw->Modify(QStringLiteral("DataWindow.Print.Paper.Size=%1").arg(ii_papersize));

    applyMargins(*dw, {sle_left, sle_top, sle_right, sle_bottom});
    applyScale(*dw, sle_bili);
    // The preview counts its pages again once the settings are all in.
    if (auto* preview = qobject_cast<QWidget*>(printObject_.data()))
        if (auto* w = qobject_cast<rt::Window*>(preview->window())) rt::postEvent(w, "ue_setpage");
    // The recount above is posted, not called, so the remaining settings are written in this same
    // pass. A report that is not a widget, or whose window is not an rt::Window, gets no event.
    setText(*dw, QStringLiteral("DataWindow.Print.Copies"), sle_copies->text());
    applyPrintFile(*dw, cbx_printtofile, sle_printtofile);
    applyParity(*dw, rb_printall, rb_printdouble, rb_printsingle);
    applyRange(*dw, rb_all, rb_current, rb_range, sle_range);
    closeWindow();
}

} // namespace printing
