/*
 * Answers questions about files, mounted volumes, the user and the machine, and does small jobs
 * such as copying, pinging and arithmetic, on top of Qt, POSIX calls and the runtime's own
 * functions. Path arguments are brought to forward slashes first, and the file functions lean on
 * each other: a move, copy or rename starts with of_file_accessible(), and the attribute functions
 * share attributesOf(). The drive queries go through volumeOf() and driveTypeOf(). Failure shows
 * only in the return value: false, a null text, an invalid date, -1 or NaN. The ping runner and
 * the table of held lock files are function statics, so all instances share them.
 */
#include "shell/common/nvo_public_function.h"

#include "runtime/dialogs.h"
#include "runtime/external.h"
#include "runtime/files.h"
#include "runtime/core/globals.h"
#include "shell/common/arithmetic.h"
#include "runtime/centring.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QSysInfo>
#include <QWidget>

#include <arpa/inet.h>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <pwd.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace shell {

namespace {

// Each value is one bit, so they add up without clashing: a hidden, read-only folder is 1 + 2 + 16
// = 19. attributesOf() does not report kSystem or kArchive; they are here so that requests for
// them can be recognised and refused.
constexpr uint kReadOnly = 1, kHidden = 2, kSystem = 4, kDirectory = 16, kArchive = 32;

// Every backslash becomes a slash, so a Linux file whose name really contains a backslash cannot
// be reached through these functions.
QString norm(const QString& path) { return QString(path).replace(QLatin1Char('\\'), QLatin1Char('/')); }
bool isAbsolute(const QString& path) { return path.startsWith(QLatin1Char('/')); }
// Keeps the closing slash: "/a/b.txt" gives "/a/" here and "b.txt" from fileNamePart(). Without a
// slash lastIndexOf() gives -1, the length becomes 0, and the whole text counts as the file name.
QString folderPart(const QString& path) { return path.left(path.lastIndexOf(QLatin1Char('/')) + 1); }
QString fileNamePart(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1); }
// QFileInfo::exists() follows links and is false for a link whose target is gone. The second test
// makes such a link count as an occupied name too.
bool existsAtAll(const QString& path)
{
    const QFileInfo fi(path);
    return fi.exists() || fi.isSymLink();
}

// The Windows attribute bits as far as they mean something here.
std::optional<uint> attributesOf(const QString& path)
{
    const QFileInfo fi(norm(path));
    if (path.isEmpty() || !fi.exists()) return std::nullopt;
    uint a = 0;
    // Looks at the owner's write bit, whoever runs the program, so it tells how the file is marked
    // and not whether this process could write it.
    if (!(fi.permissions() & QFile::WriteOwner)) a |= kReadOnly;
    const QString name = fi.fileName();
    if (name.startsWith(QLatin1Char('.')) && name != QLatin1String(".") && name != QLatin1String("..")) a |= kHidden;
    if (fi.isDir()) a |= kDirectory;
    return a;
}

