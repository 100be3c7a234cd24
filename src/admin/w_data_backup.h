#pragma once
// The older backup window for ".jyt" files: it picks a target name and
// shows its folder, but writes nothing; cb_begin and cb_exit both close it.
// Backups are made by w_data_backup_asa.
#include "grid/kit/controls.h"
#include "runtime/window.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace admin {

#define W_DATA_BACKUP_CONTROLS(X)                                                                                          \
    X(QLabel, st_path, 500, 330, 1500, 80, "", 0)                                                                          \
    X(QLabel, st_3, 100, 330, 400, 80, "所在文件夹：", 0)                                                                  \
    X(QLabel, st_2, 100, 210, 400, 80, "备份文件：", 0)                                                                    \
    X(QPlainTextEdit, mle_1, 100, 460, 1900, 260, "这里只选择备份文件名，不写入任何文件。备份数据库请使用“数据备份”。", 0) \
    X(QLabel, st_1, 100, 60, 1800, 80, "选择备份文件", 0)                                                                  \
    X(QPushButton, cb_3, 1700, 205, 300, 104, "浏览...", 1)                                                                \
    X(QPushButton, cb_exit, 1700, 800, 300, 104, "退出", 3)                                                                \
    X(QPushButton, cb_begin, 1300, 800, 300, 104, "开始", 2)                                                               \
    X(QLineEdit, sle_filename, 500, 210, 1160, 92, "", 0)                                                                  \
    X(QGroupBox, gb_1, 60, 160, 1980, 600, "", 0)                                                                          \
    X(QLabel, st_b, 100, 800, 1100, 80, "", 0)

class w_data_backup : public rt::Window {
    Q_OBJECT
public:
    w_data_backup();
    Q_INVOKABLE void browse(); // cb_3

    // The folder of a picked file, with its closing separator.
    static QString folderOf(const QString& path);

private:
    KIT_CONTROL_MEMBERS(W_DATA_BACKUP_CONTROLS)
};

} // namespace admin
