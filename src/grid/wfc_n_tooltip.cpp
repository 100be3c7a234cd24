/*
 * Registers controls with a tooltip core and passes on the texts, rectangles, font and tracking
 * calls for them. of_add_tool returns an id, and later calls name a tool by that id together with
 * its control. The wrapper itself remembers just the tracking flag and position; texts and
 * rectangles are read back from the core.
 */
#include "grid/wfc_n_tooltip.h"

#include "runtime/dialogs.h"
#include "ui/tooltip_service.h"

#include <QFont>
#include <QWidget>

namespace grid {

wfc_n_tooltip::wfc_n_tooltip(QObject* parent) : QObject(parent), core_(new ui::TooltipService(this))
{
    core_->createWindow(ui::TooltipService::Look::Plain);
}

wfc_n_tooltip::~wfc_n_tooltip() = default;

int wfc_n_tooltip::of_add_tool(QWidget* control, const QString& text, int)
{
    // A refused tool uses its id up; the rectangle is the control's size now.
    const int id = core_->addTool(control, ui::cutTipText(text, 80, ui::TipCount::Characters));
    if (id < 0) {
        rt::MessageBox(QStringLiteral("Error"), QStringLiteral("Cannot register object in the toolwindow control!"),
                       rt::Icon::StopSign, rt::Buttons::OK, 1);
        return -1;
    }
    // The id is narrowed to a signed 16-bit value, so ids up to 32767 come back unchanged.
    return int(qint16(id));
}

void wfc_n_tooltip::of_relay_event(QWidget* control, const QPoint& pos) { core_->showAt(control, pos); }

void wfc_n_tooltip::of_set_font(const QFont& font) { core_->setFont(font); }

QFont wfc_n_tooltip::font() const { return core_->font(); }

void wfc_n_tooltip::of_track_position(int x, int y)
{
    trackPos_ = QPoint(x, y);
    core_->setTrackPosition(trackPos_);
}

void wfc_n_tooltip::of_update_tip_text(QWidget* control, long id, const QString& text)
{
    core_->setToolText(control, int(id), text);
}

void wfc_n_tooltip::of_set_tip_text(QWidget* control, long id, const QString& text)
{
    of_update_tip_text(control, id, ui::cutTipText(text, 255, ui::TipCount::Characters));
}

void wfc_n_tooltip::of_track_activate(QWidget* control, int id, std::optional<bool> activate)
{
    // A null activate counts as false, and an id the control does not have keeps tracking off; the
    // core is given this result, not the caller's wish.
    tracking_ = activate.value_or(false) && core_->hasTool(control, id);
    core_->trackActivate(control, id, tracking_);
}

void wfc_n_tooltip::of_set_tool_rect(QWidget* control, long id, long left, long top, long right, long bottom)
{
    // right and bottom are exclusive, while QRect's second corner is inclusive: 0, 0, 100, 20
    // gives the corners (0,0) and (99,19), which is 100 by 20 pixels.
    core_->setToolRect(control, int(id), QRect(QPoint(int(left), int(top)), QPoint(int(right) - 1, int(bottom) - 1)));
}

QString wfc_n_tooltip::tipText(QWidget* control, long id) const { return core_->toolText(control, int(id)); }

QRect wfc_n_tooltip::toolRect(QWidget* control, long id) const { return core_->toolRect(control, int(id)); }

QString wfc_n_tooltip::trackedText() const { return tracking_ ? core_->shownText() : QString(); }

} // namespace grid
