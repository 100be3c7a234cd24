/*
 * Checks helpers for text search and replacement, arithmetic, files and folders, volumes, system
 * names, ping and a folder chooser. The fixture's file() makes the test files that the methods of
 * the shared member f then work on. Failure is told through the return value, depending on the
 * method as false, a null string, NaN, -1 or an invalid date, so several checks tell null from
 * empty. Two tests alter state outside the fixture: one sets the application name, the other swaps
 * the ping runner and puts the old one back.
 */
#include "runtime/core/globals.h"
#include "shell/common/nvo_public_function.h"
#include "support/testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QUuid>
#include <cmath>

using testing_support::AppTest;

namespace {

class PublicFunction : public AppTest {
protected:
    // A file with content, as an absolute path.
    QString file(const QString& name, const QByteArray& content = "x")
    {
        const QString p = path(name);
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return p;
    }
    static QByteArray read(const QString& p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void setReadOnly(const QString& p)
    {
        QFile::setPermissions(p, QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup);
    }
    shell::nvo_public_function f;
};

TEST_F(PublicFunction, TextHelpers)
{
    struct LastPos {
        const char* text;
        const char* search;
        int end;
        bool extend;
        int expected;
    };
    // Positions count from 1, and 0 means not found. An end of 0 searches the whole text, and one
    // past the text is cut to it. In "abcabc" with end 5 the match at 5 would reach to 6 and is
    // passed over for the one at 2; with extend it is enough that a match starts at 5. Matches may
    // overlap, so "aa" in "aaa" is found at 2.
    const LastPos lastPos[] = {
        {"C:\\data\\a.txt", "\\", 0, false, 8}, {"a.txt", "\\", 0, false, 0}, {"a\\b\\c", "\\", 99, false, 4},
        {"a\\b\\c", "\\", -1, false, 0},        {"aaa", "aa", 0, false, 2},   {"abcabc", "bc", 5, false, 2},
        {"abcabc", "bc", 5, true, 5},           {"ab", "abc", 0, false, 0},   {"abc", "", 0, false, 0},
    };
    for (const LastPos& c : lastPos)
        EXPECT_EQ(f.of_last_pos(QString::fromUtf8(c.text), QString::fromUtf8(c.search), c.end, c.extend), c.expected)
            << c.text << " / " << c.search << " / " << c.end;

    // The replacement contains the search text, so inserted text must not be searched again.
    EXPECT_EQ(f.of_replace_all(QStringLiteral("a.b.c"), QStringLiteral("."), QStringLiteral("..")), "a..b..c");
    EXPECT_EQ(f.of_replace_all(QStringLiteral("abc"), QStringLiteral("x"), QStringLiteral("y")), "abc");
    EXPECT_EQ(f.of_replace_all(QStringLiteral("abc"), QString(), QStringLiteral("y")), "abc");
}

TEST_F(PublicFunction, EvaluateIsPlainArithmetic)
{
    struct Case {
        QString text;
        double expected; // NaN: not an expression
    };
    const double no = std::nan("");
    // Powers bind tighter than a leading minus, so -2^2 is -4, and they group from the right:
    // 2^3^2 is 2^9 = 512. Blanks or an empty text give 0, but a tab or a null text is no
    // expression. The last case nests 100000 brackets and has to come back with NaN instead of
    // using up the stack.
    const Case cases[] = {
        {"1+2*3", 7},
        {"(1+2)*3", 9},
        {" 10 / 4 ", 2.5},
        {"-2^2", -4},
        {"2^3^2", 512},
        {"2^-1", 0.5},
        {"1.5e3-.5", 1499.5},
        {"   ", 0},
        {"", 0},
        {"1/0", no},
        {"1+", no},
        {"2 3", no},
        {"abs(-1)", no},
        {"1;2", no},
        {"Run('x')", no},
        {"\t", no},
        {QString(), no},
        {QString(100000, QLatin1Char('(')) + "1" + QString(100000, QLatin1Char(')')), no},
    };
    for (const Case& c : cases) {
        const double v = f.of_evaluate(c.text);
        // NaN is unequal even to itself, so it needs its own branch.
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(v)) << c.text.left(20).toStdString() << " gave " << v;
        } else
            EXPECT_DOUBLE_EQ(v, c.expected) << c.text.toStdString();
    }
}

