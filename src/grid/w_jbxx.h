#pragma once
// The one-table editor: every row of one grid, appended (Ctrl+I), deleted
// (Ctrl+D) and saved (Ctrl+S) as one update that is committed or rolled
// back; Ctrl+X closes, asking first when changes are pending. A descendant
// gives the grid its definition, adds its controls and may give the save,
// delete and insert buttons their clicked code (they have none here).
#include "runtime/window.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace grid {

class wfc_u_dw;

// The window with nothing of its own.
class w_public : public rt::Window {
    Q_OBJECT
public:
    explicit w_public(const QString& className) : rt::Window(className, rt::WindowType::Popup) {}
};

class w_jbxx : public w_public {
    Q_OBJECT
public:
    w_jbxx(const QString& className, const QString& dataObject);
    void open() override;
    int closequery() override;

    virtual void ue_insert();
    virtual void ue_delete();
    // False when the update failed (rolled back, the rows kept as typed).
    virtual bool ue_save();
    // The shortcut keys; true when the key was one of them.
    bool shortcut(int key, Qt::KeyboardModifiers modifiers);

protected:
    void keyPressEvent(QKeyEvent* e) override;

    QLabel* st_1;
    QPushButton* cb_4;   // close
    QPushButton* cb_3;   // save
    QPushButton* cb_2;   // delete
    QPushButton* cb_1;   // insert
    wfc_u_dw* dw_1;
    QGroupBox* gb_2;
    QGroupBox* gb_1;
};

} // namespace grid
