#pragma once
// The Tab order of a window's controls. Qt orders widgets that take the
// focus themselves; a grid or a period picker takes none, its parts do (a
// grid's view, a form's editors, the picker's fields). Here a control stands
// for its parts, so a window's order of controls holds for them too.
#include <QList>
#include <functional>

class QLineEdit;
class QWidget;

namespace rt {

// Where Tab stops in control: itself when it takes the focus, then its
// parts that do, in the order Tab reaches them now.
QList<QWidget*> tabStops(QWidget* control);

// Tab goes through the controls in this order, each with all its parts.
void setTabOrder(const QList<QWidget*>& controls);

// Tab (forward) or Shift+Tab out of control: the focus goes to the nearest
// stop of the window's Tab order that is not a part of it, looking from its
// part from. False, the focus where it was, when the window has none.
bool focusPast(QWidget* from, QWidget* control, bool forward);

// Whether the person left control for another control of its own window, or
// confirmed it with Enter: asked as the focus leaves it. Another window
// taking the keyboard (a menu command's window, a box), the window hidden or
// closing, or a menu opened over it, is no leaving.
bool leftWithinWindow(const QWidget* control);

// Runs react on Enter in edit and each time the person leaves it for
// another control of its window (leftWithinWindow). Unlike editingFinished,
// the keyboard going to another window neither runs it nor uses up the
// change: the check on leaving still runs when the person moves on.
void whenLeft(QLineEdit* edit, std::function<void()> react);

} // namespace rt
