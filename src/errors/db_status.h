#pragma once
// The status of the statement that failed, as the error report reads it:
// the last status of a transaction, or the error a grid raised itself.
#include <QString>
#include <QVariant>
#include <optional>

namespace rt {
class Transaction;
}

namespace errors {

struct DbStatus {
    long sqlCode = 0;   // 0 success, 100 not found, -1 error
    long sqlDbCode = 0; // the database's own error number
    QString sqlErrText;
    QString database;
    QString serverName;

    static DbStatus of(const rt::Transaction& t);
    // From an open parameter or a function argument passed by name: a
    // rt::Transaction*, or a QVariantMap with the keys SQLCode, SQLDBCode,
    // SQLErrText, Database and ServerName (Database and ServerName default to
    // those of the shared transaction). Empty for anything else.
    static std::optional<DbStatus> fromVariant(const QVariant& v);
    QVariantMap toVariant() const;
};

} // namespace errors
