#include "frontdesk/w_hand_list.h"

#include "club/visits.h"
#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/wfc_u_dw.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace frontdesk {

w_hand_list::w_hand_list() : rt::Window(QStringLiteral("w_hand_list"), rt::WindowType::Popup)
{
    setWindowTitle(QStringLiteral("手牌状态管理"));
    setUnitsSize(1380, 1620);
    kit::registerDefinitions();
    KIT_CREATE_CONTROLS(W_HAND_LIST_CONTROLS);
    gb_2->lower();
    ln_1->setFrameShape(QFrame::HLine);
    // The register's grid, read only here: nothing is written back from it.
    dw_2->SetDataObject(QStringLiteral("d_hand_tag"));
    dw_2->Modify(QStringLiteral("id.TabSequence=0"));
    dw_2->onDoubleClicked = [this](int, int, long row, const QString&) {
        freeRow(row);
        return 0;
    };
    connect(cb_3, &QPushButton::clicked, this, [this] { closeWindow(); });
    kit::bindKey(this, Qt::Key_Escape, cb_3);
}

void w_hand_list::open() { kit::retrieveGrid(dw_2); }

void w_hand_list::freeRow(long row)
{
    if (row < 1 || row > dw_2->RowCount()) return;
    is_id = dw_2->GetItemString(row, QStringLiteral("id"));
    is_status = dw_2->GetItemString(row, QStringLiteral("status"));
    // A failed write leaves the tag in use, which the list then shows.
    if (is_status == club::kTagInUse) club::freeTag(is_id);
    kit::retrieveGrid(dw_2);
}

} // namespace frontdesk
