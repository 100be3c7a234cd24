#include "runtime/core/grouped.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace rt {

namespace {

// The values a group may hold: the columns of grouped_rows.
constexpr int kMaxValues = 8;

// One value of a group: a key as its first row gave it, a sum or a
// greatest value so far.
struct Slot {
    int type = SQLITE_NULL; // of the value kept
    sqlite3_int64 i = 0;
    double r = 0;
    std::string text;  // text and bytes
    bool real = false; // a sum that met a value other than an integer
};

struct Groups {
    std::string kinds;
    std::unordered_map<std::string, size_t> index; // the keys' bytes: the group's first slot
    std::vector<Slot> values;                      // kinds.size() a group
    std::string probe;
};

void keep(Slot& s, sqlite3_value* v)
{
    s.type = sqlite3_value_type(v);
    switch (s.type) {
    case SQLITE_INTEGER: s.i = sqlite3_value_int64(v); break;
    case SQLITE_FLOAT: s.r = sqlite3_value_double(v); break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const void* p = s.type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(v)) : sqlite3_value_blob(v);
        s.text.assign(static_cast<const char*>(p), size_t(sqlite3_value_bytes(v)));
        break;
    }
    default: break;
    }
}

// The order the engine's max() keeps: null, numbers, text, bytes.
int rank(int type) { return type == SQLITE_NULL ? 0 : type == SQLITE_TEXT ? 2 : type == SQLITE_BLOB ? 3 : 1; }

bool greater(sqlite3_value* v, const Slot& s)
{
    const int t = sqlite3_value_type(v);
    if (rank(t) != rank(s.type)) return rank(t) > rank(s.type);
    if (rank(t) == 1) {
        if (t == SQLITE_INTEGER && s.type == SQLITE_INTEGER) return sqlite3_value_int64(v) > s.i;
        const double a = sqlite3_value_double(v), b = s.type == SQLITE_INTEGER ? double(s.i) : s.r;
        return a > b;
    }
    if (rank(t) == 0) return false;
    const void* p = t == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(v)) : sqlite3_value_blob(v);
    const size_t n = size_t(sqlite3_value_bytes(v)), m = s.text.size();
    const int c = std::memcmp(p, s.text.data(), std::min(n, m));
    return c != 0 ? c > 0 : n > m;
}

// A key's bytes: its kind and its value; 2 and 2.0 are one key, as GROUP BY
// finds them equal.
void appendKey(std::string& out, sqlite3_value* v)
{
    int t = sqlite3_value_type(v);
    sqlite3_int64 i = 0;
    double r = 0;
    if (t == SQLITE_FLOAT) {
        r = sqlite3_value_double(v);
        if (r >= -9.2e18 && r <= 9.2e18 && double(sqlite3_int64(r)) == r) {
            t = SQLITE_INTEGER;
            i = sqlite3_int64(r);
        }
    } else if (t == SQLITE_INTEGER) {
        i = sqlite3_value_int64(v);
    }
    out.push_back(char(t));
    switch (t) {
    case SQLITE_INTEGER: out.append(reinterpret_cast<const char*>(&i), sizeof i); break;
    case SQLITE_FLOAT: out.append(reinterpret_cast<const char*>(&r), sizeof r); break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const void* p = t == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(v)) : sqlite3_value_blob(v);
        const uint32_t n = uint32_t(sqlite3_value_bytes(v));
        out.append(reinterpret_cast<const char*>(&n), sizeof n);
        out.append(static_cast<const char*>(p), n);
        break;
    }
    default: break;
    }
}

