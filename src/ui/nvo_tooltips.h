#pragma once
// The toolbar's tip helper over the tooltip core: one plain tip window shared
// by every toolbar button of the program.
#include <QPoint>
#include <QString>
#include <memory>

class QFont;
class QWidget;

namespace ui {

class TooltipService;

class nvo_tooltips {
public:
    nvo_tooltips();
    ~nvo_tooltips();

    // The one instance the toolbar buttons share; it lives while some
    // button holds it, so its tip window goes before the application does.
    static std::shared_ptr<nvo_tooltips> shared();

    // Registers the whole control with the text cut to 80 bytes; the new
    // tool's id, or -1.
    int of_add_tool(QWidget* control, const QString& text, int flags = 0);
    // The text cut to 255 bytes.
    void of_set_tip_text(QWidget* control, int id, const QString& text);
    void of_set_tool_rect(QWidget* control, int id, int left, int top, int right, int bottom);
    void of_track_activate(QWidget* control, int id, bool activate);
    void of_track_position(int x, int y);
    void of_set_font(const QFont& font);

    TooltipService& service() { return *service_; }

private:
    std::unique_ptr<TooltipService> service_;
};

} // namespace ui
