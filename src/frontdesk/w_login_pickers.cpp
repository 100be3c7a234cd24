/*
 * Shows a pick list that opens in full and can be narrowed by typed text. Opening retrieves dw_1
 * with a null text, and a search retrieves it again with the text of sle_1. The button cb_save
 * passes the grid's current row to pick().
 */
#include "frontdesk/w_login_pickers.h"
#include "grid/kit/controls.h"

#include "grid/kit/forms.h"
#include "grid/kit/typed_fields.h"
#include "grid/wfc_u_dw.h"
#include "runtime/centring.h"
#include "runtime/dialogs.h"
#include "runtime/units.h"
#include "ui/uo_commandbutton.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace frontdesk {

SearchPicker::SearchPicker(const QString& className, const QString& title, const QString& dataObject,
                           const QString& emptySearch) :
    PickerWindow(className, title, dataObject),
    emptySearch_(emptySearch)
{
    returnColumn = QStringLiteral("id");
    setUnitsSize(2200, 1700);
    rt::place(dw_1, 20, 20, 2140, 1480);
    KIT_CREATE_CONTROLS(FRONTDESK_PICKER_CONTROLS);
    connect(sle_1, &QLineEdit::returnPressed, this, [this] { search(); });
    connect(cb_2, &QPushButton::clicked, this, [this] { search(); });
    connect(cb_save, &QPushButton::clicked, this, [this] { pick(dw_1->GetRow()); });
    connect(cb_1, &QPushButton::clicked, this, [this] { closeWindow(); });
}

// Returns the picker itself, so the call can be chained onto its construction.
SearchPicker* SearchPicker::searchingCards()
{
    kit::declareCardSearch(this, sle_1);
    return this;
}

void SearchPicker::open()
{
    rt::centreOnScreen(this);
    kit::retrieveGrid(dw_1, {QString()}); // the whole list
    if (dw_1->RowCount() > 0) dw_1->SelectRow(dw_1->GetRow(), true);
}

bool SearchPicker::search()
{
    const QString text = sle_1->text();
    // Refused before the retrieve, so an empty search leaves the rows listed as they are.
    if (text.isEmpty()) {
        kit::refuse(sle_1, {windowTitle(), emptySearch_});
        return false;
    }
    // The text goes to the database as a bound value, matched literally.
    kit::retrieveGrid(dw_1, {text});
    // True says a search was run, not that it found a row.
    return true;
}

} // namespace frontdesk
