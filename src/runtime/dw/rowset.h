#pragma once
// The rows of a grid, shared by every grid that shows them (ShareData).
#include "runtime/dw/datacore.h"
#include "runtime/dw/items.h"

#include <QVariant>
#include <memory>
#include <vector>

namespace rt::dw {

quint64 nextRowId();

struct DwRow {
    quint64 id = nextRowId();    // the row's identity while rows move
    Items v;                     // current values, by column
    std::unique_ptr<Items> orig; // values as retrieved, kept once changed
    std::vector<bool> mod;       // per item: changed since retrieve/reset
    ItemStatus status = ItemStatus::NotModified;
    bool selected = false;

    DwRow() = default;
    DwRow(DwRow&&) noexcept = default;
    DwRow& operator=(DwRow&&) noexcept = default;
    DwRow clone() const;
    QVariant original(size_t c) const { return orig ? orig->get(c) : v.get(c); }
};

struct RowSet {
    std::vector<DwRow> primary, filter, deleted;
    std::vector<DataCore*> views; // the owner first, then the grids sharing it
    quint64 revision = 0;         // from one process-wide counter; new on every change
    void touch();
    std::vector<DwRow>& buffer(Buffer b) { return b == Buffer::Primary ? primary : b == Buffer::Filter ? filter : deleted; }
    const std::vector<DwRow>& buffer(Buffer b) const
    {
        return b == Buffer::Primary ? primary : b == Buffer::Filter ? filter : deleted;
    }
};

quint64 nextRevision();

} // namespace rt::dw
