/*
 * Lays out a window by hand: the menu bar on top and, below it, a work area holding the toolbar,
 * two grids with a split bar between them, and the status bar. The constructor makes the menu and
 * the controls, and open() then applies the rights, builds the toolbar from the menu and attaches
 * the menu service. Each resize first divides the window between menu bar and work area; onResize
 * then fits the controls to the work area, measuring everything in units rather than pixels.
 */
#include "shell/w_toolbar.h"

#include "shell/menu.h"

#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/units.h"
#include "ui/menu_service.h"
#include "ui/statusbar.h"
#include "ui/toolbar.h"
#include "ui/uo_pfc_splitbar.h"

#include <QMenuBar>
#include <QResizeEvent>

namespace shell {

w_toolbar::w_toolbar() : rt::Window(QStringLiteral("w_toolbar")), inv_supermenu(std::make_unique<ui::nvo_supermenu_class>())
{
    setWindowTitle(QStringLiteral("工具栏演示"));
    setUnitsSize(3200, 1900);

    menu_ = createMenu(*menuDefinition(QStringLiteral("m_m_pattern")), this);
    menu_->setParentWindow(this);
    menuBar_ = new QMenuBar(this);
    installMenu(menu_, menuBar_);
    work_ = new QWidget(this);

    st_spliter_m = new ui::uo_pfc_splitbar(work_);
    st_spliter_m->setObjectName(QStringLiteral("st_spliter_m"));
    dw_2 = new grid::wfc_u_dw(work_);
    dw_2->setObjectName(QStringLiteral("dw_2"));
    dw_1 = new grid::wfc_u_dw(work_);
    dw_1->setObjectName(QStringLiteral("dw_1"));
    uo_statusbar_driver = new ui::uo_pfc_statusbar(work_);
    uo_statusbar_driver->setObjectName(QStringLiteral("uo_statusbar_driver"));
    uo_toolbar_driver = new ui::uo_toolbar(work_);
    uo_toolbar_driver->setObjectName(QStringLiteral("uo_toolbar_driver"));

    // The three lie edge to edge: the split bar starts where dw_1 ends, at 1400, and dw_2 starts
    // at 1400 + 23 = 1423.
    rt::place(dw_1, 0, 200, 1400, 1400);
    rt::place(st_spliter_m, 1400, 200, 23, 1400);
    rt::place(dw_2, 1423, 200, 1700, 1400);
    uo_toolbar_driver->move(0, 0);
    uo_toolbar_driver->setUnitWidth(3180);
    // Thickness and orientation come from the bar as placed.
    st_spliter_m->constructor();
}

// Defined here because the header only declares the menu service, and unique_ptr needs the
// complete type to delete it. Members go before the QWidget base deletes the child widgets, so the
// service can still reset the style of the menus.
w_toolbar::~w_toolbar() = default;

void w_toolbar::open()
{
    uo_toolbar_driver->of_set_caption_position(QStringLiteral("bottom"));
    // The menu's commands follow the operator's rights, as in the main menu;
    // the toolbar's buttons take their states from them.
    applyRights(menu_);
    uo_toolbar_driver->of_set_menu(menu_);
    uo_toolbar_driver->of_refresh();

    auto panel = [](double width, int alignment, const char* picture, const char* text) {
        ui::us_statusbar_panel p;
        p.width = width;
        p.font.alignment = alignment;
        p.font.face = QStringLiteral("Tahoma");
        p.font.size = 9;
        p.picture = QString::fromUtf8(picture);
        p.text = QString::fromUtf8(text);
        return p;
    };
    ui::us_statusbar_panel user = panel(200, 2, "pics\\user2.bmp", "登录用户：dfgfg");
    user.font.bold = true;
    uo_statusbar_driver->of_set_panels(
        {panel(330, 0, "pics\\info.bmp", ""), panel(240, 2, "pics\\dept.bmp", "登录时间：ghghgh"), user});
    wf_set_status_text(QStringLiteral("Ready.."));

    st_spliter_m->of_register_control(dw_1, ui::uo_pfc_splitbar::LeftSide);
    st_spliter_m->of_register_control(dw_2, ui::uo_pfc_splitbar::RightSide);

    inv_supermenu->draw_style = 5;
    // Attaching registers the menu items, so it comes before the icons are set: the service looks
    // an item up among the registered ones.
    inv_supermenu->of_attach_window(this);
    setItemIcons(*inv_supermenu);
    // A first layout with the work area's present size, now that the toolbar and the panels have
    // their contents.
    onResize(rt::pixelsToUnitsX(work_->width()), rt::pixelsToUnitsY(work_->height()));
}

void w_toolbar::resizeEvent(QResizeEvent* e)
{
    const int bar = menuBar_->sizeHint().height();
    menuBar_->setGeometry(0, 0, e->size().width(), bar);
    // The work area gets its new size before the base handler runs, because onResize measures
    // work_ and not the window. With a window 600 pixels high and a bar of 22 it is 578 high; a
    // window lower than the bar gives 0.
    work_->setGeometry(0, bar, e->size().width(), std::max(0, e->size().height() - bar));
    rt::Window::resizeEvent(e);
}

void w_toolbar::onResize(int, int)
{
    // The constructor sets the window's size before it makes the work area; until then there is
    // nothing to lay out.
    if (!work_) return;
    const int width = rt::pixelsToUnitsX(work_->width());
    uo_toolbar_driver->setUnitWidth(std::max(0, width - 20));
    uo_toolbar_driver->of_resize();
    // Docked: the status bar lies along the work area's lower edge.
    uo_statusbar_driver->of_resize();

    // Read only after both bars were resized, since the grids fill the space between them. A
    // toolbar 200 units high and a status bar starting at 1700 leave a height of 1500.
    const int top = rt::unitHeight(uo_toolbar_driver);
    const int height = std::max(0, rt::unitY(uo_statusbar_driver) - top);
    rt::place(dw_1, rt::unitX(dw_1), top, rt::unitWidth(dw_1), height);
    // dw_1 keeps its width and dw_2 takes up the change, less a margin of 50 units: at x 1423 in a
    // width of 3200 it becomes 1727 wide.
    rt::place(dw_2, rt::unitX(dw_2), top, std::max(0, width - rt::unitX(dw_2) - 50), height);
    rt::place(st_spliter_m, rt::unitX(st_spliter_m), top, rt::unitWidth(st_spliter_m), height);
    // Panes the window moved are taken up at the next drag.
    st_spliter_m->of_sync_geometry();
}

void w_toolbar::ue_close() { closeWindow(); }

void w_toolbar::ue_operator_changed()
{
    // The menu comes first, because the toolbar's buttons take their states from its items.
    applyRights(menu_);
    uo_toolbar_driver->of_sync_enabled();
}

void w_toolbar::ue_test_message() { rt::MessageBox(QString(), QStringLiteral("呵呵")); }

void w_toolbar::wf_set_status_text(const QString& text) { uo_statusbar_driver->of_set_panel_text(1, text); }

} // namespace shell
