#include "admin_fixture.h"

#include "runtime/database_work.h"
#include "admin/w_data_backup.h"
#include "runtime/core/schema.h"
#include "runtime/core/files.h"

#include "runtime/core/database_copies.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QScopeGuard>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

using testing_support::press;
using testing_support::type;

namespace {

const QString kTitle = QStringLiteral("Korvan会员管理系统");
const QString kQuestion = QStringLiteral("您确定要恢复以前的数据库吗?\r\n这将覆盖掉现在的数据库。");

class BackupWindows : public admin_testing::AdminTest {
protected:
    void SetUp() override
    {
        AdminTest::SetUp();
        loginOperator(QStringLiteral("clerk"));
    }
};

} // namespace

TEST_F(BackupWindows, BackupWindowAsksForANameThenBacksUpAndLogs)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_data_backup_asa"));
    ASSERT_NE(w, nullptr);
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("请输入备份数据库名称!"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(logRows(), 0);

    const QString target = path(QStringLiteral("copy.bak"));
    dialogs().expectSaveFile(target);
    press(w, QStringLiteral("cb_4"));
    EXPECT_EQ(testing_support::textOf(w, QStringLiteral("sle_filename")), target);
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("数据库备份成功。"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_TRUE(rt::inspectDatabase(target).ours);
    EXPECT_EQ(logRows(), 1);
    EXPECT_FALSE(w->isClosed());

    type(w, QStringLiteral("sle_filename"), path(QStringLiteral("a\"b.bak")));
    dialogs().expectBoxPrefix(QStringLiteral("提示"), QStringLiteral("备份文件名中不能有双引号"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(logRows(), 2); // the failure is logged too
}

TEST_F(BackupWindows, MenuRestoreAsksFirstAndReportsTheOutcome)
{
    const QString saved = path(QStringLiteral("saved.db"));
    rt::Window* w = rt::openWindow(QStringLiteral("w_data_backup_asa"));
    type(w, QStringLiteral("sle_filename"), saved);
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("数据库备份成功。"));
    press(w, QStringLiteral("cb_3"));
    w->closeWindow();
    const int atBackup = logRows();

    // Cancelled, then No: nothing changes.
    dialogs().expectOpenFile(QString());
    rt::classes().call(QStringLiteral("f_restore_database"));
    dialogs().expectOpenFile(saved).expectBox(kTitle, kQuestion, 2);
    rt::classes().call(QStringLiteral("f_restore_database"));
    EXPECT_EQ(logRows(), atBackup);

    // Yes, from the restore window's F5: the file of the backup is back; the
    // log row written after the backup went with the replaced file.
    rt::Window* r = rt::openWindow(QStringLiteral("w_data_w_restore_asa"));
    ASSERT_NE(r, nullptr);
    dialogs().expectOpenFile(saved).expectBox(kTitle, kQuestion, 1).expectBox(kTitle, QStringLiteral("数据库恢复成功。"));
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(r, &f5);
    EXPECT_TRUE(rt::sqlca().isConnected());
    EXPECT_EQ(logRows(), atBackup - 1);
    EXPECT_FALSE(r->isClosed());

    // The live file itself is refused, and said so.
    dialogs()
        .expectOpenFile(rt::sqlca().databaseFile())
        .expectBox(kTitle, kQuestion, 1)
        .expectBoxPrefix(kTitle, QStringLiteral("对不起，数据库恢复未成功。\n") + rt::liveDatabaseReadRefusal(QString()));
    press(r, QStringLiteral("cb_3"));
    EXPECT_EQ(logRows(), atBackup - 1);
}

TEST_F(BackupWindows, TheOlderBackupWindowPicksANameAndWritesNothing)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_data_backup"));
    ASSERT_NE(w, nullptr);
    auto* begin = testing_support::control<QWidget>(w, QStringLiteral("cb_begin"));
    EXPECT_FALSE(begin->isEnabled());
    dialogs().expectSaveFile(QString()); // cancelled: nothing changes
    press(w, QStringLiteral("cb_3"));
    EXPECT_FALSE(begin->isEnabled());

    // The folder is the path before the name, even when a folder is named
    // like the file; a name without an extension gets ".jyt".
    const QString target = path(QStringLiteral("x.jyt/x"));
    dialogs().expectSaveFile(target);
    press(w, QStringLiteral("cb_3"));
    EXPECT_EQ(testing_support::textOf(w, QStringLiteral("sle_filename")), target + ".jyt");
    EXPECT_EQ(testing_support::textOf(w, QStringLiteral("st_path")), path(QStringLiteral("x.jyt/")));
    EXPECT_TRUE(begin->isEnabled());
    for (auto [picked, folder] : {std::pair{"C:\\a\\x.jyt", "C:\\a\\"}, std::pair{"x.jyt", ""}})
        EXPECT_EQ(admin::w_data_backup::folderOf(QString::fromLatin1(picked)), QString::fromLatin1(folder)) << picked;
    press(w, QStringLiteral("cb_begin"));
    EXPECT_TRUE(w->isClosed());
    EXPECT_FALSE(QFileInfo::exists(target + ".jyt"));
    EXPECT_EQ(logRows(), 0);
}

// A file already there goes only when the operator says so: No keeps it as
// it was, byte for byte, and writes nothing else; Yes replaces it.
TEST_F(BackupWindows, BackupAsksBeforeReplacingAFile)
{
    const QString notes = path(QStringLiteral("notes.bak"));
    const QByteArray text = "经理的笔记\n";
    {
        QFile f(notes);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    const QString question =
        QStringLiteral("文件") + QDir::toNativeSeparators(notes) + QStringLiteral("已经存在，是否要覆盖?");
    rt::Window* w = rt::openWindow(QStringLiteral("w_data_backup_asa"));
    ASSERT_NE(w, nullptr);
    type(w, QStringLiteral("sle_filename"), notes);
    dialogs().expectBox(QStringLiteral("数据备份"), question, 2);
    press(w, QStringLiteral("cb_3"));
    QFile f(notes);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), text);
    f.close();
    EXPECT_EQ(logRows(), 0);
    EXPECT_EQ(QDir(dir()).entryList({QStringLiteral(".notes.bak.*")}, QDir::Files | QDir::Hidden), QStringList());

    dialogs()
        .expectBox(QStringLiteral("数据备份"), question, 1)
        .expectBox(QStringLiteral("提示"), QStringLiteral("数据库备份成功。"));
    press(w, QStringLiteral("cb_3"));
    EXPECT_TRUE(rt::inspectDatabase(notes).ours);
    EXPECT_EQ(logRows(), 1);
}

