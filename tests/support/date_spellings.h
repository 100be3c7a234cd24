#pragma once
// Dates as earlier versions, other programs and hand edits stored them that
// the engine's date() and datetime() read, each with the moment they read
// (datetime(x, '+0 days')): what the program reads and stores for it.
namespace testing_support {

struct DateSpelling {
    const char* stored;
    const char* reading;
};

inline constexpr DateSpelling kEngineSpellings[] = {
    {"2026-03-05T10:00:00Z", "2026-03-05 10:00:00"},
    {"2026-03-05 24:00:00", "2026-03-06 00:00:00"},
    {"2026-03-05 24:30", "2026-03-06 00:30:00"},
    {"2026-03-05T10:00:00.123456", "2026-03-05 10:00:00"},
    {"2026-03-05 10:00:00.9996", "2026-03-05 10:00:01"},
    {"2026-03-05 23:59:59.9995", "2026-03-06 00:00:00"},
    {"2026-03-05 10:00:00.5Z", "2026-03-05 10:00:00"},
    {"2026-03-05 10:00:00+08:00", "2026-03-05 02:00:00"},
    {"2026-03-05T01:30-02:30", "2026-03-05 04:00:00"},
    {"2026-03-05T00:30:00+14:00", "2026-03-04 10:30:00"},
    {"2026-03-05 10:00:00 z ", "2026-03-05 10:00:00"},
    {"2026-03-05TT10:00", "2026-03-05 10:00:00"},
    {"2026-03-05 T 10:00", "2026-03-05 10:00:00"},
    {"2026-03-0510:00", "2026-03-05 10:00:00"},
    {"2461104.5", "2026-03-05 00:00:00"},
};

} // namespace testing_support
