#pragma once
// The items of one grid row, kept compactly: a word and a kind byte per
// item and the text of every text item, in one block. Grids hold
// tens of thousands of rows; a QVariant and a string of its own per item
// cost three times the memory. Items go in and come out as the QVariant the
// column stores (QString, qlonglong, double, QDate, QDateTime, QTime, or
// null); anything else is kept as it was given.
#include <QString>
#include <QStringView>
#include <QVariant>
#include <memory>

namespace rt::dw {

class Items {
public:
    enum class Kind : quint8 { Null, Text, Integer, Real, Date, DateTime, Time, Other };

    Items() = default;
    explicit Items(size_t n) { resize(n); }
    Items(const Items& o) { *this = o; }
    Items& operator=(const Items& o);
    Items(Items&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    Items& operator=(Items&& o) noexcept
    {
        if (this == &o) return *this;
        if (p_) clear();
        p_ = o.p_;
        o.p_ = nullptr;
        return *this;
    }
    // Inline: rows moved out of a buffer leave empty items behind, and a
    // filter destroys thousands of them.
    ~Items()
    {
        if (p_) clear();
    }

    size_t size() const { return p_ ? p_->n : 0; }
    bool empty() const { return size() == 0; }
    // Items added are null.
    void resize(size_t n);

    QVariant get(size_t c) const;
    QVariant operator[](size_t c) const { return get(c); }
    void set(size_t c, const QVariant& v);
    bool isNull(size_t c) const { return kind(c) == Kind::Null; }
    // Whether two items hold the same value, as QVariant's == finds.
    bool same(size_t c, const Items& o, size_t oc) const;

    // Brings the row's block towards the cache ahead of a scan that reads
    // rows one after another: its head, words and first texts.
    void prefetch() const
    {
        const char* b = reinterpret_cast<const char*>(p_);
        __builtin_prefetch(b);
        __builtin_prefetch(b + 64);
        __builtin_prefetch(b + 128);
    }

    // The stored forms, for the fast roads.
    Kind kind(size_t c) const { return Kind(bytes()[c]); }
    QStringView text(size_t c) const
    {
        const quint64 w = words()[c];
        return QStringView(chars() + (w >> 32), qsizetype(w & 0xffffffffu));
    }
    qint64 integer(size_t c) const { return qint64(words()[c]); } // Integer; Date: julian day; Time: msecs of the day
    double real(size_t c) const;
    // DateTime: julian day and msecs of the day (local wall-clock time).
    qint64 julianDay(size_t c) const;
    int msecsOfDay(size_t c) const;
    const QVariant& other(size_t c) const { return *reinterpret_cast<const QVariant*>(words()[c]); }

    // Filling a new row item by item, as a retrieve does: the texts given
    // are gathered in text, then kept once with done().
    void putInteger(size_t c, qint64 v) { put(c, Kind::Integer, quint64(v)); }
    void putReal(size_t c, double v);
    void putDate(size_t c, qint64 julianDay) { put(c, Kind::Date, quint64(julianDay)); }
    void putDateTime(size_t c, qint64 julianDay, int msecs);
    void putTime(size_t c, int msecs) { put(c, Kind::Time, quint64(msecs)); }
    void putText(size_t c, const QString& gathered, qsizetype from); // gathered[from..] is the item's text
    void done(const QString& gathered);

private:
    // A row's items in one block: this head, a word per item, a kind byte
    // per item, then the text of every text item. A filter or a sort moves a
    // row by one pointer, and a scan reads one block per row.
    struct Head {
        quint32 n;        // items
        quint32 textSize; // UTF-16 units after the kinds
    };
    static size_t textAt(size_t n) { return sizeof(Head) + n * sizeof(quint64) + ((n + 1) & ~size_t(1)); }
    static Head* allocate(size_t n, size_t textSize);
    quint64* words() const { return reinterpret_cast<quint64*>(p_ + 1); }
    quint8* bytes() const { return reinterpret_cast<quint8*>(words() + p_->n); }
    char16_t* chars() const { return reinterpret_cast<char16_t*>(reinterpret_cast<char*>(p_) + textAt(p_->n)); }
    void put(size_t c, Kind k, quint64 w)
    {
        words()[c] = w;
        bytes()[c] = quint8(k);
    }
    void release(size_t c);
    void clear(); // every item and the block
    void setText(size_t c, QStringView s);

    Head* p_ = nullptr;
};

} // namespace rt::dw
