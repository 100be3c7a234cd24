#pragma once
// File writes that never lose the old file: the new content goes to a
// temporary file beside the target, which then replaces it in one rename.
// File reads that never open the live database. What needs no screen, for
// the database layer (runtime_core); runtime/files.h adds the box and the pictures.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace rt {

// Every file the program writes is its owner's alone (0600): exports,
// receipts and reports carry members' data. These are the only ways it
// writes a file, and a file they replace or add to ends 0600 too. *error,
// on failure, says why in the operator's words (fileErrorText).

// Whether a write the system refused (an errno value) was refused for want
// of room: a full disk, a quota, a file size limit.
bool isDiskFull(int errnum);

// Why a file operation failed: the system's errno value (0 for a refusal of
// the program's own, such as the live database) and its words.
struct FileError {
    int code = 0;
    QString text;
    bool diskFull() const { return isDiskFull(code); }
};

// Writes data to path; returns false (and leaves any old file as it was)
// when the temporary file cannot be written or renamed.
bool writeFileAtomic(const QString& path, const QByteArray& data, FileError* error);
bool writeFileAtomic(const QString& path, const QByteArray& data, QString* error = nullptr);
// Copies src over dst the same way.
bool copyFileAtomic(const QString& src, const QString& dst, QString* error = nullptr);
// Makes a file's content, or a folder's entries (a rename), durable.
bool syncPath(const QString& path);
// Renames from over to, the rename itself on disk too, so that a power cut
// cannot bring the old name back: 0, or the system's errno value.
int renameDurably(const QString& from, const QString& to);
// What becomes of a file the program has written under a temporary name
// beside the one it is meant to take (a backup, an export, the copy kept
// before an upgrade). It takes that name, over whatever is there, only when
// it is whole (written to its end and on the disk, and read to its end where
// it is read first: a copy whose check met a full disk is not) and holds
// no damage found by a reading (rt::stepFault), so
// a good file is never replaced by a lesser one. A damaged one that keeps
// the only trace of what was (a backup of a damaged database) is kept
// beside under a name that says so, never under the name asked for; any
// other goes.
enum class WrittenFate { TakesItsName, KeptAsDamaged, Removed };
WrittenFate fateOfWritten(bool whole, bool damaged, bool keepsTrace);
// The name a damaged copy meant for target is kept under, beside it:
// "<name>损坏-yyyyMMdd-hhmmss.bak", at the moment given.
QString damagedCopyName(const QString& target, const QDateTime& at);
// Whether path names such a kept damaged copy.
bool isKeptDamagedCopy(const QString& path);
// The temporary put where fateOfWritten says, durably: 0, or the system's
// errno value (the temporary then removed). *placed: the name it has now,
// empty when it went.
int placeWritten(const QString& temporary, const QString& target, bool whole, bool damaged, bool keepsTrace,
                 QString* placed = nullptr);
// Appends to a log or receipt file (error.log, err_info.txt, receipt.prn):
// appending never destroys earlier content, so it needs no temporary file.
bool appendFile(const QString& path, const QByteArray& data, QString* error = nullptr);
// The text of a box for a file that could not be saved, naming it and why.
QString saveFailure(const QString& file, const QString& why);
// Why a file operation failed (an errno value), as a short Chinese text.
QString fileErrorText(int errnum);

// The files the program keeps beside it in its current folder, each named
// here once. Every one of them is the program's own (rt::isProgramFile): no
// save and no print writes over one, so a new one is protected by being
// named here.
enum class ProgramFile {
    Database,      // clubmain.db
    Connection,    // database.ini: the connection's user and password
    Setup,         // setup.ini: printers, tools, tips, the maker's site
    Skins,         // content.ini
    CalendarNotes, // calendar.INI
};
QString programFileName(ProgramFile file);
QStringList programFileNames();

// Every file the program reads it opens through these, so that none of them
// opens the live database behind SQLite's back (see isLiveDatabaseFile): such
// a file is refused as if it were missing. The whole content of path into
// *data; false (and *error why) when it is refused or cannot be read.
bool readFileBytes(const QString& path, QByteArray* data, QString* error = nullptr);
// Paths written Windows-style ("pics\new.ico", "\source\client_main\") are
// taken relative to the program's current folder; an absolute path of this
// machine ("/home/desk/photos/a.jpg", as a file chooser names a photo) is
// taken as it is.
QString localPath(const QString& windowsStylePath);
// A file name built from operator input: no folder separators, no control
// characters, nothing that climbs out of the folder it is put in.
QString sanitizeFileName(const QString& name);

// The database files SQLite keeps open in this process. Closing any
// descriptor of a file drops every POSIX lock the process holds on it, and
// without its lock another program takes the database for unused and
// removes its log: so nothing but SQLite may open one of these files or its
// side files (-wal, -shm, -journal), and nothing may write over them.
// Transaction notes its file on connect and disconnect.
void noteLiveDatabase(const QString& file, bool live);
// True for such a file or side file under any name (a link, another spelling).
bool isLiveDatabaseFile(const QString& path);
// What a write to such a file answers, naming path; and a read of one (a
// copy from it, a restore from it).
QString liveDatabaseRefusal(const QString& path);
QString liveDatabaseReadRefusal(const QString& path);

// The file path names once every link in it is followed, made absolute:
// for a dangling link, the file that opening it would create; path itself
// (absolute) for a loop of links.
QString followedPath(const QString& path);

// A new empty file beside target that only its owner can read and write,
// named ".<target's name>.<kind>-<process id>-<random>"; kind is "part" or
// "previous". Empty when it cannot be made (*error says why).
QString createPrivateTemporary(const QString& target, const QString& kind, QString* error = nullptr);
// Removes from folder the temporary files made above (with what was put
// beside them: -journal, -wal, -shm, an upgrade's copy) whose process has
// ended: what a killed backup or restore left; and an upgrade's copy that an
// earlier version left unfinished (its -journal beside it). Answers how many
// files went.
int removeStaleTemporaries(const QString& folder);

} // namespace rt
