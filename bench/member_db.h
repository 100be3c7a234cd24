#pragma once
// A copy of the delivered database with a table of 100,000 member-like rows
// (fewer at a smaller CLUBMAIN_BENCH_SCALE), a transaction of the layer on
// it and a raw connection beside it.
#include <QString>

namespace rt {
class DataCore;
class Transaction;
} // namespace rt

namespace benchmark {
class State;
}

namespace bench {

class RawDb;

int memberCount(); // 100,000 scaled
inline constexpr const char* kMemberColumns =
    "card_no, name, sex, phone, balance, points, card_type, state, opened, address, visited, rate";

// Built on first use; empty when it could not be (memberError() tells why).
QString memberDatabase();
QString memberError();
rt::Transaction& layer(); // connected to it (SQLErrText tells why not)
RawDb& raw();             // the raw baseline's connection to it
QString cardNo(int i);    // "C00000042"
// Whether the fixture, the layer and the raw connection are ready; when
// not, the benchmark is skipped with the reason.
bool memberReady(benchmark::State& state);

// The member cards of the same database, memberCount() of them, numbered
// as cardNo(i) with every column the member list shows filled (a tenth
// reported lost, every other without a referrer), added on first use.
// memberCardName(i) is the member name of card i; each name is another's.
bool memberCardsReady(benchmark::State& state);
QString memberCardName(int i);

// Appends rows to a report grid with the columns card_no, name, sex, phone,
// balance, points, card_type and opened, without redrawing in between.
void fillMemberReport(rt::DataCore& grid, int rows);

} // namespace bench