// Null means "no result" to callers, so an empty answer is turned into null where it signals
// failure. emptyNotNull() does the reverse where an empty answer is valid, such as a volume
// without a label.
QString nullIfEmpty(const QString& s) { return s.isEmpty() ? QString() : s; }
QString emptyNotNull(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

std::optional<QStorageInfo> volumeOf(const QString& drive)
{
    const QString path = norm(drive);
    if (!isAbsolute(path)) return std::nullopt; // drive letters mean nothing here
    QStorageInfo info(path);
    if (!info.isValid() || !info.isReady()) return std::nullopt;
    return info;
}

bool removableDevice(const QByteArray& device)
{
    if (!device.startsWith("/dev/")) return false;
    // Resolving links turns an alias below /dev into the kernel's own device name, which is the
    // name used under /sys/class/block. A device node that does not exist gives an empty name.
    const QString name = QFileInfo(QString::fromLocal8Bit(device)).canonicalFilePath().section(QLatin1Char('/'), -1);
    if (name.isEmpty()) return false;
    // A partition's "removable" flag sits on its disk, one folder up.
    QString block = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    // For sdb1 the first pass looks in the partition's folder, finds no flag file and steps up to
    // sdb, where the second pass reads it. A whole disk is answered on the first pass.
    for (int up = 0; up < 2 && !block.isEmpty(); ++up, block = QFileInfo(block).path()) {
        QByteArray flag;
        if (rt::readFileBytes(block + QStringLiteral("/removable"), &flag)) return flag.trimmed() == "1";
    }
    return false;
}

// The file system is tested before the device, because optical, memory and network file systems
// are known by their type alone. The result is never null, which lets of_drive_exists() read null
// as "no such volume".
QString driveTypeOf(const QStorageInfo& info)
{
    const QByteArray fs = info.fileSystemType().toLower();
    if (fs == "iso9660" || fs == "udf") return QStringLiteral("CDROM");
    if (fs == "tmpfs" || fs == "ramfs") return QStringLiteral("RAMDISK");
    static const QByteArrayList remote = {"nfs", "nfs4", "cifs", "smb3",      "smbfs", "sshfs",      "fuse.sshfs",
                                          "9p",  "afs",  "ceph", "glusterfs", "davfs", "fuse.davfs2"};
    if (remote.contains(fs)) return QStringLiteral("REMOTE");
    if (removableDevice(info.device())) return QStringLiteral("REMOVABLE");
    return QStringLiteral("FIXED");
}

QStringList drivesOfType(const std::function<bool(const QString&)>& wanted)
{
    QStringList roots;
    for (const QStorageInfo& info : QStorageInfo::mountedVolumes()) {
        if (!info.isValid() || !info.isReady()) continue;
        // One folder can appear more than once in the mount table when a volume is mounted over
        // another, so a root already listed is left out.
        if (wanted(driveTypeOf(info)) && !roots.contains(info.rootPath())) roots << info.rootPath();
    }
    roots.sort();
    return roots;
}

// Returns a reference to the one stored runner, so that setPingRunner() can replace it in place.
ProcessRunner& pingRunner()
{
    static ProcessRunner runner = [](const QString& program, const QStringList& arguments, int timeoutMs) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, arguments);
        if (!p.waitForStarted(timeoutMs)) return false;
        if (!p.waitForFinished(timeoutMs)) {
            // Waiting again after kill() lets the process end before p is destroyed; QProcess
            // complains when it is destroyed while its process still runs.
            p.kill();
            p.waitForFinished(1000);
            return false;
        }
        // The exit code means something only after a normal exit, so a crashed program counts as a
        // failure whatever its code.
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    };
    return runner;
}

} // namespace

// Hands back the previous runner so that a caller can put it back later. An empty runner may be
// stored; of_ping() then answers false.
ProcessRunner setPingRunner(ProcessRunner runner)
{
    ProcessRunner old = std::move(pingRunner());
    pingRunner() = std::move(runner);
    return old;
}

nvo_public_function::nvo_public_function(QObject* parent) : QObject(parent) { }

// ---- texts and files -------------------------------------------------------

int nvo_public_function::of_last_pos(const QString& text, const QString& search, int end, bool extend) const
{
    // Positions count from 1 and 0 means not found. An end of 0, or one past the text, means the
    // whole text.
    if (end < 0 || search.isEmpty()) return 0;
    if (end == 0 || end > text.size()) end = int(text.size());
    // Without extend a match must finish by end; with it a match need only begin there. Searching
    // "bc" in "abcabc" with end 5 cuts to "abcab" and gives 2; with extend the cut is "abcabc" and
    // the answer is 5.
    const QString cut = text.left(extend ? end + search.size() - 1 : end);
    if (cut.size() < search.size()) return 0;
    int last = 0;
    // Stepping by one character finds overlapping matches as well: "aa" in "aaa" gives 2.
    for (qsizetype p = cut.indexOf(search); p >= 0; p = cut.indexOf(search, p + 1)) last = int(p) + 1;
    return last;
}

