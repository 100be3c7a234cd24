#include "runtime/core/lock_wait.h"

namespace rt {

namespace {
// Others committed this recently: the lock comes free between their units,
// for moments a slow look would miss.
constexpr std::chrono::milliseconds kRecentProgress{100};
} // namespace

LockWaitStep lockWaitStep(const LockWaitFacts& facts)
{
    LockWaitStep step;
    // A wait ends for want of progress, never for its length alone.
    step.giveUp = !facts.longWorkMarked && facts.sinceProgress >= facts.usual;
    if (step.giveUp) return step;
    step.shown = facts.waited >= kLockWaitShownAfter;
    step.claimTurn = facts.waited >= kLockTurnAfter;
    // Looks are quick while the lock may come free any moment: the first
    // moments (another desk's short write) and, holding the turn, while
    // the others commit. Otherwise the holder works on, and the wait
    // costs the machine little.
    const bool soon = facts.waited < kLockTurnAfter || (facts.holdsTurn && facts.sinceProgress < kRecentProgress);
    step.sleep = std::chrono::milliseconds(soon ? 1 : 10);
    return step;
}

} // namespace rt
