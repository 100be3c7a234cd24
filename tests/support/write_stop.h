#pragma once
// Stops a process at a chosen write of the database engine into one file,
// for a test of what a kill or a power cut at that moment leaves: the
// program's own code runs unchanged, through the engine's file layer.
#include <QString>
#include <functional>

namespace testing_support {

// From now on every connection opened in this process goes through a layer
// that counts the engine's writes into file (the path of a database or of
// its -wal); before the nth one it calls at(), which may kill the process
// or hold it while another looks. armWrites(n) counts from zero again.
void stopAtWrite(const QString& file, int nth, std::function<void()> at);
void armWrites(int nth);
// The writes counted into the file since the layer was armed.
int writesSeen();
// While full, every write into file fails as on a full disk (the engine
// hears SQLITE_FULL); connections opened after the first call go through
// the layer.
void setDiskFull(const QString& file, bool full);
// From now on (connections opened after the call) the engine's writes and
// flushes into database and its log are noted in order, from any thread:
// 'w' and 's' for the database file, 'W' and 'S' for its log. Each call
// starts the trace again.
void traceWrites(const QString& database);
QByteArray writesTraced();

// From now on (connections opened after the call) the engine's calls into
// every file whose name holds marker (a copy's temporary name, its journal
// with it) fail from the nth on with rc, as a disk that filled or broke
// stays so: of the kinds named, 'w' writes, 's' flushes, 't' truncations,
// 'r' reads. Such a file is read through the engine's reads alone (no
// memory map), so that each read is counted. nth 0 fails none: it counts.
void failFileCalls(const QString& marker, const QByteArray& kinds, int nth, int rc);
// The calls of those kinds counted since failFileCalls.
int fileCallsSeen();

} // namespace testing_support