// A name that leads to the database in use is refused before the question
// about replacing the file there.
TEST_F(BackupWindows, ALinkToTheLiveDatabaseIsRefusedBeforeTheQuestion)
{
    const QString link = path(QStringLiteral("link.bak"));
    ASSERT_TRUE(QFile::link(rt::sqlca().databaseFile(), link));
    rt::Window* w = rt::openWindow(QStringLiteral("w_data_backup_asa"));
    ASSERT_NE(w, nullptr);
    type(w, QStringLiteral("sle_filename"), link);
    dialogs().expectBox(QStringLiteral("提示"), rt::liveDatabaseRefusal(link));
    press(w, QStringLiteral("cb_3"));
    dialogs().verify();
    ASSERT_EQ(dialogs().shown().size(), 1u);
    EXPECT_EQ(dialogs().shown()[0].icon, rt::Icon::StopSign);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(logRows(), 1); // the refusal's row
}

// A live database the restore would refuse in a backup still backs up, and
// the backup's box says what the restore's box then says of that very
// file, in words that name the fault (a value outside its column's rule is
// no damaged file). The copy is the live data as they are: a missing index
// is not made in it.
TEST_F(BackupWindows, ABackupTheRestoreWouldRefuseSaysWhy)
{
    const QString live = rt::sqlca().databaseFile();
    const auto onLive = [&](const char* sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(live).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    };
    const auto indexIn = [](const QString& file, const char* index) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE name = ?", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, index, -1, SQLITE_STATIC);
        const bool found = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) == 1;
        sqlite3_finalize(st);
        sqlite3_close(db);
        return found;
    };
    struct Case {
        const char* change;
        const char* undo;
        QString backupSays;  // after the backup's success; empty: nothing
        QString restoreSays; // the restore's refusal; empty: restored
    };
    const QString extraIndex = QStringLiteral("数据库结构与本程序的不同：有本程序没有的索引 dba_extra。");
    const QString negative =
        QStringLiteral("不是本系统的数据：会员卡资料的 卡余额 列中有负数（会员卡号 10000001：-50.00）。");
    const QString pastCheck = QStringLiteral("不是本系统的数据：会员存取款记录中有不合其 CHECK 规则的值");
    const Case cases[] = {
        {"CREATE INDEX dba_extra ON member_card (卡余额)", "DROP INDEX dba_extra", extraIndex,
         QStringLiteral("备份文件的") + extraIndex},
        {"INSERT INTO member_card (会员卡号, 卡余额) VALUES ('10000001', -5000)",
         "DELETE FROM member_card WHERE 会员卡号 = '10000001'", negative, negative},
        {"DROP INDEX card_money_card", "CREATE INDEX card_money_card ON card_money (会员卡号, booked_at)", {}, {}},
        {"PRAGMA ignore_check_constraints = ON; INSERT INTO card_money (会员卡号, kind, amount, booked_at, operator_name) "
         "VALUES ('10000001', '存款', -500, '2026-12-01 10:00:00', 'sys')",
         "DELETE FROM card_money WHERE amount < 0", pastCheck, pastCheck},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        onLive(c.change);
        const QString target = path(QStringLiteral("changed.bak"));
        QFile::remove(target);
        rt::Window* w = rt::openWindow(QStringLiteral("w_data_backup_asa"));
        ASSERT_NE(w, nullptr);
        type(w, QStringLiteral("sle_filename"), target);
        dialogs().expectBox(QStringLiteral("提示"),
                            c.backupSays.isEmpty()
                                ? QStringLiteral("数据库备份成功。")
                                : QStringLiteral("数据库备份成功，但本程序不能用这个备份文件恢复数据：") + c.backupSays);
        press(w, QStringLiteral("cb_3"));
        dialogs().verify();
        w->closeWindow();
        EXPECT_EQ(indexIn(target, "card_money_card"), indexIn(live, "card_money_card"));
        onLive(c.undo);

        const size_t before = dialogs().shown().size();
        dialogs().expectOpenFile(target).expectBox(kTitle, kQuestion, 1);
        if (c.restoreSays.isEmpty())
            dialogs().expectBox(kTitle, QStringLiteral("数据库恢复成功。"));
        else
            dialogs().expectBoxPrefix(kTitle, QStringLiteral("对不起，数据库恢复未成功。\n") + c.restoreSays);
        rt::classes().call(QStringLiteral("f_restore_database"));
        dialogs().verify();
        ASSERT_EQ(dialogs().shown().size(), before + 2);
        EXPECT_FALSE(dialogs().shown().back().text.contains(QStringLiteral("损坏")))
            << dialogs().shown().back().text.toStdString();
        EXPECT_TRUE(rt::sqlca().isConnected());
    }
}

