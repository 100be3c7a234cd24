/*
 * Makes a control built of several widgets act as one in the Tab order, and tells when the person
 * has left a field. The order is read from Qt's focus chain, a ring through the whole top-level
 * window, so the walks here end on coming back to their start and must sort out which widgets
 * belong. The watch on a line edit uses the same notion of a window to judge where the focus went.
 */
#include "runtime/focus.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QWidget>

namespace rt {

namespace {

// A widget with a focus proxy passes the focus on, so only the proxy itself counts as a stop.
bool takesTab(const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy(); }

// The window (a sheet of the frame included) whose Tab order w is in.
QWidget* tabScope(QWidget* w)
{
    if (!w) return nullptr;
    while (w->parentWidget() && !w->isWindow() && w->windowType() != Qt::SubWindow) w = w->parentWidget();
    // A sheet is not a window to Qt, hence the separate SubWindow test; without it all sheets of a
    // frame would share one scope.
    return w;
}

class LeaveWatch : public QObject {
public:
    LeaveWatch(QLineEdit* edit, std::function<void()> react) : QObject(edit), react_(std::move(react))
    {
        // The watch is a child of the edit, so it lasts as long as the edit and needs no other
        // owner.
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::returnPressed, this, [this] { react_(); });
    }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::FocusOut && leftWithinWindow(static_cast<QWidget*>(watched))) react_();
        return false;
    }

private:
    std::function<void()> react_;
};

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
            // previous carries over from one control to the next: parts a1, a2 and then b are
            // linked a1 to a2 and a2 to b. A control without stops is passed over.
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
        // Visibility is asked relative to the scope, so a stop counts even while the window itself
        // is not yet shown.
        if (!takesTab(w) || !w->isEnabled() || !w->isVisibleTo(scope)) continue;
        w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

bool leftWithinWindow(const QWidget* control)
{
    if (!control || QApplication::activePopupWidget()) return false;
    // Already the new holder when FocusOut arrives; null when the keyboard has left the program.
    QWidget* to = QApplication::focusWidget();
    if (!to) return false;
    // Enter keeps the focus where it is; a Tab or a click moves it inside.
    QWidget* scope = tabScope(const_cast<QWidget*>(control));
    return scope->isVisible() && tabScope(to) == scope;
}

void whenLeft(QLineEdit* edit, std::function<void()> react)
{
    if (edit) new LeaveWatch(edit, std::move(react));
}

} // namespace rt
