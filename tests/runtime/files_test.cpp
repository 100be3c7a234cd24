#include "runtime/files.h"
#include "runtime/registry.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using testing_support::AppTest;

class Files : public AppTest {};

TEST_F(Files, AtomicWriteKeepsOldFileOnFailure)
{
    ASSERT_TRUE(rt::writeFileAtomic(QStringLiteral("a.txt"), "old"));
    ASSERT_TRUE(rt::writeFileAtomic(QStringLiteral("a.txt"), "new"));
    QFile f(QStringLiteral("a.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "new");
    f.close();

    // A copy whose source cannot be read leaves the target as it was.
    EXPECT_FALSE(rt::copyFileAtomic(QStringLiteral("missing.txt"), QStringLiteral("a.txt")));
    QFile a(QStringLiteral("a.txt"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), "new");
    a.close();
    // A target that is a folder is refused, and the folder stays.
    QDir().mkdir(QStringLiteral("folder"));
    EXPECT_FALSE(rt::writeFileAtomic(QStringLiteral("folder"), "x"));
    EXPECT_TRUE(QFileInfo(QStringLiteral("folder")).isDir());

    // A folder that cannot take the temporary file: the old file stays.
    QDir().mkdir(QStringLiteral("ro"));
    ASSERT_TRUE(rt::writeFileAtomic(QStringLiteral("ro/b.txt"), "kept"));
    QFile::setPermissions(QStringLiteral("ro"), QFile::ReadOwner | QFile::ExeOwner);
    if (QFile(QStringLiteral("ro/probe")).open(QIODevice::WriteOnly)) GTEST_SKIP() << "running as root";
    EXPECT_FALSE(rt::writeFileAtomic(QStringLiteral("ro/b.txt"), "lost?"));
    QFile g(QStringLiteral("ro/b.txt"));
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), "kept");
    QFile::setPermissions(QStringLiteral("ro"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(Files, WindowsStylePathsAndNamesFromInput)
{
    EXPECT_EQ(rt::localPath(QStringLiteral("pics\\new.ico")), QDir::current().filePath("pics/new.ico"));
    EXPECT_EQ(rt::localPath(QStringLiteral("\\source\\client_main\\")), QDir::current().filePath("source/client_main/"));
    EXPECT_EQ(rt::localPath(QStringLiteral("C:\\x.db")), QDir::current().filePath("x.db"));
    EXPECT_EQ(rt::sanitizeFileName(QStringLiteral("../../etc/passwd")), "_.._etc_passwd");
    EXPECT_EQ(rt::sanitizeFileName(QStringLiteral("张三\n.jpg")), "张三_.jpg");
    EXPECT_EQ(rt::sanitizeFileName(QStringLiteral("..")), "_");
}

TEST_F(Files, RegistryKeysAreCaseInsensitive)
{
    EXPECT_EQ(rt::RegistrySet("HKEY_current_user\\software\\odbc\\odbc.ini\\clubmain", "DataBaseFile", "/x/clubmain.db"), 1);
    QString v;
    EXPECT_EQ(rt::RegistryGet("HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\clubmain", "databasefile", v), 1);
    EXPECT_EQ(v, "/x/clubmain.db");
    EXPECT_EQ(rt::RegistryGet("HKEY_CURRENT_USER\\Software\\none", "x", v), -1);
    EXPECT_EQ(rt::RegistrySet("HKEY_X", "a=b", "v"), -1);
}
