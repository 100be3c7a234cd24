#include "runtime/dw/datastore.h"
#include "runtime/external.h"
#include "runtime/files.h"
#include "runtime/profile.h"
#include "runtime/registry.h"
#include "support/child.h"
#include "support/live_database.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using testing_support::AppTest;

class Files : public AppTest { };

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

// A written file takes its name, over what is there, only whole and sound;
// a damaged one that keeps a trace goes beside under a name that says so.
TEST(WrittenFiles, AFileTakesItsNameOnlyWholeAndSound)
{
    using rt::WrittenFate;
    struct Case {
        bool whole, damaged, keepsTrace;
        WrittenFate fate;
    };
    const Case cases[] = {
        {true, false, false, WrittenFate::TakesItsName}, {true, false, true, WrittenFate::TakesItsName},
        {true, true, true, WrittenFate::KeptAsDamaged},  {true, true, false, WrittenFate::Removed},
        {false, false, false, WrittenFate::Removed},     {false, false, true, WrittenFate::Removed},
        {false, true, true, WrittenFate::Removed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.whole << c.damaged << c.keepsTrace);
        EXPECT_EQ(rt::fateOfWritten(c.whole, c.damaged, c.keepsTrace), c.fate);
    }
    const QDateTime at(QDate(2026, 12, 26), QTime(4, 5, 6));
    EXPECT_EQ(rt::damagedCopyName(QStringLiteral("/b/备份.BAK"), at), QStringLiteral("/b/备份损坏-20261226-040506.bak"));
    EXPECT_EQ(rt::damagedCopyName(QStringLiteral("/b/day.db"), at), QStringLiteral("/b/day.db损坏-20261226-040506.bak"));
    // Such a name is known as a kept damaged copy; a backup named by hand is not.
    EXPECT_TRUE(rt::isKeptDamagedCopy(rt::damagedCopyName(QStringLiteral("/b/备份.bak"), at)));
    for (const char* name :
         {"/b/备份.bak", "/b/损坏的备份.bak", "/b/备份损坏-2026.bak", "/b/备份损坏-20261226-040506.bak.db"})
        EXPECT_FALSE(rt::isKeptDamagedCopy(QString::fromUtf8(name))) << name;
}

// A damaged copy is never put over anything: the earlier file and an
// earlier damaged copy of the same second both stay.
TEST_F(Files, ADamagedCopyReplacesNothing)
{
    const QString target = QDir::current().absoluteFilePath(QStringLiteral("a.bak"));
    ASSERT_TRUE(rt::writeFileAtomic(target, "good"));
    QStringList placed;
    for (int i = 0; i < 2; ++i) {
        const QString temp = QStringLiteral("temp%1").arg(i);
        ASSERT_TRUE(rt::writeFileAtomic(temp, "damaged"));
        QString name;
        ASSERT_EQ(rt::placeWritten(temp, target, true, true, true, &name), 0);
        EXPECT_TRUE(QFileInfo(name).fileName().startsWith(QStringLiteral("a损坏-"))) << name.toStdString();
        EXPECT_FALSE(QFileInfo::exists(temp));
        placed << name;
    }
    EXPECT_NE(placed[0], placed[1]);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "good");
    // One not whole goes, the target as it was.
    ASSERT_TRUE(rt::writeFileAtomic(QStringLiteral("cut"), "cu"));
    QString name;
    EXPECT_NE(rt::placeWritten(QStringLiteral("cut"), target, false, false, false, &name), 0);
    EXPECT_TRUE(name.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("cut")));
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
        {"profile", "a.ini", [&] { return rt::SetProfileString("a.ini", "s", "k", QString::fromLatin1(small)) == 1; }},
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

