#include "delivered_db.h"

#include "runtime/transaction.h"

#include <QFile>
#include <QTemporaryDir>

namespace bench {

rt::Transaction& deliveredCopy()
{
    static QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("clubmain.db"));
    QFile::copy(QStringLiteral(CLUBMAIN_DELIVERED_DB), file);
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    rt::Transaction& t = rt::sqlca();
    t.DBMS = QStringLiteral("sqlite");
    t.Database = file;
    t.connect();
    return t;
}

} // namespace bench
