#pragma once
// Keys as the operator presses them: on the widget with the focus, in a
// window made active as a click on it makes it.
#include <QString>
#include <QStringList>
#include <Qt>

class QLineEdit;
class QWidget;

namespace testing_support {

// The window active, with the focus where it puts it; false when it does
// not become active.
bool activate(QWidget* window);
// A key pressed and released on the widget with the focus.
void keyOnFocus(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The same as the window system hands it over: to the active window, whose
// shortcuts see it first; a modifier is pressed before the key and let go
// after it.
void keyFromWindowSystem(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Text typed key by key on the widget with the focus (a character outside
// ASCII as an input method hands it over).
void textOnFocus(const QString& text);
// The same at a person's pace, for the desks that tell a scanner's keys from
// a person's, then key (none: 0): each key stamped by the window system
// kPersonsGapMs after the one before, well above the gaps a scanner leaves,
// and so is the next key stamped; nothing waits.
void textByHand(const QString& text, int key = 0);
inline constexpr int kPersonsGapMs = 120;
// A code and Enter as a scanner sends them to the widget with the focus:
// stamped by the window system 5 ms apart, however slowly the program
// takes them in.
void scanOnFocus(const QString& code);
// Keys as a device or a person sends them, through the event loop: each
// pressed and let go on the widget with the focus at that moment, stamped
// as the window system stamps a device's keys (gapMs apart, however loaded
// the machine), the program running for gapMs before the next (its timers
// fire, a cell's editor opens, a box comes up). '\r' is Enter, '\t' Tab.
void keysAtPace(const QString& keys, int gapMs);
// The same with the program kept busy for busyMs just before the key at
// index at (a receipt printing, another program): the keys the device sends
// meanwhile wait in the window system's queue with their own times and
// reach the program one right after the other, after the timers that ran
// out meanwhile.
void keysAtPaceBusy(const QString& keys, int gapMs, int at, int busyMs);
// The program running for ms, as between two keys.
void runFor(int ms);
// A click into an edit past its text, where the operator points at it.
void clickPastText(QLineEdit* edit);
// A click into an edit where its cursor would stand at position (between
// the characters before and after it); false when no place of the edit is.
bool clickAtPosition(QLineEdit* edit, int position);
// The mouse pressed where the cursor would stand at from, dragged to to and
// let go there; false when no place of the edit is either.
bool dragAcross(QLineEdit* edit, int from, int to);
// Tab (backward: Shift+Tab) pressed on the widget with the focus, in window
// made active, until the focus is back in the control it started in or
// presses ran out: the controls it stopped in, in turn, first and last the
// one it started in. A control is named by the window's child that holds it
// (a grid for its view and editors, a picker for its fields), "-" where the
// focus left the window.
QStringList tabRound(QWidget* window, bool backward = false, int presses = 60);

} // namespace testing_support