void step(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    auto** held = static_cast<Groups**>(sqlite3_aggregate_context(ctx, sizeof(Groups*)));
    if (!held) return sqlite3_result_error_nomem(ctx);
    if (!*held) {
        const char* kinds = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        const std::string k = kinds ? kinds : "";
        if (k.size() != size_t(argc - 1) || k.size() > size_t(kMaxValues) || k.find_first_not_of("ksm") != std::string::npos
            || k.find('k') == std::string::npos)
            return sqlite3_result_error(ctx, "grouped(): 每个值须有一个字母 k、s 或 m，至多八个，且至少一个 k", -1);
        *held = new (std::nothrow) Groups;
        if (!*held) return sqlite3_result_error_nomem(ctx);
        (*held)->kinds = k;
        // Room for a short period's goods, not so much that giving it back
        // costs the heap a trim.
        (*held)->values.reserve(64 * k.size());
        (*held)->index.reserve(64);
    }
    Groups& g = **held;
    const size_t n = g.kinds.size();
    g.probe.clear();
    for (size_t c = 0; c < n; ++c)
        if (g.kinds[c] == 'k') appendKey(g.probe, argv[c + 1]);
    auto found = g.index.find(g.probe);
    if (found == g.index.end()) {
        found = g.index.emplace(g.probe, g.values.size()).first;
        g.values.resize(g.values.size() + n);
        for (size_t c = 0; c < n; ++c)
            if (g.kinds[c] == 'k') keep(g.values[found->second + c], argv[c + 1]);
    }
    Slot* s = &g.values[found->second];
    for (size_t c = 0; c < n; ++c) {
        sqlite3_value* v = argv[c + 1];
        const int t = sqlite3_value_type(v);
        if (g.kinds[c] == 'm') {
            if (t != SQLITE_NULL && greater(v, s[c])) keep(s[c], v);
        } else if (g.kinds[c] == 's' && t != SQLITE_NULL) {
            Slot& sum = s[c];
            if (sum.type == SQLITE_NULL) sum.type = SQLITE_INTEGER;
            const bool integer = sqlite3_value_numeric_type(v) == SQLITE_INTEGER;
            if (!sum.real && integer) {
                if (__builtin_add_overflow(sum.i, sqlite3_value_int64(v), &sum.i))
                    return sqlite3_result_error(ctx, "integer overflow", -1);
            } else {
                if (!sum.real) sum.r = double(sum.i);
                sum.real = true;
                sum.type = SQLITE_FLOAT;
                sum.r += sqlite3_value_double(v);
            }
        }
    }
}

// The groups' bytes: the values a group holds, then each value of each
// group as its type and what it holds (8 bytes for a number; a length, the
// bytes and a closing nought for text). Read back by grouped_rows; nothing
// else reads them.
size_t encodedSize(const Slot& s)
{
    switch (s.type) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT: return 1 + 8;
    case SQLITE_TEXT:
    case SQLITE_BLOB: return 1 + 4 + s.text.size() + 1;
    default: return 1;
    }
}

char* encode(char* at, const Slot& s)
{
    *at++ = char(s.type);
    switch (s.type) {
    case SQLITE_INTEGER: std::memcpy(at, &s.i, 8); return at + 8;
    case SQLITE_FLOAT: std::memcpy(at, &s.r, 8); return at + 8;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const uint32_t n = uint32_t(s.text.size());
        std::memcpy(at, &n, 4);
        if (n) std::memcpy(at + 4, s.text.data(), n);
        at[4 + n] = '\0';
        return at + 4 + n + 1;
    }
    default: return at;
    }
}

void final(sqlite3_context* ctx)
{
    auto** held = static_cast<Groups**>(sqlite3_aggregate_context(ctx, 0));
    Groups* g = held ? *held : nullptr;
    // No row, no group: a value count of nought.
    size_t size = 1;
    if (g)
        for (const Slot& s : g->values) size += encodedSize(s);
    char* out = static_cast<char*>(sqlite3_malloc64(size));
    if (!out) {
        delete g;
        if (held) *held = nullptr;
        return sqlite3_result_error_nomem(ctx);
    }
    out[0] = char(g ? g->kinds.size() : 0);
    char* at = out + 1;
    if (g)
        for (const Slot& s : g->values) at = encode(at, s);
    delete g;
    if (held) *held = nullptr;
    sqlite3_result_blob64(ctx, out, size, sqlite3_free);
}

// ---- grouped_rows(sums): the groups as rows, a column a value ---------------

constexpr int kSumsColumn = kMaxValues; // the hidden argument

struct RowsCursor {
    sqlite3_vtab_cursor base;
    std::string bytes;
    int n = 0;                       // values a group
    std::vector<const char*> values; // n a group, each at its type
    std::vector<uint32_t> order;     // the groups in the order they are read
    size_t at = 0;                   // in order
};

// The groups' values found in c->bytes; false for bytes that are not
// grouped()'s.
bool readGroups(RowsCursor* c)
{
    const char* p = c->bytes.data() + 1;
    const char* end = c->bytes.data() + c->bytes.size();
    while (p < end) {
        for (int v = 0; v < c->n; ++v) {
            if (p >= end) return false;
            c->values.push_back(p);
            const int type = *p++;
            if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
                p += 8;
            } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
                if (end - p < 4) return false;
                uint32_t len;
                std::memcpy(&len, p, 4);
                if (size_t(end - p - 4) < size_t(len) + 1 || p[4 + len] != '\0') return false;
                p += 4 + len + 1;
            } else if (type != SQLITE_NULL) {
                return false;
            }
            if (p > end) return false;
        }
    }
    return true;
}

