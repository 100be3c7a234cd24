#include "grid/wfc_n_tooltip.h"

#include "runtime/dialogs.h"
#include "runtime/units.h"

#include <QEvent>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

namespace grid {

wfc_n_tooltip::wfc_n_tooltip(QObject* parent) : QObject(parent), font_(QToolTip::font()) {}

wfc_n_tooltip::~wfc_n_tooltip()
{
    // The tips go with the service.
    for (const Tool& t : tools_)
        if (t.control) t.control->removeEventFilter(this);
    if (tracking_) QToolTip::hideText();
}

wfc_n_tooltip::Tool* wfc_n_tooltip::find(QWidget* control, long id)
{
    for (Tool& t : tools_)
        if (t.control == control && t.id == id) return &t;
    return nullptr;
}

const wfc_n_tooltip::Tool* wfc_n_tooltip::find(QWidget* control, long id) const
{
    return const_cast<wfc_n_tooltip*>(this)->find(control, id);
}

int wfc_n_tooltip::of_add_tool(QWidget* control, const QString& text, int flags)
{
    const long id = il_next_tool_id++;   // a refused tool uses its id up
    if (!control) {
        rt::MessageBox(QStringLiteral("Error"), QStringLiteral("Cannot register object in the toolwindow control!"),
                       rt::Icon::StopSign, rt::Buttons::OK, 1);
        return -1;
    }
    // The rectangle is the control's size now; later size changes need of_set_tool_rect.
    tools_.append({control, id, text.left(80), QRect(0, 0, control->width(), control->height()), flags});
    control->installEventFilter(this);
    return int(qint16(id));
}

void wfc_n_tooltip::of_relay_event(QWidget* control, const QPoint& pos)
{
    for (const Tool& t : tools_) {
        if (t.control == control && t.rect.contains(pos)) {
            QToolTip::setFont(font_);
            QToolTip::showText(control->mapToGlobal(pos), t.text, control, t.rect);
            return;
        }
    }
}

void wfc_n_tooltip::of_set_font(const QFont& font) { font_ = font; }

void wfc_n_tooltip::of_track_position(int x, int y)
{
    trackPos_ = QPoint(x, y);
    if (tracking_) showTracked();
}

void wfc_n_tooltip::of_update_tip_text(QWidget* control, long id, const QString& text)
{
    if (Tool* t = find(control, id)) t->text = text;
    if (tracking_ && trackControl_ == control && trackId_ == id) showTracked();
}

void wfc_n_tooltip::of_set_tip_text(QWidget* control, long id, const QString& text)
{
    of_update_tip_text(control, id, text.left(255));
}

void wfc_n_tooltip::of_track_activate(QWidget* control, int id, std::optional<bool> activate)
{
    tracking_ = activate.value_or(false) && find(control, id);
    trackControl_ = control;
    trackId_ = id;
    if (tracking_) showTracked();
    else QToolTip::hideText();
}

void wfc_n_tooltip::of_set_tool_rect(QWidget* control, long id, long left, long top, long right, long bottom)
{
    if (Tool* t = find(control, id)) t->rect = QRect(QPoint(int(left), int(top)), QPoint(int(right) - 1, int(bottom) - 1));
}

QString wfc_n_tooltip::tipText(QWidget* control, long id) const
{
    const Tool* t = find(control, id);
    return t ? t->text : QString();
}

QRect wfc_n_tooltip::toolRect(QWidget* control, long id) const
{
    const Tool* t = find(control, id);
    return t ? t->rect : QRect();
}

QString wfc_n_tooltip::trackedText() const
{
    if (!tracking_) return QString();
    const Tool* t = find(trackControl_, trackId_);
    return t ? t->text : QString();
}

void wfc_n_tooltip::showTracked()
{
    const Tool* t = find(trackControl_, trackId_);
    if (!t || !t->control) return;
    QToolTip::setFont(font_);
    QToolTip::showText(trackPos_, t->text, t->control);
}

bool wfc_n_tooltip::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* w = qobject_cast<QWidget*>(watched);
        const QPoint pos = static_cast<QHelpEvent*>(e)->pos();
        for (const Tool& t : tools_) {
            if (t.control == w && t.rect.contains(pos)) {
                of_relay_event(w, pos);
                return true;
            }
        }
    }
    return false;
}

} // namespace grid