namespace {

// Statements on file through connections of the test's own, with the named
// index hidden from the engine meanwhile: it keeps its entries while rows
// change, as a flipped bit or a lost page leaves it.
void behindIndex(const QString& file, const char* index, const char* sql)
{
    const QByteArray hide = QByteArray("CREATE TABLE keep AS SELECT * FROM sqlite_master WHERE name = '") + index
        + "'; PRAGMA writable_schema = ON; DELETE FROM sqlite_master WHERE name = '" + index + "'";
    for (const char* step :
         {hide.constData(), sql, "PRAGMA writable_schema = ON; INSERT INTO sqlite_master SELECT * FROM keep",
          "DROP TABLE keep"}) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, step, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
}

QString checkOf(const QString& file)
{
    sqlite3* db = nullptr;
    QString said;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            said = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return said;
}

} // namespace

namespace {

QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The page of a table in the live file, overwritten on the disk while the
// program is away from it: a damaged page, as a failing disk leaves one.
// Answers what it held, to put back at *at.
QByteArray spoilPageOf(const QString& file, const char* table, qint64* at)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(file).constData(), &db);
    sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QByteArray("SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master "
                                      "WHERE name = '")
        + table + "'";
    sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    qint64 page = 0, size = 0;
    if (sqlite3_step(st) == SQLITE_ROW) {
        page = sqlite3_column_int64(st, 0);
        size = sqlite3_column_int64(st, 1);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    QFile f(file);
    *at = (page - 1) * size;
    if (page < 1 || !f.open(QIODevice::ReadWrite) || !f.seek(*at)) return {};
    const QByteArray was = f.read(size);
    f.seek(*at);
    f.write(QByteArray(int(size), '\x5a'));
    return was;
}

