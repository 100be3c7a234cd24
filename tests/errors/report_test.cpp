/*
 * Compares the error report character by character in the places it goes to: is_report,
 * err_info.txt and the row of dw_error. That works because the fixture fixes the server clock and
 * fills the runtime error record before a report is opened. The window combines that record with
 * the DbStatus it is given, adds explanations for known codes and appends the block to the file.
 * The helper functions for explanations, dates and masking are also tested on their own, and the
 * connection dump in app_ini.txt is checked for passwords.
 */
#include "errors/error_entry.h"
#include "errors/errors.h"
#include "errors/report_text.h"
#include "errors/w_error_trap.h"
#include "runtime/core/globals.h"
#include "runtime/object.h"
#include "runtime/core/transaction.h"
#include "runtime/window.h"
#include "support/testenv.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>

using testing_support::AppTest;

namespace {

// A missing file gives a marker instead of an empty string, so a failed comparison shows which of
// the two it was.
QString readFile(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
}

// A report window left open by an earlier test would take the new reports.
void closeReports()
{
    while (rt::Window* w = rt::findWindow(QStringLiteral("w_error_trap"))) w->closeWindow();
}

// Sets a complete runtime error, number 1008, for the tests to start from; a test that wants none
// sets the number to 0.
class ErrorReport : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        closeReports();
        errors::registerErrors(rt::classes());
        // An afternoon hour with one-digit month, day, hour, minute and second, so the report's
        // 12-hour form and its padding both show.
        rt::serverClock() = [] { return QDateTime(QDate(2004, 3, 7), QTime(15, 7, 9)); };
        rt::RuntimeError& re = rt::runtime_error();
        re.number = 1008;
        re.text = QStringLiteral("行号越界");
        re.windowMenu = QStringLiteral("w_user_manage_qx");
        re.object = QStringLiteral("dw_1");
        re.objectEvent = QStringLiteral("itemchanged");
        re.line = 12;
    }
    void TearDown() override
    {
        // The clock is shared, so later tests would otherwise go on getting the fixed time.
        rt::serverClock() = nullptr;
        closeReports();
        AppTest::TearDown();
    }
    // The names are in mixed or lower case on purpose of comparison: the report shows "Gym" as gym
    // and "srv1" as SRV1.
    static errors::DbStatus failed(long code, long dbCode, const QString& text)
    {
        return {code, dbCode, text, QStringLiteral("Gym"), QStringLiteral("srv1")};
    }
    // Shows the report window without waiting for it, as a modal window would.
    static errors::w_error_trap* showReport(const errors::DbStatus& status)
    {
        return qobject_cast<errors::w_error_trap*>(rt::show(new errors::w_error_trap, status.toVariant()));
    }
};

// The block is fourteen lines of facts, then a blank line, the stars and another blank line. Both
// messages have their explanation appended on the same line.
TEST_F(ErrorReport, RuntimeAndDatabaseErrorMakeTheSeventeenLineBlock)
{
    errors::w_error_trap* w = showReport(failed(-1, 2627, QStringLiteral("primary key violated")));
    ASSERT_TRUE(w);

    // Depends on the machine, so it is asked for at run time. The block shows it in capitals, the
    // grid row as it is.
    const QString user = errors::systemUserName();
    const QString expected = "       日期时间 : 2004年3月7日     3:07:09 pm\r\n"
                             "       错误代码 : 1008\r\n"
                             "       错误信息 : 行号越界  译文: 数据窗口没有指定的行号或列号（列名）!\r\n"
                             "SQL语句错误代码 : -1\r\n"
                             " 数据库错误代码 : 2627\r\n"
                             " 数据库错误信息 : primary key violated  译文: 您新增的记录已存在，插入失败! "
                             "也许是网络冲突，请您稍后再做此项操作。\r\n"
                             "      窗口/菜单 : w_user_manage_qx\r\n"
                             "           对象 : dw_1\r\n"
                             "      事件/函数 : itemchanged\r\n"
                             "           行号 : 12\r\n"
                             "     应用程序名 : TOOLBAR\r\n"
                             "       数据库名 : gym\r\n"
                             "       服务器名 : SRV1\r\n"
                             "         用户名 : "
        + user.toUpper()
        + "\r\n"
          "\r\n"
          "        **********************************************\r\n"
          "\r\n";
    EXPECT_EQ(w->is_report, expected);
    // The file gets one more line break after the block than is_report has.
    EXPECT_EQ(readFile("err_info.txt"), expected + "\r\n");

    // The explanation is the report's; the record keeps its own text. The grid row shows the same facts.
    EXPECT_EQ(rt::runtime_error().text, "行号越界");
    struct Column {
        const char* name;
        QString value;
    };
    const Column columns[] = {
        {"errornum", "1008"},
        {"message", "行号越界  译文: 数据窗口没有指定的行号或列号（列名）!"},
        {"where", "w_user_manage_qx"},
        {"line", "12"},
        {"datetime_error", "2004年3月7日     3:07:09 pm"},
        {"server_name_error", "SRV1"},
        {"database_error", "gym"},
        {"APPLICATION_ERROR", "TOOLBAR"},
        {"SQLCA_error", "-1"},
        {"SQLDBCA_error", "2627"},
        {"SQLTEXT_error",
         "primary key violated  译文: 您新增的记录已存在，插入失败! 也许是网络冲突，请您稍后再做此项操作。"},
        {"UserID", user},
    };
    for (const Column& c : columns) EXPECT_EQ(w->dw_error->value(c.name), c.value) << c.name;

    // Opened again with the same record: a second block, the same as the first.
    w->closeWindow();
    QApplication::processEvents();
    ASSERT_TRUE(showReport(failed(-1, 2627, QStringLiteral("primary key violated"))));
    // If the explanation were written back into the error record, the second block would contain
    // it twice and differ from the first.
    EXPECT_EQ(readFile("err_info.txt"), expected + "\r\n" + expected + "\r\n");
    EXPECT_EQ(rt::runtime_error().text, "行号越界");
}