TEST_F(PublicFunction, AttributesMapToPermissionsAndDotNames)
{
    const QString plain = file("plain.txt");
    const QString hidden = file(".hidden");
    setReadOnly(hidden);
    EXPECT_EQ(f.of_get_file_attributes(plain), "");
    // A null string also equals "", so only isNull tells a file without attributes from a missing
    // one.
    EXPECT_FALSE(f.of_get_file_attributes(plain).isNull());
    EXPECT_EQ(f.of_get_file_attributes(hidden), "RH");
    EXPECT_EQ(f.of_get_file_attributes(dir()), "D");
    EXPECT_TRUE(f.of_get_file_attributes(path("missing")).isNull());
    EXPECT_TRUE(f.of_is_dir(dir()));
    EXPECT_FALSE(f.of_is_dir(path("missing")));

    EXPECT_TRUE(f.of_set_file_attributes(plain, QStringLiteral("r+")));
    EXPECT_EQ(f.of_get_file_attributes(plain), "R");
    // The changes to R take effect in order, so the last one wins.
    EXPECT_TRUE(f.of_set_file_attributes(plain, QStringLiteral("R+R-")));
    EXPECT_EQ(f.of_get_file_attributes(plain), "");
    EXPECT_TRUE(f.of_set_file_attributes(plain, QStringLiteral("nothing known")));
    // Hidden, system and archive cannot be changed here: refused, not faked.
    EXPECT_FALSE(f.of_set_file_attributes(plain, QStringLiteral("R+H+")));
    // The refusal covers the whole request: the R+ before H+ was not carried out either.
    EXPECT_EQ(f.of_get_file_attributes(plain), "");
    EXPECT_FALSE(f.of_set_file_attributes(path("missing"), QStringLiteral("R+")));
}

TEST_F(PublicFunction, AccessibleMeansAnAbsoluteReadableFile)
{
    file("here.txt");
    EXPECT_TRUE(f.of_file_accessible(path("here.txt")));
    EXPECT_FALSE(f.of_file_accessible(QStringLiteral("here.txt"))); // relative, although it exists
    EXPECT_FALSE(f.of_file_accessible(dir()));
    EXPECT_FALSE(f.of_file_accessible(path("missing.txt")));
    // Backslashes count as separators, so a path written that way still reaches the file.
    EXPECT_TRUE(f.of_file_accessible(QString(path("here.txt")).replace('/', '\\')));
}

TEST_F(PublicFunction, MoveCompletesTheTargetAndNeverLosesTheOldOne)
{
    const QString a = file("d/a.txt", "A");
    ASSERT_TRUE(f.of_move_file(a, QStringLiteral("b.txt"))); // relative to the source's folder
    EXPECT_EQ(read(path("d/b.txt")), "A");
    EXPECT_FALSE(QFile::exists(a));

    QDir().mkpath(path("e"));
    ASSERT_TRUE(f.of_move_file(path("d/b.txt"), path("e"))); // into a folder, keeping the name
    EXPECT_EQ(read(path("e/b.txt")), "A");
    file("d/c.txt", "C");
    ASSERT_TRUE(f.of_move_file(path("d/c.txt"), path("e/")));
    EXPECT_EQ(read(path("e/c.txt")), "C");

    // An existing target: refused when asked to, replaced otherwise, also read-only.
    const QString src = file("d/new.txt", "NEW");
    const QString old = file("e/old.txt", "OLD");
    setReadOnly(old);
    EXPECT_FALSE(f.of_move_file(src, old)); // the short form refuses
    EXPECT_EQ(read(src), "NEW");
    EXPECT_EQ(read(old), "OLD");
    ASSERT_TRUE(f.of_move_file(src, old, false));
    EXPECT_EQ(read(old), "NEW");
    EXPECT_FALSE(QFile::exists(src));

    // This has to be refused up front: clearing the way for the target would delete the source as
    // well.
    EXPECT_FALSE(f.of_move_file(old, old, false)); // onto itself
    EXPECT_EQ(read(old), "NEW");
    EXPECT_FALSE(f.of_move_file(path("d/none.txt"), path("e/x.txt"), false));
}

