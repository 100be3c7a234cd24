#pragma once
// What the engine would do with the log files left beside a database file,
// read from their bytes without the engine: a copy of the file alone must
// not stand for data that the engine would read otherwise.
#include <QString>

namespace rt {

// Whether the rollback journal at path is one the engine takes for left by
// a writer in the middle of a change: not empty, and its header written (a
// journal not yet synced, or one ended by a commit, starts with zeros).
// Nothing in the files can prove such a journal complete. problem is set
// when it cannot be read at all.
bool journalIsHot(const QString& path, QString* problem);

// Whether the write-ahead log at path holds frames the engine would apply:
// a valid header and a chain of frames with its salts and checksums up to a
// commit frame. problem is set when the log cannot be read at all.
bool walHoldsCommits(const QString& path, QString* problem);

} // namespace rt
