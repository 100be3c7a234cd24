#pragma once
// The one-table editor: every row of one grid, appended (Ctrl+I), deleted
// (Ctrl+D) and saved (Ctrl+S) as one update that is committed or rolled
// back; Ctrl+X closes, asking first whether to leave pending changes
// unsaved ("数据已更改，是否退出？"). A descendant
// gives the grid its definition, adds its controls and may give the save,
// delete and insert buttons their clicked code (they have none here).
#include "grid/kit/controls.h"
#include "runtime/window.h"

class QGroupBox;
class QLabel;
class QPushButton;
namespace rt {
class UnitOfWork;
}

namespace grid {

class wfc_u_dw;

#define W_JBXX_CONTROLS(X)                                        \
    X(QLabel, st_1, 60, 40, 1600, 90, "", 0)                      \
    X(QPushButton, cb_4, 2260, 1470, 360, 110, "关闭(Ctrl+X)", 5) \
    X(QPushButton, cb_3, 1840, 1470, 360, 110, "保存(Ctrl+S)", 4) \
    X(QPushButton, cb_2, 1420, 1470, 360, 110, "删除(Ctrl+D)", 3) \
    X(QPushButton, cb_1, 1000, 1470, 360, 110, "增加(Ctrl+I)", 2) \
    X(QGroupBox, gb_2, 40, 1400, 2720, 240, "", 0)                \
    X(QGroupBox, gb_1, 40, 140, 2720, 1240, "", 0)

// The window with nothing of its own.
class w_public : public rt::Window {
    Q_OBJECT
public:
    explicit w_public(const QString& className) : rt::Window(className, rt::WindowType::Popup) { }
};

class w_jbxx : public w_public {
    Q_OBJECT
public:
    w_jbxx(const QString& className, const QString& dataObject);
    void open() override;
    // Its own close (cb_4, Ctrl+X, the title bar) with changes pending asks
    // whether to leave without saving them: No keeps it open, Yes drops them.
    int closequery() override;
    // Rows edited, appended or deleted and not saved. Leaving the program or
    // changing the operator asks about them with the other windows, and
    // Yes there saves them as Ctrl+S does.
    bool hasUnsavedWork() override;
    bool saveUnsavedWork() override { return ue_save(); }

    virtual void ue_insert();
    virtual void ue_delete();
    // False when the update failed (rolled back, the rows kept as typed).
    virtual bool ue_save();
    // The shortcut keys; true when the key was one of them.
    bool shortcut(int key, Qt::KeyboardModifiers modifiers);

protected:
    void keyPressEvent(QKeyEvent* e) override;

    enum class UpdateResult { Updated, Failed, Refused };
    // The save's writes, inside its unit and before its commit: the grid's
    // update. Refused: a descendant's rule refused the change, and why is
    // shown as a warning once the save is rolled back (no box while the
    // unit holds the write lock).
    virtual UpdateResult updateRows(QString& refusal);
    // Rolls the unit back and shows the refusal.
    static void refuseSave(rt::UnitOfWork& unit, const QString& refusal);

    // cb_4 closes; cb_3, cb_2 and cb_1 (save, delete, insert) are the
    // descendants' to give an action.
    KIT_CONTROL_MEMBERS(W_JBXX_CONTROLS)
    wfc_u_dw* dw_1;
};

} // namespace grid