TEST_F(PublicFunction, CopyAndDeleteRespectReadOnly)
{
    const QString src = file("src.txt", "NEW");
    const QString target = file("target.txt", "OLD");
    setReadOnly(target);
    EXPECT_FALSE(f.of_copy_file(src, target)); // short form: fail if it exists
    EXPECT_EQ(read(target), "OLD");
    ASSERT_TRUE(f.of_copy_file(src, target, false));
    EXPECT_EQ(read(target), "NEW");

    const QString ro = file("ro.txt");
    setReadOnly(ro);
    EXPECT_FALSE(f.of_delete_file(ro)); // keeps read-only files
    EXPECT_TRUE(QFile::exists(ro));
    EXPECT_TRUE(f.of_delete_file(ro, false));
    EXPECT_FALSE(QFile::exists(ro));
    // Passing false lifts only the guard for read-only files; a missing file and a folder still
    // fail.
    EXPECT_FALSE(f.of_delete_file(path("missing.txt"), false));
    EXPECT_FALSE(f.of_delete_file(dir(), false));
}

TEST_F(PublicFunction, RenameStaysInItsFolder)
{
    const QString a = file("d/a.txt", "A");
    file("d/taken.txt");
    ASSERT_TRUE(f.of_rename_file(a, QStringLiteral("b.txt")));
    EXPECT_EQ(read(path("d/b.txt")), "A");
    // A full path is accepted as the new name as long as it stays in the same folder.
    EXPECT_TRUE(f.of_rename_file(path("d/b.txt"), path("d/c.txt")));
    EXPECT_FALSE(f.of_rename_file(path("d/c.txt"), path("e/c.txt"))); // another folder
    EXPECT_FALSE(f.of_rename_file(path("d/c.txt"), QStringLiteral("taken.txt")));
    EXPECT_FALSE(f.of_rename_file(path("d"), QStringLiteral("x"))); // a folder
    EXPECT_EQ(read(path("d/c.txt")), "A");
    EXPECT_EQ(read(path("d/taken.txt")), "x");
}

TEST_F(PublicFunction, FoldersAndFileTimes)
{
    EXPECT_TRUE(f.of_create_dir(path("new")));
    EXPECT_FALSE(f.of_create_dir(path("new")));            // exists already
    EXPECT_FALSE(f.of_create_dir(path("no/parent/here"))); // parents are not made
    EXPECT_TRUE(f.of_remove_dir(path("new")));
    EXPECT_FALSE(f.of_remove_dir(path("new")));
    EXPECT_EQ(f.of_get_current_dir(), QDir::currentPath());

    const QString p = file("t.txt");
    // The second argument picks which of the file's times is wanted; 9 picks none and gives an
    // invalid date, as a missing file does.
    const QDateTime written = f.of_get_file_datetime(p, 0);
    ASSERT_TRUE(written.isValid());
    EXPECT_EQ(written.time().msec(), 0);
    // The time comes in whole seconds and can lie slightly before the moment of writing; five
    // seconds leave room for that and for a slow run.
    EXPECT_LE(std::llabs(written.secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_FALSE(f.of_get_file_datetime(p, 9).isValid());
    EXPECT_FALSE(f.of_get_file_datetime(path("missing"), 0).isValid());
    EXPECT_FALSE(f.of_set_paper_size(1, 2, 3));
}

TEST_F(PublicFunction, DrivesAreMountedVolumes)
{
    // The volume's root serves as a second path, for which the helpers have to give the same
    // answers as for the test folder.
    const QString root = QStorageInfo(dir()).rootPath();
    const QString type = f.of_get_drive_type(dir());
    ASSERT_FALSE(type.isNull());
    EXPECT_TRUE(QStringList({"REMOVABLE", "FIXED", "REMOTE", "CDROM", "RAMDISK"}).contains(type));
    // Any path on the volume names it.
    EXPECT_EQ(f.of_get_drive_type(root), type);
    EXPECT_EQ(f.of_get_volume_serial(dir()), f.of_get_volume_serial(root));
    // Only null counts as failure here; an empty label or serial would pass.
    EXPECT_FALSE(f.of_get_volume_serial(root).isNull());
    EXPECT_FALSE(f.of_get_volume_label(root).isNull());
    EXPECT_TRUE(f.of_get_drives().contains(root));
    EXPECT_TRUE(f.of_drive_exists(dir()));

    const qint64 free = f.of_get_disk_free_space(dir());
    EXPECT_GE(free, 0);
    // Other programs may write between the two readings, hence the margin of 64 MiB.
    EXPECT_NEAR(double(free), double(QStorageInfo(dir()).bytesAvailable()), 64.0 * 1024 * 1024);

    // Drive letters mean nothing here: the failure answers.
    for (const char* letter : {"C", "C:", "C:\\Windows", "Q:"}) {
        EXPECT_TRUE(f.of_get_drive_type(QString::fromLatin1(letter)).isNull()) << letter;
        EXPECT_FALSE(f.of_drive_exists(QString::fromLatin1(letter))) << letter;
        // The failure is -1, because 0 would be a full volume.
        EXPECT_EQ(f.of_get_disk_free_space(QString::fromLatin1(letter)), -1) << letter;
        EXPECT_TRUE(f.of_get_volume_label(QString::fromLatin1(letter)).isNull()) << letter;
    }
}

TEST_F(PublicFunction, SystemNames)
{
    EXPECT_TRUE(f.of_get_app_dir().endsWith('/'));
    EXPECT_EQ(f.of_get_app_dir() + f.of_get_app_file_name(), QCoreApplication::applicationFilePath());
    EXPECT_TRUE(f.of_get_temp_dir().endsWith('/'));
    EXPECT_TRUE(QFileInfo(f.of_get_temp_dir()).isDir());
    EXPECT_FALSE(f.of_get_user_name().isEmpty());
    EXPECT_FALSE(f.of_get_computer_name().isNull());
    EXPECT_TRUE(f.of_get_system_dir().isNull());
    EXPECT_FALSE(f.of_set_system_datetime(QDateTime()));
    // Even a process allowed to set the clock leaves it alone.
    EXPECT_FALSE(f.of_set_system_datetime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6))));
    EXPECT_GT(QDate::currentDate().year(), 2001);
}

