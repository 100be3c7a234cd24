#include "runtime/files.h"
#include "runtime/profile.h"
#include "runtime/registry.h"
#include "support/child.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <sys/stat.h>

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
}

namespace {
QByteArray readAll(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}
} // namespace

// A full disk, played by a file size limit in a child process (no permission
// tricks: the tests run as root in CI). Every atomic writer must report the
// failure and leave the old file whole, and no temporary file behind.
TEST_F(Files, FullDiskKeepsTheOldFileAndReportsFailure)
{
    constexpr long kLimit = 4096;
    // Small enough to sit in the write buffer until the last flush, and large.
    const QByteArray small(8000, 'n'), large(300000, 'N');
    ASSERT_TRUE(rt::writeFileAtomic(QStringLiteral("source.bin"), large));
    struct Case {
        const char* name;
        QString file;
        std::function<bool()> write;
    };
    const Case cases[] = {
        {"write, buffered", "a.txt", [&] { return rt::writeFileAtomic(QStringLiteral("a.txt"), small); }},
        {"write, large", "a.txt", [&] { return rt::writeFileAtomic(QStringLiteral("a.txt"), large); }},
        {"copy", "a.txt", [] { return rt::copyFileAtomic(QStringLiteral("source.bin"), QStringLiteral("a.txt")); }},
        {"profile", "a.ini",
         [&] { return rt::SetProfileString("a.ini", "s", "k", QString::fromLatin1(small)) == 1; }},
        {"registry", registryFile(), [&] { return rt::RegistrySet("HKEY_X\\y", "k", QString::fromLatin1(small)) == 1; }},
    };
    for (const Case& c : cases) {
        const QByteArray old = "[s]\nk=old\n";
        ASSERT_TRUE(rt::writeFileAtomic(c.file, old));
        const QStringList before = QDir::current().entryList(QDir::Files | QDir::Hidden);
        const int rc = testing_support::runInChild([&] { return c.write() ? 1 : 0; }, kLimit);
        EXPECT_EQ(rc, 0) << c.name << ": the write reported success";
        EXPECT_EQ(readAll(c.file), old) << c.name;
        EXPECT_EQ(QDir::current().entryList(QDir::Files | QDir::Hidden), before) << c.name;
    }
    // The same writes succeed without the limit.
    EXPECT_EQ(testing_support::runInChild([&] { return rt::writeFileAtomic(QStringLiteral("a.txt"), small) ? 0 : 1; }), 0);
    EXPECT_EQ(readAll(QStringLiteral("a.txt")), small);
}

TEST_F(Files, NewFilesFollowTheUmaskAndCopiesKeepTheirSourcesMode)
{
    const mode_t mask = ::umask(022);
    ::umask(mask);
    const auto mode = [](const QString& f) {
        struct stat st {};
        return ::stat(QFile::encodeName(f).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    ASSERT_EQ(rt::SetProfileString("new.ini", "s", "k", "v"), 1);
    EXPECT_EQ(mode(QStringLiteral("new.ini")), int(0666 & ~mask));
    ASSERT_EQ(rt::RegistrySet("HKEY_X\\y", "k", "v"), 1);
    EXPECT_EQ(mode(registryFile()), int(0666 & ~mask));
    // A copy of the database (0600: it holds password hashes) stays 0600.
    ASSERT_EQ(mode(QStringLiteral("clubmain.db")), 0600);
    ASSERT_TRUE(rt::copyFileAtomic(QStringLiteral("clubmain.db"), QStringLiteral("copy.db")));
    EXPECT_EQ(mode(QStringLiteral("copy.db")), 0600);
    // Rewriting a file keeps its mode.
    ::chmod("new.ini", 0640);
    ASSERT_EQ(rt::SetProfileString("new.ini", "s", "k", "w"), 1);
    EXPECT_EQ(mode(QStringLiteral("new.ini")), 0640);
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