bool nvo_public_function::of_set_file_attributes(const QString& file, const QString& codes)
{
    const std::optional<uint> current = attributesOf(file);
    if (!current) return false;
    const QString c = codes.toUpper();
    uint a = *current;
    struct Code {
        const char* on;
        const char* off;
        uint bit;
    };
    // The bit is tested before it is added or subtracted, since adding a bit twice would carry
    // into the next one. "+" is handled before "-", so "R+R-" ends with the bit cleared.
    for (const Code& code :
         {Code{"R+", "R-", kReadOnly}, Code{"H+", "H-", kHidden}, Code{"S+", "S-", kSystem}, Code{"A+", "A-", kArchive}}) {
        if (c.contains(QLatin1String(code.on)) && !(a & code.bit)) a += code.bit;
        if (c.contains(QLatin1String(code.off)) && (a & code.bit)) a -= code.bit;
    }
    // Hidden, system and archive cannot be set or cleared on this system:
    // refuse instead of answering success for a change that did not happen.
    if ((a & (kHidden | kSystem | kArchive)) != (*current & (kHidden | kSystem | kArchive))) return false;
    return rt::ext::SetFileAttributes(norm(file), a & kReadOnly);
}

QString nvo_public_function::of_get_file_attributes(const QString& file) const
{
    const std::optional<uint> a = attributesOf(file);
    if (!a) return QString();
    // Starts as empty but not null, so a file without attributes differs from a missing one. A
    // read-only folder named ".cfg" gives "RHD".
    QString letters = QStringLiteral("");
    if (*a & kReadOnly) letters += QLatin1Char('R');
    if (*a & kHidden) letters += QLatin1Char('H');
    if (*a & kSystem) letters += QLatin1Char('S');
    if (*a & kDirectory) letters += QLatin1Char('D');
    if (*a & kArchive) letters += QLatin1Char('A');
    return letters;
}

// Creates one level only: the parent folder must exist, and a folder that is already there gives
// false.
bool nvo_public_function::of_create_dir(const QString& folder) { return !folder.isEmpty() && QDir().mkdir(norm(folder)); }

QString nvo_public_function::of_get_current_dir() const { return nullIfEmpty(rt::ext::GetCurrentDirectory()); }

bool nvo_public_function::of_file_accessible(const QString& path) const
{
    const QString p = norm(path);
    // Relative paths, folders and missing files are refused here, which limits moving, copying and
    // renaming to existing files given by absolute path.
    if (!isAbsolute(p) || !QFileInfo(p).isFile()) return false;
    // Opening the database in use would drop the program's lock on it.
    if (rt::isLiveDatabaseFile(p)) return ::access(QFile::encodeName(p).constData(), R_OK) == 0;
    QFile f(p);
    return f.open(QIODevice::ReadOnly);
}

// Completes the target name first, then makes all its refusals, and only then touches the disk.
// Without failIfExists an existing target file is replaced.
bool nvo_public_function::of_move_file(const QString& source, const QString& target, bool failIfExists)
{
    const QString src = norm(source);
    if (!of_file_accessible(src)) return false;
    QString tgt = norm(target);
    if (tgt.isEmpty()) return false;
    if (!isAbsolute(tgt)) tgt = folderPart(src) + tgt; // relative to the source's folder
    // A folder as target means "into this folder under the same name": "/a/x.txt" moved to "b",
    // where "/a/b" is a folder, becomes "/a/b/x.txt".
    if (of_is_dir(tgt)) {
        if (!tgt.endsWith(QLatin1Char('/'))) tgt += QLatin1Char('/');
        tgt += fileNamePart(src);
    }
    // Cleaning both paths catches a move onto itself that is merely spelled differently, such as
    // "/a/./x.txt".
    if (QDir::cleanPath(tgt) == QDir::cleanPath(src)) return false;
    // The database in use is neither moved away nor replaced.
    if (rt::isLiveDatabaseFile(src) || rt::isLiveDatabaseFile(tgt)) return false;

    if (failIfExists) {
        if (existsAtAll(tgt)) return false;
        return QFile::rename(src, tgt); // refuses an existing target, copies across volumes
    }
    // The completed name can itself be a folder, for instance when the target folder holds a
    // subfolder named like the file.
    if (QFileInfo(tgt).isDir()) return false;
    // Renaming depends on the folder's permissions and not on the file's, so this is not needed
    // for the move itself; it makes the moved file arrive writable.
    of_set_file_attributes(src, QStringLiteral("R-"));
    // rename() replaces the old target in one step, so it is never lost
    // before the moved file is in its place.
    if (::rename(QFile::encodeName(src).constData(), QFile::encodeName(tgt).constData()) == 0) return true;
    // EXDEV means that source and target lie on different file systems, where rename() cannot
    // work. Any other error is final.
    if (errno != EXDEV) return false;
    // The source is removed only after the copy has succeeded. If that removal fails the answer is
    // false and both files exist.
    return rt::copyFileAtomic(src, tgt) && QFile::remove(src);
}

