#pragma once
// While a statement steps, the progress window paints from the engine's
// callback; no other statement may start on the connection then. The window
// (runtime, progress.h) marks that time here, where the transaction, which
// needs no screen, can ask.
namespace rt {

bool inStatementCallback();
void setInStatementCallback(bool running);

} // namespace rt
