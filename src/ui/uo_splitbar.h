#pragma once
// A split bar between two panes of its parent (a window, a user object or a
// tab page). Controls are registered on either side; dragging the bar with
// the left button moves it within limits that leave each registered control
// its minimum size, and releasing it resizes the side-1 controls and moves
// and resizes the side-2 controls by the distance the bar travelled.
//
// A bar at least as high as it is wide is vertical (moves along X, side 1 is
// left, side 2 right); otherwise horizontal (side 1 above, side 2 below).
// Place the bar first, then call constructor(), then register the panes.
// Positions and sizes are the parent's coordinates (pixels).
#include <QLabel>
#include <QPointer>

#include <optional>
#include <vector>

namespace ui {

class uo_splitbar : public QLabel {
    Q_OBJECT
public:
    enum Position { None = 0, Left = 1, Right = 2, Above = 3, Below = 4 };

    explicit uo_splitbar(QWidget* parent);

    // Takes orientation, thickness, colour, pointer and parent from the bar
    // as placed. Call once, after placing it.
    void constructor();

    // 1 registered; -1 refused (bar not constructed, no control, a position
    // outside 0 to 4 or one that does not fit the orientation, a control
    // already registered).
    int of_register(QWidget* control, int position);
    // Takes up moves and resizes made to registered controls since the last
    // drag; always 1.
    int of_refresh_geometry();

    int of_set_bar_color(qint64 color);
    int of_set_move_color(qint64 color);
    int of_set_min_size(int size);
    int of_set_horizontal_pointer(const QString& name);
    int of_set_vertical_pointer(const QString& name);
    int of_get_min_size() const { return ii_min_size; }
    qint64 of_get_bar_color() const { return il_bar_color; }
    qint64 of_get_move_color() const { return il_move_color; }
    QString of_get_horizontal_pointer() const { return is_horizontal_pointer; }
    QString of_get_vertical_pointer() const { return is_vertical_pointer; }

    // A drag step and the drag end. 1 done; 0 (end) no drag in progress;
    // -1 bar not set up, a side without a live control, or no pointer.
    int of_drag_move();
    int of_drag_end();
    // The lowest (1) or highest (2) bar X, the lowest (3) or highest (4)
    // bar Y; -1 for another value or a side without a live control.
    int of_get_limit(int which) const;
    // Repaints the registered controls the bar's previous place overlapped
    // along its axis. 1, or -1 when the bar is not set up.
    int of_redraw_covered(int x, int width, int y, int height);

    int style() const { return ii_style; } // 1 vertical, 2 horizontal
    int barSize() const { return ii_bar_size; }
    int sideCount(int side) const;
    // The geometry kept for a registered control (side 1 or 2, index from 1).
    QRectF storedGeometry(int side, int index) const;
    bool dragging() const { return ii_start_x >= 0 && ii_start_y >= 0; }

protected:
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // The pointer in the parent's coordinates, none without a parent.
    virtual std::optional<QPoint> parentPointer() const;
    // Makes a control covered by the bar repaint.
    virtual void redrawControl(QWidget* control);
    // Forgets every registered control on both sides.
    void clearRegistrations();

private:
    struct Pane {
        QPointer<QWidget> control;
        float x = 0, y = 0, width = 0, height = 0;
    };
    void showColor(qint64 color);
    void showPointer(const QString& name);
    int clamp(int value, int low, int high) const;
    bool sideLive(const std::vector<Pane>& side) const;

    QString is_vertical_pointer = QStringLiteral("SizeWE!");
    QString is_horizontal_pointer = QStringLiteral("SizeNS!");
    std::vector<Pane> side1_;
    std::vector<Pane> side2_;
    int ii_style = -1;
    int ii_bar_size = -1;
    qint64 il_bar_color = 12632256; // silver
    qint64 il_move_color = 8421504; // grey
    int ii_min_size = 20;
    bool ib_redraw = true;
    int ii_start_x = -1;
    int ii_start_y = -1;
    QPointer<QWidget> parent_;
    int ii_tolerance = 0;
    std::optional<QPoint> lastGlobal_;
};

} // namespace ui
