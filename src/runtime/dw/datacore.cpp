#include "runtime/dw/datacore_private.h"

#include "runtime/dw/decimal.h"
#include "runtime/dw/saveas.h"
#include "runtime/dw/typed_amount.h"

#include "runtime/dialogs.h"
#include "runtime/files.h"
#include "runtime/core/dates.h"
#include "runtime/core/record_id.h"
#include "runtime/core/transaction.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <atomic>
#include <cmath>
#include <limits>
#include <sqlite3.h>

namespace rt {

using namespace rt::dw;

namespace dw {

quint64 nextRevision()
{
    static std::atomic<quint64> counter{1};
    return ++counter;
}

void RowSet::touch(bool rows)
{
    revision = nextRevision();
    if (rows) rowsRevision = revision;
}

quint64 nextRowId()
{
    static std::atomic<quint64> counter{0};
    return ++counter;
}

DwRow DwRow::clone() const
{
    DwRow r;
    r.v = v;
    if (orig) r.orig = std::make_unique<Items>(*orig);
    r.mod = mod;
    r.status = status;
    r.selected = selected;
    return r;
}

Value toValue(const QVariant& v, ColType t)
{
    if (!v.isValid() || v.isNull()) return Value();
    switch (t) {
    case ColType::Text: return Value::string(v.toString());
    case ColType::Long: return Value::number(v.toDouble());
    case ColType::Decimal: {
        // Stored as the nearest double; read back as the decimal it was written as.
        const double d = v.toDouble();
        Dec x;
        return decFromDouble(d, x) ? decValue(x) : Value::number(d);
    }
    case ColType::Money: return Value::money(Money::fromFen(v.toLongLong()));
    // A stored text the column does not hold in its own form is read by the
    // program's one reader of dates.
    case ColType::Date:
        return Value::date(v.metaType().id() == QMetaType::QString ? Value::string(v.toString()).toDate() : v.toDate());
    case ColType::DateTime:
        return Value::dateTime(v.metaType().id() == QMetaType::QString ? Value::string(v.toString()).toDateTime()
                                                                       : v.toDateTime());
    case ColType::Time:
        return Value::time(v.metaType().id() == QMetaType::QString ? Value::string(v.toString()).toTime() : v.toTime());
    }
    return Value();
}

bool shownAsStored(const QVariant& v, ColType t)
{
    if (t != ColType::Date && t != ColType::DateTime && t != ColType::Time) return false;
    if (!v.isValid() || v.isNull()) return false;
    const int id = v.metaType().id();
    if (id == QMetaType::QDate || id == QMetaType::QDateTime || id == QMetaType::QTime) return false;
    if (toValue(v, t).isNull()) return true;
    // A day alone is no moment: not shown as its midnight.
    QDate day;
    int msecs = 0;
    return t == ColType::DateTime && id == QMetaType::QString && readDateText(v.toString(), day, msecs) && msecs < 0;
}

Value itemValue(const Items& items, size_t c, ColType t)
{
    if (c >= items.size()) return Value();
    using K = Items::Kind;
    switch (items.kind(c)) {
    case K::Null: return Value();
    case K::Text:
        if (t == ColType::Text) return Value::string(items.text(c).toString());
        break;
    case K::Integer:
        if (t == ColType::Long) return Value::number(double(items.integer(c)));
        if (t == ColType::Money) return Value::money(Money::fromFen(items.integer(c)));
        break;
    case K::Date:
        if (t == ColType::Date) return Value::date(QDate::fromJulianDay(items.integer(c)));
        break;
    case K::DateTime:
        if (t == ColType::DateTime)
            return Value::dateTime(QDate::fromJulianDay(items.julianDay(c)),
                                   QTime::fromMSecsSinceStartOfDay(items.msecsOfDay(c)));
        break;
    case K::Time:
        if (t == ColType::Time) return Value::time(QTime::fromMSecsSinceStartOfDay(int(items.integer(c))));
        break;
    default: break;
    }
    return toValue(items.get(c), t);
}

namespace {
// Whether d rounds to a whole number an item keeps: beyond 64 bits the
// rounding would wrap to the most negative value, so such a number is
// refused as infinity is.
bool fitsWhole(double d) { return std::isfinite(d) && std::abs(d) < 9.2e18; }
} // namespace

QVariant toStored(const QVariant& v, ColType t, bool* ok)
{
    *ok = true;
    if (!v.isValid() || v.isNull()) return QVariant();
    const int id = v.metaType().id();
    switch (t) {
    case ColType::Text: return v.toString();
    case ColType::Long: {
        if (id == QMetaType::QString) {
            bool good = false;
            const qlonglong n = v.toString().trimmed().toLongLong(&good);
            *ok = good;
            return good ? QVariant(n) : QVariant();
        }
        if (id == QMetaType::Double) {
            const double d = v.toDouble();
            *ok = fitsWhole(d);
            return *ok ? QVariant(qlonglong(std::llround(d))) : QVariant();
        }
        bool good = false;
        const qlonglong n = v.toLongLong(&good);
        *ok = good;
        return good ? QVariant(n) : QVariant();
    }
    case ColType::Decimal: {
        bool good = false;
        const double d = id == QMetaType::QString ? v.toString().trimmed().toDouble(&good) : v.toDouble(&good);
        // "inf", "nan" and an overflow read as numbers, but no item holds one.
        *ok = good && std::isfinite(d);
        return *ok ? QVariant(d) : QVariant();
    }
    case ColType::Money: {
        if (v.metaType() == QMetaType::fromType<Money>()) return QVariant(qlonglong(v.value<Money>().fen()));
        if (id == QMetaType::QString) {
            const auto m = Money::parse(v.toString());
            *ok = m.has_value();
            return m ? QVariant(qlonglong(m->fen())) : QVariant();
        }
        if (id == QMetaType::Double || id == QMetaType::Float) {
            const double d = v.toDouble();
            *ok = fitsWhole(d * 100.0);
            return *ok ? QVariant(qlonglong(Money::fromDouble(d).fen())) : QVariant();
        }
        bool good = false;
        const qlonglong n = v.toLongLong(&good); // whole yuan
        *ok = good && std::abs(n) < std::numeric_limits<qlonglong>::max() / 100;
        return *ok ? QVariant(n * 100) : QVariant();
    }
    case ColType::Date: {
        QDate d = id == QMetaType::QDate ? v.toDate()
            : id == QMetaType::QDateTime ? v.toDateTime().date()
                                         : Value::string(v.toString()).toDate();
        *ok = d.isValid();
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case ColType::DateTime: {
        QDateTime dt = id == QMetaType::QDateTime ? v.toDateTime()
            : id == QMetaType::QDate              ? QDateTime(v.toDate(), QTime(0, 0))
                                                  : Value::string(v.toString()).toDateTime();
        *ok = dt.isValid();
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case ColType::Time: {
        QTime tm = id == QMetaType::QTime ? v.toTime() : Value::string(v.toString()).toTime();
        *ok = tm.isValid();
        return tm.isValid() ? QVariant(tm) : QVariant();
    }
    }
    return QVariant();
}

QVariant parseText(const QString& text, ColType t, bool* ok)
{
    if (t != ColType::Text && text.trimmed().isEmpty()) {
        *ok = true;
        return QVariant();
    }
    return toStored(QVariant(text), t, ok);
}

std::vector<std::pair<QString, QString>> parseCodeTable(const QString& values)
{
    std::vector<std::pair<QString, QString>> out;
    for (const QString& item : values.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const qsizetype tab = item.indexOf(QLatin1Char('\t'));
        if (tab < 0)
            out.emplace_back(item, item);
        else
            out.emplace_back(item.left(tab), item.mid(tab + 1));
    }
    return out;
}

namespace {
// Whether the period arguments name less than a day.
bool withinADay(const Definition& def, const QVariantList& args)
{
    QDateTime start, end;
    for (size_t i = 0; i < def.arguments.size() && qsizetype(i) < args.size(); ++i) {
        if (def.arguments[i].name == QLatin1String("period_start")) start = args[qsizetype(i)].toDateTime();
        if (def.arguments[i].name == QLatin1String("period_end")) end = args[qsizetype(i)].toDateTime();
    }
    return start.isValid() && end.isValid() && start.secsTo(end) < 86400;
}
} // namespace

namespace {
// Where the expression starts: after a tab, or after "~t" left in text that
// never went through Modify's unquoting. -1 when there is none.
qsizetype expressionCut(const QString& value, qsizetype* skip)
{
    qsizetype cut = value.indexOf(QLatin1Char('\t'));
    *skip = 1;
    if (cut < 0) {
        cut = value.indexOf(QLatin1String("~t"));
        *skip = 2;
    }
    return cut;
}
} // namespace

// The screen, the print and the exports all read "default<TAB>expression" here.
QString propDefault(const QString& value)
{
    qsizetype skip;
    const qsizetype cut = expressionCut(value, &skip);
    QString v = cut < 0 ? value : value.left(cut);
    const QString t = v.trimmed();
    if (t.size() >= 2 && (t.front() == QLatin1Char('"') || t.front() == QLatin1Char('\'')) && t.back() == t.front())
        v = t.mid(1, t.size() - 2);
    return v;
}

QString propExpression(const QString& value)
{
    qsizetype skip;
    const qsizetype cut = expressionCut(value, &skip);
    return cut < 0 ? QString() : value.mid(cut + skip);
}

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
            gathered.append(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c)));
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

} // namespace dw

// ---- construction -----------------------------------------------------

DataCore::DataCore() : d_(std::make_unique<Private>())
{
    d_->def = std::make_shared<Definition>();
    attach(std::make_shared<RowSet>());
}

DataCore::~DataCore()
{
    // Grids sharing our rows keep them; we only leave.
    if (shareSource_ == nullptr) {
        for (DataCore* v : std::vector<DataCore*>(rows_->views))
            if (v != this) v->shareSource_ = nullptr;
    }
    detach();
}

void DataCore::attach(std::shared_ptr<RowSet> rows)
{
    rows_ = std::move(rows);
    rows_->views.push_back(this);
}

void DataCore::detach()
{
    if (!rows_) return;
    auto& v = rows_->views;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

RowSet& DataCore::rows() const { return *rows_; }

const Definition* DataCore::definition() const { return d_->def.get(); }

QString DataCore::DataObject() const { return d_->dataObject; }

void DataCore::setDefinition(std::shared_ptr<Definition> def)
{
    d_->def = std::move(def);
    ++d_->layoutStamp;
    d_->filterText = d_->def->dw.get(QStringLiteral("table.filter"));
    d_->sortText = d_->def->dw.get(QStringLiteral("table.sort"));
    d_->sql = d_->def->sql;
    d_->children.clear();
    definitionChanged();
    // Rows of another shape cannot be shared: every sharer lets go first.
    ShareDataOff();
    forgetUnconfirmed();
    rows_->primary.clear();
    rows_->filter.clear();
    rows_->deleted.clear();
    rows_->touch();
    currentRow_ = 0;
    currentColumn_ = d_->def->columns.empty() ? 0 : 1;
    notify(Change::Definition);
}

void DataCore::definitionChanged()
{
    d_->statements.clear();
    d_->quotedColumns.clear();
    d_->computes.clear();
    d_->codeTables.clear();
    d_->filterExpr = Expression();
    d_->filterParsed = false;
}

bool DataCore::SetDataObject(const QString& name)
{
    d_->dataObject = name;
    std::shared_ptr<const Definition> found = findDefinition(name);
    if (!found || !selfReferencingCompute(*found).isEmpty()) {
        setDefinition(std::make_shared<Definition>());
        return false;
    }
    setDefinition(std::make_shared<Definition>(*found));
    return true;
}

int DataCore::Create(const QString& syntax, QString* error)
{
    std::shared_ptr<Definition> def = Definition::fromSyntax(syntax.toUtf8(), error);
    if (!def) return -1;
    if (const QString circle = selfReferencingCompute(*def); !circle.isEmpty()) {
        if (error) *error = QStringLiteral("计算字段 %1 引用了自己").arg(circle);
        return -1;
    }
    d_->dataObject = def->name;
    setDefinition(def);
    return 1;
}

int DataCore::columnCount() const { return int(d_->def->columns.size()); }

QString DataCore::columnName(int column) const
{
    return column >= 1 && column <= columnCount() ? d_->def->columns[size_t(column - 1)].name : QString();
}

int DataCore::columnNumber(const QString& name) const { return d_->def->columnIndex(name) + 1; }

// ---- notifications ----------------------------------------------------

void DataCore::notify(Change what, long row, int column)
{
    // A view's layout changed, not the rows: the other views' pages stay fitted.
    rows_->touch(what != Change::Definition);
    for (DataCore* v : std::vector<DataCore*>(rows_->views)) {
        if (v->redraw_ || what == Change::Definition) v->dataChanged(what, row, column);
        // A view that does not redraw still must not edit a row that moved.
        else if (what == Change::Rows || what == Change::Reset)
            v->rowsMovedWithoutRedraw();
    }
}

void DataCore::dataChanged(Change, long, int) { }

int DataCore::SetRedraw(bool on)
{
    const bool was = redraw_;
    redraw_ = on;
    if (on && !was) dataChanged(Change::Reset, 0, 0);
    return 1;
}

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
    // The statement with its arguments bound by position.
    const auto bound = [&](const QString& text, Binds& binds) {
        std::vector<int> order;
        QString error;
        const QString sql = positionalSql(text, def.arguments, &order, &error);
        if (sql.isEmpty()) {
            dbError(-1, error, text, Buffer::Primary, 0);
            return QString();
        }
        binds.reserve(order.size());
        for (int a : order) {
            bool ok = true;
            binds.push_back(argumentBind(args.value(a), def.arguments[size_t(a)].type, &ok));
            if (!ok) {
                trans_->setError(
                    {-1,
                     QStringLiteral("检索参数“%1”的值“%2”不是%3类型")
                         .arg(def.arguments[size_t(a)].name, args.value(a).toString(), def.arguments[size_t(a)].type)});
                dbError(trans_->SQLDBCode, trans_->SQLErrText, text, Buffer::Primary, 0);
                return QString();
            }
        }
        return sql;
    };
    Binds binds;
    QString sql = bound(d_->sql, binds);
    if (sql.isEmpty()) return -1;

    if (!trans_->isConnected()) {
        trans_->setError({dberr::NotConnected, QStringLiteral("数据库未连接")});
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

// ---- counts, insert, delete ---------------------------------------------

long DataCore::RowCount() const { return long(rows_->primary.size()); }
long DataCore::FilteredCount() const { return long(rows_->filter.size()); }
long DataCore::DeletedCount() const { return long(rows_->deleted.size()); }

long DataCore::ModifiedCount() const
{
    long n = 0;
    for (const auto* buf : {&rows_->primary, &rows_->filter})
        for (const DwRow& r : *buf)
            if (r.status == ItemStatus::DataModified || r.status == ItemStatus::NewModified) ++n;
    return n;
}

QVariant DataCore::initialValue(int column) const
{
    const Column& c = d_->def->columns[size_t(column)];
    const QString init = c.initial.trimmed();
    if (init.isEmpty()) return QVariant();
    const QString low = init.toLower();
    // The one clock: the database's, as the desks' own writes read it.
    if (low == QLatin1String("today") || low == QLatin1String("now")) {
        const QDateTime now = trans_ ? serverNow(*trans_) : serverNow();
        if (c.type == ColType::DateTime) return now;
        return low == QLatin1String("today") ? QVariant(now.date()) : QVariant(now.time());
    }
    if (low == QLatin1String("null")) return QVariant();
    bool ok = false;
    const QVariant v = toStored(QVariant(init), c.type, &ok);
    return ok ? v : QVariant();
}

long DataCore::InsertRow(long before)
{
    aboutToChangeRows();
    auto& buf = rows_->primary;
    if (before < 0 || before > long(buf.size())) return -1;
    DwRow r;
    const int n = columnCount();
    r.v.resize(size_t(n));
    for (int c = 0; c < n; ++c) r.v.set(size_t(c), initialValue(c));
    r.status = ItemStatus::New;
    const long at = before == 0 ? long(buf.size()) + 1 : before;
    buf.insert(buf.begin() + (at - 1), std::move(r));
    if (currentRow_ >= at && before != 0) ++currentRow_;
    if (currentRow_ == 0) currentRow_ = at; // the first row of an empty grid becomes current
    notify(Change::Rows, at);
    return at;
}

int DataCore::DeleteRow(long row)
{
    aboutToChangeRows();
    auto& buf = rows_->primary;
    if (row == 0) row = currentRow_;
    if (row < 1 || row > long(buf.size())) return -1;
    DwRow r = std::move(buf[size_t(row - 1)]);
    buf.erase(buf.begin() + (row - 1));
    // A row never written to the database needs no DELETE.
    if (r.status != ItemStatus::New && r.status != ItemStatus::NewModified) rows_->deleted.push_back(std::move(r));
    if (row < currentRow_) --currentRow_; // the current row keeps its data
    if (currentRow_ > long(buf.size())) currentRow_ = long(buf.size());
    notify(Change::Rows, row);
    if (currentRow_ > 0) rowFocusChanged(currentRow_);
    return 1;
}

void DataCore::discardRows(std::vector<DwRow>& buffer, long first, long last)
{
    buffer.erase(buffer.begin() + (first - 1), buffer.begin() + last);
}

int DataCore::RowsDiscard(long first, long last, Buffer b)
{
    aboutToChangeRows();
    auto& buf = rows_->buffer(b);
    if (first < 1 || last < first || last > long(buf.size())) return -1;
    discardRows(buf, first, last);
    if (b == Buffer::Primary) {
        if (currentRow_ > last)
            currentRow_ -= last - first + 1;
        else if (currentRow_ >= first)
            currentRow_ = std::min(first, long(buf.size()));
        if (currentRow_ > long(buf.size())) currentRow_ = long(buf.size());
    }
    notify(Change::Rows, first);
    return 1;
}

// ---- items ------------------------------------------------------------

QVariant DataCore::GetItem(long row, const QString& column, Buffer b, bool original) const
{
    const auto& buf = rows_->buffer(b);
    const int c = d_->def->columnIndex(column);
    if (c < 0 || row < 1 || row > long(buf.size())) return QVariant();
    const DwRow& r = buf[size_t(row - 1)];
    if (size_t(c) >= r.v.size()) return QVariant();
    return original ? r.original(size_t(c)) : r.v.get(size_t(c));
}

bool DataCore::IsNull(long row, const QString& column, Buffer b) const
{
    const QVariant v = GetItem(row, column, b);
    return !v.isValid() || v.isNull();
}

QString DataCore::GetItemString(long row, const QString& column, Buffer b, bool original) const
{
    const int c = d_->def->columnIndex(column);
    if (c < 0) {
        // A computed field answers its value as text.
        if (d_->def->object(column)) return computedText(column, row);
        return QString();
    }
    const QVariant v = GetItem(row, column, b, original);
    if (!v.isValid() || v.isNull()) return QString();
    if (shownAsStored(v, d_->def->columns[size_t(c)].type)) return v.toString();
    return toValue(v, d_->def->columns[size_t(c)].type).toString();
}

double DataCore::GetItemNumber(long row, const QString& column, Buffer b, bool original) const
{
    const int c = d_->def->columnIndex(column);
    if (c < 0) return evaluateValue(column, row).toNumber();
    return toValue(GetItem(row, column, b, original), d_->def->columns[size_t(c)].type).toNumber();
}

Money DataCore::GetItemDecimal(long row, const QString& column, Buffer b, bool original) const
{
    const int c = d_->def->columnIndex(column);
    if (c < 0) return evaluateValue(column, row).toMoney();
    return toValue(GetItem(row, column, b, original), d_->def->columns[size_t(c)].type).toMoney();
}

QDate DataCore::GetItemDate(long row, const QString& column, Buffer b, bool original) const
{
    const int c = d_->def->columnIndex(column);
    if (c < 0) return QDate();
    return toValue(GetItem(row, column, b, original), d_->def->columns[size_t(c)].type).toDate();
}

QDateTime DataCore::GetItemDateTime(long row, const QString& column, Buffer b, bool original) const
{
    const int c = d_->def->columnIndex(column);
    if (c < 0) return QDateTime();
    return toValue(GetItem(row, column, b, original), d_->def->columns[size_t(c)].type).toDateTime();
}

QTime DataCore::GetItemTime(long row, const QString& column, Buffer b, bool original) const
{
    const int c = d_->def->columnIndex(column);
    if (c < 0) return QTime();
    return toValue(GetItem(row, column, b, original), d_->def->columns[size_t(c)].type).toTime();
}

int DataCore::SetItem(long row, const QString& column, const QVariant& value)
{
    const int c = d_->def->columnIndex(column);
    if (c < 0 || row < 1 || row > RowCount()) return -1;
    bool ok = false;
    QVariant stored = toStored(value, d_->def->columns[size_t(c)].type, &ok);
    if (!ok) return -1;
    setStored(row, c, std::move(stored));
    return 1;
}

void DataCore::setStored(long row, int c, QVariant stored)
{
    DwRow& r = rows_->primary[size_t(row - 1)];
    if (r.status == ItemStatus::NotModified || r.status == ItemStatus::DataModified) {
        if (!r.orig) r.orig = std::make_unique<Items>(r.v);
    }
    if (r.mod.empty()) r.mod.assign(r.v.size());
    r.v.set(size_t(c), stored);
    r.mod.set(size_t(c), true);
    if (r.status == ItemStatus::NotModified)
        r.status = ItemStatus::DataModified;
    else if (r.status == ItemStatus::New)
        r.status = ItemStatus::NewModified;
    notify(Change::Item, row, c + 1);
}

int DataCore::SetItem(long row, const QString& column, Money value)
{
    return SetItem(row, column, QVariant::fromValue(value));
}

int DataCore::SetItemNull(long row, const QString& column) { return SetItem(row, column, QVariant()); }

ItemStatus DataCore::GetItemStatus(long row, const QString& column, Buffer b) const
{
    const auto& buf = rows_->buffer(b);
    if (row < 1 || row > long(buf.size())) return ItemStatus::NotModified;
    const DwRow& r = buf[size_t(row - 1)];
    if (column.isEmpty() || column == QLatin1String("0")) return r.status;
    const int c = d_->def->columnIndex(column);
    if (c < 0) return ItemStatus::NotModified;
    return !r.mod.empty() && r.mod[size_t(c)] ? ItemStatus::DataModified : ItemStatus::NotModified;
}

int DataCore::SetItemStatus(long row, const QString& column, Buffer b, ItemStatus s)
{
    auto& buf = rows_->buffer(b);
    if (row < 1 || row > long(buf.size())) return -1;
    DwRow& r = buf[size_t(row - 1)];
    if (column.isEmpty() || column == QLatin1String("0")) {
        switch (s) {
        case ItemStatus::NotModified:
            r.orig.reset();
            r.mod.clear();
            break;
        case ItemStatus::DataModified:
            if (!r.orig) r.orig = std::make_unique<Items>(r.v);
            break;
        case ItemStatus::New: r.mod.clear(); break;
        case ItemStatus::NewModified: break;
        }
        r.status = s;
        return 1;
    }
    const int c = d_->def->columnIndex(column);
    if (c < 0) return -1;
    if (r.mod.empty()) r.mod.assign(r.v.size());
    r.mod.set(size_t(c), s == ItemStatus::DataModified);
    if (s == ItemStatus::DataModified) {
        if (r.status == ItemStatus::NotModified) {
            if (!r.orig) r.orig = std::make_unique<Items>(r.v);
            r.status = ItemStatus::DataModified;
        } else if (r.status == ItemStatus::New) {
            r.status = ItemStatus::NewModified;
        }
    } else if (!r.mod.any() && r.status == ItemStatus::DataModified) {
        r.status = ItemStatus::NotModified;
    }
    return 1;
}

int DataCore::ResetUpdate()
{
    rows_->deleted.clear();
    for (auto* buf : {&rows_->primary, &rows_->filter})
        for (DwRow& r : *buf) {
            r.status = ItemStatus::NotModified;
            r.orig.reset();
            r.mod.clear();
        }
    rows_->touch();
    return 1;
}

// ---- current row and column, selection ------------------------------------

long DataCore::GetRow() const { return currentRow_ > RowCount() ? RowCount() : currentRow_; }

int DataCore::SetRow(long row)
{
    if (row < 1 || row > RowCount()) return -1;
    if (row == currentRow_) return 1;
    currentRow_ = row;
    notify(Change::Current, row);
    rowFocusChanged(row);
    // A new row is a new current item too.
    if (currentColumn_ >= 1) itemFocusChanged(row, columnName(currentColumn_));
    return 1;
}

int DataCore::setCurrentItem(long row, int column)
{
    if (row < 1 || row > RowCount() || column < 1 || column > columnCount()) return -1;
    const bool newRow = row != currentRow_;
    const bool newColumn = column != currentColumn_;
    if (!newRow && !newColumn) return 1;
    currentRow_ = row;
    currentColumn_ = column;
    notify(Change::Current, row, column);
    if (newRow) rowFocusChanged(row);
    itemFocusChanged(row, columnName(column));
    return 1;
}

int DataCore::ScrollToRow(long row)
{
    if (RowCount() == 0) return -1;
    if (row < 1) row = 1;
    if (row > RowCount()) row = RowCount();
    return SetRow(row) == 1 ? 1 : -1;
}

int DataCore::GetColumn() const { return currentColumn_; }
QString DataCore::GetColumnName() const { return columnName(currentColumn_); }

int DataCore::SetColumn(int column)
{
    if (column < 1 || column > columnCount()) return -1;
    if (column == currentColumn_) return 1;
    currentColumn_ = column;
    notify(Change::Current, currentRow_, column);
    itemFocusChanged(currentRow_, columnName(column));
    return 1;
}

int DataCore::SetColumn(const QString& column) { return SetColumn(columnNumber(column)); }

int DataCore::SelectRow(long row, bool select)
{
    auto& buf = rows_->primary;
    if (row == 0) {
        for (DwRow& r : buf) r.selected = select;
    } else {
        if (row < 1 || row > long(buf.size())) return -1;
        buf[size_t(row - 1)].selected = select;
    }
    notify(Change::Selection, row);
    return 1;
}

bool DataCore::IsSelected(long row) const
{
    const auto& buf = rows_->primary;
    return row >= 1 && row <= long(buf.size()) && buf[size_t(row - 1)].selected;
}

long DataCore::GetSelectedRow(long after) const
{
    const auto& buf = rows_->primary;
    for (long r = std::max(after, 0L) + 1; r <= long(buf.size()); ++r)
        if (buf[size_t(r - 1)].selected) return r;
    return 0;
}

// ---- the edit ---------------------------------------------------------

QString DataCore::GetText() const { return d_->pendingText; }

bool DataCore::hasTypedText() const { return d_->hasPending; }

int DataCore::SetText(const QString& text)
{
    d_->pendingText = text;
    d_->hasPending = true;
    return 1;
}

int DataCore::AcceptText()
{
    if (!d_->hasPending) return 1;
    const long row = GetRow();
    if (row < 1) {
        d_->hasPending = false;
        return 1;
    }
    const int r = applyText(row, currentColumn_, d_->pendingText);
    if (r == 1) d_->hasPending = false;
    return r;
}

namespace {
TypedAmountCheck& amountCheck()
{
    static TypedAmountCheck check;
    return check;
}
} // namespace

void setTypedAmountCheck(TypedAmountCheck check) { amountCheck() = std::move(check); }

int DataCore::applyText(long row, int column, const QString& text)
{
    if (column < 1 || column > columnCount() || row < 1 || row > RowCount()) return -1;
    const Column& col = d_->def->columns[size_t(column - 1)];
    // An amount is never rounded into its item nor taken beyond the range
    // the club books: refused with the box the desks show for it.
    const auto refusedAmount = [&] {
        if (col.type != ColType::Money || text.trimmed().isEmpty() || !amountCheck()) return false;
        const std::optional<TypedRefusal> refusal = amountCheck()(text);
        if (refusal) MessageBox(refusal->title, refusal->text);
        return refusal.has_value();
    };
    bool ok = false;
    const QVariant v = parseText(text, col.type, &ok);
    if (!ok) {
        if (refusedAmount()) return -1;
        const int answer = itemError(row, col.name, text);
        if (answer == 0)
            MessageBox(QStringLiteral("数据类型不匹配"),
                       QStringLiteral("第%1行“%2”列输入的“%3”不是正确的格式。").arg(row).arg(col.name, text),
                       Icon::Exclamation);
        return answer == 2 ? 1 : -1;
    }
    const QVariant current = rows_->primary[size_t(row - 1)].v.get(size_t(column - 1));
    if (current == v && current.isNull() == v.isNull()) return refusedAmount() ? -1 : 1;
    if (!col.validation.trimmed().isEmpty()) {
        const Expression rule = Expression::parse(col.validation);
        BufferContext ctx(*this, rows_->primary);
        ctx.substitute(int(row), column - 1, toValue(v, col.type));
        if (rule.isValid() && !rule.test(ctx, int(row))) {
            const int answer = itemError(row, col.name, text);
            if (answer == 0)
                MessageBox(QStringLiteral("数据窗口错误"),
                           col.validationMsg.isEmpty() ? QStringLiteral("“%1”列的值没有通过有效性检查。").arg(col.name)
                               : Evaluate(col.validationMsg, row).isEmpty() ? col.validationMsg
                                                                            : Evaluate(col.validationMsg, row),
                           Icon::Exclamation);
            return answer == 2 ? 1 : -1;
        }
    }
    const quint64 id = rows_->primary[size_t(row - 1)].id;
    const int changed = itemChanged(row, col.name, text);
    if (changed == 1) return -1;
    if (changed == 2) return 1;
    // After the window's itemchanged, which may refuse an amount with a box
    // of its own.
    if (refusedAmount()) return -1;
    // The handler may have sorted, filtered or deleted: find the row again.
    auto& buf = rows_->primary;
    if (row > long(buf.size()) || buf[size_t(row - 1)].id != id) {
        const auto it = std::find_if(buf.begin(), buf.end(), [id](const DwRow& r) { return r.id == id; });
        if (it == buf.end()) return 1;
        row = long(it - buf.begin()) + 1;
    }
    if (column > columnCount()) return 1;
    setStored(row, column - 1, v);
    return 1;
}

// ---- events -----------------------------------------------------------

int DataCore::itemChanged(long row, const QString& column, const QString& data)
{
    return onItemChanged ? onItemChanged(row, column, data) : 0;
}
int DataCore::itemError(long row, const QString& column, const QString& data)
{
    return onItemError ? onItemError(row, column, data) : 0;
}
void DataCore::rowFocusChanged(long currentRow)
{
    if (onRowFocusChanged) onRowFocusChanged(currentRow);
}
void DataCore::itemFocusChanged(long row, const QString& column)
{
    if (onItemFocusChanged) onItemFocusChanged(row, column);
}

int DataCore::dbError(long code, const QString& text, const QString& sql, Buffer buffer, long row)
{
    const int answer = onDbError ? onDbError(code, text, sql, buffer, row) : 0;
    if (answer == 0) showDbError(code, text);
    return answer;
}

void DataCore::showDbError(long code, const QString& text)
{
    // The text is the failure in the operator's words; the bare code only
    // where nothing was said.
    MessageBox(QStringLiteral("数据库错误"), text.isEmpty() ? QStringLiteral("数据库错误代码：%1").arg(code) : text,
               Icon::StopSign);
}

// ---- update -----------------------------------------------------------

namespace {
QString dbColumn(const Column& c)
{
    QString n = c.dbName.isEmpty() ? c.name : c.dbName;
    const qsizetype dot = n.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) n = n.mid(dot + 1);
    return n;
}
Bind bindOf(const QVariant& v, ColType t)
{
    if (!v.isValid() || v.isNull()) return Bind();
    if (t == ColType::Money) return Bind(Money::fromFen(v.toLongLong()));
    return Bind::fromVariant(v);
}
} // namespace

int DataCore::writeRow(const DwRow& r, Buffer b, long row, bool isDelete)
{
    const Definition& def = *d_->def;
    const size_t n = def.columns.size();
    if (size_t(d_->quotedColumns.size()) != n) {
        d_->quotedColumns.clear();
        for (const Column& col : def.columns) d_->quotedColumns.push_back(rt::quotedIdentifier(dbColumn(col)));
    }
    // The statement depends only on its kind, the changed columns and the
    // null originals: build it once per shape. An update finds its row by
    // the key and by the values it read of the columns it changes, so a
    // change made since by another desk is a conflict, not overwritten.
    QByteArray shape(qsizetype(n) * 2 + 1, '0');
    shape[0] = isDelete ? 'D' : r.status == ItemStatus::NewModified ? 'I' : 'U';
    Binds binds, whereBinds;
    bool anySet = false;
    for (size_t c = 0; c < n; ++c) {
        const Column& col = def.columns[c];
        const bool set = shape[0] == 'U' && col.updatable && !r.mod.empty() && r.mod[c];
        if (shape[0] != 'I' && (col.key || set)) {
            const QVariant o = r.original(c);
            if (o.isNull())
                shape[qsizetype(n + c + 1)] = 'N';
            else
                whereBinds.push_back(bindOf(o, col.type));
        }
        if (!col.updatable) continue;
        if (shape[0] == 'I') {
            binds.push_back(bindOf(r.v.get(c), col.type));
        } else if (set) {
            shape[qsizetype(c + 1)] = '1';
            binds.push_back(bindOf(r.v.get(c), col.type));
            anySet = true;
        }
    }
    if (shape[0] == 'U' && !anySet) return 1;
    if (shape[0] != 'I') binds.insert(binds.end(), whereBinds.begin(), whereBinds.end());
    QString& sql = d_->statements[shape];
    if (sql.isEmpty()) {
        const QString table = rt::quotedIdentifier(def.updateTable);
        QStringList sets, where, cols, marks;
        for (size_t c = 0; c < n; ++c) {
            const Column& col = def.columns[c];
            const bool set = shape[qsizetype(c + 1)] == '1';
            if (col.key || set)
                where << d_->quotedColumns[c]
                        + (shape[qsizetype(n + c + 1)] == 'N' ? QStringLiteral(" IS NULL") : QStringLiteral(" = ?"));
            if (col.updatable) {
                cols << d_->quotedColumns[c];
                marks << QStringLiteral("?");
                if (set) sets << d_->quotedColumns[c] + QStringLiteral(" = ?");
            }
        }
        const QString whereText = where.join(QLatin1String(" AND "));
        if (shape[0] == 'D')
            sql = QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, whereText);
        else if (shape[0] == 'I')
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, cols.join(QLatin1String(", ")), marks.join(QLatin1String(", ")));
        else
            sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table, sets.join(QLatin1String(", ")), whereText);
    }
    QSqlQuery* q = trans_->prepared(sql);
    if (!q || !trans_->run(*q, binds)) {
        dbError(trans_->SQLDBCode, trans_->SQLErrText, sql, b, row);
        return -1;
    }
    const int affected = q->numRowsAffected();
    q->finish();
    if (shape[0] != 'I' && affected == 0) {
        // Someone else changed or removed the row since it was read.
        trans_->setError({-3, QStringLiteral("数据在检索之后已被修改或删除，不能保存。")});
        dbError(-3, trans_->SQLErrText, sql, b, row);
        return -1;
    }
    trans_->setOk(affected);
    return 1;
}

