/*
 * Passes the calls of three tip classes on to a TooltipService that each instance creates as its
 * Qt child, so tools, texts and the tip window live in that core and not here. What these methods
 * add is conversion: edges into rectangles, units into pixels, long texts into cut ones, and the
 * core's -1 into the answer a class promises. Two classes create their tip window in the
 * constructor; sysadmin::nvo_tooltips waits for its first add. The id from an add is what later
 * calls on that tool take, together with the same control.
 */
#include "ui/tooltip_wrappers.h"

#include "runtime/dialogs.h"
#include "runtime/units.h"
#include "ui/tooltip_service.h"

#include <QCursor>
#include <QFont>
#include <QWidget>

namespace ui {

namespace {

// The tip under the pointer, as a relayed mouse move would show it.
void relay(TooltipService& core, QWidget* control)
{
    // The core takes control pixels, so the pointer's screen position is converted first; a null
    // control does nothing.
    if (control) core.showAt(control, control->mapFromGlobal(QCursor::pos()));
}

// right and bottom lie one past the last pixel, while QRect's corner constructor includes its
// second corner, hence the - 1: edges 0, 0, 100, 20 give a rectangle of 100 x 20.
QRect fromEdges(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }

} // namespace

// --- sysadmin::nvo_tooltips ---

namespace sysadmin {

nvo_tooltips::nvo_tooltips(QObject* parent) : QObject(parent), core_(new TooltipService(this)) { }
nvo_tooltips::~nvo_tooltips() = default;

void nvo_tooltips::of_set_font(const QFont& font) { core_->setFont(font); }
void nvo_tooltips::of_track_position(int x, int y) { core_->setTrackPosition(QPoint(x, y)); }
void nvo_tooltips::of_track_activate(QWidget* control, int id, bool activate)
{
    core_->trackActivate(control, id, activate);
}

void nvo_tooltips::of_set_tool_rect(QWidget* control, int id, int left, int top, int right, int bottom)
{
    core_->setToolRect(control, id, fromEdges(left, top, right, bottom));
}

int nvo_tooltips::of_add_tool(QWidget* control, const QString& text, int flags)
{
    // Without a window the core's add would fail. The style is read just here, so changing
    // ii_tip_style while a window exists has no effect on it.
    if (!core_->hasWindow())
        core_->createWindow(ii_tip_style == 1 ? TooltipService::Look::Balloon : TooltipService::Look::Plain);
    return core_->addTool(control, text, {}, flags);
}

void nvo_tooltips::of_relay_button_down(QWidget*) { core_->hideTip(); }
void nvo_tooltips::of_update_tip_text(QWidget* control, int id, const QString& text)
{
    core_->setToolText(control, id, text);
}
void nvo_tooltips::of_set_max_tip_width(int units) { core_->setMaxWidth(rt::unitsToPixelsX(units)); }

int nvo_tooltips::of_remove_tool(QWidget* control, int id)
{
    // The core's answer is dropped, so an unknown id gives 1 as well.
    core_->removeTool(control, id);
    return 1;
}

void nvo_tooltips::of_set_title(int icon, const QString& title)
{
    // The range is checked before the cast, as 0 to 3 are the enum's values; 4 or -1 passes the
    // title on with TitleIcon::None.
    core_->setTitle(icon >= 0 && icon <= 3 ? TooltipService::TitleIcon(icon) : TooltipService::TitleIcon::None, title);
}

void nvo_tooltips::of_set_tip_bk_color(qint64 color) { core_->setBackColor(quint32(color)); }
void nvo_tooltips::of_relay_event(QWidget* control) { relay(*core_, control); }
bool nvo_tooltips::of_is_visible() const { return core_->isShowing(); }

} // namespace sysadmin

// --- vex_nvo_tooltip ---

vex_nvo_tooltip::vex_nvo_tooltip(QObject* parent) : QObject(parent), core_(new TooltipService(this))
{
    core_->createWindow(TooltipService::Look::Balloon);
}
vex_nvo_tooltip::~vex_nvo_tooltip() = default;

long vex_nvo_tooltip::of_add_tool(QWidget* window, const QRect& rect, const QString& text)
{
    const int id = core_->addTool(window, cutTipText(text, 80, TipCount::Bytes), rect);
    // Ids start at 1, so 0 cannot be mistaken for a tool.
    return id < 0 ? 0 : id;
}

long vex_nvo_tooltip::of_remove_tool(QWidget* window, long id)
{
    core_->removeTool(window, int(id));
    return 0;
}

QString vex_nvo_tooltip::of_get_tip_text(QWidget* window, long id) const { return core_->toolText(window, int(id)); }
void vex_nvo_tooltip::of_set_font(const QFont& font) { core_->setFont(font); }
void vex_nvo_tooltip::of_track_position(int x, int y) { core_->setTrackPosition(QPoint(x, y)); }
void vex_nvo_tooltip::of_set_tool_rect(QWidget* window, long id, const QRect& rect)
{
    core_->setToolRect(window, int(id), rect);
}

bool vex_nvo_tooltip::of_set_tip_text(QWidget* window, long id, const QString& text)
{
    core_->setToolText(window, int(id), cutTipText(text, 80, TipCount::Bytes));
    return true;
}

void vex_nvo_tooltip::of_track_activate(QWidget* window, long id, bool activate)
{
    core_->trackActivate(window, int(id), activate);
}
void vex_nvo_tooltip::of_relay_event(QWidget* window) { relay(*core_, window); }

// --- nvo_tooltip ---

nvo_tooltip::nvo_tooltip(QObject* parent) : QObject(parent), core_(new TooltipService(this))
{
    core_->createWindow(TooltipService::Look::Plain);
}
nvo_tooltip::~nvo_tooltip() = default;

int nvo_tooltip::of_add_tool(QWidget* control, const QString& text, int flags)
{
    const int id = core_->addTool(control, cutTipText(text, 80, TipCount::Bytes), {}, flags);
    if (id < 0)
        rt::MessageBox(QStringLiteral("Error"), QStringLiteral("Cannot register object in the toolwindow control!"),
                       rt::Icon::StopSign);
    return id;
}

void nvo_tooltip::of_relay_event(QWidget* control) { relay(*core_, control); }
void nvo_tooltip::of_set_font(const QFont& font) { core_->setFont(font); }
void nvo_tooltip::of_track_position(int x, int y) { core_->setTrackPosition(QPoint(x, y)); }
void nvo_tooltip::of_update_tip_text(QWidget* control, int id, const QString& text)
{
    core_->setToolText(control, id, text);
}

void nvo_tooltip::of_set_tip_text(QWidget* control, int id, const QString& text)
{
    // of_update_tip_text passes its text on uncut, so the 255-byte limit holds just for callers
    // who come this way.
    of_update_tip_text(control, id, cutTipText(text, 255, TipCount::Bytes));
}

void nvo_tooltip::of_track_activate(QWidget* control, int id, bool activate) { core_->trackActivate(control, id, activate); }

void nvo_tooltip::of_set_tool_rect(QWidget* control, int id, int left, int top, int right, int bottom)
{
    core_->setToolRect(control, id, fromEdges(left, top, right, bottom));
}

} // namespace ui
