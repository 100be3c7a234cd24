#pragma once
// The Tab order of a window's controls. Qt orders widgets that take the
// focus themselves; a grid or a period picker takes none, its parts do (a
// grid's view, a form's editors, the picker's fields). Here a control stands
// for its parts, so a window's order of controls holds for them too.
#include <QList>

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

} // namespace rt
