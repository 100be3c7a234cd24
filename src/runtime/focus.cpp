#include "runtime/focus.h"

#include <QWidget>

namespace rt {

namespace {

bool takesTab(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy(); }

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

} // namespace rt