// Two values as the engine orders them without a collation of their own:
// null, numbers by their value, text, then bytes, each by its bytes.
int compareValues(const char* a, const char* b)
{
    const int ta = *a++, tb = *b++;
    const auto rankOf = [](int t) { return t == SQLITE_NULL ? 0 : t == SQLITE_TEXT ? 2 : t == SQLITE_BLOB ? 3 : 1; };
    if (rankOf(ta) != rankOf(tb)) return rankOf(ta) < rankOf(tb) ? -1 : 1;
    switch (rankOf(ta)) {
    case 0: return 0;
    case 1: {
        sqlite3_int64 ia = 0, ib = 0;
        double ra = 0, rb = 0;
        std::memcpy(ta == SQLITE_INTEGER ? static_cast<void*>(&ia) : &ra, a, 8);
        std::memcpy(tb == SQLITE_INTEGER ? static_cast<void*>(&ib) : &rb, b, 8);
        if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) return ia < ib ? -1 : ia > ib;
        // An integer against a real: exactly, as the engine compares them.
        const long double x = ta == SQLITE_INTEGER ? (long double)ia : ra, y = tb == SQLITE_INTEGER ? (long double)ib : rb;
        return x < y ? -1 : x > y;
    }
    default: {
        uint32_t na, nb;
        std::memcpy(&na, a, 4);
        std::memcpy(&nb, b, 4);
        const int c = std::memcmp(a + 4, b + 4, std::min(na, nb));
        return c != 0 ? (c < 0 ? -1 : 1) : na < nb ? -1 : na > nb;
    }
    }
}

int rowsConnect(sqlite3* db, void*, int, const char* const*, sqlite3_vtab** out, char**)
{
    const int rc = sqlite3_declare_vtab(db, "CREATE TABLE x(v0, v1, v2, v3, v4, v5, v6, v7, sums HIDDEN)");
    if (rc != SQLITE_OK) return rc;
    *out = static_cast<sqlite3_vtab*>(sqlite3_malloc(sizeof(sqlite3_vtab)));
    if (!*out) return SQLITE_NOMEM;
    std::memset(*out, 0, sizeof(sqlite3_vtab));
    sqlite3_vtab_config(db, SQLITE_VTAB_INNOCUOUS);
    return SQLITE_OK;
}

int rowsDisconnect(sqlite3_vtab* vtab)
{
    sqlite3_free(vtab);
    return SQLITE_OK;
}

// Only with its argument given: without it there is nothing to read. An
// ORDER BY of its columns alone it takes itself (idxStr: a column digit
// and 'a' or 'd' a term): the engine need not sort the groups again.
int rowsBestIndex(sqlite3_vtab*, sqlite3_index_info* info)
{
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (c.iColumn != kSumsColumn || c.op != SQLITE_INDEX_CONSTRAINT_EQ) continue;
        if (!c.usable) return SQLITE_CONSTRAINT;
        info->aConstraintUsage[i].argvIndex = 1;
        info->aConstraintUsage[i].omit = 1;
        info->idxNum = 1;
        info->estimatedCost = 10;
        info->estimatedRows = 100;
        std::string order;
        for (int o = 0; o < info->nOrderBy; ++o) {
            const int column = info->aOrderBy[o].iColumn;
            if (column < 0 || column >= kMaxValues) {
                order.clear();
                break;
            }
            order.push_back(char('0' + column));
            order.push_back(info->aOrderBy[o].desc ? 'd' : 'a');
        }
        if (!order.empty()) {
            info->idxStr = sqlite3_mprintf("%s", order.c_str());
            if (!info->idxStr) return SQLITE_NOMEM;
            info->needToFreeIdxStr = 1;
            info->orderByConsumed = 1;
        }
        return SQLITE_OK;
    }
    return SQLITE_CONSTRAINT;
}

int rowsOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out)
{
    auto* c = new (std::nothrow) RowsCursor;
    if (!c) return SQLITE_NOMEM;
    std::memset(&c->base, 0, sizeof c->base);
    *out = &c->base;
    return SQLITE_OK;
}

int rowsClose(sqlite3_vtab_cursor* cur)
{
    delete reinterpret_cast<RowsCursor*>(cur);
    return SQLITE_OK;
}

