#pragma once
// A control's own tip helper over the tooltip core: one tip window per
// instance, created by the first of_add_balloon_tool. Controls that show a
// tip keep one as a member and register once, from their set-up.
#include <QObject>
#include <QString>

class QFont;
class QWidget;

namespace ui {

class TooltipService;

class n_tooltip : public QObject {
    Q_OBJECT
public:
    explicit n_tooltip(QObject* parent = nullptr);
    ~n_tooltip() override;

    // Tool ids, or -1 after the box "Error" / "Cannot register object in the
    // toolwindow control!". of_add_tool needs a window made by an earlier
    // of_add_balloon_tool. Texts are cut to 120 bytes.
    int of_add_tool(QWidget* control, const QString& text);
    // style 0: balloon window, any other value: plain. The window keeps the
    // style of its creation; width (layout units), colours (colour values),
    // title and icon (0 none, 1 info, 2 warning, 3 error) apply on every call.
    int of_add_balloon_tool(QWidget* control, int style, const QString& text, int icon, const QString& title, int maxWidth,
                            qint64 backColor, qint64 textColor);
    QFont of_get_font() const;
    int of_remove_tool(QWidget* control, int id); // always 1
    void of_set_font(const QFont& font);
    void of_set_max_width(int units);
    void of_set_back_color(qint64 color);
    void of_set_text_color(qint64 color);
    void of_set_title(int icon, const QString& title);
    void of_set_track_position(int x, int y);                            // screen pixels
    void of_set_tip_text(QWidget* control, int id, const QString& text); // cut to 255 bytes
    void of_track_activate(QWidget* control, int id, bool activate);
    void of_set_tool_rect(QWidget* control, int id, int left, int top, int right, int bottom);

    TooltipService& service() { return *core_; }

private:
    TooltipService* core_;
};

// The tip settings of a control that registers its Tag text as its tip.
struct TipSettings {
    int style = 0;     // 0 no tip, 2 balloon, other values plain
    int showTitle = 0; // 1: the title and icon of the type
    int type = 0;      // 0 信息, 1 错误, 2 提示, 3 警告, 4 提示 without icon
    int width = 0;     // layout units
    qint64 backColor = 0xE1FFFF;
    qint64 textColor = 0;
};

// Registers control's tip by its settings; nothing when style is 0.
void registerTip(n_tooltip& tips, QWidget* control, const TipSettings& s, const QString& tag);

} // namespace ui
