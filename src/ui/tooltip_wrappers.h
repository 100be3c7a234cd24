#pragma once
// Three tip services over the one tooltip core, each keeping its own tip
// window and the contract its users expect:
//  - sysadmin::nvo_tooltips: the window (plain, or balloon with ii_tip_style 1) is made
//    by the first add; adds that fail give -1 quietly; a visibility test.
//  - vex_nvo_tooltip: a balloon window from the start; tools are rectangles
//    of a window, texts cut to 80 bytes; a failed add gives 0.
//  - nvo_tooltip: a plain window from the start; a failed add gives -1 after
//    the box "Error" / "Cannot register object in the toolwindow control!";
//    texts cut to 80 bytes when added and 255 bytes when changed.
// Tools are registered once per control; the core watches the control, so
// the relays only show the tip under the pointer at once.
#include <QObject>
#include <QRect>
#include <QString>

class QFont;
class QWidget;

namespace ui {

class TooltipService;

// The tip service of the administration set of windows: a class apart
// from the toolbar's nvo_tooltips of the same name.
namespace sysadmin {

class nvo_tooltips : public QObject {
    Q_OBJECT
public:
    explicit nvo_tooltips(QObject* parent = nullptr);
    ~nvo_tooltips() override;

    int ii_tip_style = 0; // 1 balloon tips; read when the first tool is added

    void of_set_font(const QFont& font);
    void of_track_position(int x, int y); // screen pixels
    void of_track_activate(QWidget* control, int id, bool activate);
    void of_set_tool_rect(QWidget* control, int id, int left, int top, int right, int bottom);
    int of_add_tool(QWidget* control, const QString& text, int flags);
    void of_relay_button_down(QWidget* control);
    void of_update_tip_text(QWidget* control, int id, const QString& text);
    void of_set_max_tip_width(int units);
    int of_remove_tool(QWidget* control, int id); // always 1
    void of_set_title(int icon, const QString& title);
    void of_set_tip_bk_color(qint64 color);
    void of_relay_event(QWidget* control);
    bool of_is_visible() const;

    TooltipService& service() { return *core_; }

private:
    TooltipService* core_;
};

} // namespace sysadmin

class vex_nvo_tooltip : public QObject {
    Q_OBJECT
public:
    explicit vex_nvo_tooltip(QObject* parent = nullptr);
    ~vex_nvo_tooltip() override;

    // The new tool's id, 0 when none was added.
    long of_add_tool(QWidget* window, const QRect& rect, const QString& text);
    long of_remove_tool(QWidget* window, long id); // always 0
    QString of_get_tip_text(QWidget* window, long id) const;
    void of_set_font(const QFont& font);
    void of_track_position(int x, int y);
    void of_set_tool_rect(QWidget* window, long id, const QRect& rect);
    bool of_set_tip_text(QWidget* window, long id, const QString& text); // always true
    void of_track_activate(QWidget* window, long id, bool activate);
    void of_relay_event(QWidget* window);

    TooltipService& service() { return *core_; }

private:
    TooltipService* core_;
};

class nvo_tooltip : public QObject {
    Q_OBJECT
public:
    explicit nvo_tooltip(QObject* parent = nullptr);
    ~nvo_tooltip() override;

    int of_add_tool(QWidget* control, const QString& text, int flags);
    void of_relay_event(QWidget* control);
    void of_set_font(const QFont& font);
    void of_track_position(int x, int y);
    void of_update_tip_text(QWidget* control, int id, const QString& text);
    void of_set_tip_text(QWidget* control, int id, const QString& text);
    void of_track_activate(QWidget* control, int id, bool activate);
    void of_set_tool_rect(QWidget* control, int id, int left, int top, int right, int bottom);

    TooltipService& service() { return *core_; }

private:
    TooltipService* core_;
};

} // namespace ui