bool nvo_public_function::of_copy_file(const QString& source, const QString& target, bool failIfExists)
{
    if (!of_file_accessible(source)) return false;
    // Lets a read-only target be overwritten. The result is ignored because the target often does
    // not exist yet.
    if (!failIfExists) of_set_file_attributes(target, QStringLiteral("R-"));
    return rt::ext::CopyFile(norm(source), norm(target), failIfExists);
}

bool nvo_public_function::of_delete_file(const QString& file, bool keepReadOnly)
{
    const QString f = norm(file);
    if (rt::isLiveDatabaseFile(f)) return false;
    // Must come before the attributes are read: the read-only test below then sees the cleared bit
    // and lets the file go.
    if (!keepReadOnly) of_set_file_attributes(f, QStringLiteral("R-"));
    const std::optional<uint> a = attributesOf(f);
    // A read-only file is kept, as the caller asked, although this system
    // would let a folder's owner remove it.
    if (!a || (*a & (kReadOnly | kDirectory))) return false;
    return QFile::remove(f);
}

// The new name may be bare or carry the same folder: "/a/x.txt" accepts "y.txt" and "/a/y.txt",
// but not "/b/y.txt". An existing target is never replaced.
bool nvo_public_function::of_rename_file(const QString& path, const QString& newName)
{
    const QString p = norm(path);
    if (!of_file_accessible(p)) return false;
    QString n = norm(newName);
    if (n.isEmpty()) return false;
    if (!n.contains(QLatin1Char('/')))
        n = folderPart(p) + n;
    else if (folderPart(n) != folderPart(p))
        return false; // folder names are case-sensitive here
    if (existsAtAll(n) || rt::isLiveDatabaseFile(p)) return false;
    return QFile::rename(p, n);
}

bool nvo_public_function::of_is_dir(const QString& path) const
{
    const std::optional<uint> a = attributesOf(path);
    return a && (*a & kDirectory);
}

QString nvo_public_function::of_replace_all(QString text, const QString& oldText, const QString& newText) const
{
    // An empty search text matches at every position, so the loop below would not end.
    if (oldText.isEmpty()) return text;
    // The search goes on behind the inserted text, so new text that contains the old is not
    // replaced again: "a" to "aa" turns "aba" into "aabaa".
    for (qsizetype p = text.indexOf(oldText); p >= 0; p = text.indexOf(oldText, p + newText.size()))
        text.replace(p, oldText.size(), newText);
    return text;
}

bool nvo_public_function::of_set_paper_size(quint16, quint16, quint16)
{
    // Paper sizes belong to the printer dialogs; there is no system-wide one to set.
    return false;
}

