#include "runtime/dw/items.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstring>

namespace rt::dw {

namespace {
constexpr qint64 kMsPerDay = 86400000;

qint64 floorDiv(qint64 a, qint64 b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }
} // namespace

Items::Items(const Items& o) { *this = o; }

Items& Items::operator=(const Items& o)
{
    if (this == &o) return *this;
    for (size_t c = 0; c < n_; ++c) release(c);
    n_ = o.n_;
    words_.reset();
    if (n_) {
        const size_t words = n_ + (n_ + 7) / 8;
        words_.reset(new quint64[words]);
        std::memcpy(words_.get(), o.words_.get(), words * sizeof(quint64));
        for (size_t c = 0; c < n_; ++c)
            if (kind(c) == Kind::Other) words_[c] = quint64(reinterpret_cast<quintptr>(new QVariant(o.other(c))));
    }
    text_ = o.text_;
    return *this;
}

void Items::releaseAll()
{
    for (size_t c = 0; c < n_; ++c)
        if (kind(c) == Kind::Other) delete reinterpret_cast<QVariant*>(words_[c]);
}

void Items::release(size_t c)
{
    if (kind(c) == Kind::Other) delete reinterpret_cast<QVariant*>(words_[c]);
    put(c, Kind::Null, 0);
}

void Items::resize(size_t n)
{
    if (n == n_) return;
    // Kinds follow the words: the block is laid out again.
    std::unique_ptr<quint64[]> words(n ? new quint64[n + (n + 7) / 8]() : nullptr);
    const size_t keep = std::min<size_t>(n, n_);
    for (size_t c = keep; c < n_; ++c) release(c);
    if (keep) {
        std::memcpy(words.get(), words_.get(), keep * sizeof(quint64));
        std::memcpy(reinterpret_cast<quint8*>(words.get() + n), bytes(), keep);
    }
    words_ = std::move(words);
    n_ = quint32(n);
}

double Items::real(size_t c) const
{
    double d;
    std::memcpy(&d, &words_[c], sizeof d);
    return d;
}

void Items::putReal(size_t c, double v)
{
    quint64 w;
    std::memcpy(&w, &v, sizeof w);
    put(c, Kind::Real, w);
}

qint64 Items::julianDay(size_t c) const { return floorDiv(qint64(words_[c]), kMsPerDay); }
int Items::msecsOfDay(size_t c) const { return int(qint64(words_[c]) - julianDay(c) * kMsPerDay); }

void Items::putDateTime(size_t c, qint64 julianDay, int msecs)
{
    put(c, Kind::DateTime, quint64(julianDay * kMsPerDay + msecs));
}

void Items::putText(size_t c, const QString& gathered, qsizetype from)
{
    put(c, Kind::Text, (quint64(from) << 32) | quint64(gathered.size() - from));
}

void Items::done(const QString& gathered) { text_ = QString(gathered.constData(), gathered.size()); }

QVariant Items::get(size_t c) const
{
    if (c >= n_) return QVariant();
    switch (kind(c)) {
    case Kind::Null: return QVariant();
    case Kind::Text: return QVariant(text(c).toString());
    case Kind::Integer: return QVariant(qlonglong(integer(c)));
    case Kind::Real: return QVariant(real(c));
    case Kind::Date: return QVariant(QDate::fromJulianDay(integer(c)));
    case Kind::DateTime:
        return QVariant(QDateTime(QDate::fromJulianDay(julianDay(c)), QTime::fromMSecsSinceStartOfDay(msecsOfDay(c))));
    case Kind::Time: return QVariant(QTime::fromMSecsSinceStartOfDay(int(integer(c))));
    case Kind::Other: return other(c);
    }
    return QVariant();
}

void Items::setText(size_t c, QStringView s)
{
    // The texts are laid out again, this one in its place.
    QString all;
    all.reserve(text_.size() + s.size());
    for (size_t k = 0; k < n_; ++k) {
        if (k == c || kind(k) != Kind::Text) continue;
        const QStringView t = text(k);
        const qsizetype from = all.size();
        all.append(t);
        words_[k] = (quint64(from) << 32) | quint64(t.size());
    }
    const qsizetype from = all.size();
    all.append(s);
    put(c, Kind::Text, (quint64(from) << 32) | quint64(s.size()));
    text_ = std::move(all);
}

void Items::set(size_t c, const QVariant& v)
{
    if (c >= n_) return;
    release(c);
    if (!v.isValid() || v.isNull()) {
        if (!text_.isEmpty()) setText(c, QStringView()); // its old text goes
        put(c, Kind::Null, 0);
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::QString: setText(c, *static_cast<const QString*>(v.constData())); return;
    case QMetaType::LongLong: put(c, Kind::Integer, quint64(v.toLongLong())); return;
    case QMetaType::Double: putReal(c, v.toDouble()); return;
    case QMetaType::QDate: {
        // An invalid date keeps its null day number, and stays invalid.
        put(c, Kind::Date, quint64(v.toDate().toJulianDay()));
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.isValid() && dt.timeSpec() == Qt::LocalTime) {
            putDateTime(c, dt.date().toJulianDay(), dt.time().msecsSinceStartOfDay());
            return;
        }
        break;
    }
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        if (t.isValid()) {
            put(c, Kind::Time, quint64(t.msecsSinceStartOfDay()));
            return;
        }
        break;
    }
    default: break;
    }
    if (kind(c) == Kind::Null && !text_.isEmpty()) setText(c, QStringView());
    put(c, Kind::Other, quint64(reinterpret_cast<quintptr>(new QVariant(v))));
}

bool Items::same(size_t c, const Items& o, size_t oc) const
{
    const Kind k = c < n_ ? kind(c) : Kind::Null, ok = oc < o.n_ ? o.kind(oc) : Kind::Null;
    if (k == Kind::Other || ok == Kind::Other) return get(c) == o.get(oc);
    if (k != ok) return false;
    switch (k) {
    case Kind::Null: return true;
    case Kind::Text: return text(c) == o.text(oc);
    case Kind::Real: return real(c) == o.real(oc);
    default: return words_[c] == o.words_[oc];
    }
}

} // namespace rt::dw