// The record still has its text from SetUp, but with number 0 and a clean status that text alone
// opens no report and writes no file.
TEST_F(ErrorReport, NothingToReportClosesAtOnce)
{
    rt::runtime_error().number = 0;
    EXPECT_EQ(showReport(failed(0, 0, QString())), nullptr);
    EXPECT_EQ(rt::findWindow(QStringLiteral("w_error_trap")), nullptr);
    EXPECT_FALSE(QFile::exists("err_info.txt"));

    // Any one of the three is enough.
    ASSERT_TRUE(showReport(failed(-1, 0, QStringLiteral("not connected"))));
    const QString file = readFile("err_info.txt");
    // A part that has no error is printed with code 0, not left out.
    EXPECT_TRUE(file.contains("       错误代码 : 0\r\n"));
    EXPECT_TRUE(file.contains(" 数据库错误代码 : 0\r\n"));
    EXPECT_TRUE(file.contains(" 数据库错误信息 : not connected\r\n"));
}

// An explanation brings its own leading spaces and label, so it can be appended to a message as it
// is. An unknown code gives an empty string, which leaves the message unchanged.
TEST_F(ErrorReport, Explanations)
{
    EXPECT_EQ(errors::runtimeExplanation(1004), "  译文: 对象没有被提及 !");
    EXPECT_EQ(errors::runtimeExplanation(1014), "  译文: 数据窗口列的数据类型和 GetItem 类函数不匹配 !");
    EXPECT_EQ(errors::runtimeExplanation(1005), "");
    struct Case {
        long code;
        const char* text;
    };
    // Neighbouring codes can differ: 10004 has an explanation and 10005 has none.
    const Case cases[] = {
        {1105, "  译文: 数据库日志满,请通知系统管理员清日志!"},
        {-932, "  译文: 请检查网络是否正常工作!"},
        {10004, "  译文: 请检查数据库是否正常工作!"},
        {999, "  译文: 请检查服务器是否正常工作!"},
        {10005, ""},
        {0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(errors::databaseExplanation(c.code), QString::fromUtf8(c.text)) << c.code;
}

// Hours run from 12 to 11 without a leading zero: 0:05:00 is 12:05:00 am and 12:00:00 is 12:00:00
// pm. Minutes and seconds keep two digits, month and day do not.
TEST_F(ErrorReport, DateAndTimeOfTheReport)
{
    struct Case {
        QDateTime at;
        const char* text;
    };
    const Case cases[] = {
        {QDateTime(QDate(2004, 3, 7), QTime(15, 7, 9)), "2004年3月7日     3:07:09 pm"},
        {QDateTime(QDate(2004, 3, 7), QTime(0, 5, 0)), "2004年3月7日     12:05:00 am"},
        {QDateTime(QDate(2024, 12, 25), QTime(12, 0, 0)), "2024年12月25日     12:00:00 pm"},
        {QDateTime(QDate(2024, 12, 25), QTime(9, 30, 5)), "2024年12月25日     9:30:05 am"},
    };
    for (const Case& c : cases) EXPECT_EQ(errors::reportDateTime(c.at), QString::fromUtf8(c.text));
}

// Four different secrets go in by four ways: the two password fields, the connect string and the
// error text. A failure therefore names the way that leaked.
TEST_F(ErrorReport, NoPasswordReachesAnyFile)
{
    rt::Transaction& t = rt::sqlca();
    // Puts the shared transaction back on every way out of the test, including an ASSERT that
    // returns early.
    struct Restore {
        rt::Transaction& t;
        // The order must match that of the pointers in the destructor, since values are restored
        // by index.
        QString saved[9] = {t.DBMS, t.Database, t.LogId, t.LogPass, t.ServerName, t.UserId, t.DBPass, t.Lock, t.DBParm};
        ~Restore()
        {
            QString* fields[9] = {&t.DBMS,   &t.Database, &t.LogId, &t.LogPass, &t.ServerName,
                                  &t.UserId, &t.DBPass,   &t.Lock,  &t.DBParm};
            for (int i = 0; i < 9; ++i) *fields[i] = saved[i];
        }
    } restore{t};
    t.DBMS = QStringLiteral("odbc");
    t.Database = QStringLiteral("clubmain");
    t.LogId = QStringLiteral("dba");
    t.LogPass = QStringLiteral("logsecret");
    t.ServerName = QStringLiteral("srv1");
    t.UserId = QStringLiteral("Clubmain");
    t.DBPass = QStringLiteral("dbsecret");
    t.Lock = QStringLiteral("RC");
    // The password sits in the middle, so the dump must hide it and still show the DatabaseFile
    // part after it.
    t.DBParm = QStringLiteral("ConnectString='DSN=clubmain;UID=Clubmain;PWD=parmsecret;DatabaseFile=clubmain.db'");

    errors::w_error_trap* w = showReport(failed(-1, 10005, QStringLiteral("connect failed: uid=Clubmain;Pwd = errsecret")));
    ASSERT_TRUE(w);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(w, &dbl);
    // The second double-click shows that the dump is appended: the file must hold the block twice.
    QApplication::sendEvent(w, &dbl);

    const QString dump = readFile("app_ini.txt");
    // A hidden value is eight stars whatever its length, so the dump does not tell how long the
    // password is.
    const QString block =
        " \t \r\n"
        "        **********************************************\t\r\n"
        " \t \r\n"
        "       sqlca.DBMS : odbc\t\r\n"
        "    sqlca.Database: clubmain\t\r\n"
        "      sqlca.LogID : dba\t\r\n"
        "    sqlca.LogPass : ********\t\r\n"
        " sqlca.ServerName : srv1\t\r\n"
        "     sqlca.UserID : Clubmain\t\r\n"
        "     sqlca.DBPass : ********\t\r\n"
        "       sqlca.Lock : RC\t\r\n"
        "     sqlca.DbParm : ConnectString='DSN=clubmain;UID=Clubmain;PWD=********;DatabaseFile=clubmain.db'\t\r\n"
        " \t \r\n"
        "        **********************************************\t\r\n"
        " \t \r\n";
    EXPECT_EQ(dump, block + block);
    for (const QString& name : {QStringLiteral("app_ini.txt"), QStringLiteral("err_info.txt")}) {
        const QString text = readFile(name);
        for (const char* secret : {"logsecret", "dbsecret", "parmsecret", "errsecret"})
            EXPECT_FALSE(text.contains(QLatin1String(secret))) << secret << " in " << name.toStdString();
    }
    // The error text spelled it "Pwd = errsecret", with another case and spaces round the sign.
    EXPECT_FALSE(w->is_report.contains("errsecret"));
}

// The key keeps its spelling and spacing; only the value is replaced. A plain value ends at a
// semicolon or quote, a braced one at its closing brace, so {a;b} goes as a whole and the c after
// it stays. An empty password is masked too.
TEST_F(ErrorReport, MaskingCoversTheUsualSpellings)
{
    struct Case {
        const char* text;
        const char* masked;
    };
    const Case cases[] = {
        {"PWD=abc;UID=u", "PWD=********;UID=u"},
        {"pwd = abc'", "pwd = ********'"},
        {"Password={a;b}c;", "Password=********c;"},
        {"passwd=", "passwd=********"},
        {"UID=u;DSN=d", "UID=u;DSN=d"},
    };
    for (const Case& c : cases) EXPECT_EQ(errors::maskSecrets(QString::fromUtf8(c.text)), QString::fromUtf8(c.masked));
}

// The passwords have s3cr near the front and t9x near the end, most with a brace, quote, tab or
// semicolon between them. A mask that stopped at such a character would leave t9x in the text.
TEST_F(ErrorReport, MaskingCoversPasswordsThatLookLikeSyntax)
{
    // Each password as the start-up writes it into the connect string, and as typed raw.
    const QString passwords[] = {"s3cr}t9x", "s3cr\"t9x", "s3cr\tt9x", "{s3crt9x", "{s3cr}}t9x}", "s3cr;t9x'", "}s3crt9x"};
    for (const QString& pw : passwords) {
        for (const QString& value : {rt::connectStringQuote(pw), pw}) {
            // Typed raw, a semicolon, a single quote or a leading brace would be read as syntax,
            // so these passwords are tested only in the form connectStringQuote gives.
            if (value == pw && (pw.contains(';') || pw.contains('\'') || pw.startsWith('{'))) continue; // only braced
            const QString text = "ConnectString='DSN=x;UID=u;PWD=" + value + ";DatabaseFile=c.db'";
            const QString masked = errors::maskSecrets(text);
            EXPECT_FALSE(masked.contains("s3cr") || masked.contains("t9x")) << masked.toStdString();
            // The mask must also stop in time: the parameter after the password has to survive.
            EXPECT_TRUE(masked.contains(";DatabaseFile=c.db'")) << masked.toStdString();
        }
    }
}

} // namespace