int rowsFilter(sqlite3_vtab_cursor* cur, int, const char* idxStr, int argc, sqlite3_value** argv)
{
    auto* c = reinterpret_cast<RowsCursor*>(cur);
    c->bytes.clear();
    c->values.clear();
    c->order.clear();
    c->n = 0;
    c->at = 0;
    if (argc < 1 || sqlite3_value_type(argv[0]) != SQLITE_BLOB) return SQLITE_OK; // no groups
    const int size = sqlite3_value_bytes(argv[0]);
    const void* p = sqlite3_value_blob(argv[0]);
    if (size < 1 || !p) return SQLITE_OK;
    c->bytes.assign(static_cast<const char*>(p), size_t(size));
    c->n = static_cast<unsigned char>(c->bytes[0]);
    if (c->n > kMaxValues || (c->n == 0 && size > 1) || !readGroups(c)) {
        c->values.clear();
        c->n = 0;
        cur->pVtab->zErrMsg = sqlite3_mprintf("grouped_rows(): 不是 grouped() 的结果");
        return SQLITE_ERROR;
    }
    const size_t groups = c->n ? c->values.size() / size_t(c->n) : 0;
    c->order.resize(groups);
    for (size_t g = 0; g < groups; ++g) c->order[g] = uint32_t(g);
    const std::string terms = idxStr ? idxStr : "";
    if (!terms.empty()) {
        const int n = c->n;
        std::stable_sort(c->order.begin(), c->order.end(), [&](uint32_t x, uint32_t y) {
            for (size_t t = 0; t + 1 < terms.size(); t += 2) {
                const int column = terms[t] - '0';
                if (column >= n) continue; // null in every row
                const int cmp = compareValues(c->values[size_t(x) * size_t(n) + size_t(column)],
                                              c->values[size_t(y) * size_t(n) + size_t(column)]);
                if (cmp != 0) return terms[t + 1] == 'd' ? cmp > 0 : cmp < 0;
            }
            return false;
        });
    }
    return SQLITE_OK;
}

int rowsNext(sqlite3_vtab_cursor* cur)
{
    ++reinterpret_cast<RowsCursor*>(cur)->at;
    return SQLITE_OK;
}

int rowsEof(sqlite3_vtab_cursor* cur)
{
    const auto* c = reinterpret_cast<RowsCursor*>(cur);
    return c->at >= c->order.size();
}

int rowsColumn(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int column)
{
    auto* c = reinterpret_cast<RowsCursor*>(cur);
    if (column >= c->n) return SQLITE_OK; // null
    const char* p = c->values[size_t(c->order[c->at]) * size_t(c->n) + size_t(column)];
    const int type = *p++;
    switch (type) {
    case SQLITE_INTEGER: {
        sqlite3_int64 i;
        std::memcpy(&i, p, 8);
        sqlite3_result_int64(ctx, i);
        break;
    }
    case SQLITE_FLOAT: {
        double r;
        std::memcpy(&r, p, 8);
        sqlite3_result_double(ctx, r);
        break;
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        uint32_t len;
        std::memcpy(&len, p, 4);
        // Text given with its closing nought is kept with it: a reader of
        // the value would otherwise have it copied again to close it.
        if (type == SQLITE_TEXT && !std::memchr(p + 4, 0, len))
            sqlite3_result_text(ctx, p + 4, -1, SQLITE_TRANSIENT);
        else if (type == SQLITE_TEXT)
            sqlite3_result_text64(ctx, p + 4, len, SQLITE_TRANSIENT, SQLITE_UTF8);
        else
            sqlite3_result_blob64(ctx, p + 4, len, SQLITE_TRANSIENT);
        break;
    }
    default: break;
    }
    return SQLITE_OK;
}

int rowsRowid(sqlite3_vtab_cursor* cur, sqlite3_int64* rowid)
{
    const auto* c = reinterpret_cast<RowsCursor*>(cur);
    *rowid = sqlite3_int64(c->order[c->at]) + 1;
    return SQLITE_OK;
}

const sqlite3_module kRowsModule = {
    0,       // iVersion
    nullptr, // xCreate: eponymous only
    rowsConnect, rowsBestIndex, rowsDisconnect, nullptr,    rowsOpen,  rowsClose,
    rowsFilter,  rowsNext,      rowsEof,        rowsColumn, rowsRowid,
    nullptr, // xUpdate
    nullptr, // xBegin
    nullptr, // xSync
    nullptr, // xCommit
    nullptr, // xRollback
    nullptr, // xFindFunction
    nullptr, // xRename
    nullptr, // xSavepoint
    nullptr, // xRelease
    nullptr, // xRollbackTo
    nullptr, // xShadowName
};

} // namespace

bool registerGroupFunction(sqlite3* db)
{
    return sqlite3_create_function_v2(db, "grouped", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, step, final,
                                      nullptr)
        == SQLITE_OK
        && sqlite3_create_module_v2(db, "grouped_rows", &kRowsModule, nullptr, nullptr) == SQLITE_OK;
}

} // namespace rt
