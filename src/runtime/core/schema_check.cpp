#include "runtime/core/schema_check.h"

#include "runtime/core/engine_text.h"
#include "runtime/core/raw_sqlite.h"
#include "runtime/core/table_words.h"
#include "runtime/core/transaction.h"

#include <QList>
#include <QStringList>
#include <sqlite3.h>

namespace rt {

extern const char* const kProgramSchema;

namespace {

// What a reading of the schema met where it failed, for schemaDifference:
// a schema read in part differs from the program's by what it missed.
thread_local StepFault schemaReadFault = StepFault::None;

// The rows of a statement (a PRAGMA or a SELECT without parameters), each
// column as text; a null is a null QString.
QList<QStringList> rowsOf(sqlite3* db, const QString& sql)
{
    QList<QStringList> rows;
    Statement st(db, sql.toUtf8());
    int rc = SQLITE_DONE;
    while (st.prepared() && (rc = st.step()) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(st.st()); ++i) row << columnText(st.st(), i);
        rows << row;
    }
    if ((!st.prepared() || rc != SQLITE_DONE) && schemaReadFault == StepFault::None) {
        schemaReadFault = stepFault(db);
        if (schemaReadFault == StepFault::None) schemaReadFault = StepFault::Other;
    }
    return rows;
}

// A schema object: its type, name, table and the statement that made it.
struct Object {
    QString type, name, table, sql;
};

QList<Object> objectsOf(sqlite3* db)
{
    QList<Object> objects;
    // The engine's own (sqlite_sequence, sqlite_stat1, the indexes of keys)
    // are no part of the comparison; the keys are compared with their tables.
    for (const QStringList& r : rowsOf(db,
                                       QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master "
                                                      "WHERE name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY rowid")))
        objects << Object{r[0], r[1], r[2], r[3]};
    return objects;
}

const Object* find(const QList<Object>& objects, const QString& name)
{
    for (const Object& o : objects)
        if (o.name.compare(name, Qt::CaseInsensitive) == 0) return &o;
    return nullptr;
}

// A statement as the engine reads it: case and spacing of the words, and
// quotes around names, do not count; the text of literals does.
QString normalized(const QString& sql)
{
    const auto tight = [](QChar c) { return c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char(','); };
    QString out;
    bool inLiteral = false;
    bool space = false;
    for (const QChar c : sql) {
        if (inLiteral) {
            out += c;
            inLiteral = c != QLatin1Char('\'');
            continue;
        }
        if (c.isSpace()) {
            space = true;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('`')) continue;
        if (space && !out.isEmpty() && !tight(out.back()) && !tight(c)) out += QLatin1Char(' ');
        space = false;
        inLiteral = c == QLatin1Char('\'');
        out += c.unicode() < 128 ? c.toLower() : c;
    }
    return out;
}

// The columns of a table: name, declared type, NOT NULL, default, place in
// the primary key, hidden.
QList<QStringList> columnsOf(sqlite3* db, const QString& table)
{
    QList<QStringList> columns;
    for (const QStringList& r : rowsOf(db, QStringLiteral("PRAGMA table_xinfo(%1)").arg(rt::quotedIdentifier(table))))
        columns << r.mid(1);
    return columns;
}

// A table's primary and unique keys that the engine keeps as indexes of its
// own, each as its kind and columns, sorted.
QStringList keysOf(sqlite3* db, const QString& table)
{
    QStringList keys;
    for (const QStringList& index : rowsOf(db, QStringLiteral("PRAGMA index_list(%1)").arg(rt::quotedIdentifier(table)))) {
        if (index.value(3) == QLatin1String("c")) continue;
        QStringList columns;
        for (const QStringList& c :
             rowsOf(db, QStringLiteral("PRAGMA index_info(%1)").arg(rt::quotedIdentifier(index.value(1)))))
            columns << c.value(2).toLower();
        keys << QStringLiteral("%1(%2)").arg(index.value(3), columns.join(QLatin1Char(',')));
    }
    keys.sort();
    return keys;
}

QString shownDefault(const QString& value) { return value.isNull() ? QStringLiteral("无") : value; }

