#pragma once
// The program's queued calls: work posted to the event loop, which waits
// while database work steps (the progress window lets paints through then,
// and nothing else may run on a connection in the middle of a statement).
#include <functional>

class QObject;

namespace rt {

// Runs fn from the event loop, as a queued call does, unless context is gone
// by then; after ms milliseconds when ms > 0. A call that comes due while
// database work is under way waits until that work is over. The program's
// timers and posted work go through here (or through postEvent).
void callLater(QObject* context, std::function<void()> fn, int ms = 0);

// Held for the time of one database work: calls that come due meanwhile, and
// socket notifiers' activations, wait; once the last hold ends they go to the
// event loop in the order they came.
class QueuedCallsHeld {
public:
    QueuedCallsHeld();
    ~QueuedCallsHeld();
    QueuedCallsHeld(const QueuedCallsHeld&) = delete;
    QueuedCallsHeld& operator=(const QueuedCallsHeld&) = delete;
    // True while any hold is in place.
    static bool any();
};

} // namespace rt
