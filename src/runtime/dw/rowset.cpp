// The rows' identities and revisions, and a row's copy.
#include "runtime/dw/rowset.h"

#include <atomic>

namespace rt::dw {

// Draws revisions and row ids from two separate process-wide atomic counters, and copies rows.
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
    // Construction already draws a fresh id, so the copy keeps its own identity; id is
    // deliberately not among the fields copied below.
    DwRow r;
    r.v = v;
    if (orig) r.orig = std::make_unique<Items>(*orig);
    r.mod = mod;
    r.status = status;
    r.selected = selected;
    return r;
}

} // namespace rt::dw
