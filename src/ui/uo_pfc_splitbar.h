#pragma once
// The fuller split bar: the split bar with an environment check and a way to
// forget its panes, under the names its users call. Where the environment
// is not supported the bar hides, shrinks to nothing and refuses everything.
#include "ui/uo_splitbar.h"

#include <functional>

namespace ui {

class uo_pfc_splitbar : public uo_splitbar {
    Q_OBJECT
public:
    enum Side { LeftSide = 1, RightSide = 2, AboveSide = 3, BelowSide = 4 };

    explicit uo_pfc_splitbar(QWidget* parent);

    // Takes orientation and thickness from the bar as placed, once the
    // environment check has passed. Call once, after placing it.
    void constructor();

    // 1 registered; -1 refused (not set up, no control, a side outside 1 to 4
    // or one that does not suit the orientation, a control already there).
    int of_register_control(QWidget* control, int side)
    {
        return side < LeftSide || side > BelowSide ? -1 : of_register(control, side);
    }
    // Always 1; drags do nothing until panes are registered again.
    int of_clear_registrations();
    int of_follow_pointer() { return of_drag_move(); }
    int of_end_drag() { return of_drag_end(); }
    int of_sync_geometry() { return of_refresh_geometry(); }
    int of_repaint_covered(int x, int width, int y, int height) { return of_redraw_covered(x, width, y, height); }
    int of_set_idle_color(qint64 color) { return of_set_bar_color(color); }
    qint64 of_get_idle_color() const { return of_get_bar_color(); }
    int of_set_moving_color(qint64 color) { return of_set_move_color(color); }
    qint64 of_get_moving_color() const { return of_get_move_color(); }
    int of_set_min_pane_size(int size) { return of_set_min_size(size); }
    int of_get_min_pane_size() const { return of_get_min_size(); }

    // The environment check: false only on the operating-system type that
    // the bar cannot serve (none here).
    bool of_is_supported() const;
    bool environmentOk() const { return ib_environment_ok; }

    // Replaces the environment check (tests); empty restores it.
    static void setSupportCheck(std::function<bool()> check);

private:
    bool ib_environment_ok = false;
};

} // namespace ui