// A receipt added to a file on a full disk is taken back whole: the file
// ends with the last whole receipt, or a file it would have made is not left.
TEST_F(Files, AnAppendThatDoesNotFitLeavesNoPartBehind)
{
    const QByteArray receipt(300000, 'R');
    const auto append = [&](const QString& file) {
        return testing_support::runInChild([&] { return rt::appendFile(file, receipt) ? 1 : 0; }, 4096);
    };
    EXPECT_EQ(append(QStringLiteral("new.prn")), 0);
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("new.prn")));
    ASSERT_TRUE(rt::writeFileAtomic(QStringLiteral("old.prn"), "first receipt\r\n"));
    EXPECT_EQ(append(QStringLiteral("old.prn")), 0);
    EXPECT_EQ(readAll(QStringLiteral("old.prn")), "first receipt\r\n");
}

TEST_F(Files, WrittenFilesAreTheOwnersWhateverTheUmask)
{
    const mode_t mask = ::umask(0);
    const auto mode = [](const QString& f) {
        struct stat st { };
        return ::stat(QFile::encodeName(f).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
    };
    ASSERT_EQ(rt::SetProfileString("new.ini", "s", "k", "v"), 1);
    EXPECT_EQ(mode(QStringLiteral("new.ini")), 0600);
    ASSERT_EQ(rt::RegistrySet("HKEY_X\\y", "k", "v"), 1);
    EXPECT_EQ(mode(registryFile()), 0600);
    ASSERT_EQ(mode(QStringLiteral("clubmain.db")), 0600);
    ASSERT_TRUE(rt::copyFileAtomic(QStringLiteral("clubmain.db"), QStringLiteral("copy.db")));
    EXPECT_EQ(mode(QStringLiteral("copy.db")), 0600);
    // Rewriting a file readable by others makes it the owner's.
    ::chmod("new.ini", 0644);
    ASSERT_EQ(rt::SetProfileString("new.ini", "s", "k", "w"), 1);
    EXPECT_EQ(mode(QStringLiteral("new.ini")), 0600);
    ::umask(mask);
}

TEST_F(Files, WindowsStylePathsAndNamesFromInput)
{
    EXPECT_EQ(rt::localPath(QStringLiteral("pics\\new.ico")), QDir::current().filePath("pics/new.ico"));
    EXPECT_EQ(rt::localPath(QStringLiteral("\\source\\client_main\\")), QDir::current().filePath("source/client_main/"));
    EXPECT_EQ(rt::localPath(QStringLiteral("C:\\x.db")), QDir::current().filePath("x.db"));
    // A file this machine's chooser named stays where it is.
    EXPECT_EQ(rt::localPath(QStringLiteral("/home/desk/photos/../photos/a.jpg")), "/home/desk/photos/a.jpg");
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

// Any spelling of the live database or its side files is known for one, and
// nothing the program writes or copies with opens or replaces it: exports,
// copies, appended logs, printed files. Reading it (a copy from it) would
// drop the program's lock, writing over it would end the data in use.
TEST_F(Files, TheLiveDatabaseIsLeftToTheEngine)
{
    connectDatabase();
    const QString live = rt::sqlca().databaseFile();
    ASSERT_TRUE(rt::writeFileAtomic(QStringLiteral("other.txt"), "other"));
    QDir().mkdir(QStringLiteral("sub"));
    ASSERT_TRUE(QFile::link(dir(), path(QStringLiteral("folder-link"))));
    ASSERT_TRUE(QFile::link(live, path(QStringLiteral("file-link.db"))));
    ASSERT_EQ(::link(QFile::encodeName(live).constData(), QFile::encodeName(path(QStringLiteral("hard.db"))).constData()),
              0);
    for (const QString& name :
         {live, live + QStringLiteral("-wal"), live + QStringLiteral("-shm"), live + QStringLiteral("-journal"),
          QStringLiteral("clubmain.db"), QStringLiteral("sub/../clubmain.db-shm"),
          path(QStringLiteral("folder-link/clubmain.db")), path(QStringLiteral("folder-link/clubmain.db-journal")),
          path(QStringLiteral("file-link.db")), path(QStringLiteral("hard.db"))})
        EXPECT_TRUE(rt::isLiveDatabaseFile(name)) << name.toStdString();
    for (const QString& name : {QStringLiteral("other.txt"), QStringLiteral("clubmain.db.v1.bak"),
                                QStringLiteral("clubmain.db-walx"), QStringLiteral("sub/clubmain.db"), QString()})
        EXPECT_FALSE(rt::isLiveDatabaseFile(name)) << name.toStdString();

    rt::DataStore grid;
    ASSERT_EQ(grid.Create(R"json({"name": "d_one", "table": {"columns": [{"name": "a", "type": "char(5)"}]}})json"), 1);
    grid.InsertRow(0);
    const std::pair<const char*, std::function<bool()>> writers[] = {
        {"write", [&] { return rt::writeFileAtomic(live, "x"); }},
        {"write the log", [&] { return rt::writeFileAtomic(live + QStringLiteral("-wal"), "x"); }},
        {"append", [&] { return rt::appendFile(QStringLiteral("clubmain.db-shm"), "x"); }},
        {"copy from",
         [&] { return rt::copyFileAtomic(QStringLiteral("folder-link/clubmain.db"), QStringLiteral("copy.db")); }},
        {"copy over", [&] { return rt::copyFileAtomic(QStringLiteral("other.txt"), live); }},
        {"system copy",
         [&] { return rt::ext::CopyFile(QStringLiteral("other.txt"), QStringLiteral("file-link.db"), false); }},
        {"delete", [&] { return rt::ext::DeleteFile(live); }},
        {"export csv", [&] { return grid.SaveAs(live, rt::SaveAsType::CSV, true) == 1; }},
        {"export xlsx", [&] { return grid.SaveAs(QStringLiteral("hard.db"), rt::SaveAsType::XLSX, true) == 1; }},
    };
    for (const auto& [what, write] : writers) {
        EXPECT_FALSE(write()) << what;
        EXPECT_TRUE(testing_support::holdsDatabaseLock(live)) << what;
    }
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("copy.db")));
    exec(QStringLiteral("INSERT INTO operation_log (operator_name, operation) VALUES ('t', '仍可写')"));
    EXPECT_EQ(
        testing_support::sqliteShell(live, QStringLiteral("SELECT operation FROM operation_log WHERE operator_name = 't'")),
        QStringLiteral("仍可写"));
    EXPECT_EQ(testing_support::sqliteShell(live, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));

    // Once disconnected the file is an ordinary one again.
    rt::sqlca().disconnect();
    EXPECT_FALSE(rt::isLiveDatabaseFile(live));
}

