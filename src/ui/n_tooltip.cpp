/*
 * Passes a control's tips on to a TooltipService core and adapts the arguments on the way: texts
 * are cut by bytes, layout units become pixels and codes become enum values. A tip starts in
 * of_add_balloon_tool, which has the core create its window, sets the look and then registers the
 * control through of_add_tool. registerTip takes the same path from a control's TipSettings.
 */
#include "ui/n_tooltip.h"

#include "runtime/dialogs.h"
#include "runtime/units.h"
#include "ui/tooltip_service.h"

#include <QFont>
#include <QRect>
#include <QWidget>

namespace ui {

n_tooltip::n_tooltip(QObject* parent) : QObject(parent), core_(new TooltipService(this)) { }

n_tooltip::~n_tooltip() = default;

int n_tooltip::of_add_tool(QWidget* control, const QString& text)
{
    const int id = core_->addTool(control, cutTipText(text, 120, TipCount::Bytes));
    // The user sees the failure here, and the negative id still goes back to the caller.
    if (id < 0)
        rt::MessageBox(QStringLiteral("Error"), QStringLiteral("Cannot register object in the toolwindow control!"),
                       rt::Icon::StopSign, rt::Buttons::OK);
    return id;
}

int n_tooltip::of_add_balloon_tool(QWidget* control, int style, const QString& text, int icon, const QString& title,
                                   int maxWidth, qint64 backColor, qint64 textColor)
{
    // The window has to exist before of_add_tool can register anything. The setters that follow
    // name no tool: they set the core as a whole, not this one control.
    core_->createWindow(style == 0 ? TooltipService::Look::Balloon : TooltipService::Look::Plain);
    of_set_max_width(maxWidth);
    of_set_back_color(backColor);
    of_set_text_color(textColor);
    of_set_title(icon, title);
    return of_add_tool(control, text);
}

QFont n_tooltip::of_get_font() const { return core_->font(); }

int n_tooltip::of_remove_tool(QWidget* control, int id)
{
    core_->removeTool(control, id);
    return 1;
}

void n_tooltip::of_set_font(const QFont& font) { core_->setFont(font); }

void n_tooltip::of_set_max_width(int units) { core_->setMaxWidth(rt::unitsToPixelsX(units)); }

void n_tooltip::of_set_back_color(qint64 color) { core_->setBackColor(quint32(color)); }

void n_tooltip::of_set_text_color(qint64 color) { core_->setTextColor(quint32(color)); }

void n_tooltip::of_set_title(int icon, const QString& title)
{
    // Only 1 to 3 are cast; another code, 0 included, becomes None, and the title is still set.
    const auto i = icon >= 1 && icon <= 3 ? TooltipService::TitleIcon(icon) : TooltipService::TitleIcon::None;
    core_->setTitle(i, title);
}

void n_tooltip::of_set_track_position(int x, int y) { core_->setTrackPosition({x, y}); }

void n_tooltip::of_set_tip_text(QWidget* control, int id, const QString& text)
{
    core_->setToolText(control, id, cutTipText(text, 255, TipCount::Bytes));
}

void n_tooltip::of_track_activate(QWidget* control, int id, bool activate) { core_->trackActivate(control, id, activate); }

void n_tooltip::of_set_tool_rect(QWidget* control, int id, int left, int top, int right, int bottom)
{
    // Right and bottom are exclusive while QRect's corners are inclusive: 0, 0, 100, 20 covers 100
    // by 20 pixels.
    core_->setToolRect(control, id, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
}

void registerTip(n_tooltip& tips, QWidget* control, const TipSettings& s, const QString& tag)
{
    if (s.style == 0) return;
    struct Kind {
        const char* title;
        int icon;
    };
    static const Kind kinds[] = {{"信息", 1}, {"错误", 3}, {"提示", 1}, {"警告", 2}, {"提示", 0}};
    QString title;
    int icon = 0;
    // An unknown type keeps the empty title and icon 0, but its tip is still registered.
    if (s.type >= 0 && s.type < 5) {
        title = QString::fromUtf8(kinds[s.type].title);
        icon = kinds[s.type].icon;
    }
    if (s.showTitle != 1) title.clear();
    // The style codes differ: balloon is 2 in TipSettings but 0 in of_add_balloon_tool.
    tips.of_add_balloon_tool(control, s.style == 2 ? 0 : 1, tag, icon, title, s.width, s.backColor, s.textColor);
}

} // namespace ui
