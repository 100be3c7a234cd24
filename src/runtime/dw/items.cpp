/*
 * Packs one row's items into a single malloc block and converts between that form and QVariant.
 * There are two ways in: set() takes a QVariant and may rebuild the text area at once, while the
 * put calls write words and kinds directly and done() then appends the gathered text. A text
 * item's word holds an offset and a length relative to the text area, so it stays valid when that
 * area moves. An Other item's word owns a heap QVariant, so copying, dropping and clearing items
 * treat that kind separately.
 */
#include "runtime/dw/items.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cstdlib>
#include <cstring>
#include <new>

namespace rt::dw {

namespace {
constexpr qint64 kMsPerDay = 86400000;

// Rounds towards minus infinity, where plain division rounds towards zero. A DateTime word of -1
// thus gives day -1 and 86399999 msecs, not day 0 and a negative time.
qint64 floorDiv(qint64 a, qint64 b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }
} // namespace

// Words, kinds and text come back uninitialised; the caller fills them before the block becomes
// p_.
Items::Head* Items::allocate(size_t n, size_t textSize)
{
    auto* h = static_cast<Head*>(std::malloc(textAt(n) + textSize * sizeof(char16_t)));
    if (!h) throw std::bad_alloc();
    h->n = quint32(n);
    h->textSize = quint32(textSize);
    return h;
}

Items& Items::operator=(const Items& o)
{
    if (this == &o) return *this;
    if (p_) clear();
    if (!o.p_) return *this;
    const size_t bytes = textAt(o.p_->n) + o.p_->textSize * sizeof(char16_t);
    p_ = static_cast<Head*>(std::malloc(bytes));
    if (!p_) throw std::bad_alloc();
    std::memcpy(p_, o.p_, bytes);
    // The byte copy brought over the source's QVariant pointers. Each is replaced by a copy of its
    // own, or both rows would delete the same object.
    for (size_t c = 0; c < p_->n; ++c)
        if (kind(c) == Kind::Other) words()[c] = quint64(reinterpret_cast<quintptr>(new QVariant(o.other(c))));
    return *this;
}

// Needs a block: callers test p_ first.
void Items::clear()
{
    for (size_t c = 0; c < p_->n; ++c)
        if (kind(c) == Kind::Other) delete reinterpret_cast<QVariant*>(words()[c]);
    std::free(p_);
    p_ = nullptr;
}

// Resets only the word and the kind. The characters of a released text stay in the block until the
// texts are next laid out.
void Items::release(size_t c)
{
    if (kind(c) == Kind::Other) delete reinterpret_cast<QVariant*>(words()[c]);
    put(c, Kind::Null, 0);
}

void Items::resize(size_t n)
{
    const size_t had = size();
    if (n == had) return;
    for (size_t c = n; c < had; ++c) release(c);
    if (n == 0) {
        if (p_) clear();
        return;
    }
    // Kinds and texts follow the words: the block is laid out again.
    const size_t keep = std::min(n, had), textSize = p_ ? p_->textSize : 0;
    Head* h = allocate(n, textSize);
    auto* words = reinterpret_cast<quint64*>(h + 1);
    auto* kinds = reinterpret_cast<quint8*>(words + n);
    // Clears the n words and the n kind bytes. Kind::Null is 0, so added items start out null.
    std::memset(words, 0, n * sizeof(quint64) + n);
    if (keep) {
        std::memcpy(words, this->words(), keep * sizeof(quint64));
        std::memcpy(kinds, bytes(), keep);
    }
    // With a head of 8 bytes, going from 3 to 4 items moves the text from byte 36 to byte 44; the
    // offsets in the words need no change.
    if (textSize) std::memcpy(reinterpret_cast<char*>(h) + textAt(n), chars(), textSize * sizeof(char16_t));
    // Frees the block without clear(), because the kept Other pointers now belong to the new
    // block.
    std::free(p_);
    p_ = h;
}

double Items::real(size_t c) const
{
    double d;
    std::memcpy(&d, &words()[c], sizeof d);
    return d;
}

void Items::putReal(size_t c, double v)
{
    quint64 w;
    std::memcpy(&w, &v, sizeof w);
    put(c, Kind::Real, w);
}

qint64 Items::julianDay(size_t c) const { return floorDiv(qint64(words()[c]), kMsPerDay); }
int Items::msecsOfDay(size_t c) const { return int(qint64(words()[c]) - julianDay(c) * kMsPerDay); }

void Items::putDateTime(size_t c, qint64 julianDay, int msecs)
{
    put(c, Kind::DateTime, quint64(julianDay * kMsPerDay + msecs));
}

// The length runs to the end of gathered, so call this right after appending the item's text:
// "abcde" with from 3 stores offset 3 and length 2. The text can be read only after done().
void Items::putText(size_t c, const QString& gathered, qsizetype from)
{
    put(c, Kind::Text, (quint64(from) << 32) | quint64(gathered.size() - from));
}

void Items::done(const QString& gathered)
{
    if (gathered.isEmpty() || !p_) return;
    // The block was just made for the row: it mostly grows in place.
    const size_t at = textAt(p_->n), size = size_t(gathered.size());
    auto* h = static_cast<Head*>(std::realloc(p_, at + size * sizeof(char16_t)));
    if (!h) throw std::bad_alloc();
    p_ = h;
    p_->textSize = quint32(size);
    std::memcpy(chars(), gathered.constData(), size * sizeof(char16_t));
}

QVariant Items::get(size_t c) const
{
    if (c >= size()) return QVariant();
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

// Item c must exist and own no QVariant, as set() ensures by releasing it first. With texts "ab"
// and "cde", setting item 0 to "xyz" puts "cde" at offset 0 and "xyz" at offset 3.
void Items::setText(size_t c, QStringView s)
{
    // The texts are laid out again, this one in its place.
    const size_t n = p_->n;
    size_t total = size_t(s.size());
    for (size_t k = 0; k < n; ++k)
        if (k != c && kind(k) == Kind::Text) total += size_t(text(k).size());
    Head* h = allocate(n, total);
    std::memcpy(h + 1, words(), n * sizeof(quint64) + n);
    auto* words = reinterpret_cast<quint64*>(h + 1);
    auto* out = reinterpret_cast<char16_t*>(reinterpret_cast<char*>(h) + textAt(n));
    size_t from = 0;
    const auto place = [&](size_t k, QStringView t) {
        // An empty text may have no characters at all (a null utf16()).
        if (!t.isEmpty()) std::memcpy(out + from, t.utf16(), size_t(t.size()) * sizeof(char16_t));
        words[k] = (quint64(from) << 32) | quint64(t.size());
        from += size_t(t.size());
    };
    for (size_t k = 0; k < n; ++k)
        if (k != c && kind(k) == Kind::Text) place(k, text(k));
    place(c, s);
    reinterpret_cast<quint8*>(words + n)[c] = quint8(Kind::Text);
    // Freed last, since the other texts were read from the old block until now.
    std::free(p_);
    p_ = h;
}

void Items::set(size_t c, const QVariant& v)
{
    if (c >= size()) return;
    release(c);
    if (!v.isValid() || v.isNull()) {
        if (p_->textSize) setText(c, QStringView()); // its old text goes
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
        // The stored word has no room for a time zone or offset, so only local times are packed;
        // other date-times are kept whole as Other.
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
    if (kind(c) == Kind::Null && p_->textSize) setText(c, QStringView());
    put(c, Kind::Other, quint64(reinterpret_cast<quintptr>(new QVariant(v))));
}

bool Items::same(size_t c, const Items& o, size_t oc) const
{
    const Kind k = c < size() ? kind(c) : Kind::Null, ok = oc < o.size() ? o.kind(oc) : Kind::Null;
    if (k == Kind::Other || ok == Kind::Other) return get(c) == o.get(oc);
    if (k != ok) return false;
    switch (k) {
    case Kind::Null: return true;
    case Kind::Text: return text(c) == o.text(oc);
    // Compared as numbers, not bits: 0.0 equals -0.0, and a NaN equals nothing.
    case Kind::Real: return real(c) == o.real(oc);
    default: return words()[c] == o.words()[oc];
    }
}

} // namespace rt::dw
