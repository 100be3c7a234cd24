// Reading the rows: the statement run with its arguments in their declared
// types, each fetched value put into its item's stored form.
#include "runtime/dw/datacore_private.h"

#include "runtime/core/engine_text.h"
#include "runtime/core/transaction.h"

#include <QStringDecoder>
#include <sqlite3.h>

#include <algorithm>
#include <optional>

namespace rt {

using namespace rt::dw;

namespace dw {

// A fetched value as the database driver gives it: integers, reals, text,
// bytes.
static QVariant driverValue(sqlite3_stmt* st, int c)
{
    switch (sqlite3_column_type(st, c)) {
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, c)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, c));
    case SQLITE_NULL: return QVariant();
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c)));
    default:
        return QVariant(
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c)));
    }
}

// A driver's value in the column's stored form, for what the fast road of
// fetched() does not take. A date, time or date-time item is typed only
// when the text is what the grid writes back for it: anything else (another
// spelling, a day in a date-time column, a text no reader takes) is kept as
// the database holds it, so that an update finds the row by what it
// stores.
static QVariant storedFromDriver(QVariant v, ColType t)
{
    if (v.isNull()) return QVariant();
    switch (t) {
    case ColType::Text:
        if (v.metaType().id() != QMetaType::QString) v = v.toString();
        break;
    case ColType::Long:
    case ColType::Money:
        if (v.metaType().id() != QMetaType::LongLong) v = QVariant(v.toLongLong());
        break;
    case ColType::Decimal:
        if (v.metaType().id() != QMetaType::Double) v = QVariant(v.toDouble());
        break;
    case ColType::Date:
    case ColType::DateTime:
    case ColType::Time: {
        if (v.metaType().id() != QMetaType::QString) break;
        const QString text = v.toString();
        const Value read = toValue(v, t);
        if (read.isNull()) break;
        if (t == ColType::Date && read.toDate().toString(QStringLiteral("yyyy-MM-dd")) == text) return read.toDate();
        if (t == ColType::DateTime && read.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) == text)
            return read.toDateTime();
        if (t == ColType::Time && read.toTime().toString(QStringLiteral("HH:mm:ss")) == text) return read.toTime();
        break;
    }
    }
    return v;
}

