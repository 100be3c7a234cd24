/*
 * Declares the backup dialog. browse() only puts a chosen path, proposed with today's date, into
 * sle_filename; action() later reads that box, so a typed path works just as well as a browsed
 * one.
 */
#pragma once
// Backs the open database up into a file the operator names.
#include "admin/maintenance_dialog.h"
#include "grid/kit/controls.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace admin {

// cb_1 has no width or height and the constructor hides it. gb_3 frames the file row and the note,
// so the constructor lowers it beneath them.
#define W_DATA_BACKUP_ASA_CONTROLS(X)                                                                            \
    X(QLabel, st_1, 100, 60, 1800, 80, "把正在使用的数据库备份到一个文件。", 0)                                  \
    X(QPushButton, cb_1, 1900, 60, 0, 0, "", 0)                                                                  \
    X(QLabel, st_2, 100, 220, 400, 80, "备份文件：", 0)                                                          \
    X(QLineEdit, sle_filename, 500, 210, 1200, 92, "", 1)                                                        \
    X(QPushButton, cb_4, 1740, 205, 300, 104, "浏览...", 2)                                                      \
    X(QPlainTextEdit, mle_1, 100, 360, 1940, 300, "备份时可以继续营业；备份完成后请把备份文件另外保存一份。", 0) \
    X(QGroupBox, gb_3, 60, 160, 2020, 540, "", 0)

class w_data_backup_asa : public MaintenanceDialog {
    Q_OBJECT
public:
    w_data_backup_asa();

    // The proposed file name's middle part: today's date.
    static QString backupNamePart();

protected:
    // Stops with a message on an empty name; otherwise it may put the name, completed with an
    // ending, back into the box.
    void action() override;

private:
    void browse();

    KIT_CONTROL_MEMBERS(W_DATA_BACKUP_ASA_CONTROLS)
};

} // namespace admin
