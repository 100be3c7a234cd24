#pragma once
// The live database's indexes read against their rows behind the operator's
// work, and the mend of one that lacks rows: under the write lock only its
// rebuild runs, once a look at rows it lacked shows it still lacks one.
#include "runtime/core/index_check.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

class QThread;

namespace rt {

class WorkShown;

// What a reading of the live database's indexes found: the tables whose
// indexes lacked rows or ran out of order (lacking), those of them whose
// indexes were built again from the rows (nothing lost), why that could not
// be done, and what is damaged.
struct LiveIndexes {
    QStringList lacking;
    QStringList mended;
    QString notMended;
    QString damage;
};

// Every index of the live database at file read against its rows, in short
// reads while other desks go on writing; rows written past the triggers
// brought to the rules first, in short steps (rt::bringToRulesInSteps). The indexes that
// lack rows of their table are built again (mendLiveIndexes). Ends early,
// finding nothing, once *stop is set.
// brought (when given) is called once the rows are brought to the rules
// (or found to need nothing, or left for a backup), before the indexes are
// read, unless stopped first.
LiveIndexes checkLiveIndexes(const QString& file, const std::atomic<bool>* stop = nullptr,
                             const std::function<void()>& brought = {});

// The indexes of the live database at file that a reading found to lack
// rows of tables built again from the rows. Those tables are read first,
// with no lock (unless known holds that reading); then, under the write
// lock, the rows each index to mend lacked (some of them) are looked up in
// it again, and it is built again while it still lacks one: the only work
// that holds the other desks, whose writes wait for it (mendUnderWay). One
// desk mends at a time; one that comes second finds the index whole and
// counts it mended. *mended:
// the tables whose indexes are whole; *damage: what the reading found
// damaged, which nothing here mends. Empty when nothing failed; else why.
// Once *stop is set (a close), it stops, in its wait for another's mend
// too, and says nothing.
QString mendLiveIndexes(const QString& file, const QStringList& tables, QStringList* mended, QList<IndexDamage>* damage,
                        WorkShown* shown, const IndexFindings* known = nullptr, const std::atomic<bool>* stop = nullptr);

// Whether a desk's write that has waited its usual time for file's write
// lock waits on: another desk (or this one's own check) holds it to build an
// index again, or brings rows to the rules in short steps.
bool mendUnderWay(const QString& file);

// A mark held while it lives (held()); the program's own work on the file
// reads it.
class HeldMark {
public:
    class Impl;
    explicit HeldMark(std::unique_ptr<Impl> impl);
    ~HeldMark();
    HeldMark(HeldMark&&) = default;
    bool held() const;

private:
    std::unique_ptr<Impl> impl_;
};
// Held by 数据备份 and 数据恢复 from their start: the reading behind a
// start (this desk's or another's) stops at its next step, leaving the
// lock to them; the next start goes on with it.
HeldMark copyUnderWay(const QString& file);

// Tests see what runs under a mend's write lock, and under the reading's
// steps: each statement, as it runs. Empty removes the hook.
void setMendLockHook(std::function<void(const QByteArray&)> hook);
// Benches see how long each step of the reading held the write lock.
void setReadingHoldHook(std::function<void(std::chrono::nanoseconds)> hook);

// checkLiveIndexes on a thread of its own at the lowest priority, begun at
// once; done gets what it found on that thread, to hand on to the screen's
// (rt::callLater), unless stopped first, and brought (when given) is called
// there once the rows are brought to the rules. Destroyed, it stops the
// reading and waits for its thread.
class LiveCheck {
public:
    LiveCheck(const QString& file, std::function<void(const LiveIndexes&)> done, std::function<void()> brought = {});
    ~LiveCheck();
    LiveCheck(const LiveCheck&) = delete;
    LiveCheck& operator=(const LiveCheck&) = delete;
    // Whether its thread still reads.
    bool running() const;

private:
    std::atomic<bool> stop_{false};
    std::unique_ptr<QThread> thread_;
};

} // namespace rt
