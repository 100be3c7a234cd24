#pragma once
// The live database stays on this computer's own disk: the engine's locks
// and its write-ahead log hold between the programs of one computer only,
// so two computers writing one file over a network file system can damage
// it. Backups may lie anywhere; only the live file is checked.
#include <QString>
#include <QStringView>
#include <functional>

namespace rt {

// Whether a file system of this type (as /proc/self/mountinfo names it:
// "ext4", "cifs", "fuse.sshfs") keeps its data on another computer. An
// unknown type is taken as local.
bool isNetworkFileSystem(QStringView type);
// The type named by a statfs() f_type magic number, for the file systems
// that keep their data elsewhere ("nfs", "cifs" …); empty for any other.
QString fileSystemOfMagic(quint64 magic);

// The type mountinfo (the text of /proc/self/mountinfo) gives the mount an
// absolute path lies under: the longest mount point that holds it, the
// last mounted of two alike; empty when none does.
QString mountTypeIn(const QByteArray& mountinfo, const QString& path);
// The type of the file system folder lies on: mountinfo's name for its
// mount, or a network type its statfs() magic names; empty when neither
// tells.
QString fileSystemTypeOf(const QString& folder);
// Replaces fileSystemTypeOf for tests (an empty function restores it).
void setFileSystemTypeHook(std::function<QString(const QString& folder)> hook);

// Why the live database file cannot be used where it lies (a network file
// system), with what to do; empty when it lies on a local disk.
QString notOnLocalDisk(const QString& file);

} // namespace rt
