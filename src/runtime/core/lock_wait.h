#pragma once
// How a desk's statement waits for another's write lock: the rule, from what
// the wait has seen, with no clock or file read of its own.
#include <chrono>

namespace rt {

// What a wait knows at a look at the lock.
struct LockWaitFacts {
    // Since the statement first met the lock.
    std::chrono::milliseconds waited{0};
    // Since the wait last saw another desk's write go through (since it
    // began, when it saw none): while others commit it waits its turn.
    std::chrono::milliseconds sinceProgress{0};
    // The program's own long work on the file holds its mark beside it (a
    // mend's rebuild): the wait lasts as long as the work.
    bool longWorkMarked = false;
    // This wait holds the turn: the other desks let it in next.
    bool holdsTurn = false;
    // How long a wait that sees no write go through lasts.
    std::chrono::milliseconds usual{10000};
};

// What the wait does next.
struct LockWaitStep {
    bool giveUp = false;
    // Long enough to be shown (the progress window).
    bool shown = false;
    // Long enough to ask for the turn.
    bool claimTurn = false;
    // Until the next look.
    std::chrono::milliseconds sleep{1};
};

// A wait longer than another desk's ordinary write is shown.
constexpr std::chrono::milliseconds kLockWaitShownAfter{300};
// A wait that has lost the lock this long to the others asks for its turn.
constexpr std::chrono::milliseconds kLockTurnAfter{20};

LockWaitStep lockWaitStep(const LockWaitFacts& facts);

} // namespace rt
