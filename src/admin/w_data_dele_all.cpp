/*
 * Two windows offer the same boxes and share both the link between goods and stock and the single
 * answer to OK. The ticks steer only that link: no code here reads them to choose data, and the
 * database is not touched.
 */
#include "admin/w_data_dele_all.h"

#include "grid/kit/controls.h"
#include "runtime/centring.h"
#include "runtime/dialogs.h"

#include <QCheckBox>
#include <QPushButton>

namespace admin {

namespace {
const QString kTitle = QStringLiteral("数据清除");
}

// Follows clicked, which fires for the operator's clicks but not for setChecked(), so ticking
// goods from code would leave stock unlocked.
void linkClearingChoices(QCheckBox* goods, QCheckBox* stock)
{
    // Stock cannot be kept for goods that are cleared.
    QObject::connect(goods, &QCheckBox::clicked, goods, [stock](bool ticked) {
        if (ticked) stock->setChecked(false);
        // Unticking goods frees stock again but does not bring back its earlier tick.
        stock->setEnabled(!ticked);
    });
}

void clearingNotAvailable()
{
    rt::MessageBox(kTitle, QStringLiteral("本系统不提供数据清除，没有清除任何数据。"), rt::Icon::Exclamation);
}

w_data_dele_all::w_data_dele_all() : rt::Window(QStringLiteral("w_data_dele_all"), rt::WindowType::Popup)
{
    setWindowTitle(kTitle);
    setUnitsSize(2200, 900);
    KIT_CREATE_CONTROLS(W_DATA_DELE_ALL_CONTROLS);
    linkClearingChoices(cbx_hp, cbx_kcs);
    // OK leaves the window open after the message; only cancel closes it here.
    connect(cb_ok, &QPushButton::clicked, this, [] { clearingNotAvailable(); });
    connect(cb_cancel, &QPushButton::clicked, this, [this] { closeWindow(); });
    kit::fixSize(this);
}

w_data_dele_all_asa::w_data_dele_all_asa() :
    MaintenanceDialog(QStringLiteral("w_data_dele_all_asa"), kTitle, QStringLiteral("确定"), 2200, 900)
{
    KIT_CREATE_CONTROLS(DATA_CLEARING_CHOICES);
    linkClearingChoices(cbx_hp, cbx_kcs);
}

void w_data_dele_all_asa::action() { clearingNotAvailable(); }

} // namespace admin
