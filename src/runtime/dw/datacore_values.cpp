// The forms an item takes: stored in the row, as the expression language
// reads it, typed by the operator; and a property's default and expression.
#include "runtime/dw/datacore_internal.h"

#include "runtime/dw/decimal.h"

#include "runtime/core/dates.h"

#include <cmath>
#include <limits>

namespace rt::dw {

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
            const qlonglong n = typedNumberText(v.toString()).toLongLong(&good);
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
        const double d = id == QMetaType::QString ? typedNumberText(v.toString()).toDouble(&good) : v.toDouble(&good);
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

} // namespace rt::dw
