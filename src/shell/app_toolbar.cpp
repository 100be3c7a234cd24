#include "shell/app_toolbar.h"
#include "grid/unplaced_dates.h"

#include "runtime/dialogs.h"
#include "runtime/core/files.h"
#include "runtime/core/globals.h"
#include "runtime/core/table_words.h"
#include "runtime/object.h"
#include "runtime/profile.h"
#include "runtime/database_work.h"
#include "runtime/registry.h"
#include "runtime/core/live_indexes.h"
#include "runtime/core/transaction.h"
#include "runtime/queued_calls.h"
#include "runtime/window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QObject>
#include <QSqlDatabase>
#include <cerrno>

namespace shell {

namespace {

const QString kError = QStringLiteral("错误");

bool stop(const QString& title, const QString& text, rt::Icon icon = rt::Icon::StopSign)
{
    rt::MessageBox(title, text, icon, rt::Buttons::OK);
    return false;
}

QString currentFolder() { return QDir::currentPath(); }

// What the reading of the live database's indexes found, in the operator's
// words; empty for nothing.
QString liveIndexesText(const rt::LiveIndexes& indexes)
{
    QString told;
    if (!indexes.damage.isEmpty())
        told =
            QStringLiteral("正在使用的数据库已损坏：%1。\n请用损坏之前的备份恢复数据（数据恢复），或请维护人员修复数据库。")
                .arg(indexes.damage);
    const QString lacking =
        QStringLiteral("正在使用的数据库中%1的索引不全或次序不对，").arg(rt::tableWordsList(indexes.lacking));
    if (!indexes.mended.isEmpty())
        told += (told.isEmpty() ? QString() : QStringLiteral("\n"))
            + QStringLiteral("正在使用的数据库中%1的索引不全或次序不对，已按表中的数据重建（表中的行都在）。")
                  .arg(rt::tableWordsList(indexes.mended));
    else if (!indexes.lacking.isEmpty())
        told += (told.isEmpty() ? QString() : QStringLiteral("\n")) + lacking
            + QStringLiteral("没能按表中的数据重建（%1），请退出后重新启动程序。").arg(indexes.notMended);
    return told;
}

} // namespace

ApplicationToolbar::ApplicationToolbar() :
    driverAvailable([] { return QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")); }),
    liveCheckContext_(std::make_unique<QObject>())
{ }

void ApplicationToolbar::create()
{
    rt::app().appName = QStringLiteral("toolbar");
    QCoreApplication::setApplicationName(QStringLiteral("clubmain"));
    rt::open_parameter().clear();
    rt::runtime_error().clear();
    rt::sqlca();
}

ApplicationToolbar::~ApplicationToolbar() = default;

void ApplicationToolbar::checkLiveDatabase(const QString& file)
{
    liveCheck_.reset();
    liveCheckSaid_ = false;
    if (file.isEmpty()) return;
    const int reading = ++liveChecks_;
    liveCheck_ = std::make_unique<rt::LiveCheck>(
        file,
        [this, reading](const rt::LiveIndexes& found) {
            // Handed from the check's thread to the screen's; the box waits for
            // the database work under way, as queued work does.
            rt::callLater(liveCheckContext_.get(), [this, found, reading] {
                // A reading of an earlier start, stopped since, says nothing.
                if (reading != liveChecks_) return;
                if (const QString told = liveIndexesText(found); !told.isEmpty())
                    rt::MessageBox(QStringLiteral("系统提示"), told, rt::Icon::Exclamation);
                liveCheckSaid_ = true;
            });
        },
        [this, reading] {
            // Said once, not at every start (the report windows say under
            // their rows what they leave out), and only of what the rules
            // left unreadable: a date spelled another way is brought first.
            rt::callLater(liveCheckContext_.get(), [this, reading] {
                if (reading == liveChecks_) grid::tellChangedUnplacedDates();
            });
        });
}

bool ApplicationToolbar::liveCheckSaid() const { return liveCheckSaid_; }

void ApplicationToolbar::destroy()
{
    // The reading behind the operator's work ends before its file closes.
    liveCheck_.reset();
    ++liveChecks_;
    rt::Transaction& sqlca = rt::sqlca();
    if (sqlca.isConnected()) {
        // Whatever an action left open is not the operator's finished work.
        sqlca.rollback();
        sqlca.disconnect();
    }
    rt::runtime_error().clear();
    rt::open_parameter().clear();
}

QString ApplicationToolbar::driverFile()
{
    // SQLite runs inside Qt's driver plugin: it is both driver and engine.
    const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QLatin1String("/sqldrivers/libqsqlite.so");
    return QFileInfo::exists(plugin) ? plugin : QStringLiteral("QSQLITE");
}

QString ApplicationToolbar::engineStartLine() { return driverFile() + QLatin1String(" -Q -c 8m"); }

QString ApplicationToolbar::databaseFile(const QString& folder)
{
    return folder + QLatin1Char('/') + rt::programFileName(rt::ProgramFile::Database);
}

bool ApplicationToolbar::open()
{
    rt::app().skin_name = rt::ProfileString(rt::programFileName(rt::ProgramFile::Skins), QStringLiteral("General"),
                                            QStringLiteral("skin"), QString());

    if (!driverAvailable()) return stop(kError, QStringLiteral("系统中没有安装SQL Anywhere的驱动程序，系统将终止运行！"));

    const QString driver = driverFile();
    // Why the first refused write was refused: one for want of space says
    // so, the operator can make room and start again.
    rt::FileError refusal;
    const auto set = [&refusal](const QString& key, const QString& name, const QString& value) {
        if (rt::RegistrySet(key, name, value) == 1) return true;
        if (refusal.text.isEmpty()) refusal = rt::RegistryFailure();
        return false;
    };
    const auto stopAt = [&refusal](const QString& text) {
        return stop(kError,
                    refusal.diskFull() ? text + QStringLiteral("\r\n磁盘空间不足，请先在这个磁盘上腾出空间。") : text);
    };
    const QString odbcinst =
        QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\ODBC\\ODBCINST.INI\\Adaptive Server Anywhere 8.0");
    if (!set(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\ODBC\\ODBCINST.INI\\ODBC Drivers"),
             QStringLiteral("Adaptive Server Anywhere 8.0"), QStringLiteral("Installed")))
        return stopAt(QStringLiteral("应用程序无法设置ODBC DRIVERS，系统将终止运行！"));

    const bool r2 = set(odbcinst, QStringLiteral("Driver"), driver);
    const bool r3 = set(odbcinst, QStringLiteral("Setup"), driver);
    if (!r2 || !r3) return stopAt(QStringLiteral("应用程序无法设置ODBCINST.INI，系统将终止运行！"));

    if (!set(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\ODBC\\ODBC.INI\\ODBC Data Sources"), QStringLiteral("clubmain"),
             QStringLiteral("Adaptive Server Anywhere 8.0")))
        return stopAt(QStringLiteral("应用程序无法设置ODBC DATA SOURCE名称，系统将终止运行！"));

    const QString folder = currentFolder();
    if (!set(QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\clubmain"),
             QStringLiteral("Path"), folder))
        return stopAt(QStringLiteral("应用程序无法获取安装路径名，系统将终止运行！"));

    const QString dbFile = databaseFile(folder);
    const QString dsn = QStringLiteral("HKEY_current_user\\software\\odbc\\odbc.ini\\clubmain");
    bool detailsOk = true;
    detailsOk &= set(dsn, QStringLiteral("driver"), driver);
    detailsOk &= set(dsn, QStringLiteral("start"), engineStartLine());
    detailsOk &= set(dsn, QStringLiteral("autostop"), QStringLiteral("yes"));
    detailsOk &= set(dsn, QStringLiteral("DataBaseFile"), dbFile);
    detailsOk &= set(dsn, QStringLiteral("DataBaseName"), QStringLiteral("clubmain"));
    if (!detailsOk) return stopAt(QStringLiteral("应用程序无法设置ODBC.INI细节，系统将终止运行！"));

    // User id and password are installation settings, never constants here.
    const QString settings = rt::programFileName(rt::ProgramFile::Connection);
    const QString uid = rt::ProfileString(settings, QStringLiteral("connection"), QStringLiteral("uid"), QString());
    const QString pwd = rt::ProfileString(settings, QStringLiteral("connection"), QStringLiteral("pwd"), QString());
    rt::Transaction& sqlca = rt::sqlca();
    sqlca.DBMS = QStringLiteral("odbc");
    sqlca.Database = QStringLiteral("clubmain");
    // A value holding the string's own separators or braces (a run folder
    // "a;b", a password "x}y") is braced, so it stays one value.
    sqlca.DBParm = QStringLiteral("connectstring='dsn=clubmain;databasename=clubmain;databasefile=")
        + rt::connectStringQuote(dbFile) + QStringLiteral(";uid=") + rt::connectStringQuote(uid) + QStringLiteral(";pwd=")
        + rt::connectStringQuote(pwd) + QStringLiteral("'");
    // An upgrade on the way in shows the program at work; the glance at
    // every sale's place goes behind it, with the indexes' reading.
    sqlca.connect(rt::showInProgressWindow, true);
    // A disk without room is no connection setting: said as the disk.
    if (sqlca.SQLCode != 0 && sqlca.SQLDBCode == rt::dberr::DiskFull)
        return stop(QStringLiteral("系统错误！"), sqlca.SQLErrText, rt::Icon::Information);
    if (sqlca.SQLCode != 0)
        return stop(QStringLiteral("系统错误！"),
                    QStringLiteral("数据库连接失败！\r\n请配置数据库连接\n") + sqlca.SQLErrText, rt::Icon::Information);

    // A schema changed by hand is said before the club relies on backups
    // that the restore would refuse; the program still starts on it.
    if (const QString differs = rt::classes().call(QStringLiteral("f_database_schema_difference")).toString();
        !differs.isEmpty())
        rt::MessageBox(QStringLiteral("系统提示"),
                       QStringLiteral("数据库结构与本程序的不同：%1。\n本程序不能用这个数据库的备份文件恢复数据，"
                                      "请先改正数据库的结构。")
                           .arg(differs),
                       rt::Icon::Exclamation);
    // The live database's indexes read against its rows behind the
    // operator's work, said when found.
    // The rows no period places are said once their dates are brought to
    // the rules.
    checkLiveDatabase(sqlca.databaseFile());
    rt::openWindow(QStringLiteral("w_splash"));
    return !rt::openWindows().isEmpty();
}

} // namespace shell
