/*
 * Builds a filled database of an earlier version: copies the first version's file, runs the schema
 * steps up to the version asked for, then inserts headers and lines in one transaction. Each stage
 * runs only if the one before succeeded, and the first failure's text is returned.
 */
#include "support/old_club.h"

#include "runtime/core/engine_text.h"
#include "runtime/core/schema.h"

#include <QFile>
#include <sqlite3.h>

namespace testing_support {

QString makeOldClub(const QString& file, int version, int lines)
{
    QFile::remove(file);
    if (!QFile::copy(QStringLiteral(CLUBMAIN_V1_DB), file)) return QStringLiteral("cannot copy the first version");
    // QFile::copy keeps the source's permissions, so a read-only original would give a copy that
    // cannot be written.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it must be closed too.
        sqlite3_close(db);
        return QStringLiteral("cannot open %1").arg(file);
    }
    QString why;
    if (rt::upgradeDatabase(db, file, rt::schemaSteps(), version, &why, nullptr, false)) {
        const QByteArray n = QByteArray::number(lines);
        const QByteArray fill = "BEGIN;"
                                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
            + n
            + " / 2 - 1) "
              "INSERT INTO sale_header (id, bianhao, name, riqi, io, jine, zk, zk_jine) "
              "SELECT printf('H%09d', i), printf('M%06d', i % 20000), '会员', "
              "strftime('%Y-%m-%d %H:%M:%S', '2024-01-01 08:00:00', '+' || (i * 6) || ' seconds'), 't', 1000, 1, 1000 FROM "
              "n;"
              "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
            + n
            + " - 1) "
              "INSERT INTO sale_line (id, id_2, b_1, b_2, b_3, bianhao, name, jia, shu, jine, charged, cashier) "
              "SELECT printf('L%09d', i), printf('H%09d', i / 2), printf('M%06d', i % 20000), '会员', "
              "strftime('%Y-%m-%d %H:%M:%S', '2024-01-01 08:00:00', '+' || (i / 2 * 6) || ' seconds'), "
              "printf('G%03d', i % 200), '商品' || (i % 200), 500, 1, 500, 500, 'op' || (i % 8) FROM n;"
              "COMMIT";
        if (sqlite3_exec(db, fill.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) why = rt::engineText(db);
    }
    sqlite3_close(db);
    return why;
}

} // namespace testing_support
