#include "delivered_db.h"

#include "runtime/core/transaction.h"

#include <QFile>
#include <QTemporaryDir>

namespace bench {

QString deliveredCopyFile(QString* why)
{
    static QTemporaryDir dir;
    static int copies = 0;
    const QString file = dir.filePath(QStringLiteral("clubmain%1.db").arg(++copies));
    if (!dir.isValid() || !QFile::copy(QStringLiteral(CLUBMAIN_DELIVERED_DB), file)) {
        *why = QStringLiteral("cannot copy %1 to %2").arg(QStringLiteral(CLUBMAIN_DELIVERED_DB), file);
        return QString();
    }
    // As private as the program keeps its databases.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    return file;
}

bool connectShared(const QString& file, QString* why)
{
    rt::Transaction& t = rt::sqlca();
    t.DBMS = QStringLiteral("sqlite");
    t.Database = file;
    if (t.connect() == 0) return true;
    *why = QStringLiteral("connect refused %1: %2").arg(file, t.SQLErrText);
    return false;
}

} // namespace bench
