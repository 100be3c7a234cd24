/*
 * Declares the restore dialog, where browse() fills in a folder and action() starts the restore
 * with this dialog as its argument.
 */
#pragma once
// Puts a kept copy of the database in place of the one in use.
#include "admin/maintenance_dialog.h"
#include "grid/kit/controls.h"

class QGroupBox;
class QLabel;
class QLineEdit;

namespace admin {

// sle_filename holds a folder here, despite its name, as the label beside it says. cb_1 is
// zero-sized and hidden; gb_3 is lowered so that it stays behind the row it frames.
#define W_DATA_W_RESTORE_ASA_CONTROLS(X)                                              \
    X(QLabel, st_1, 100, 60, 1800, 80, "用以前备份的数据库替换正在使用的数据库。", 0) \
    X(QPushButton, cb_1, 1900, 60, 0, 0, "", 0)                                       \
    X(QLabel, st_2, 100, 220, 400, 80, "备份文件夹：", 0)                             \
    X(QLineEdit, sle_filename, 500, 210, 1200, 92, "", 1)                             \
    X(QPushButton, cb_4, 1740, 205, 300, 104, "浏览...", 2)                           \
    X(QGroupBox, gb_3, 60, 160, 2020, 300, "", 0)

class w_data_w_restore_asa : public MaintenanceDialog {
    Q_OBJECT
public:
    w_data_w_restore_asa();

protected:
    void action() override;

private:
    void browse();

    KIT_CONTROL_MEMBERS(W_DATA_W_RESTORE_ASA_CONTROLS)
};

} // namespace admin