void putPageBack(const QString& file, const QByteArray& was, qint64 at)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(at));
    f.write(was);
}

QString lastLogRow()
{
    rt::Row r;
    rt::sqlca().selectInto(QStringLiteral("SELECT operation FROM operation_log ORDER BY rowid DESC LIMIT 1"), {}, r);
    rt::sqlca().commit();
    return r.str(0);
}

} // namespace

// 数据备份 of a live database whose index disagrees with its rows: the
// fault is said as the live database's. An index that lacks rows of its
// table is built again in the live file from the rows (nothing is lost),
// and the backup holds the mended data, which the restore takes as they are.
// An index that lists rows the table no longer holds, or other values than
// its rows hold, and a damaged page, are damage: no usable backup is made,
// the box and the log say so and what to do, the live file is left as it
// is (its index is the only trace of what was), an earlier backup of that
// name stays byte for byte, and the damaged copy is kept beside under a name
// that says so, which the restore refuses as damaged. Onto an earlier good
// backup and onto a new name alike.
TEST_F(BackupWindows, AFaultOfTheLiveDatabaseIsSaidAsItsOwnAndMendedWhereNothingIsLost)
{
    const QString live = rt::sqlca().databaseFile();
    struct Case {
        const char* name;
        const char* index; // the index hidden while sql runs; none: a page of job_title damaged
        const char* sql;
        const char* said;       // the box of a backup that succeeds, or the live database's damage
        const char* restoreBox; // of a restore of the kept copy: its beginning
        const char* byIndex;    // what the index finds afterwards in the live file (an entry without its row: unreadable)
    };
    const Case cases[] = {
        {"goods stocked while the name index was hidden", "goods_name",
         "INSERT INTO goods (id, 商品编号, 商品名称) VALUES ('g3', 'G101', '毛巾'), ('g4', 'G102', '毛巾')",
         "数据库备份成功。\n正在使用的数据库中商品资料的索引不全或次序不对，已按表中的数据重建（表中的行都在），"
         "备份的是重建后的数据。",
         nullptr, "g1,g3,g4"},
        {"a goods name changed behind its index", "goods_name", "UPDATE goods SET 商品名称 = '浴巾' WHERE id = 'g1'",
         "商品资料中有 1 行的值与其索引中的不同",
         "对不起，数据库恢复未成功。\n数据库文件已损坏（商品资料中有 1 行的值与其索引中的不同）：", "g1"},
        {"goods lost while the name index kept them", "goods_name", "DELETE FROM goods WHERE id = 'g1'",
         "商品资料的索引中有 1 行在表中已不存在，这些行已丢失",
         "对不起，数据库恢复未成功。\n数据库文件已损坏（商品资料的索引中有 1 行在表中已不存在，这些行已丢失）：",
         "<unreadable>"},
        {"a page damaged", nullptr, nullptr, "数据库文件中有数据页已损坏", "对不起，数据库恢复未成功。\n数据库文件已损坏",
         "g1"},
    };
    const QString good = path(QStringLiteral("good.bak")), fresh = path(QStringLiteral("new.bak"));
    for (const Case& c : cases) {
        for (const QString& target : {good, fresh}) {
            SCOPED_TRACE(std::string(c.name) + (target == good ? " onto a good backup" : " onto a new name"));
            ASSERT_EQ(rt::sqlca().exec(QStringLiteral("DELETE FROM goods")), 0);
            ASSERT_EQ(rt::sqlca().exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称) VALUES ('g1', "
                                                      "'G099', '毛巾'), ('g2', 'G100', '果汁')")),
                      0);
            ASSERT_EQ(rt::sqlca().exec(QStringLiteral("INSERT OR REPLACE INTO job_title (职务编号, 职务名称) VALUES "
                                                      "('j1', '教练')")),
                      0);
            ASSERT_EQ(rt::sqlca().commit(), 0);
            QFile::remove(fresh);
            for (const QString& kept : QDir(path(QString())).entryList({QStringLiteral("*损坏-*.bak")}))
                QFile::remove(path(kept));
            if (target == good) {
                QFile::remove(good);
                ASSERT_TRUE(rt::backupDatabase(rt::sqlca(), good, {}).ok);
            }
            const QByteArray goodBytes = bytesOf(good);
            QByteArray page;
            qint64 pageAt = 0;
            if (c.index) {
                behindIndex(live, c.index, c.sql);
            } else {
                // Away from the program's cache of the page.
                ASSERT_EQ(rt::sqlca().disconnect(), 0);
                page = spoilPageOf(live, "job_title", &pageAt);
                ASSERT_FALSE(page.isEmpty());
                ASSERT_EQ(rt::sqlca().connect(), 0) << rt::sqlca().SQLErrText.toStdString();
            }
            const bool mendable = c.restoreBox == nullptr;
            const int logsBefore = logRows();
            rt::Window* w = rt::openWindow(QStringLiteral("w_data_backup_asa"));
            ASSERT_NE(w, nullptr);
            type(w, QStringLiteral("sle_filename"), target);
            if (target == good)
                dialogs().expectBox(
                    QStringLiteral("数据备份"),
                    QStringLiteral("文件") + QDir::toNativeSeparators(good) + QStringLiteral("已经存在，是否要覆盖?"), 1);
            const QString damageSaid =
                QStringLiteral("数据库备份未成功：正在使用的数据库已损坏（%1），没有做出可以用来恢复数据的备份。")
                    .arg(QString::fromUtf8(c.said));
            if (mendable)
                dialogs().expectBox(QStringLiteral("提示"), QString::fromUtf8(c.said));
            else
                dialogs().expectBoxPrefix(QStringLiteral("提示"), damageSaid);
            press(w, QStringLiteral("cb_3"));
            dialogs().verify();
            w->closeWindow();
            EXPECT_EQ(logRows(), logsBefore + 1);
            const QStringList kept = QDir(path(QString())).entryList({QStringLiteral("*损坏-*.bak")});
            if (mendable) {
                EXPECT_EQ(lastLogRow(), QStringLiteral("数据备份成功：") + target);
                EXPECT_EQ(checkOf(live), QStringLiteral("ok"));
                EXPECT_EQ(checkOf(target), QStringLiteral("ok"));
                EXPECT_TRUE(kept.isEmpty());
            } else {
                const testing_support::ShownBox box = dialogs().shown().back();
                EXPECT_EQ(box.icon, rt::Icon::StopSign);
                ASSERT_EQ(kept.size(), 1);
                const QString keptFile = path(kept.first());
                EXPECT_TRUE(kept.first().startsWith(QFileInfo(target).completeBaseName() + QStringLiteral("损坏-")));
                EXPECT_EQ(box.text,
                          damageSaid + (target == good ? QStringLiteral("\n原来的文件 %1 没有改变。").arg(good) : QString())
                              + QStringLiteral("\n损坏的副本保存为 %1。").arg(keptFile)
                              + QStringLiteral("\n请用损坏之前的备份恢复数据（数据恢复），或请维护人员修复数据库。"));
                EXPECT_EQ(lastLogRow(), QStringLiteral("数据备份未成功：正在使用的数据库已损坏"));
                // The earlier backup as it was; no file under a new name.
                EXPECT_EQ(bytesOf(good), goodBytes);
                EXPECT_EQ(QFileInfo::exists(fresh), false);
                EXPECT_NE(checkOf(live), QStringLiteral("ok"));
                // The kept copy is refused as damaged.
                dialogs().expectOpenFile(keptFile).expectBox(kTitle, kQuestion, 1);
                dialogs().expectBoxPrefix(kTitle, QString::fromUtf8(c.restoreBox));
                rt::classes().call(QStringLiteral("f_restore_database"));
                dialogs().verify();
            }
            const auto byIndex = [] {
                rt::Row row;
                const int rc = rt::sqlca().selectInto(QStringLiteral("SELECT group_concat(id) FROM "
                                                                     "(SELECT id FROM goods INDEXED BY goods_name "
                                                                     "WHERE 商品名称 = '毛巾' ORDER BY id)"),
                                                      {}, row);
                rt::sqlca().commit();
                return rc == 0 ? row.str(0) : QStringLiteral("<unreadable>");
            };
            EXPECT_EQ(byIndex(), QString::fromUtf8(c.byIndex));
            // The damaged live file mended for the next case.
            if (!c.index) {
                ASSERT_EQ(rt::sqlca().disconnect(), 0);
                putPageBack(live, page, pageAt);
                ASSERT_EQ(rt::sqlca().connect(), 0);
            }
            ASSERT_EQ(rt::sqlca().exec(QStringLiteral("REINDEX goods")), 0);
            ASSERT_EQ(rt::sqlca().commit(), 0);
            EXPECT_EQ(checkOf(live), QStringLiteral("ok"));
        }
    }
}