QDateTime nvo_public_function::of_get_file_datetime(const QString& file, quint16 selector) const
{
    const QFileInfo fi(norm(file));
    if (file.isEmpty() || !fi.exists()) return QDateTime();
    QFileDevice::FileTime which;
    switch (selector) {
    case 0: which = QFileDevice::FileModificationTime; break;
    case 1: which = QFileDevice::FileBirthTime; break;
    case 2: which = QFileDevice::FileAccessTime; break;
    default: return QDateTime();
    }
    QDateTime at = fi.fileTime(which);
    // Not every file system records each of these times, the creation time above all.
    if (!at.isValid()) return QDateTime();
    // Cuts the time to whole seconds; the date stays as it was.
    at.setTime(QTime(at.time().hour(), at.time().minute(), at.time().second()));
    return at;
}

// ---- system, drives, user and network ---------------------------------------

QString nvo_public_function::of_get_windows_dir() const { return nullIfEmpty(rt::ext::GetWindowsDirectory()); }

QString nvo_public_function::of_get_system_dir() const { return QString(); }

QString nvo_public_function::of_get_volume_label(const QString& drive) const
{
    const std::optional<QStorageInfo> v = volumeOf(drive);
    // An unlabelled volume gives "", while null means that there is no such volume.
    return v ? emptyNotNull(v->name()) : QString();
}

QString nvo_public_function::of_get_volume_serial(const QString& drive) const
{
    const std::optional<QStorageInfo> v = volumeOf(drive);
    if (!v) return QString();
    struct statvfs st { };
    if (::statvfs(QFile::encodeName(v->rootPath()).constData(), &st) != 0) return QString();
    // Keeps the low 32 bits of the file system id and writes them in decimal, so an id of
    // 0x100000002 gives "2". Asking for the volume's root gives the same number for any path on
    // it.
    return QString::number(quint32(st.f_fsid));
}

QString nvo_public_function::of_get_drive_type(const QString& drive) const
{
    const std::optional<QStorageInfo> v = volumeOf(drive);
    return v ? driveTypeOf(*v) : QString();
}

QStringList nvo_public_function::of_get_cdrom_drives() const
{
    return drivesOfType([](const QString& type) { return type == QLatin1String("CDROM"); });
}

QStringList nvo_public_function::of_get_drives() const
{
    // driveTypeOf() never gives null, so this accepts every mounted volume that is ready.
    return drivesOfType([](const QString& type) { return !type.isNull(); });
}

