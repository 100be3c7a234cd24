#include "runtime/core/database_copies.h"
#include "runtime/core/local_disk.h"
#include "runtime/core/transaction.h"
#include "runtime/database_work.h"
#include "support/testenv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Local types taken, network ones refused, by the name mountinfo gives.
TEST(LocalDisk, NetworkFileSystemsAreKnownByTheirType)
{
    struct Case {
        const char* type;
        bool network;
    };
    const Case cases[] = {
        {"ext4", false},
        {"xfs", false},
        {"btrfs", false},
        {"tmpfs", false},
        {"vfat", false},
        {"exfat", false},
        {"ntfs3", false},
        {"fuseblk", false},
        {"fuse.ntfs-3g", false},
        {"fuse.gocryptfs", false},
        {"overlay", false},
        {"zfs", false},
        {"", false},
        {"fuse", false},
        {"cifs", true},
        {"smb3", true},
        {"smb2", true},
        {"smbfs", true},
        {"SMBFS", true},
        {"nfs", true},
        {"nfs4", true},
        {"fuse.sshfs", true},
        {"sshfs", true},
        {"9p", true},
        {"afs", true},
        {"ceph", true},
        {"fuse.ceph", true},
        {"glusterfs", true},
        {"fuse.glusterfs", true},
        {"davfs", true},
        {"fuse.davfs2", true},
        {"fuse.gvfsd-fuse", true},
        {"fuse.rclone", true},
        {"fuse.s3fs", true},
        {"coda", true},
        {"ncpfs", true},
        {"lustre", true},
        {"vboxsf", true},
        {"fuse.ceph-fuse", true},
        {"fuse.gcsfuse", true},
        {"fuse.blobfuse2", true},
        {"fuse.ossfs", true},
        {"fuse.cosfs", true},
        {"fuse.obsfs", true},
        {"prl_fs", true},
        {"virtiofs", true},
    };
    for (const Case& c : cases) EXPECT_EQ(rt::isNetworkFileSystem(QString::fromLatin1(c.type)), c.network) << c.type;
}

// statfs() numbers of the network file systems; a local one names nothing.
TEST(LocalDisk, StatfsMagicNumbersNameTheNetworkFileSystems)
{
    struct Case {
        quint64 magic;
        const char* type;
    };
    const Case cases[] = {
        {0x6969, "nfs"},    {0xFF534D42, "cifs"}, {0xFE534D42, "smb2"}, {0x517B, "smbfs"},
        {0x01021997, "9p"}, {0x00C36400, "ceph"}, {0x5346414F, "afs"},  {0xEF53, ""},
        {0x01021994, ""},   {0x65735546, ""},     {0x9123683E, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rt::fileSystemOfMagic(c.magic), QString::fromLatin1(c.type)) << std::hex << c.magic;
        if (*c.type) {
            EXPECT_TRUE(rt::isNetworkFileSystem(rt::fileSystemOfMagic(c.magic))) << c.type;
        }
    }
}

// The mount a path lies under, from the system's table of mounts: the
// longest mount point that holds it, whole names only, spaces escaped.
TEST(LocalDisk, APathLiesUnderTheLongestMountThatHoldsIt)
{
    const QByteArray mountinfo = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                 "30 22 0:26 / /home rw shared:2 - btrfs /dev/sda2 rw\n"
                                 "41 30 0:40 / /home/club/share rw,relatime shared:9 - cifs //office/club rw,vers=3.0\n"
                                 "42 30 0:41 / /home/club/net\\040share rw master:3 - nfs4 office:/club rw\n"
                                 "43 30 0:42 / /home/club/ssh rw,nosuid - fuse.sshfs club@office:/ rw\n"
                                 "44 43 0:43 / /home/club/ssh rw - ext4 /dev/sdb1 rw\n"
                                 "bad line\n";
    struct Case {
        const char* path;
        const char* type;
    };
    const Case cases[] = {
        {"/", "ext4"},
        {"/var/lib/club/clubmain.db", "ext4"},
        {"/home", "btrfs"},
        {"/home/club/clubmain.db", "btrfs"},
        {"/home/club/share", "cifs"},
        {"/home/club/share/clubmain.db", "cifs"},
        {"/home/club/share2/clubmain.db", "btrfs"},
        {"/home/club/net share/clubmain.db", "nfs4"},
        {"/home/club/ssh/clubmain.db", "ext4"}, // mounted over the sshfs one
    };
    for (const Case& c : cases)
        EXPECT_EQ(rt::mountTypeIn(mountinfo, QString::fromUtf8(c.path)), QString::fromLatin1(c.type)) << c.path;
    EXPECT_EQ(rt::mountTypeIn("", QStringLiteral("/home")), QString());
}

