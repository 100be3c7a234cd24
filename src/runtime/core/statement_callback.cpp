/*
 * A plain flag shared process-wide, not a count: one false clears it.
 */
#include "runtime/core/statement_callback.h"

namespace rt {

namespace {
bool callbackRunning = false;
} // namespace

bool inStatementCallback() { return callbackRunning; }

void setInStatementCallback(bool running) { callbackRunning = running; }

} // namespace rt