int DataCore::Update(bool accept, bool resetFlags)
{
    if (accept && AcceptText() != 1) return -1;
    const Definition& def = *d_->def;
    if (!trans_) {
        dbError(-1, QStringLiteral("数据窗口没有设置事务对象"), QString(), Buffer::Primary, 0);
        return -1;
    }
    const bool hasKey = std::any_of(def.columns.begin(), def.columns.end(), [](const Column& c) { return c.key; });
    if (def.updateTable.isEmpty() || !hasKey) {
        const bool pending = DeletedCount() > 0 || ModifiedCount() > 0;
        if (!pending) return 1;
        dbError(-1, QStringLiteral("这个数据窗口不能保存修改"), QString(), Buffer::Primary, 0);
        return -1;
    }
    if (!claimRecordIds()) return -1;
    for (size_t i = 0; i < rows_->deleted.size(); ++i)
        if (writeRow(rows_->deleted[i], Buffer::Delete, long(i + 1), true) != 1) return -1;
    for (Buffer b : {Buffer::Primary, Buffer::Filter}) {
        const auto& buf = rows_->buffer(b);
        for (size_t i = 0; i < buf.size(); ++i) {
            const DwRow& r = buf[i];
            if (r.status == ItemStatus::NotModified || r.status == ItemStatus::New) continue;
            if (writeRow(r, b, long(i + 1), false) != 1) return -1;
        }
    }
    if (!trans_->AutoCommit) keepUntilCommitted();
    if (resetFlags) ResetUpdate();
    return 1;
}

