#pragma once
// The texts of the error report and of the connection-settings dump.
#include <QDateTime>
#include <QString>
#include <functional>

namespace rt {
class Transaction;
}

namespace errors {

// Explanations appended to known error numbers; "" for the others.
QString runtimeExplanation(long errorNumber);
QString databaseExplanation(long dbErrorCode);

// "2004年3月7日     3:07:09 pm"
QString reportDateTime(const QDateTime& at);

struct ReportFacts {
    QDateTime at;
    long number = 0;
    QString text;
    QString windowMenu;
    QString object;
    QString objectEvent;
    long line = 0;
    long sqlCode = 0;
    long sqlDbCode = 0;
    QString databaseText;
    QString application;
    QString database;
    QString server;
    QString user;
};
// The seventeen-line report, each line ended by CR LF; passwords masked.
QString composeReport(const ReportFacts& facts);

// The fifteen-line dump of a transaction's connection settings, CR LF ended,
// with every password masked.
QString connectionDump(const rt::Transaction& t);

// Replaces the value of every password entry ("pwd=…", "password=…") by
// eight asterisks, whatever its case and spacing.
QString maskSecrets(const QString& text);

// The name of the user running the program; "" when it cannot be read.
QString systemUserName();

// The moment of the report: the database's clock, as everything reads it.
QDateTime reportNow();

} // namespace errors
