#pragma once
// The rule that tells a card reader's or a scanner's keys from a person's,
// by the keys' own times alone: the window system stamps each key when it
// is pressed, however late the program reads it.
#include <cstdint>

namespace kit::burst {

// Why these numbers: a keyboard-wedge scanner or reader sends its keys a few
// milliseconds apart (at most some 36 ms, even set to its slowest) and ends
// with Enter or Tab; a person seldom presses two keys within 50 ms, and
// never a whole code and Enter so. A key whose time follows the one before
// within kKeyGapMs belongs to the same burst; a burst of at least
// kMinLength code keys ended so by Enter or Tab is a read.
inline constexpr int kKeyGapMs = 50;
inline constexpr int kMinLength = 2;
// A repeated key this soon after the one before is a device's (a key held
// down repeats 25 ms apart or slower).
inline constexpr int kDeviceRepeatMs = 15;

enum class Key {
    Code,  // a key a code may hold
    End,   // Enter, the keypad's Enter or Tab
    Other, // any other key
};

// When a key was pressed: by the window system's clock, or (system false)
// by the program's when the window system gave none. A gap between the two
// clocks is no burst.
struct Stamp {
    std::int64_t ms = 0;
    bool system = true;
};

struct Press {
    Key key = Key::Code;
    Stamp at;
    bool autoRepeat = false; // marked as a key held down
};

// The burst so far: its code keys, and when the last came.
struct State {
    int codeKeys = 0;
    Stamp last;
};

enum class Step {
    Person,    // the key is a person's, and so was any burst before it
    Starts,    // a code key that starts a burst (one before it was a person's)
    Continues, // a code key in the burst
    Read,      // the end key of a read: the burst's code keys are the read
};

// The next key: what it is, the state moved on.
Step step(State& state, const Press& press);

} // namespace kit::burst