void DataCore::setRecordIdColumn(const QString& column) { d_->recordIdColumn = column; }

bool DataCore::claimRecordIds()
{
    if (d_->recordIdColumn.isEmpty()) return true;
    const int c = d_->def->columnIndex(d_->recordIdColumn);
    if (c < 0) return true;
    // Rows inserted earlier in this transaction keep the id they were
    // written with; the others take one now, under the write lock. After a
    // rollback every row is new again and claims afresh: its old id may
    // since have gone to another desk.
    struct Target {
        Buffer buffer;
        size_t index;
    };
    std::vector<Target> targets;
    for (Buffer b : {Buffer::Primary, Buffer::Filter}) {
        const auto& buf = rows_->buffer(b);
        for (size_t i = 0; i < buf.size(); ++i)
            if (buf[i].status == ItemStatus::NewModified && !d_->unconfirmed.count(buf[i].id)) targets.push_back({b, i});
    }
    if (targets.empty()) return true;
    const QStringList ids = rt::claimRecordIds(*trans_, int(targets.size()));
    if (ids.size() != int(targets.size())) {
        dbError(trans_->SQLDBCode, trans_->SQLErrText, QString(), targets.front().buffer, long(targets.front().index + 1));
        return false;
    }
    for (size_t k = 0; k < targets.size(); ++k) {
        DwRow& r = rows_->buffer(targets[k].buffer)[targets[k].index];
        bool ok = false;
        QVariant stored = toStored(ids[qsizetype(k)], d_->def->columns[size_t(c)].type, &ok);
        if (r.mod.empty()) r.mod.assign(r.v.size());
        r.v.set(size_t(c), stored);
        r.mod.set(size_t(c), true);
        if (targets[k].buffer == Buffer::Primary) notify(Change::Item, long(targets[k].index + 1), c + 1);
    }
    return true;
}