QString nvo_public_function::of_get_user_name() const
{
    char buffer[4096];
    passwd pw{};
    passwd* found = nullptr;
    // getpwuid_r() also returns 0 when the user has no entry, with found left null. The name lies
    // in the local buffer and is copied into the QString before returning; without an entry the
    // USER variable is used.
    if (::getpwuid_r(::geteuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return nullIfEmpty(QString::fromLocal8Bit(found->pw_name));
    return nullIfEmpty(qEnvironmentVariable("USER"));
}

void nvo_public_function::of_center_window(QWidget* window) { rt::centreOnScreen(window); }

QString nvo_public_function::of_get_app_dir() const
{
    if (!QCoreApplication::instance()) return QString();
    const QString dir = QCoreApplication::applicationDirPath();
    // The closing slash lets a caller append a file name directly.
    return dir.isEmpty() ? QString() : dir + QLatin1Char('/');
}

bool nvo_public_function::of_set_system_datetime(const QDateTime&)
{
    // The machine's clock belongs to the system (time service, other
    // programs, logs): this program never sets it, and says so.
    return false;
}

bool nvo_public_function::of_ping(const QString& address)
{
    const QByteArray text = address.toLatin1();
    // Characters outside Latin-1 are lost in the conversion, so comparing the round trip rejects
    // them.
    if (address.isEmpty() || QString::fromLatin1(text) != address) return false;
    in_addr parsed{};
    if (::inet_aton(text.constData(), &parsed) == 0 || parsed.s_addr == INADDR_NONE) return false;
    // The address goes to ping as one argument, in its plain dotted form.
    char dotted[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &parsed, dotted, sizeof dotted)) return false;
    // One request, numeric output, little text, and 0.2 seconds for the reply. The 2000 ms below
    // limit the ping process itself.
    const QStringList arguments = {QStringLiteral("-n"),       QStringLiteral("-q"), QStringLiteral("-c"),
                                   QStringLiteral("1"),        QStringLiteral("-W"), QStringLiteral("0.2"),
                                   QString::fromLatin1(dotted)};
    // Calling an empty std::function throws, hence the test first.
    return pingRunner() && pingRunner()(QStringLiteral("ping"), arguments, 2000);
}

// The forms without a flag take the cautious choice: copy and move refuse an existing target, and
// delete keeps read-only files.
bool nvo_public_function::of_copy_file(const QString& source, const QString& target)
{
    return of_copy_file(source, target, true);
}

bool nvo_public_function::of_delete_file(const QString& file) { return of_delete_file(file, true); }

bool nvo_public_function::of_move_file(const QString& source, const QString& target)
{
    return of_move_file(source, target, true);
}

bool nvo_public_function::of_drive_exists(const QString& drive) const { return !of_get_drive_type(drive).isNull(); }

qint64 nvo_public_function::of_get_disk_free_space(const QString& drive) const
{
    if (!of_drive_exists(drive)) return -1;
    const std::optional<QStorageInfo> v = volumeOf(drive);
    if (!v) return -1;
    // This is the space open to the current user, which can be less than the free space where
    // blocks are reserved for the system.
    const qint64 free = v->bytesAvailable();
    return free < 0 ? -1 : free;
}

bool nvo_public_function::of_is_already_running()
{
    if (!QCoreApplication::instance()) return false;
    // A lock file named after the application stands for the named mutex; it
    // is held until the process ends, and a dead holder's lock is taken over.
    static QHash<QString, std::shared_ptr<QLockFile>> held;
    const QString name = rt::sanitizeFileName(rt::app().appName);
    // Once this process holds the lock, further calls also answer true, as the name is then taken.
    if (held.contains(name)) return true;
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    auto lock = std::make_shared<QLockFile>(folder + QLatin1Char('/') + name + QStringLiteral(".lock"));
    // With 0 a lock does not go stale by age. Qt's default of 30 seconds would let a second
    // instance take the lock from one that has simply run longer.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        held.insert(name, lock);
        return false;
    }
    // Only a lock held by someone else counts as running. If the lock file cannot be created, for
    // example for lack of permission, the answer is false and the program can start.
    return lock->error() == QLockFile::LockFailedError;
}

QString nvo_public_function::of_browse_for_folder(uint, const QString& title)
{
    // The caller gets "" and never null when no folder comes back.
    return emptyNotNull(rt::dialogs().chooseFolder(title, QString()));
}

double nvo_public_function::of_evaluate(const QString& expression) const
{
    // Only blanks around a text make it blank; an absent text is evaluated
    // (and is no expression).
    if (!expression.isNull()) {
        qsizetype from = 0, to = expression.size();
        while (from < to && expression[from] == QLatin1Char(' ')) ++from;
        while (to > from && expression[to - 1] == QLatin1Char(' ')) --to;
        if (from == to) return 0;
    }
    const std::optional<double> v = evaluateArithmetic(expression);
    // NaN is unequal to everything, itself included, so callers must test for it with std::isnan()
    // and not by comparison.
    return v ? *v : std::nan("");
}

// Removes empty folders only; one with content stays and gives false.
bool nvo_public_function::of_remove_dir(const QString& folder) { return !folder.isEmpty() && QDir().rmdir(norm(folder)); }

QString nvo_public_function::of_get_app_file_name() const
{
    if (!QCoreApplication::instance()) return QString();
    return nullIfEmpty(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

QString nvo_public_function::of_get_temp_dir() const
{
    // Resolves links in the path and gives an empty text when the folder does not exist, which
    // becomes null.
    const QString temp = QFileInfo(QDir::tempPath()).canonicalFilePath();
    return temp.isEmpty() ? QString() : temp + QLatin1Char('/');
}

QString nvo_public_function::of_get_computer_name() const { return emptyNotNull(QSysInfo::machineHostName()); }

} // namespace shell
