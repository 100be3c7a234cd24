#pragma once
// The program's entry points for printing and previewing a grid that a
// window has filled. Other modules reach them by name through the class
// registry (one argument, the grid: a DataWindow control or a DataStore).
namespace rt {
class DataCore;
}
class QObject;

namespace printing {

// Prints the grid with the print settings it carries (printer, copies, page
// range, or the PDF file of DataWindow.Print.FileName). A failure is shown
// to the operator. 1 printed, -1 not.
int sys_print_report(const rt::DataCore& dw);
// Prints the grid as a receipt: one raw job to the receipt printer, the
// printer set to 1/6-inch lines and a 22-line page before the receipt.
// 1 sent, -1 not.
int sys_print_danju(const rt::DataCore& dw);
// Open the popup preview and the receipt preview on a copy of the grid;
// the grid itself is not changed.
void gf_dw_printpreview_popup(QObject* dw);
void gf_dw_printpreview_popup_danju(QObject* dw);

} // namespace printing
