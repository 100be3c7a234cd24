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

// b right after a in the chain. Qt would put a control's proxy in its
// place and leave the control where it stood, a stop out of order.
void link(QWidget* a, QWidget* b)
{
    QWidget* proxyA = a->focusProxy();
    QWidget* proxyB = b->focusProxy();
    if (proxyA) a->setFocusProxy(nullptr);
    if (proxyB) b->setFocusProxy(nullptr);
    QWidget::setTabOrder(a, b);
    if (proxyA) a->setFocusProxy(proxyA);
    if (proxyB) b->setFocusProxy(proxyB);
}

} // namespace

QList<QWidget*> tabStops(QWidget* control)
{
    if (!control) return {};
    QList<QWidget*> parts;
    // A control that hands its focus on (a grid to its view) is a stop of
    // Qt's Tab too, where it stands in the chain: it goes first.
    if (takesTab(control) || control->focusProxy()) parts << control;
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
            if (previous) link(previous, part);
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
