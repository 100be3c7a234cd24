#pragma once
// The picker window: a modal list (dw_1) from which Enter or a double-click
// on a row hands one column of that row back as the window's return value;
// Esc closes it with none. The current row is the one highlighted.
#include "runtime/window.h"

namespace grid {
class wfc_u_dw;
}

namespace kit {

class PickerWindow : public rt::Window {
    Q_OBJECT
public:
    PickerWindow(const QString& className, const QString& title, const QString& dataObject);
    void open() override;
    // Closes returning the column of row; false for no row.
    bool pick(long row);

protected:
    QString returnColumn; // what a choice hands back
    bool centred = false;

    grid::wfc_u_dw* dw_1;
};

} // namespace kit
