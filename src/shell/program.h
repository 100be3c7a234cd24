#pragma once
// What the shell's windows share: the frame's caption and the way a fatal
// error ends the program.
#include <QString>
#include <functional>

namespace shell {

// The main frame's caption (the tips window finds the frame by it).
QString frameTitle();

// Ends the program at once, asking nothing: the login's and the frame's
// fatal errors. Tests install a handler instead of ending the test program.
void endProgram();
void setEndProgramHandler(std::function<void()> handler);
bool programEnding();

// One operation-log row with the current operator's name, committed at
// once so that no later rollback of another window can take it away. A
// failed write is rolled back and reported as false; it never stops the
// command that wrote it.
bool logOperation(const QString& operation);

} // namespace shell