QString tableDifference(sqlite3* db, sqlite3* own, const Object& expected, const Object& actual)
{
    const QString& table = expected.name;
    // Said in the operator's words, with the name the one who corrects it needs.
    const QString named = QStringLiteral("%1（表 %2）").arg(tableWords(table), table);
    const QList<QStringList> want = columnsOf(own, table);
    const QList<QStringList> have = columnsOf(db, table);
    const auto indexIn = [](const QList<QStringList>& columns, const QString& name) {
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i][0].compare(name, Qt::CaseInsensitive) == 0) return i;
        return -1;
    };
    for (int i = 0; i < want.size(); ++i) {
        const QStringList& w = want[i];
        const int at = indexIn(have, w[0]);
        if (at < 0) return QStringLiteral("%1缺少列 %2").arg(named, w[0]);
        const QStringList& h = have[at];
        if (h[1].compare(w[1], Qt::CaseInsensitive) != 0)
            return QStringLiteral("%1的列 %2 的类型是“%3”，应为“%4”").arg(named, w[0], h[1], w[1]);
        if (h[2] != w[2])
            return w[2] == QLatin1String("1") ? QStringLiteral("%1的列 %2 缺少 NOT NULL").arg(named, w[0])
                                              : QStringLiteral("%1的列 %2 不应为 NOT NULL").arg(named, w[0]);
        if (h[3].isNull() != w[3].isNull() || normalized(h[3]) != normalized(w[3]))
            return QStringLiteral("%1的列 %2 的默认值是 %3，应为 %4")
                .arg(named, w[0], shownDefault(h[3]), shownDefault(w[3]));
        if (h[4] != w[4]) return QStringLiteral("%1的主键与本程序的不同（列 %2）").arg(named, w[0]);
        if (at != i) return QStringLiteral("%1的列 %2 的位置不对").arg(named, w[0]);
    }
    for (const QStringList& h : have)
        if (indexIn(want, h[0]) < 0) return QStringLiteral("%1中有本程序没有的列 %2").arg(named, h[0]);
    if (keysOf(db, table) != keysOf(own, table)) return QStringLiteral("%1的主键或唯一约束与本程序的不同").arg(named);
    if (normalized(actual.sql) != normalized(expected.sql))
        return QStringLiteral("%1的约束（CHECK 等）与本程序的不同").arg(named);
    return {};
}

} // namespace

QString schemaDifference(sqlite3* db, bool makeMissing, QStringList* missing, StepFault* fault)
{
    if (fault) *fault = StepFault::None;
    schemaReadFault = StepFault::None;
    sqlite3* own = nullptr;
    QString problem;
    char* error = nullptr;
    if (sqlite3_open_v2(":memory:", &own, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK
        || sqlite3_exec(own, kProgramSchema, nullptr, nullptr, &error) != SQLITE_OK)
        problem = QStringLiteral("本程序的数据库结构不能读入：%1")
                      .arg(QString::fromUtf8(error     ? error
                                                 : own ? sqlite3_errmsg(own)
                                                       : "out of memory"));
    sqlite3_free(error);
    if (!problem.isEmpty()) {
        sqlite3_close(own);
        return problem;
    }
    const QList<Object> want = objectsOf(own);
    const QList<Object> have = objectsOf(db);
    const auto typed = [](const QList<Object>& objects, const QString& name, const QString& type) {
        const Object* o = find(objects, name);
        return o && o->type == type ? o : nullptr;
    };
    for (const Object& w : want) {
        if (w.type != QLatin1String("table")) continue;
        const Object* h = typed(have, w.name, w.type);
        problem =
            h ? tableDifference(db, own, w, *h) : QStringLiteral("缺少数据表 %1（表 %2）").arg(tableWords(w.name), w.name);
        if (!problem.isEmpty()) break;
    }
    // The program's indexes and triggers, each as db/schema.sql has it.
    for (const char* kind : {"index", "trigger"}) {
        const bool index = QLatin1String(kind) == QLatin1String("index");
        for (int i = 0; problem.isEmpty() && i < want.size(); ++i) {
            const Object& w = want[i];
            if (w.type != QLatin1String(kind)) continue;
            const Object* h = typed(have, w.name, w.type);
            if (h) {
                if (h->table.compare(w.table, Qt::CaseInsensitive) != 0 || normalized(h->sql) != normalized(w.sql))
                    problem = index ? QStringLiteral("索引 %1 与本程序的不同").arg(w.name)
                                    : QStringLiteral("触发器 %1 与本程序的不同").arg(w.name);
            } else if (!makeMissing) {
                if (missing) *missing << w.name;
            } else if (sqlite3_exec(db, w.sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
                // Made as the program makes it (an index from the rows); a
                // key twice is the data's own.
                if (fault && stepFault(db) != StepFault::Damage) *fault = stepFault(db);
                problem = (index ? QStringLiteral("不能建立索引 %1（%2）") : QStringLiteral("不能建立触发器 %1（%2）"))
                              .arg(w.name, rt::engineText(db));
            }
        }
    }
    for (int i = 0; problem.isEmpty() && i < have.size(); ++i) {
        const Object& h = have[i];
        if (typed(want, h.name, h.type)) continue;
        if (h.type == QLatin1String("table"))
            problem = QStringLiteral("有本程序没有的数据表 %1").arg(h.name);
        else if (h.type == QLatin1String("index"))
            problem = QStringLiteral("有本程序没有的索引 %1").arg(h.name);
        else if (h.type == QLatin1String("trigger"))
            problem = QStringLiteral("有本程序没有的触发器 %1").arg(h.name);
        else
            problem = QStringLiteral("有本程序没有的视图 %1").arg(h.name);
    }
    sqlite3_close(own);
    if (schemaReadFault != StepFault::None) {
        if (fault) *fault = schemaReadFault;
        return QStringLiteral("数据库结构不能读取：%1").arg(faultText(schemaReadFault));
    }
    return problem;
}

} // namespace rt
