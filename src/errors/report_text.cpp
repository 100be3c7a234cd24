/*
 * Builds the plain texts that the error window logs and mails. composeReport lays out the facts it
 * is given, connectionDump lists a transaction's settings, and both pass their finished text
 * through maskSecrets as the last step. The remaining functions supply pieces for the report:
 * explanations, the formatted time, the user name and the clock.
 */
#include "errors/report_text.h"

#include "runtime/core/transaction.h"

#include <QRegularExpression>

#include <pwd.h>
#include <unistd.h>

namespace errors {

namespace {

const QString kStars = QStringLiteral("        **********************************************");
const QString kMask = QStringLiteral("********");
const QString kCrLf = QStringLiteral("\r\n");

} // namespace

// The explanations here and in databaseExplanation begin with two blanks, so that callers can
// append them straight to an error text; an unknown number adds nothing.
QString runtimeExplanation(long errorNumber)
{
    switch (errorNumber) {
    case 1004: return QStringLiteral("  译文: 对象没有被提及 !");
    case 1008: return QStringLiteral("  译文: 数据窗口没有指定的行号或列号（列名）!");
    case 1014: return QStringLiteral("  译文: 数据窗口列的数据类型和 GetItem 类函数不匹配 !");
    default: return QString();
    }
}

QString databaseExplanation(long dbErrorCode)
{
    switch (dbErrorCode) {
    case 1105: return QStringLiteral("  译文: 数据库日志满,请通知系统管理员清日志!");
    case 2627: return QStringLiteral("  译文: 您新增的记录已存在，插入失败! 也许是网络冲突，请您稍后再做此项操作。");
    case -932: return QStringLiteral("  译文: 请检查网络是否正常工作!");
    case 10004: return QStringLiteral("  译文: 请检查数据库是否正常工作!");
    case 999: return QStringLiteral("  译文: 请检查服务器是否正常工作!");
    default: return QString();
    }
}

QString reportDateTime(const QDateTime& at)
{
    const QDate d = at.date();
    const QTime t = at.time();
    // Hours 0 and 12 both show as 12: 00:05:09 becomes "12:05:09 am", 12:05:09 becomes "12:05:09
    // pm" and 15:05:09 becomes "3:05:09 pm". Minutes and seconds are padded to two digits, the
    // hour is not.
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QStringLiteral("%1年%2月%3日     %4:%5:%6 %7")
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(hour12)
        .arg(t.minute(), 2, 10, QLatin1Char('0'))
        .arg(t.second(), 2, 10, QLatin1Char('0'))
        .arg(t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm"));
}

QString composeReport(const ReportFacts& f)
{
    // The blanks before each label line up the colons. Application, server and user are written in
    // upper case, the database name in lower case.
    const QString lines[] = {
        QStringLiteral("       日期时间 : ") + reportDateTime(f.at),
        QStringLiteral("       错误代码 : ") + QString::number(f.number),
        QStringLiteral("       错误信息 : ") + f.text,
        QStringLiteral("SQL语句错误代码 : ") + QString::number(f.sqlCode),
        QStringLiteral(" 数据库错误代码 : ") + QString::number(f.sqlDbCode),
        QStringLiteral(" 数据库错误信息 : ") + f.databaseText,
        QStringLiteral("      窗口/菜单 : ") + f.windowMenu,
        QStringLiteral("           对象 : ") + f.object,
        QStringLiteral("      事件/函数 : ") + f.objectEvent,
        QStringLiteral("           行号 : ") + QString::number(f.line),
        QStringLiteral("     应用程序名 : ") + f.application.toUpper(),
        QStringLiteral("       数据库名 : ") + f.database.toLower(),
        QStringLiteral("       服务器名 : ") + f.server.toUpper(),
        QStringLiteral("         用户名 : ") + f.user.toUpper(),
        QString(),
        kStars,
        QString(),
    };
    QString report;
    for (const QString& line : lines) report += line + kCrLf;
    // A failed connection's text can carry its connect string.
    return maskSecrets(report);
}

QString connectionDump(const rt::Transaction& t)
{
    // LogPass and DBPass are never read; the fixed mask stands in their place, so not even their
    // length shows.
    const QString blank = QStringLiteral(" \t ");
    const QString lines[] = {
        blank,
        kStars + QLatin1Char('\t'),
        blank,
        QStringLiteral("       sqlca.DBMS : ") + t.DBMS + QLatin1Char('\t'),
        QStringLiteral("    sqlca.Database: ") + t.Database + QLatin1Char('\t'),
        QStringLiteral("      sqlca.LogID : ") + t.LogId + QLatin1Char('\t'),
        QStringLiteral("    sqlca.LogPass : ") + kMask + QLatin1Char('\t'),
        QStringLiteral(" sqlca.ServerName : ") + t.ServerName + QLatin1Char('\t'),
        QStringLiteral("     sqlca.UserID : ") + t.UserId + QLatin1Char('\t'),
        QStringLiteral("     sqlca.DBPass : ") + kMask + QLatin1Char('\t'),
        QStringLiteral("       sqlca.Lock : ") + t.Lock + QLatin1Char('\t'),
        QStringLiteral("     sqlca.DbParm : ") + t.DBParm + QLatin1Char('\t'),
        blank,
        kStars + QLatin1Char('\t'),
        blank,
    };
    QString dump;
    for (const QString& line : lines) dump += line + kCrLf;
    // DBParm is copied as it is and may hold password entries of its own, which this pass masks.
    return maskSecrets(dump);
}

// Group 1 is the key, group 2 the equals sign with its spacing, group 3 the value.
// "PWD={a}}b;c};UID=x" becomes "PWD=********;UID=x": the doubled brace and the ";" belong to the
// braced value, and the single "}" ends it. An empty value is masked too.
QString maskSecrets(const QString& text)
{
    // A braced ODBC value ("}" doubled inside), or a plain one running to the
    // next ";", "'" or line end: a quote or a TAB inside is still the secret.
    static const QRegularExpression entry(
        QStringLiteral(R"((pwd|passw(?:or)?d)(\s*=\s*)(\{(?:[^}\r\n]|\}\})*\}?|[^;'\r\n]*))"),
        QRegularExpression::CaseInsensitiveOption);
    QString out = text;
    // Key and spacing are put back as found, so the line still shows which setting was there.
    out.replace(entry, QStringLiteral("\\1\\2") + kMask);
    return out;
}

QString systemUserName()
{
    // The strings of pw point into this buffer, so the name is copied into a QString before the
    // function returns.
    char buffer[4096];
    passwd pw{};
    passwd* found = nullptr;
    // getpwuid_r also returns 0 when the user has no entry, leaving found null; both have to be
    // checked.
    if (::getpwuid_r(::geteuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    // Fallback for a user without a password entry; empty when the variable is not set.
    return qEnvironmentVariable("USER");
}

QDateTime reportNow() { return rt::serverNow(); }

} // namespace errors
