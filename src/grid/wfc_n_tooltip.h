#pragma once
// Tips for controls: each registered control is a tool with its own id and
// text over a rectangle of it; a tracking tip can be shown and moved. A thin
// wrapper over the program's tooltip core.
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <optional>

class QFont;
class QWidget;

namespace ui {
class TooltipService;
}

namespace grid {

class wfc_n_tooltip : public QObject {
    Q_OBJECT
public:
    explicit wfc_n_tooltip(QObject* parent = nullptr);
    ~wfc_n_tooltip() override;

    // The new tool's id, or -1 (with a box) when the control cannot carry one.
    int of_add_tool(QWidget* control, const QString& text, int flags);
    // Shows the tip of the tool under the mouse at the control's position pos.
    void of_relay_event(QWidget* control, const QPoint& pos);
    void of_set_font(const QFont& font);
    void of_track_position(int x, int y);
    void of_update_tip_text(QWidget* control, long id, const QString& text);
    void of_set_tip_text(QWidget* control, long id, const QString& text);
    void of_track_activate(QWidget* control, int id, std::optional<bool> activate);
    void of_set_tool_rect(QWidget* control, long id, long left, long top, long right, long bottom);

    // The tip registered for a tool (pixels of the control for the rectangle).
    QString tipText(QWidget* control, long id) const;
    QRect toolRect(QWidget* control, long id) const;
    QFont font() const;
    // The tracking tip now shown: its text and its position in pixels; empty when none.
    QString trackedText() const;
    QPoint trackedPosition() const { return trackPos_; }

private:
    ui::TooltipService* core_;
    bool tracking_ = false;
    QPoint trackPos_;
};

} // namespace grid
