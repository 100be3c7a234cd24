#pragma once
// The rows of a grid, shared by every grid that shows them (ShareData).
#include "runtime/dw/datacore.h"
#include "runtime/dw/items.h"

#include <QVariant>
#include <cstring>
#include <memory>
#include <vector>

namespace rt::dw {

quint64 nextRowId();

// Per item: changed since retrieve/reset. Most rows never change: such a
// row keeps a null pointer here, where a vector keeps five words.
class ModFlags {
public:
    ModFlags() = default;
    ModFlags(const ModFlags& o) { *this = o; }
    ModFlags& operator=(const ModFlags& o)
    {
        if (this == &o) return *this;
        words_.reset();
        if (const size_t n = o.size()) {
            words_.reset(new quint64[wordsFor(n)]);
            std::memcpy(words_.get(), o.words_.get(), wordsFor(n) * sizeof(quint64));
        }
        return *this;
    }
    ModFlags(ModFlags&&) noexcept = default;
    ModFlags& operator=(ModFlags&&) noexcept = default;

    bool empty() const { return !words_; }
    size_t size() const { return words_ ? size_t(words_[0]) : 0; }
    bool operator[](size_t c) const { return c < size() && ((words_[1 + c / 64] >> (c % 64)) & 1u); }
    void set(size_t c, bool on)
    {
        if (c >= size()) return;
        const quint64 bit = quint64(1) << (c % 64);
        quint64& w = words_[1 + c / 64];
        w = on ? w | bit : w & ~bit;
    }
    bool any() const
    {
        for (size_t i = 1; i < (words_ ? wordsFor(size()) : 0); ++i)
            if (words_[i]) return true;
        return false;
    }
    // n flags, all clear (none for n = 0).
    void assign(size_t n)
    {
        words_.reset();
        if (!n) return;
        words_.reset(new quint64[wordsFor(n)]());
        words_[0] = n;
    }
    void clear() { words_.reset(); }

private:
    static size_t wordsFor(size_t n) { return 1 + (n + 63) / 64; }
    std::unique_ptr<quint64[]> words_; // the count, then the flags
};

struct DwRow {
    quint64 id = nextRowId();    // the row's identity while rows move
    Items v;                     // current values, by column
    std::unique_ptr<Items> orig; // values as retrieved, kept once changed
    ModFlags mod;                // per item: changed since retrieve/reset
    ItemStatus status = ItemStatus::NotModified;
    bool selected = false;

    DwRow() = default;
    DwRow(DwRow&&) noexcept = default;
    DwRow& operator=(DwRow&&) noexcept = default;
    DwRow clone() const;
    QVariant original(size_t c) const { return orig ? orig->get(c) : v.get(c); }
};

quint64 nextRevision();

struct RowSet {
    std::vector<DwRow> primary, filter, deleted;
    std::vector<DataCore*> views; // the owner first, then the grids sharing it
    quint64 revision = 0;         // from one process-wide counter; new on every change
    // The same, new on every change of the rows, not on a change of a view's layout.
    quint64 rowsRevision = nextRevision();
    void touch(bool rows = true);
    std::vector<DwRow>& buffer(Buffer b) { return b == Buffer::Primary ? primary : b == Buffer::Filter ? filter : deleted; }
    const std::vector<DwRow>& buffer(Buffer b) const
    {
        return b == Buffer::Primary ? primary : b == Buffer::Filter ? filter : deleted;
    }
};

} // namespace rt::dw
