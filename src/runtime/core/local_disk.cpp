/*
 * Decides whether a database file lies on a network file system and, if so, words the refusal for
 * the operator. A check runs from notOnLocalDisk, which finds the real folder of the file, to
 * fileSystemTypeOf, which asks the test hook if one is set and otherwise probes the system. The
 * probe weighs two readings of the same folder, the mount table's type name and the statfs number,
 * and isNetworkFileSystem judges the name that comes out. The hook is the only state kept between
 * calls.
 */
#include "runtime/core/local_disk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <sys/vfs.h>

namespace rt {

namespace {

std::function<QString(const QString&)>& typeHook()
{
    // Built at the first call, so it is ready whatever the order in which static objects start.
    static std::function<QString(const QString&)> hook;
    return hook;
}

// A mount point as mountinfo escapes it (space, tab, newline, backslash
// as \ooo), read back.
QString unescaped(const QByteArray& field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // The backslash needs three characters after it: "\040" is octal 40, byte 32, a space.
        // Anything that is not octal is kept as it stands, backslash included.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int c = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += char(c);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    // Decoded only once all bytes are joined, since one character of a name may span several
    // bytes.
    return QFile::decodeName(out);
}

} // namespace

QString mountTypeIn(const QByteArray& mountinfo, const QString& path)
{
    QString best;
    qsizetype bestLength = -1;
    for (const QByteArray& line : mountinfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The number of optional fields varies from line to line, so the type is found by the lone
        // "-" before it, not by a fixed position.
        const qsizetype dash = fields.indexOf("-");
        // Six fixed fields come before the dash. Shorter lines, such as the empty one after the
        // last newline, are skipped.
        if (fields.size() < 5 || dash < 6 || dash + 1 >= fields.size()) continue;
        const QString point = unescaped(fields.at(4));
        // The slash added to the mount point keeps "/data" from holding "/database/x".
        const bool holds = point == QLatin1String("/") || path == point
            || path.startsWith(point.endsWith(QLatin1Char('/')) ? point : point + QLatin1Char('/'));
        // Two holding points of equal length are the same path; ">=" lets the later line win, as
        // the later mount covers the earlier.
        if (holds && point.size() >= bestLength) {
            bestLength = point.size();
            best = QString::fromUtf8(fields.at(dash + 1));
        }
    }
    return best;
}

namespace {

QString mountTypeOf(const QString& path)
{
    QFile f(QStringLiteral("/proc/self/mountinfo"));
    return f.open(QIODevice::ReadOnly) ? mountTypeIn(f.readAll(), path) : QString();
}

QString probedTypeOf(const QString& folder)
{
    // Mount points are real paths, so links are resolved first. A folder that does not exist
    // resolves to an empty string, and its path as written is used.
    const QString path = QFileInfo(folder).canonicalFilePath();
    const QString mounted = mountTypeOf(path.isEmpty() ? QDir::cleanPath(folder) : path);
    struct statfs fs { };
    // Going through unsigned long keeps a number such as 0xFF534D42 from being sign-extended where
    // f_type is a signed 32-bit value; it would then match nothing in the table.
    const QString magic = ::statfs(QFile::encodeName(folder).constData(), &fs) == 0
        ? fileSystemOfMagic(quint64(static_cast<unsigned long>(fs.f_type)))
        : QString();
    // Either reading that names a network is believed; a fuse mount's magic
    // says nothing of where its data lie, mountinfo's "fuse.sshfs" does.
    if (isNetworkFileSystem(magic) && !isNetworkFileSystem(mounted)) return magic;
    // When both readings name a network, mountinfo's name is the one returned: "cifs" rather than
    // "smb2".
    return mounted.isEmpty() ? magic : mounted;
}

} // namespace

bool isNetworkFileSystem(QStringView type)
{
    static const QStringList kNetwork = {
        QStringLiteral("cifs"),        QStringLiteral("smb"),        QStringLiteral("smb2"),      QStringLiteral("smb3"),
        QStringLiteral("smbfs"),       QStringLiteral("smbnetfs"),   QStringLiteral("nfs"),       QStringLiteral("nfs4"),
        QStringLiteral("nfsd"),        QStringLiteral("sshfs"),      QStringLiteral("9p"),        QStringLiteral("afs"),
        QStringLiteral("openafs"),     QStringLiteral("coda"),       QStringLiteral("ncp"),       QStringLiteral("ncpfs"),
        QStringLiteral("ceph"),        QStringLiteral("glusterfs"),  QStringLiteral("davfs"),     QStringLiteral("davfs2"),
        QStringLiteral("webdav"),      QStringLiteral("lustre"),     QStringLiteral("gfs2"),      QStringLiteral("ocfs2"),
        QStringLiteral("orangefs"),    QStringLiteral("pvfs2"),      QStringLiteral("beegfs"),    QStringLiteral("gpfs"),
        QStringLiteral("moosefs"),     QStringLiteral("mfs"),        QStringLiteral("lizardfs"),  QStringLiteral("s3fs"),
        QStringLiteral("rclone"),      QStringLiteral("gvfsd-fuse"), QStringLiteral("curlftpfs"), QStringLiteral("ftpfs"),
        QStringLiteral("juicefs"),     QStringLiteral("seaweedfs"),  QStringLiteral("vboxsf"),    QStringLiteral("vmhgfs"),
        QStringLiteral("vmhgfs-fuse"),
    };
    // Object stores reached through FUSE, and a virtual machine's folders
    // shared with its host.
    static const QStringList kStoresAndShares = {
        QStringLiteral("ceph-fuse"), QStringLiteral("gcsfuse"), QStringLiteral("blobfuse2"), QStringLiteral("ossfs"),
        QStringLiteral("cosfs"),     QStringLiteral("obsfs"),   QStringLiteral("prl_fs"),    QStringLiteral("virtiofs"),
    };
    // Names are compared whole, so case, blanks and the FUSE prefix must go first: "fuse.sshfs" is
    // looked up as "sshfs".
    QString t = type.trimmed().toString().toLower();
    // fuse.sshfs, fuseblk.x: the subtype says what it is.
    for (const QLatin1String prefix : {QLatin1String("fuse."), QLatin1String("fuseblk.")})
        if (t.startsWith(prefix)) t = t.mid(prefix.size());
    return kNetwork.contains(t) || kStoresAndShares.contains(t);
}

QString fileSystemOfMagic(quint64 magic)
{
    struct Magic {
        quint64 number;
        const char* type;
    };
    // Each type here must also be known to isNetworkFileSystem, or probedTypeOf will not let it
    // overrule mountinfo. Two numbers may share one type, as with "afs".
    static constexpr Magic kMagics[] = {
        {0x6969, "nfs"},      {0x517B, "smbfs"},     {0xFF534D42, "cifs"},   {0xFE534D42, "smb2"},    {0x5346414F, "afs"},
        {0x6B414653, "afs"},  {0x73757245, "coda"},  {0x564C, "ncpfs"},      {0x01021997, "9p"},      {0x00C36400, "ceph"},
        {0x01161970, "gfs2"}, {0x7461636F, "ocfs2"}, {0x0BD00BD0, "lustre"}, {0x13661366, "orangefs"}};
    for (const Magic& m : kMagics)
        if (m.number == magic) return QString::fromLatin1(m.type);
    return {};
}

// A set hook replaces both readings, so nothing of the real disk is looked at.
QString fileSystemTypeOf(const QString& folder) { return typeHook() ? typeHook()(folder) : probedTypeOf(folder); }

void setFileSystemTypeHook(std::function<QString(const QString&)> hook) { typeHook() = std::move(hook); }

QString notOnLocalDisk(const QString& file)
{
    // Where its bytes lie: a link's target's folder.
    const QString real = QFileInfo(file).canonicalFilePath();
    // A file not yet created has no canonical path; the folder of the path as given is judged
    // instead.
    const QString type = fileSystemTypeOf(QFileInfo(real.isEmpty() ? file : real).absolutePath());
    if (!isNetworkFileSystem(type)) return {};
    return QStringLiteral("数据库文件 %1 在网络文件系统（%2）上，本程序不打开它：几台电脑通过网络同时写入一个数据库，"
                          "会把它损坏。请把数据库文件放在这台电脑自己的磁盘上：这台电脑上同时打开的几个本程序可以一起"
                          "使用它，别的电脑不能通过网络使用它。备份文件仍可以存到共享文件夹里，也可以从那里恢复。")
        .arg(QDir::toNativeSeparators(file), type);
}

} // namespace rt