// Whatever name is typed, a backup is a file the restore lists (*.bak,
// *.db): another kind's ending is said as every save says it, a name of
// dots is refused, and the program's own files are never a backup's.
TEST_F(BackupWindows, ABackupIsAFileTheRestoreLists)
{
    const QString title = QStringLiteral("数据备份");
    struct Case {
        const char* typed;
        const char* box;   // its title is 数据备份 (empty: none)
        const char* extra; // the box's file
        int answer;
        const char* backup; // nullptr: none made
        int logRows;
    };
    const Case cases[] = {
        {"day2.txt", "不能保存为 .txt 文件，将保存为 备份文件：", "day2.bak", 1, "day2.bak", 1},
        {"day3.txt", "不能保存为 .txt 文件，将保存为 备份文件：", "day3.bak", 2, nullptr, 0},
        {"月报", "", "", 1, "月报.bak", 1},
        {"月报.xlsx", "不能保存为 .xlsx 文件，将保存为 备份文件：", "月报.bak", 1, "月报.bak", 1},
        {"day4.DB ", "", "", 1, "day4.DB", 1},
        {"...", "文件名“...”不能使用：文件名不能只有空格和点，请重新输入。", "", 1, nullptr, 0},
    };
    rt::Window* w = rt::openWindow(QStringLiteral("w_data_backup_asa"));
    ASSERT_NE(w, nullptr);
    int rows = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QFile::remove(path(QString::fromUtf8(c.typed)));
        type(w, QStringLiteral("sle_filename"), path(QString::fromUtf8(c.typed)));
        if (*c.box) {
            const QString file = *c.extra ? path(QString::fromUtf8(c.extra)) : QString();
            dialogs().expectBox(title, QString::fromUtf8(c.box) + file, c.answer);
        }
        // A backup there already is asked about.
        if (c.backup && QFileInfo::exists(path(QString::fromUtf8(c.backup))))
            dialogs().expectBoxPrefix(title, QStringLiteral("文件"), 1);
        if (c.backup) dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("数据库备份成功。"));
        press(w, QStringLiteral("cb_3"));
        dialogs().verify();
        rows += c.logRows;
        EXPECT_EQ(logRows(), rows);
        if (QString::fromUtf8(c.typed).trimmed() != QString::fromUtf8(c.backup ? c.backup : "")) {
            EXPECT_FALSE(QFileInfo::exists(path(QString::fromUtf8(c.typed))));
        }
        if (c.backup) {
            EXPECT_TRUE(rt::inspectDatabase(path(QString::fromUtf8(c.backup))).ours);
            EXPECT_EQ(testing_support::textOf(w, QStringLiteral("sle_filename")), path(QString::fromUtf8(c.backup)));
        }
    }
    // The program's own files, by the name typed: refused, kept as they are.
    for (const QString& own : {path(QStringLiteral("database.ini")), path(QStringLiteral("setup.ini")), registryFile()}) {
        SCOPED_TRACE(own.toStdString());
        QFile f(own);
        const QByteArray before = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        f.close();
        type(w, QStringLiteral("sle_filename"), own);
        dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("不能写入本程序自己的文件：") + own);
        press(w, QStringLiteral("cb_3"));
        dialogs().verify();
        EXPECT_EQ(logRows(), ++rows); // the refusal's row
        ASSERT_TRUE(f.open(QIODevice::ReadOnly) || before.isEmpty());
        EXPECT_EQ(f.readAll(), before);
        EXPECT_FALSE(rt::inspectDatabase(own).ours);
    }
}