void DataCore::keepUntilCommitted()
{
    Private& d = *d_;
    for (const auto* buf : {&rows_->primary, &rows_->filter})
        for (const DwRow& r : *buf) {
            // The flags of the first save in this transaction are the ones
            // the database still agrees with.
            if (r.status == ItemStatus::NotModified || d.unconfirmed.count(r.id)) continue;
            d.unconfirmed.emplace(r.id, Private::SavedFlags{r.status, r.orig ? *r.orig : Items(), bool(r.orig), r.mod});
        }
    for (const DwRow& r : rows_->deleted) {
        const bool known = std::any_of(d.unconfirmedDeleted.begin(), d.unconfirmedDeleted.end(),
                                       [&](const DwRow& k) { return k.id == r.id; });
        if (known) continue;
        DwRow copy = r.clone();
        copy.id = r.id;
        d.unconfirmedDeleted.push_back(std::move(copy));
    }
    if (!d.onTransactionEnd && (!d.unconfirmed.empty() || !d.unconfirmedDeleted.empty())) {
        d.onTransactionEnd = std::make_shared<std::function<void(bool)>>([this](bool committed) { settle(committed); });
        trans_->whenEnded(d.onTransactionEnd);
    }
}

void DataCore::forgetUnconfirmed()
{
    d_->unconfirmed.clear();
    d_->unconfirmedDeleted.clear();
    d_->onTransactionEnd.reset();
}

