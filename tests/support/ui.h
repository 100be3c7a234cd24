#pragma once
// Driving windows as the operator does: find a control by its name, type,
// press, and answer response windows.
#include "support/database_test.h" // openTransaction

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

namespace rt {
class Window;
}

namespace testing_support {

QWidget* control(QWidget* window, const QString& name); // fails the test when missing
template <class T> T* control(QWidget* window, const QString& name) { return qobject_cast<T*>(control(window, name)); }
// Replaces the text of an edit, a combo box's current text or a spin box's value.
void type(QWidget* window, const QString& name, const QString& text);
void press(QWidget* window, const QString& name);
// Return typed into a control: it goes where the key goes (the control, then
// its window).
void pressEnter(QWidget* window, const QString& name);
QString textOf(QWidget* window, const QString& name);
// Where Tab goes from a control: the next one in the focus chain that takes it.
QWidget* nextTabStop(QWidget* from);

// An operator action (a press, a typed Enter, a menu command) runs through
// here: when it returns, nothing may stay open in the shared transaction,
// neither a pending write nor a read (openTransaction). Nested actions
// (inside a response window) are checked with the outermost one.
void operatorAction(const QString& what, const std::function<void()>& action);

// Whether a label shows its text whole where it stands: shown, inside its
// window, as tall as its text's lines at its width, and clear of those
// of the window's controls named in others that it shows.
::testing::AssertionResult showsWholeText(QWidget* label, const QStringList& others = {});

// Answers the next response windows, one handler each, in order; a response
// window that opens with no handler left fails the test and is closed.
void onResponse(std::function<void(rt::Window*)> handler);
// Every response window that opens from now on fails the test and is
// closed, instead of waiting for an answer nobody gives.
void failOnResponse();
void clearResponses();

} // namespace testing_support
