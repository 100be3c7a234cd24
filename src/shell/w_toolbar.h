#pragma once
// The toolbar demonstration window: the pattern menu m_m_pattern as its menu
// bar, the toolbar built from it, a status bar of three panels and two grids
// with the fuller split bar between them. Nothing in the club's frame opens
// it; the start-up option --toolbar-demo does (see the README).
#include "runtime/window.h"

#include <memory>

class QMenuBar;
class QWidget;

namespace grid {
class wfc_u_dw;
}
namespace ui {
class nvo_supermenu_class;
class uo_pfc_splitbar;
class uo_pfc_statusbar;
class uo_toolbar;
} // namespace ui

namespace shell {

class MenuItem;

class w_toolbar : public rt::Window {
    Q_OBJECT
public:
    w_toolbar();
    ~w_toolbar() override;
    void open() override;
    void onResize(int newWidth, int newHeight) override;

    Q_INVOKABLE void ue_close();
    // The new operator's rights on the menu and the toolbar.
    Q_INVOKABLE void ue_operator_changed();
    Q_INVOKABLE void ue_test_message();
    // Panel 1 of the status bar.
    void wf_set_status_text(const QString& text);

    MenuItem* menu() const { return menu_; }
    QMenuBar* menuBar() const { return menuBar_; }

    ui::uo_pfc_splitbar* st_spliter_m = nullptr;
    grid::wfc_u_dw* dw_2 = nullptr;
    grid::wfc_u_dw* dw_1 = nullptr;
    ui::uo_pfc_statusbar* uo_statusbar_driver = nullptr;
    ui::uo_toolbar* uo_toolbar_driver = nullptr;
    ui::nvo_supermenu_class* menuService() const { return inv_supermenu.get(); }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    MenuItem* menu_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    QWidget* work_ = nullptr; // the work area below the menu bar
    std::unique_ptr<ui::nvo_supermenu_class> inv_supermenu;
};

} // namespace shell