class LiveFileOnADisk : public testing_support::AppTest {
protected:
    void TearDown() override
    {
        rt::setFileSystemTypeHook({});
        AppTest::TearDown();
    }
    static QByteArray digestOf(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : "";
    }
};

// The test's own folder lies on a local disk, as the machine reports it.
TEST_F(LiveFileOnADisk, TheTestsFolderIsLocal)
{
    EXPECT_FALSE(rt::fileSystemTypeOf(dir()).isEmpty());
    EXPECT_EQ(rt::notOnLocalDisk(path(QStringLiteral("clubmain.db"))), QString());
}

// A live file whose folder reports a network file system is refused with
// why and what to do, before a byte is written beside it or into it; the
// same file on a local disk opens. Backups may lie on a share.
TEST_F(LiveFileOnADisk, AStartRefusesALiveFileOnANetworkShareBeforeWritingAnything)
{
    const QString live = path(QStringLiteral("clubmain.db"));
    const QString share = path(QStringLiteral("share"));
    ASSERT_TRUE(QDir().mkpath(share));
    QString network;
    rt::setFileSystemTypeHook([&](const QString&) { return network; });
    const QByteArray before = digestOf(live);
    rt::Transaction& t = rt::sqlca();
    t.DBMS = QStringLiteral("sqlite");
    t.Database = live;
    for (const char* type : {"cifs", "nfs4", "fuse.sshfs"}) {
        SCOPED_TRACE(type);
        network = QString::fromLatin1(type);
        EXPECT_EQ(t.connect(), -1);
        EXPECT_FALSE(t.isConnected());
        EXPECT_TRUE(t.SQLErrText.contains(QStringLiteral("在网络文件系统（%1）上").arg(network)))
            << t.SQLErrText.toStdString();
        EXPECT_TRUE(t.SQLErrText.contains(QStringLiteral("请把数据库文件放在这台电脑自己的磁盘上")));
        EXPECT_EQ(digestOf(live), before);
        EXPECT_FALSE(QFileInfo::exists(live + QLatin1String("-wal")));
        EXPECT_FALSE(QFileInfo::exists(live + QLatin1String("-shm")));
    }

    // The live file on a local disk, the shared folder on a network: it
    // takes a backup and gives it back.
    rt::setFileSystemTypeHook([&](const QString& folder) {
        return QDir(folder) == QDir(share) ? QStringLiteral("cifs") : QStringLiteral("ext4");
    });
    ASSERT_EQ(t.connect(), 0) << t.SQLErrText.toStdString();
    const QString saved = share + QStringLiteral("/club.bak");
    const rt::FileOutcome b = rt::backupDatabase(t, saved, rt::copyWorkOnScreen());
    ASSERT_TRUE(b.ok) << b.reason.toStdString();
    const rt::FileOutcome r = rt::restoreDatabase(t, saved, rt::copyWorkOnScreen());
    EXPECT_TRUE(r.ok) << r.reason.toStdString();
    EXPECT_TRUE(t.isConnected());

    // A live file that is a link into the shared folder lies there.
    ASSERT_EQ(t.disconnect(), 0);
    ASSERT_TRUE(QFile::rename(live, share + QStringLiteral("/clubmain.db")));
    ASSERT_TRUE(QFile::link(share + QStringLiteral("/clubmain.db"), live));
    EXPECT_EQ(t.connect(), -1);
    EXPECT_TRUE(t.SQLErrText.contains(QStringLiteral("在网络文件系统（cifs）上"))) << t.SQLErrText.toStdString();
}

} // namespace