namespace {
void symlinkAs(const QString& target, const QString& name)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()), 0)
        << name.toStdString();
}
} // namespace

// Links are followed as the system follows them when the file is opened:
// hop by hop, a relative target from the link's own folder, ".." after a
// link from where the link led. A dangling link counts for what opening it
// would create (a -journal beside the database).
TEST_F(Files, TheLiveDatabaseIsKnownThroughEveryLink)
{
    connectDatabase();
    const QString live = rt::sqlca().databaseFile();
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("sub/deeper")));
    symlinkAs(live, QStringLiteral("db-link"));
    symlinkAs(QStringLiteral("db-link"), QStringLiteral("link-to-link"));
    symlinkAs(QStringLiteral("clubmain.db"), QStringLiteral("relative-link"));
    symlinkAs(QStringLiteral("../clubmain.db-wal"), QStringLiteral("sub/wal-up"));
    symlinkAs(live + QStringLiteral("-journal"), QStringLiteral("journal-link"));
    symlinkAs(QStringLiteral("../clubmain.db-journal"), QStringLiteral("sub/journal-up"));
    symlinkAs(QStringLiteral("../journal-up"), QStringLiteral("sub/deeper/to-dangling"));
    symlinkAs(dir(), QStringLiteral("folder-link"));
    symlinkAs(QStringLiteral("sub/deeper"), QStringLiteral("deeper-link"));
    symlinkAs(QStringLiteral("clubmain.db.v1.bak"), QStringLiteral("other-dangling"));
    symlinkAs(QStringLiteral("loop-b"), QStringLiteral("loop-a"));
    symlinkAs(QStringLiteral("loop-a"), QStringLiteral("loop-b"));
    ASSERT_FALSE(QFileInfo::exists(live + QStringLiteral("-journal")));

    const std::pair<QString, bool> spellings[] = {
        {live, true},
        {QStringLiteral("clubmain.db"), true},
        {QStringLiteral("db-link"), true},
        {QStringLiteral("link-to-link"), true},
        {QStringLiteral("relative-link"), true},
        {QStringLiteral("sub/wal-up"), true},
        {QStringLiteral("journal-link"), true},
        {QStringLiteral("sub/journal-up"), true},
        {QStringLiteral("sub/deeper/to-dangling"), true},
        {path(QStringLiteral("folder-link/clubmain.db-shm")), true},
        {path(QStringLiteral("folder-link/sub/journal-up")), true},
        // Two folders up from sub/deeper is this folder, not its parent.
        {QStringLiteral("deeper-link/../../clubmain.db"), true},
        // One up is sub, whose clubmain.db is another file.
        {QStringLiteral("deeper-link/../clubmain.db"), false},
        {QStringLiteral("sub/clubmain.db-journal"), false},
        {QStringLiteral("other-dangling"), false},
        {QStringLiteral("loop-a"), false},
    };
    for (const auto& [name, known] : spellings) EXPECT_EQ(rt::isLiveDatabaseFile(name), known) << name.toStdString();
}

