#pragma once
// The photo picker: lists the files of a folder (at first "photo" in the
// program's folder), previews the selected one and returns its path. It
// keeps the listed folder itself and never changes the process's working
// folder, so relative paths elsewhere keep meaning what they meant.
#include "grid/kit/controls.h"
#include "grid/kit/dialog_frame.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace cards {

class w_select_photo : public kit::DialogFrame {
    Q_OBJECT
public:
    w_select_photo();
    void open() override;

    // uo_folder: another folder, chosen in the folder dialog.
    Q_INVOKABLE void chooseFolder();
    // Selection change of lb_pfile.
    void selected(int index);
    // uo_ok and uo_exit.
    Q_INVOKABLE void ok();
    Q_INVOKABLE void exit();

private:
    void list(const QString& folder);
    QString listed_; // the folder listed last
    QString chosen_; // the full path of the file selected last

#define W_SELECT_PHOTO_CONTROLS(X)                              \
    X(QPushButton, uo_exit, 1500, 1160, 300, 100, "取消", 4)    \
    X(QPushButton, uo_ok, 1160, 1160, 300, 100, "确定", 3)      \
    X(QPushButton, uo_folder, 60, 1160, 400, 100, "文件夹…", 5) \
    X(QLineEdit, sle_directory, 60, 270, 1740, 92, "", 0)       \
    X(QListWidget, lb_pfile, 60, 390, 800, 730, "", 1)          \
    X(QLabel, p_photo, 900, 390, 900, 730, "", 0)
    KIT_CONTROL_MEMBERS(W_SELECT_PHOTO_CONTROLS)
};

} // namespace cards
