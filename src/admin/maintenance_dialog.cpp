/*
 * Builds the shell of a maintenance window, a popup whose two buttons sit near the bottom right
 * corner and answer to a click or a key.
 */
#include "admin/maintenance_dialog.h"

#include "grid/kit/controls.h"
#include "runtime/centring.h"
#include "runtime/units.h"

#include <QPushButton>

namespace admin {

MaintenanceDialog::MaintenanceDialog(const QString& className, const QString& title, const QString& action, int width,
                                     int height) :
    rt::Window(className, rt::WindowType::Popup)
{
    setWindowTitle(title);
    setUnitsSize(width, height);
    cb_3 = new QPushButton(action + QStringLiteral("(F5)"), this);
    cb_3->setObjectName(QStringLiteral("cb_3"));
    cb_2 = new QPushButton(QStringLiteral("关闭(Esc)"), this);
    cb_2->setObjectName(QStringLiteral("cb_2"));
    // Both are placed from the right edge: cb_3 ends at width - 540 and cb_2 starts at width -
    // 480, which leaves 60 units between them.
    rt::place(cb_3, width - 900, height - 180, 360, 110);
    rt::place(cb_2, width - 480, height - 180, 360, 110);
    kit::bindKey(this, Qt::Key_F5, cb_3);
    kit::bindKey(this, Qt::Key_Escape, cb_2);
    // The parameter action hides the method of that name, hence this->; the virtual call waits for
    // a click, when the derived class is complete.
    connect(cb_3, &QPushButton::clicked, this, [this] { this->action(); });
    connect(cb_2, &QPushButton::clicked, this, [this] { closeWindow(); });
    kit::fixSize(this);
}

void MaintenanceDialog::open() { rt::centreOnScreen(this, rt::Oversize::AtOne); }

} // namespace admin
