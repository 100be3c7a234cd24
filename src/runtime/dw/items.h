#pragma once
// The items of one grid row, kept compactly: a word and a kind byte per
// item in one block, the text of every text item in one string. Grids hold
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
    Items(const Items& o);
    Items& operator=(const Items& o);
    Items(Items&& o) noexcept : n_(o.n_), words_(std::move(o.words_)), text_(std::move(o.text_)) { o.n_ = 0; }
    Items& operator=(Items&& o) noexcept
    {
        if (this == &o) return *this;
        if (n_) releaseAll();
        n_ = o.n_;
        words_ = std::move(o.words_);
        text_ = std::move(o.text_);
        o.n_ = 0;
        return *this;
    }
    // Inline: rows moved out of a buffer leave empty items behind, and a
    // filter destroys thousands of them.
    ~Items()
    {
        if (n_) releaseAll();
    }

    size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    // Items added are null.
    void resize(size_t n);

    QVariant get(size_t c) const;
    QVariant operator[](size_t c) const { return get(c); }
    void set(size_t c, const QVariant& v);
    bool isNull(size_t c) const { return kind(c) == Kind::Null; }
    // Whether two items hold the same value, as QVariant's == finds.
    bool same(size_t c, const Items& o, size_t oc) const;

    // Brings the items' words and kinds towards the cache ahead of a scan
    // that reads them row after row: each row's items are a block of their own.
    void prefetch() const
    {
        __builtin_prefetch(words_.get());
        __builtin_prefetch(bytes());
    }

    // The stored forms, for the fast roads.
    Kind kind(size_t c) const { return Kind(bytes()[c]); }
    QStringView text(size_t c) const
    {
        return QStringView(text_).mid(qsizetype(words_[c] >> 32), qsizetype(words_[c] & 0xffffffffu));
    }
    qint64 integer(size_t c) const { return qint64(words_[c]); } // Integer; Date: julian day; Time: msecs of the day
    double real(size_t c) const;
    // DateTime: julian day and msecs of the day (local wall-clock time).
    qint64 julianDay(size_t c) const;
    int msecsOfDay(size_t c) const;
    const QVariant& other(size_t c) const { return *reinterpret_cast<const QVariant*>(words_[c]); }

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
    quint8* bytes() const { return reinterpret_cast<quint8*>(words_.get() + n_); }
    void put(size_t c, Kind k, quint64 w)
    {
        words_[c] = w;
        bytes()[c] = quint8(k);
    }
    void release(size_t c);
    void releaseAll();
    void setText(size_t c, QStringView s);

    quint32 n_ = 0;
    std::unique_ptr<quint64[]> words_; // n words, then n kind bytes
    QString text_;
};

} // namespace rt::dw