TEST_F(PublicFunction, AlreadyRunningOnceTheLockIsHeld)
{
    // A random name keeps this lock apart from that of another test run going on at the same time.
    rt::app().appName = QStringLiteral("clubmain-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The first call takes the lock and answers false. From then on even the same object finds it
    // held, so asking twice does not give the same answer.
    EXPECT_FALSE(f.of_is_already_running());
    EXPECT_TRUE(f.of_is_already_running());
    shell::nvo_public_function other;
    EXPECT_TRUE(other.of_is_already_running());
}

TEST_F(PublicFunction, PingHandsTheAddressAsOneArgument)
{
    QString program;
    QStringList arguments;
    int runs = 0;
    // No process is started: the runner put in here notes what it would have run and reports
    // success. setPingRunner returns the former runner, which is kept to be put back at the end.
    shell::ProcessRunner old = shell::setPingRunner([&](const QString& p, const QStringList& a, int) {
        ++runs;
        program = p;
        arguments = a;
        return true;
    });
    EXPECT_TRUE(f.of_ping(QStringLiteral("192.168.1.20")));
    EXPECT_EQ(program, "ping");
    ASSERT_FALSE(arguments.isEmpty());
    EXPECT_EQ(arguments.last(), "192.168.1.20");

    // Only the parsed address travels, never the rest of the text.
    EXPECT_TRUE(f.of_ping(QStringLiteral("10.0.0.1 -f")));
    EXPECT_EQ(arguments.last(), "10.0.0.1");
    EXPECT_FALSE(arguments.contains("-f"));

    runs = 0;
    // The text has to begin with an address in plain digits. A host name, the broadcast address
    // and full-width digits are refused, as is an address with more text joined to it. The run
    // count shows that the refusal comes before a process would be started.
    for (const char* bad : {"", "club.example", "255.255.255.255", "1.2.3.4;reboot", "-c 1000 1.2.3.4", "１.２.３.４"})
        EXPECT_FALSE(f.of_ping(QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(runs, 0);

    shell::setPingRunner([](const QString&, const QStringList&, int) { return false; });
    EXPECT_FALSE(f.of_ping(QStringLiteral("192.168.1.20")));
    // Without this, later tests in the same process would keep the failing runner.
    shell::setPingRunner(old);
}

TEST_F(PublicFunction, BrowseForFolderIsEmptyOnCancel)
{
    // The dialog's cancel is a null string here, but the method hands out an empty one that is not
    // null.
    dialogs().expectFolder(QString());
    const QString cancelled = f.of_browse_for_folder(0, QStringLiteral("选择文件夹"));
    EXPECT_TRUE(cancelled.isEmpty());
    EXPECT_FALSE(cancelled.isNull());
    dialogs().expectFolder(dir());
    EXPECT_EQ(f.of_browse_for_folder(0, QStringLiteral("选择文件夹")), dir());
}

} // namespace
