/*
 * Adds the code-and-name rules to the code table window by replacing its save and its delete. The
 * table description and the message texts are kept for the window's life and passed to each save.
 */
#include "grid/kit/code_name_table_window.h"

#include "grid/kit/forms.h"
#include "grid/wfc_u_dw.h"

namespace kit {

CodeNameTableWindow::CodeNameTableWindow(const QString& className, const QString& title, const QString& dataObject,
                                         CodeNameTable table, CodeNameTexts texts) :
    CodeTableWindow(className, title, dataObject),
    table_(std::move(table)), texts_(std::move(texts))
{ }

// The settings are checked first, and a refusal there stops the save before codes are compared or
// anything is written. The base class's save button and close question arrive here too.
bool CodeNameTableWindow::saveRows() { return settingsAdmissible() && saveCodesAndNames(dw_1, table_, texts_); }

bool CodeNameTableWindow::deleteRow()
{
    deleteCurrentRow(dw_1);
    retrieveGrid(dw_1);
    return true;
}

} // namespace kit
