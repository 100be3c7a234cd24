#include "runtime/focus.h"

#include <QWidget>

namespace rt {

namespace {

bool takesTab(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy(); }

// The window (a sheet of the frame included) whose Tab order w is in.
QWidget* tabScope(QWidget* w)
{
    while (w->parentWidget() && !w->isWindow() && w->windowType() != Qt::SubWindow) w = w->parentWidget();
    return w;
}

} // namespace

QList<QWidget*> tabStops(QWidget* control)
{
    if (!control) return {};
    QList<QWidget*> parts;
    if (takesTab(control)) parts << control;
    for (QWidget* w = control->nextInFocusChain(); w && w != control; w = w->nextInFocusChain())
        if (control->isAncestorOf(w) && takesTab(w)) parts << w;
    return parts;
}

void setTabOrder(const QList<QWidget*>& controls)
{
    QWidget* previous = nullptr;
    for (QWidget* control : controls) {
        // Each part goes alone: Qt moves a widget without its children.
        for (QWidget* part : tabStops(control)) {
            if (previous) QWidget::setTabOrder(previous, part);
            previous = part;
        }
    }
}

bool focusPast(QWidget* from, QWidget* control, bool forward)
{
    if (!from || !control) return false;
    QWidget* scope = tabScope(control);
    for (QWidget* w = forward ? from->nextInFocusChain() : from->previousInFocusChain(); w && w != from;
         w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (w == control || control->isAncestorOf(w) || !scope->isAncestorOf(w)) continue;
        if (!takesTab(w) || !w->isEnabled() || !w->isVisibleTo(scope)) continue;
        w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

} // namespace rt