void DataCore::settle(bool committed)
{
    auto saved = std::move(d_->unconfirmed);
    auto deleted = std::move(d_->unconfirmedDeleted);
    forgetUnconfirmed();
    if (committed) return;
    // The writes are gone: the rows are pending again, with any change
    // made to them since.
    for (auto* buf : {&rows_->primary, &rows_->filter})
        for (DwRow& r : *buf) {
            const auto it = saved.find(r.id);
            if (it == saved.end()) continue;
            Private::SavedFlags& s = it->second;
            if (!s.mod.empty()) {
                if (r.mod.size() != s.mod.size()) r.mod.assign(s.mod.size());
                for (size_t c = 0; c < s.mod.size(); ++c)
                    if (s.mod[c]) r.mod.set(c, true);
            }
            if (s.status == ItemStatus::New || s.status == ItemStatus::NewModified) {
                // A new row nobody typed in stays out of the next save.
                const bool changedSince = r.status == ItemStatus::DataModified || r.status == ItemStatus::NewModified;
                r.status = s.status == ItemStatus::NewModified || changedSince ? ItemStatus::NewModified : ItemStatus::New;
                r.orig.reset();
            } else if (r.status != ItemStatus::New && r.status != ItemStatus::NewModified) {
                r.status = s.status;
                if (s.hasOrig)
                    r.orig = std::make_unique<Items>(std::move(s.orig));
                else if (!r.orig)
                    r.orig = std::make_unique<Items>(r.v);
            }
        }
    for (DwRow& r : deleted) {
        const bool there =
            std::any_of(rows_->deleted.begin(), rows_->deleted.end(), [&](const DwRow& k) { return k.id == r.id; });
        if (!there) rows_->deleted.push_back(std::move(r));
    }
    rows_->touch();
}