// 数据备份 onto an earlier good backup on a small disk of its own, whose rest
// another program takes the moment the copy beside it is whole: the copy
// cannot be read through (its check needs a journal), and the box says the
// full disk with the room the backup takes and what is free, not damage of
// the live file, which is sound; the earlier backup stays byte for byte and
// nothing is kept or left beside it; the log says the cause.
TEST_F(BackupWindows, ADiskThatFillsAsTheCopyIsWholeIsSaidAsAFullDisk)
{
    const QString live = rt::sqlca().databaseFile();
    ASSERT_EQ(rt::sqlca().exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称) VALUES ('g1', 'G099', '毛巾')")),
              0);
    ASSERT_EQ(rt::sqlca().commit(), 0);
    const QString small = path(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(small));
    const qint64 liveSize = QFileInfo(live).size() + QFileInfo(live + QStringLiteral("-wal")).size();
    // Room for the earlier backup and one copy beside it, and a little more.
    const QByteArray options = "size=" + QByteArray::number(2 * liveSize + (2 << 20));
    if (::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, options.constData()) != 0)
        GTEST_SKIP() << "no tmpfs mount here: " << std::strerror(errno);
    const auto unmount = qScopeGuard([&] {
        rt::setCopyWholeHook({});
        ::umount2(QFile::encodeName(small).constData(), MNT_DETACH);
    });
    const QString earlier = small + QStringLiteral("/每日备份.bak");
    ASSERT_TRUE(rt::backupDatabase(rt::sqlca(), earlier, {}).ok);
    const QByteArray earlierBytes = bytesOf(earlier);
    ASSERT_EQ(rt::sqlca().exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称) VALUES ('g2', 'G100', '果汁')")),
              0);
    ASSERT_EQ(rt::sqlca().commit(), 0);
    const QString other = small + QStringLiteral("/other.dat");
    rt::setCopyWholeHook([&](const QString& copy) {
        if (!copy.startsWith(small)) return;
        const int fd = ::open(QFile::encodeName(other).constData(), O_WRONLY | O_CREAT, 0600);
        const QByteArray block(4096, 'x');
        while (fd >= 0 && ::write(fd, block.constData(), block.size()) > 0) { }
        ::close(fd);
    });

    const int logsBefore = logRows();
    rt::Window* w = rt::openWindow(QStringLiteral("w_data_backup_asa"));
    ASSERT_NE(w, nullptr);
    type(w, QStringLiteral("sle_filename"), earlier);
    dialogs()
        .expectBox(QStringLiteral("数据备份"),
                   QStringLiteral("文件") + QDir::toNativeSeparators(earlier) + QStringLiteral("已经存在，是否要覆盖?"), 1)
        .expectBoxPrefix(QStringLiteral("提示"), QStringLiteral("数据库备份未成功：磁盘空间不足：备份需要 "));
    press(w, QStringLiteral("cb_3"));
    dialogs().verify();
    const testing_support::ShownBox box = dialogs().shown().back();
    EXPECT_EQ(box.icon, rt::Icon::StopSign);
    const QRegularExpression said(
        QStringLiteral(
            "^数据库备份未成功：磁盘空间不足：备份需要 %1 上约 [0-9]+ MB 的空闲空间，现在只有( [0-9]+ MB|不到 1 MB)。\n"
            "原来的文件 %2 没有改变。$")
            .arg(QRegularExpression::escape(small), QRegularExpression::escape(earlier)));
    EXPECT_TRUE(said.match(box.text).hasMatch()) << box.text.toStdString();
    EXPECT_EQ(logRows(), logsBefore + 1);
    EXPECT_EQ(lastLogRow(), QStringLiteral("数据备份未成功：磁盘空间不足"));
    EXPECT_EQ(bytesOf(earlier), earlierBytes);
    EXPECT_EQ(QDir(small).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("other.dat"), QStringLiteral("每日备份.bak")}));
    EXPECT_EQ(checkOf(live), QStringLiteral("ok"));
}
