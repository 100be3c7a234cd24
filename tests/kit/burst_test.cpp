// The burst rule by the keys' times alone: which keys are a device's read.
#include "grid/kit/burst.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using kit::burst::Key;
using kit::burst::Press;
using kit::burst::Step;

// One key press of a case. The rows fill it by position, so the order of the fields matters: {'2',
// 50} leaves repeat false and system true, while {'2', 1, false, false} sets both.
struct K {
    char ch; // '\r': an end key (Enter, keypad Enter, Tab), ' ': any other key
    std::int64_t ms;
    bool repeat = false;
    bool system = true; // stamped by the window system
};

// The reads in the keys, each as its code keys.
std::vector<std::string> reads(const std::vector<K>& keys)
{
    std::vector<std::string> out;
    // The state is new for each call, so a burst left open at the end of one case cannot run on
    // into the next.
    kit::burst::State state;
    std::string burst;
    for (const K& k : keys) {
        const Key kind = k.ch == '\r' ? Key::End : k.ch == ' ' ? Key::Other : Key::Code;
        switch (kit::burst::step(state, Press{kind, {k.ms, k.system}, k.repeat})) {
        // Assigned, not appended, so older keys drop out: in the keys at 0, 200, 400 and 405 ms,
        // the '3' at 400 must start afresh for the read to be "34" and not "1234".
        case Step::Starts: burst = std::string(1, k.ch); break;
        case Step::Continues: burst += k.ch; break;
        // The end key is not part of the code. The burst is copied out first and only then cleared
        // by the case below.
        case Step::Read: out.push_back(burst); [[fallthrough]];
        case Step::Person: burst.clear(); break;
        }
    }
    // A burst with no end key yet is not reported.
    return out;
}

TEST(BurstRule, TellsAReadByTheKeysTimes)
{
    using V = std::vector<std::string>;
    // The rows hold the limit from both sides: gaps of 50 ms give "12", a gap of 51 gives nothing.
    // A key repeating every 30 ms is no read although its gaps are short, yet a repeat in the same
    // millisecond as the key before it still counts.
    const struct {
        const char* what;
        std::vector<K> keys;
        V reads;
    } cases[] = {
        {"a reader at 1 ms a key", {{'1', 0}, {'2', 1}, {'3', 2}, {'\r', 3}}, V{"123"}},
        {"a scanner at 36 ms a key", {{'1', 0}, {'2', 36}, {'3', 72}, {'\r', 108}}, V{"123"}},
        {"the widest gap a burst keeps", {{'1', 0}, {'2', 50}, {'\r', 100}}, V{"12"}},
        {"a gap one past it", {{'1', 0}, {'2', 51}, {'\r', 101}}, V{}},
        {"a person at 60 ms a key", {{'1', 0}, {'2', 60}, {'3', 120}, {'\r', 180}}, V{}},
        {"a person's Enter after a fast pair", {{'1', 0}, {'2', 10}, {'\r', 200}}, V{}},
        {"one key and Enter", {{'1', 0}, {'\r', 5}}, V{}},
        {"another key ends the burst", {{'1', 0}, {'2', 5}, {' ', 10}, {'\r', 15}}, V{}},
        {"a person's keys, then a read", {{'1', 0}, {'2', 200}, {'3', 400}, {'4', 405}, {'\r', 410}}, V{"34"}},
        {"two reads", {{'1', 0}, {'2', 5}, {'\r', 10}, {'3', 300}, {'4', 305}, {'\r', 310}}, V{"12", "34"}},
        {"reads back to back", {{'1', 0}, {'2', 5}, {'\r', 10}, {'3', 15}, {'4', 20}, {'\r', 25}}, V{"12", "34"}},
        {"a key held down", {{'0', 0}, {'0', 30, true}, {'0', 60, true}, {'\r', 70}}, V{}},
        {"a device's repeated digit sent at once", {{'1', 0}, {'0', 1}, {'0', 1, true}, {'\r', 2}}, V{"100"}},
        {"times from two clocks", {{'1', 0}, {'2', 1, false, false}, {'\r', 2, false, false}}, V{}},
        {"the program's clock alone", {{'1', 0, false, false}, {'2', 1, false, false}, {'\r', 2, false, false}}, V{"12"}},
        {"a clock gone back", {{'1', 100}, {'2', 90}, {'\r', 95}}, V{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(reads(c.keys), c.reads);
    }
}

} // namespace