// Digits of stored ASCII text.
static int asciiDigits(const char* s, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

static QDate asciiDate(const char* s, int n)
{
    if (n < 10 || s[4] != '-' || s[7] != '-') return QDate();
    const int y = asciiDigits(s, 4), m = asciiDigits(s + 5, 2), d = asciiDigits(s + 8, 2);
    if (y < 0 || m < 0 || d < 0) return QDate();
    return QDate(y, m, d);
}

// "HH:mm:ss" or "HH:mm"; anything else (fractions of a second) takes the general road.
static QTime asciiTime(const char* s, int n)
{
    if ((n != 5 && n != 8) || s[2] != ':' || (n == 8 && s[5] != ':')) return QTime();
    const int h = asciiDigits(s, 2), mi = asciiDigits(s + 3, 2), sec = n == 8 ? asciiDigits(s + 6, 2) : 0;
    if (h < 0 || mi < 0 || sec < 0) return QTime();
    return QTime(h, mi, sec);
}

// The engine's text appended as QString::fromUtf8 reads it, straight into
// the row's gathered text: no string of its own a value.
static void appendUtf8(QString& gathered, const char* s, int n)
{
    thread_local QStringDecoder utf8(QStringDecoder::Utf8,
                                     QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const qsizetype from = gathered.size();
    gathered.resize(from + utf8.requiredSpace(n));
    QChar* end = utf8.appendToBuffer(gathered.data() + from, QByteArrayView(s, n));
    gathered.resize(end - gathered.constData());
}

// A fetched item put into the row in the column's stored form, read from
// the engine's own representation: text only for text, the digits of
// dates and times parsed where they are stored, integers as integers. Text
// items gather their text in gathered.
static void fetchInto(sqlite3_stmt* st, int c, ColType t, Items& items, QString& gathered)
{
    const int stored = sqlite3_column_type(st, c);
    if (stored == SQLITE_NULL) return;
    const size_t at = size_t(c);
    switch (t) {
    case ColType::Text:
        if (stored == SQLITE_TEXT) {
            const qsizetype from = gathered.size();
            appendUtf8(gathered, reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
            items.putText(at, gathered, from);
            return;
        }
        break;
    case ColType::Long:
    case ColType::Money:
        if (stored == SQLITE_INTEGER) return items.putInteger(at, sqlite3_column_int64(st, c));
        break;
    case ColType::Decimal:
        if (stored == SQLITE_INTEGER || stored == SQLITE_FLOAT) return items.putReal(at, sqlite3_column_double(st, c));
        break;
    case ColType::Date:
    case ColType::DateTime:
    case ColType::Time:
        if (stored == SQLITE_TEXT) {
            const char* s = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            const int n = sqlite3_column_bytes(st, c);
            // The stored forms exactly; every other text takes the general road.
            if (t == ColType::Date) {
                if (const QDate d = asciiDate(s, n); d.isValid() && n == 10) return items.putDate(at, d.toJulianDay());
            } else if (t == ColType::Time) {
                if (const QTime tm = asciiTime(s, n); tm.isValid() && n == 8)
                    return items.putTime(at, tm.msecsSinceStartOfDay());
            } else if (const QDate d = asciiDate(s, n); d.isValid() && n == 19 && s[10] == ' ') {
                if (const QTime tm = asciiTime(s + 11, n - 11); tm.isValid())
                    return items.putDateTime(at, d.toJulianDay(), tm.msecsSinceStartOfDay());
            }
        }
        break;
    }
    const QVariant v = storedFromDriver(driverValue(st, c), t);
    if (v.metaType().id() == QMetaType::QString) {
        const qsizetype from = gathered.size();
        gathered.append(*static_cast<const QString*>(v.constData()));
        items.putText(at, gathered, from);
    } else {
        items.set(at, v);
    }
}

// A retrieval argument in its declared type, so that "100" given for a
// money argument compares as 100.00, not as text or as 100 fen.
static Bind argumentBind(const QVariant& v, const QString& type, bool* ok)
{
    *ok = true;
    if (!v.isValid() || v.isNull()) return Bind();
    const QString t = type.trimmed().toLower();
    ColType ct;
    if (t == QLatin1String("money"))
        ct = ColType::Money;
    else if (t == QLatin1String("date"))
        ct = ColType::Date;
    else if (t == QLatin1String("datetime"))
        ct = ColType::DateTime;
    else if (t == QLatin1String("time"))
        ct = ColType::Time;
    else if (t == QLatin1String("string"))
        ct = ColType::Text;
    else if (t == QLatin1String("number") || t == QLatin1String("decimal") || t == QLatin1String("long")
             || t == QLatin1String("integer") || t == QLatin1String("real"))
        ct = ColType::Decimal;
    else
        return Bind::fromVariant(v); // lists and kinds of our own pass as given
    if (ct == ColType::Text) {
        if (v.metaType().id() == QMetaType::Double) return Bind(Value::number(v.toDouble()).toString());
        return Bind(v.toString());
    }
    const bool text = v.metaType().id() == QMetaType::QString;
    if (text && v.toString().trimmed().isEmpty()) return Bind();
    if (ct == ColType::Money) {
        if (v.metaType() == QMetaType::fromType<Money>()) return Bind(v.value<Money>());
        if (!text && v.metaType().id() != QMetaType::Double && v.metaType().id() != QMetaType::Float) {
            // a whole number of yuan
            bool good = false;
            const qlonglong n = v.toLongLong(&good);
            *ok = good;
            return good ? Bind(Money::fromFen(n * 100)) : Bind();
        }
    }
    if (ct == ColType::Decimal && !text) {
        if (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float) return Bind(v.toDouble());
        if (v.metaType() == QMetaType::fromType<Money>()) return Bind(v.value<Money>().toDouble());
        bool good = false;
        const qlonglong n = v.toLongLong(&good);
        *ok = good;
        return good ? Bind(n) : Bind();
    }
    if (ct == ColType::Decimal) {
        // Whole numbers stay integers so that they match integer columns exactly.
        bool good = false;
        const qlonglong n = v.toString().trimmed().toLongLong(&good);
        if (good) return Bind(n);
    }
    const QVariant stored = toStored(v, ct, ok);
    if (!*ok) return Bind();
    if (ct == ColType::Money) return Bind(Money::fromFen(stored.toLongLong()));
    return Bind::fromVariant(stored);
}

// Whether the period arguments name less than a day.
static bool withinADay(const Definition& def, const QVariantList& args)
{
    QDateTime start, end;
    for (size_t i = 0; i < def.arguments.size() && qsizetype(i) < args.size(); ++i) {
        if (def.arguments[i].name == QLatin1String("period_start")) start = args[qsizetype(i)].toDateTime();
        if (def.arguments[i].name == QLatin1String("period_end")) end = args[qsizetype(i)].toDateTime();
    }
    return start.isValid() && end.isValid() && start.secsTo(end) < 86400;
}

// text with def's arguments bound by position; empty when one cannot be,
// *error saying why (*badValue when a value is not of its type). The
// positional form is kept in made, by the text and the arguments it was
// made for: a report reads its statements on every query.
static QString boundSql(const Definition& def, const QString& text, const QVariantList& args, Binds& binds, QString* error,
                        bool* badValue, std::vector<PositionalSql>& made)
{
    *badValue = false;
    const auto sameArguments = [&](const PositionalSql& p) {
        if (size_t(p.arguments.size()) != def.arguments.size()) return false;
        for (size_t a = 0; a < def.arguments.size(); ++a)
            if (p.arguments[qsizetype(a)] != def.arguments[a].name) return false;
        return true;
    };
    auto found =
        std::find_if(made.begin(), made.end(), [&](const PositionalSql& p) { return p.text == text && sameArguments(p); });
    if (found == made.end()) {
        PositionalSql p;
        p.sql = positionalSql(text, def.arguments, &p.order, error);
        if (p.sql.isEmpty()) return p.sql;
        p.text = text;
        for (const Argument& a : def.arguments) p.arguments.push_back(a.name);
        if (made.size() >= 8) made.clear();
        made.push_back(std::move(p));
        found = made.end() - 1;
    }
    // Each argument converted once, however often the statement names it.
    std::vector<std::optional<Bind>> converted(def.arguments.size());
    binds.reserve(found->order.size());
    for (int a : found->order) {
        std::optional<Bind>& b = converted[size_t(a)];
        if (!b) {
            bool ok = true;
            b = argumentBind(args.value(a), def.arguments[size_t(a)].type, &ok);
            if (!ok) {
                *badValue = true;
                *error = QStringLiteral("检索参数“%1”的值“%2”不是%3类型")
                             .arg(def.arguments[size_t(a)].name, args.value(a).toString(), def.arguments[size_t(a)].type);
                return QString();
            }
        }
        binds.push_back(*b);
    }
    return found->sql;
}

} // namespace dw

// ---- transaction and retrieve ------------------------------------------

int DataCore::SetTransObject(Transaction& t)
{
    trans_ = &t;
    return 1;
}

Transaction* DataCore::transObject() const { return trans_; }

QString DataCore::GetSQLSelect() const { return d_->sql; }

int DataCore::SetSQLSelect(const QString& sql)
{
    if (sql.trimmed().isEmpty()) return -1;
    d_->sql = sql;
    d_->def->sql = sql;
    return 1;
}

int DataCore::retrieveStart() { return 0; }
int DataCore::retrieveRow(long row) { return onRetrieveRow ? onRetrieveRow(row) : 0; }
void DataCore::retrieveEnd(long rows)
{
    if (onRetrieveEnd) onRetrieveEnd(rows);
}

long DataCore::CountUnplaced(const QVariantList& args) { return d_->def ? countRows(d_->def->unplacedSql, args) : 0; }

long DataCore::CountCountedWhole(const QVariantList& args) { return d_->def ? countRows(d_->def->wholeSql, args) : 0; }

long DataCore::countRows(const QString& text, const QVariantList& args)
{
    if (text.isEmpty()) return 0;
    Binds binds;
    QString error;
    bool badValue = false;
    const QString sql = trans_ && trans_->isConnected()
        ? boundSql(*d_->def, text, args, binds, &error, &badValue, d_->positional)
        : QString();
    long rows = -1;
    if (!sql.isEmpty())
        trans_->stepRows(sql, binds, [&](sqlite3_stmt* st) {
            rows = long(sqlite3_column_int64(st, 0));
            return false;
        });
    return rows;
}

long DataCore::Retrieve(const QVariantList& args)
{
    const Definition& def = *d_->def;
    if (!trans_) {
        dbError(-1, QStringLiteral("数据窗口没有设置事务对象"), QString(), Buffer::Primary, 0);
        return -1;
    }
    if (def.columns.empty() || d_->sql.trimmed().isEmpty()) return -1;
    const int start = retrieveStart();
    if (start == 1) return 0;
    const auto bound = [&](const QString& text, Binds& binds) {
        QString error;
        bool badValue = false;
        const QString sql = boundSql(def, text, args, binds, &error, &badValue, d_->positional);
        if (sql.isEmpty() && badValue) {
            // A value not of its type is the transaction's error too.
            trans_->setError({-1, error});
            dbError(trans_->SQLDBCode, trans_->SQLErrText, text, Buffer::Primary, 0);
        } else if (sql.isEmpty()) {
            dbError(-1, error, text, Buffer::Primary, 0);
        }
        return sql;
    };
    Binds binds;
    QString sql = bound(d_->sql, binds);
    if (sql.isEmpty()) return -1;

    if (!trans_->isConnected()) {
        trans_->setError({dberr::NotConnected, notConnectedText()});
        dbError(trans_->SQLDBCode, trans_->SQLErrText, sql, Buffer::Primary, 0);
        return -1;
    }
    // A period holding most of its table reads the table whole: seeking
    // each of its rows through the index would cost more. A period within a
    // day is sought without asking: what it holds costs little either way,
    // and the question as much as the answer.
    if (!def.scanSql.isEmpty() && d_->sql == def.sql && !withinADay(def, args)) {
        Binds testBinds;
        const QString test = bound(def.scanTest, testBinds);
        if (test.isEmpty()) return -1;
        bool whole = false;
        if (!trans_->stepRows(test, testBinds, [&](sqlite3_stmt* st) {
                whole = sqlite3_column_int(st, 0) != 0;
                return false;
            })) {
            dbError(trans_->SQLDBCode, trans_->SQLErrText, test, Buffer::Primary, 0);
            return -1;
        }
        if (whole) {
            binds.clear();
            sql = bound(def.scanSql, binds);
            if (sql.isEmpty()) return -1;
        }
    }
    const int n = int(def.columns.size());
    std::vector<ColType> colTypes(static_cast<size_t>(n));
    for (int c = 0; c < n; ++c) colTypes[size_t(c)] = def.columns[size_t(c)].type;
    // The new rows gather apart: the grid keeps showing (and painting) the
    // rows it has while the read goes on, and keeps them if it fails.
    std::vector<DwRow> buf;
    const size_t kept = start == 2 ? rows_->primary.size() : 0; // rows a retrieve adds to
    int got = -1;
    QString gathered; // the text items of a row, kept once the row is read
    const bool ran = trans_->stepRows(sql, binds, [&](sqlite3_stmt* st) {
        if (got < 0) got = std::min(n, sqlite3_column_count(st));
        DwRow r;
        r.v.resize(size_t(n));
        gathered.resize(0);
        for (int c = 0; c < got; ++c) fetchInto(st, c, colTypes[size_t(c)], r.v, gathered);
        r.v.done(gathered);
        buf.push_back(std::move(r));
        return retrieveRow(long(kept + buf.size())) != 1;
    });
    if (!ran) {
        dbError(trans_->SQLDBCode, trans_->SQLErrText, sql, Buffer::Primary, 0);
        return -1;
    }
    if (start == 2) {
        rows_->primary.insert(rows_->primary.end(), std::make_move_iterator(buf.begin()),
                              std::make_move_iterator(buf.end()));
    } else {
        rows_->primary.clear();
        rows_->filter.clear();
        rows_->deleted.clear();
        forgetUnconfirmed();
        buf.shrink_to_fit(); // a grid of many rows keeps no room for as many again
        rows_->primary.swap(buf);
    }
    trans_->setOk(long(rows_->primary.size()));
    if (!d_->filterText.isEmpty()) applyFilter();
    if (!d_->sortText.isEmpty()) applySort();
    // Drop-down lists of this grid are read with it when still empty.
    for (int c = 1; c <= n; ++c) {
        const Object* o = def.columnObject(c - 1);
        if (o && o->props.get(QStringLiteral("edit.style")) == QLatin1String("dddw")) {
            DataCore* child = GetChild(columnName(c));
            if (child && child->RowCount() == 0 && !child->transObject()) {
                child->SetTransObject(*trans_);
                child->Retrieve();
            }
        }
    }
    currentRow_ = rows_->primary.empty() ? 0 : 1;
    notify(Change::Reset);
    if (currentRow_ > 0) rowFocusChanged(currentRow_);
    retrieveEnd(RowCount());
    return RowCount();
}

int DataCore::Reset()
{
    forgetUnconfirmed();
    rows_->primary.clear();
    rows_->filter.clear();
    rows_->deleted.clear();
    currentRow_ = 0;
    notify(Change::Reset);
    return 1;
}

} // namespace rt
