/*
 * Collects a backup folder in sle_filename and hands the dialog itself to runRestore(), which is
 * given no path of its own.
 */
#include "admin/w_data_w_restore_asa.h"

#include "admin/restore_command.h"
#include "runtime/dialogs.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace admin {

w_data_w_restore_asa::w_data_w_restore_asa() :
    MaintenanceDialog(QStringLiteral("w_data_w_restore_asa"), QStringLiteral("数据恢复"), QStringLiteral("恢复"), 2200, 800)
{
    KIT_CREATE_CONTROLS(W_DATA_W_RESTORE_ASA_CONTROLS);
    cb_1->hide();
    gb_3->lower();
    connect(cb_4, &QPushButton::clicked, this, [this] { browse(); });
}

void w_data_w_restore_asa::browse()
{
    // A save dialog serves to pick a folder: the file name chosen in it is dropped and only its
    // folder kept.
    const QString path = rt::dialogs().saveFile(QStringLiteral("输入备份文件"), QString(), kBackupFilter);
    if (path.isEmpty()) return;
    QString folder = QFileInfo(path).absolutePath();
    // D:/backup/a.bak gives D:/backup/, while a root such as D:/ already ends in its slash and
    // gets no second one.
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    sle_filename->setText(folder);
}

void w_data_w_restore_asa::action() { runRestore(this); }

} // namespace admin