// The program's own files are the ones it names, in any case, in its folder
// alone, and the registry file: no save writes over one.
TEST_F(Files, TheProgramsOwnFilesAreThoseItNames)
{
    QDir().mkpath(QStringLiteral("sub"));
    const struct {
        QString path;
        bool own;
    } cases[] = {
        {QDir::current().absoluteFilePath(QStringLiteral("SETUP.ini")), true},
        {registryFile(), true},
        {QStringLiteral("sub/setup.ini"), false},
        {QStringLiteral("setup.ini.txt"), false},
        {QStringLiteral("名单.xlsx"), false},
        {QStringLiteral("  "), false},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::isProgramFile(c.path), c.own) << c.path.toStdString();
    for (const QString& name : rt::programFileNames()) EXPECT_TRUE(rt::isProgramFile(name.toUpper())) << name.toStdString();
}

// Opening the live database through a link and closing it again drops every
// lock the program holds on the file (another desk then takes the database
// for unused). The ini files, the registry, notes, pictures and help pages
// read such a link as a missing file and refuse to write it, and the locks
// the program holds stay.
TEST_F(Files, ReadingALinkToTheLiveDatabaseKeepsItsLock)
{
    connectDatabase();
    const QString live = rt::sqlca().databaseFile();
    const int held = testing_support::locksHeldOn(live);
    ASSERT_GT(held, 0);
    for (const QString& name : {QStringLiteral("setup.ini"), QStringLiteral("content.ini"), registryFile()}) {
        QFile::remove(name);
        symlinkAs(live, name);
    }
    ASSERT_TRUE(QDir().mkpath(QStringLiteral("help")));
    symlinkAs(QStringLiteral("../clubmain.db"), QStringLiteral("help/index.htm"));
    symlinkAs(QStringLiteral("content.ini"), QStringLiteral("picture.bmp"));

    const std::pair<const char*, std::function<bool()>> uses[] = {
        {"ini read", [] { return rt::ProfileString("setup.ini", "database", "dbms", "<none>") == "<none>"; }},
        {"ini number", [] { return rt::ProfileInt("content.ini", "General", "skin", 7) == 7; }},
        {"ini write", [] { return rt::SetProfileString("setup.ini", "database", "dbms", "x") == -1; }},
        {"registry read",
         [] {
             QString v;
             return rt::RegistryGet("HKEY_CURRENT_USER\\Software\\clubmain", "x", v) == -1;
         }},
        {"registry write", [] { return rt::RegistrySet("HKEY_CURRENT_USER\\Software\\clubmain", "x", "1") == -1; }},
        {"bytes",
         [&] {
             QByteArray data;
             return !rt::readFileBytes(QStringLiteral("db-link"), &data) && data.isEmpty();
         }},
        {"picture", [] { return rt::loadPicture(rt::localPath(QStringLiteral("picture.bmp"))).isNull(); }},
        {"icon", [] { return rt::loadIcon(QStringLiteral("picture.bmp")).isNull(); }},
        {"image", [&] { return rt::loadImage(live).isNull(); }},
        {"help page",
         [] {
             const bool shown = rt::ext::HtmlHelp(0, QString(), 0, QString());
             if (QWidget* help = rt::ext::helpViewer()) help->close();
             return shown;
         }},
    };
    symlinkAs(live, QStringLiteral("db-link"));
    for (const auto& [what, use] : uses) {
        EXPECT_TRUE(use()) << what;
        EXPECT_EQ(testing_support::locksHeldOn(live), held) << what;
    }
    EXPECT_TRUE(testing_support::holdsDatabaseLock(live));
    // Nothing was written in the links' place.
    EXPECT_TRUE(QFileInfo(QStringLiteral("setup.ini")).isSymLink());
    EXPECT_TRUE(QFileInfo(registryFile()).isSymLink());
    EXPECT_EQ(testing_support::sqliteShell(live, QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
}

// An append opens with O_CREAT: through a dangling link to the database's
// -journal it would create a rollback journal beside the WAL database, and
// a second desk's own sqlite3 would find the database locked.
TEST_F(Files, NothingIsWrittenThroughADanglingLinkToASideFile)
{
    connectDatabase();
    const QString live = rt::sqlca().databaseFile();
    const QString journal = live + QStringLiteral("-journal");
    const int held = testing_support::locksHeldOn(live);
    ASSERT_GT(held, 0);
    ASSERT_FALSE(QFileInfo::exists(journal));
    symlinkAs(QStringLiteral("clubmain.db-journal"), QStringLiteral("receipt.prn"));
    symlinkAs(journal, QStringLiteral("err_info.txt"));
    symlinkAs(QStringLiteral("receipt.prn"), QStringLiteral("notes.ini"));

    const std::pair<const char*, std::function<bool()>> writers[] = {
        {"append, relative link", [] { return rt::appendFile(QStringLiteral("receipt.prn"), "x"); }},
        {"append, absolute link", [] { return rt::appendFile(QStringLiteral("err_info.txt"), "x"); }},
        {"replace", [] { return rt::writeFileAtomic(QStringLiteral("receipt.prn"), "x"); }},
        {"ini, link to the link", [] { return rt::SetProfileString("notes.ini", "s", "k", "v") == 1; }},
    };
    for (const auto& [what, write] : writers) {
        EXPECT_FALSE(write()) << what;
        EXPECT_FALSE(QFileInfo::exists(journal)) << what;
        EXPECT_EQ(testing_support::locksHeldOn(live), held) << what;
    }
    EXPECT_TRUE(QFileInfo(QStringLiteral("receipt.prn")).isSymLink());
    // Another desk's plain sqlite3 reads and writes the database.
    exec(QStringLiteral("INSERT INTO operation_log (operator_name, operation) VALUES ('t', '仍可写')"));
    EXPECT_EQ(
        testing_support::sqliteShell(live, QStringLiteral("SELECT operation FROM operation_log WHERE operator_name = 't'")),
        QStringLiteral("仍可写"));
}