// ---- files ------------------------------------------------------------

int DataCore::SaveAs() const
{
    struct Format {
        const char* filter;
        const char* kind;   // as the notice names it
        const char* ending; // the one added
    };
    static const Format formats[] = {
        {"文本文件 (*.txt)", "文本文件", "txt"},
        {"CSV 文件 (*.csv)", "CSV 文件", "csv"},
        {"HTML 表格 (*.htm *.html)", "HTML 表格", "htm"},
        {"Excel 工作簿 (*.xlsx)", "Excel 工作簿", "xlsx"},
    };
    QStringList filters;
    for (const Format& f : formats) filters << QString::fromUtf8(f.filter);
    QString chosenFilter;
    const QString chosen =
        dialogs().saveFile(QStringLiteral("另存为"), QString(), filters.join(QStringLiteral(";;")), &chosenFilter);
    // An ending the operator typed names its format; otherwise the chosen
    // file type does, and the name gets its ending.
    const Format* format = &formats[0];
    for (const Format& f : formats)
        if (chosenFilter == QString::fromUtf8(f.filter)) format = &f;
    const QString file = chosenSaveFile(chosen, QStringLiteral("另存为"), saveAsEndings(), QLatin1String(format->ending),
                                        QString::fromUtf8(format->kind));
    if (file.isEmpty()) return 0;
    SaveAsType type = SaveAsType::Text;
    saveAsTypeOfEnding(QFileInfo(file).suffix(), &type);
    if (QFileInfo::exists(file)
        && dialogs().messageBox(QStringLiteral("另存为"),
                                QStringLiteral("文件") + QDir::toNativeSeparators(file)
                                    + QStringLiteral("已经存在，是否要覆盖?"),
                                Icon::Question, Buttons::YesNo, 2)
            != 1)
        return 0;
    return SaveAs(file, type, true);
}

// ---- children ---------------------------------------------------------

DataCore* DataCore::GetChild(const QString& column)
{
    const int c = d_->def->columnIndex(column);
    if (c < 0) return nullptr;
    const Object* o = d_->def->columnObject(c);
    if (!o || o->props.get(QStringLiteral("edit.style")) != QLatin1String("dddw")) return nullptr;
    const QString key = d_->def->columns[size_t(c)].name.toLower();
    auto it = d_->children.find(key);
    if (it == d_->children.end()) {
        auto child = std::make_unique<DataCore>();
        child->SetDataObject(o->props.get(QStringLiteral("dddw.name")));
        it = d_->children.emplace(key, std::move(child)).first;
    }
    return it->second.get();
}

} // namespace rt
