#include "grid/kit/burst.h"

namespace kit::burst {

Step step(State& state, const Press& press)
{
    const bool inBurst = state.codeKeys > 0;
    const std::int64_t gap = inBurst && state.last.system == press.at.system ? press.at.ms - state.last.ms : -1;
    const bool follows = gap >= 0 && gap <= kKeyGapMs;
    // A key held down repeats as fast as a scanner types, and a scanner
    // never holds one. But the window system also marks a key as repeated
    // when its release and the next press of the same key share a time, as
    // a device's keys sent at once do; a held key repeats far more slowly.
    if (press.autoRepeat && !(gap >= 0 && gap <= kDeviceRepeatMs)) {
        state = {};
        return Step::Person;
    }
    switch (press.key) {
    case Key::Code:
        if (follows) {
            ++state.codeKeys;
            state.last = press.at;
            return Step::Continues;
        }
        state = {1, press.at};
        return Step::Starts;
    case Key::End:
        if (follows && state.codeKeys >= kMinLength) {
            state = {};
            return Step::Read;
        }
        break;
    case Key::Other: break;
    }
    state = {};
    return Step::Person;
}

} // namespace kit::burst
