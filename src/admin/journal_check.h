#pragma once
// What the engine would do with the log files left beside a database file,
// read from their bytes without the engine: a copy of the file alone must
// not stand for data that the engine would read otherwise.
#include <QString>

namespace admin {

struct JournalCheck {
    bool hot = false; // the engine rolls it back when it first reads the file
    QString problem;  // why it cannot be rolled back whole; empty when it can
};

// The rollback journal at path. A journal the engine ignores (empty, or
// with the header a writer leaves before the journal is synced) is not hot.
// A hot one is rolled back whole only when every page record its headers
// promise is there with a valid checksum; the engine stops silently at the
// first missing or broken record and leaves the rest of the dead writer's
// pages in the file.
JournalCheck checkJournal(const QString& path);

// Whether the write-ahead log at path holds frames the engine would apply:
// a valid header and a chain of frames with its salts and checksums up to a
// commit frame. problem is set when the log cannot be read at all.
bool walHoldsCommits(const QString& path, QString* problem);

} // namespace admin
