/*
 * Forwards tool and tracking calls to the TooltipService it owns, cutting texts to a byte limit
 * and turning edge coordinates into a QRect on the way.
 */
#include "ui/nvo_tooltips.h"

#include "ui/tooltip_service.h"

#include <QRect>
#include <QWidget>

namespace ui {

nvo_tooltips::nvo_tooltips() : service_(std::make_unique<TooltipService>())
{
    service_->createWindow(TooltipService::Look::Plain);
}

// Defaulted here because the header only forward-declares TooltipService, and unique_ptr needs the
// complete type to delete it.
nvo_tooltips::~nvo_tooltips() = default;

std::shared_ptr<nvo_tooltips> nvo_tooltips::shared()
{
    // Weak, so this static keeps nothing alive: once the last holder lets go, the next call builds
    // a new instance.
    static std::weak_ptr<nvo_tooltips> instance;
    std::shared_ptr<nvo_tooltips> held = instance.lock();
    if (!held) {
        held = std::make_shared<nvo_tooltips>();
        instance = held;
    }
    return held;
}

int nvo_tooltips::of_add_tool(QWidget* control, const QString& text, int flags)
{
    return service_->addTool(control, cutTipText(text, 80, TipCount::Bytes), QRect(), flags);
}

void nvo_tooltips::of_set_tip_text(QWidget* control, int id, const QString& text)
{
    service_->setToolText(control, id, cutTipText(text, 255, TipCount::Bytes));
}

void nvo_tooltips::of_set_tool_rect(QWidget* control, int id, int left, int top, int right, int bottom)
{
    // QRect takes its bottom right corner as inclusive, hence the -1: left 10 and right 50 give a
    // width of 40.
    service_->setToolRect(control, id, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
}

void nvo_tooltips::of_track_activate(QWidget* control, int id, bool activate)
{
    service_->trackActivate(control, id, activate);
}

void nvo_tooltips::of_track_position(int x, int y) { service_->setTrackPosition(QPoint(x, y)); }

void nvo_tooltips::of_set_font(const QFont& font) { service_->setFont(font); }

} // namespace ui
