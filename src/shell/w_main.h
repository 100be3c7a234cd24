#pragma once
// The main frame: menu, toolbar, status bar and the client area of the
// sheets; enables the commands by the operator's rights.
#include "runtime/window.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QAction;

namespace ui {
class nvo_supermenu_class;
class uo_pfc_statusbar;
class uo_toolbar;
} // namespace ui

namespace shell {

class MenuItem;

// An operator's rights rows (menu item name, abled), in the order read.
struct RightsRows {
    QList<QPair<QString, QString>> rows;
    // The first row for the item, or nullptr.
    const QString* abled(const QString& itemName) const;
};

// Closes every open window (the frames' sheets among them) for which which
// holds, as one step (rt::closeWindows). False when one of them stays open
// (its title in *kept).
bool closeOpenWindows(const std::function<bool(rt::Window*)>& which, QString* kept = nullptr);

// Whether an operator, given which main-menu items his rights enable, could
// have opened w: by a command of its own, or from a window he could open
// (the windows it was opened from, rt::Window::openedFrom). A window that
// neither a command nor such a window opens is everybody's.
bool operatorMayKeep(const rt::Window* w, const std::function<bool(const QString&)>& enabled);

// Before a change of operator: closes every open window the operator uid
// could not have opened (operatorMayKeep), as one step (rt::closeWindows):
// each with unsaved work asks first, and one kept (its title in *kept)
// keeps them all open and refuses the change.
bool closeWindowsRefusedTo(const QString& uid, QString* kept = nullptr);

class w_main : public rt::FrameWindow {
    Q_OBJECT
public:
    // Sheets opened by commands and by cb_opensplash; the first navigation
    // sheet opens at its own size.
    static constexpr rt::Arrange kSheetArrange = rt::Arrange::Cascaded;

    w_main();
    ~w_main() override;

    void open() override;
    int closequery() override;
    void onClose() override;
    void onResize(int newWidth, int newHeight) override;

    Q_INVOKABLE void ue_gen_navigate() { }
    Q_INVOKABLE void cb_opensplash();
    Q_INVOKABLE void of_set_status_text(const QString& text);
    // After a successful login through the change of operator.
    Q_INVOKABLE void ue_operator_changed();
    // The lock screen took the lock away.
    Q_INVOKABLE void ue_unlocked();

    // Enables every item below menu by the rights rows.
    void of_apply_rights(MenuItem* menu, const RightsRows& rights);

    MenuItem* menu() const { return menu_; }
    ui::uo_toolbar* toolbar() const { return toolbar_; }
    ui::uo_pfc_statusbar* statusBar() const { return statusbar_; }
    ui::nvo_supermenu_class* menuService() const { return menuService_.get(); }

    // The lock: the frame and every other window of the program stop
    // taking input.
    void lockWindows();
    bool isLocked() const { return locked_; }
    // The window that unlocks: while locked, one that something destroys is
    // opened again (and the frame unlocked when it cannot be).
    void keepLockWindow(rt::Window* lock);

    // Which title of the menu bar lists the open sheets (the sheet-list
    // position of an open: 0 is the next-to-last title).
    void setWindowListPosition(int position);
    int windowListGroup() const { return listGroup_; }

private:
    // The rights step: false when the operator has no rights and the
    // program ends.
    bool applyOperatorRights();
    void fillWindowList(int group);

    MenuItem* menu_ = nullptr;
    std::unique_ptr<ui::nvo_supermenu_class> menuService_;
    ui::uo_toolbar* toolbar_ = nullptr;
    ui::uo_pfc_statusbar* statusbar_ = nullptr;
    QList<QPointer<QWidget>> lockedWindows_;
    QPointer<rt::Window> lockWindow_;
    bool locked_ = false;
    int listGroup_ = 2;
    QList<QAction*> listActions_;
};

// The navigation sheet: one picture.
class w_mainsplash : public rt::Window {
    Q_OBJECT
public:
    w_mainsplash();
    // Its own size: the sheet opens at it.
    QSize sizeHint() const override;
};

} // namespace shell
