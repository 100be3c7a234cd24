#include "runtime/core/grouped.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace rt {

namespace {

// One value of a group: a key as its first row gave it, a sum or a
// greatest value so far.
struct Slot {
    int type = SQLITE_NULL; // of the value kept
    sqlite3_int64 i = 0;
    double r = 0;
    std::string text; // text and bytes
    bool real = false; // a sum that met a value other than an integer
};

struct Groups {
    std::string kinds;
    std::unordered_map<std::string, size_t> index; // the keys' bytes: the group's first slot
    std::vector<Slot> values;                       // kinds.size() a group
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
        if (k.size() != size_t(argc - 1) || k.find_first_not_of("ksm") != std::string::npos
            || k.find('k') == std::string::npos)
            return sqlite3_result_error(ctx, "grouped(): 每个值须有一个字母 k、s 或 m，且至少一个 k", -1);
        *held = new (std::nothrow) Groups;
        if (!*held) return sqlite3_result_error_nomem(ctx);
        (*held)->kinds = k;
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

void appendJsonText(std::string& out, const std::string& s)
{
    out.push_back('"');
    for (const char ch : s) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(ch);
        } else if (c < 0x20) {
            char esc[8];
            sqlite3_snprintf(sizeof esc, esc, "\\u%04x", c);
            out.append(esc);
        } else {
            out.push_back(ch);
        }
    }
    out.push_back('"');
}

void appendJson(std::string& out, const Slot& s)
{
    char number[40];
    switch (s.type) {
    case SQLITE_INTEGER:
        sqlite3_snprintf(sizeof number, number, "%lld", s.i);
        out.append(number);
        break;
    case SQLITE_FLOAT:
        if (std::isfinite(s.r)) {
            sqlite3_snprintf(sizeof number, number, "%!.17g", s.r);
            out.append(number);
        } else {
            out.append(std::isnan(s.r) ? "null" : s.r > 0 ? "9e999" : "-9e999");
        }
        break;
    case SQLITE_TEXT:
    case SQLITE_BLOB: appendJsonText(out, s.text); break;
    default: out.append("null");
    }
}

void final(sqlite3_context* ctx)
{
    auto** held = static_cast<Groups**>(sqlite3_aggregate_context(ctx, 0));
    Groups* g = held ? *held : nullptr;
    std::string out = "[";
    if (g) {
        const size_t n = g->kinds.size();
        out.reserve(g->values.size() * 16 + 2);
        for (size_t at = 0; at < g->values.size(); at += n) {
            out.append(at ? ",[" : "[");
            for (size_t c = 0; c < n; ++c) {
                if (c) out.push_back(',');
                appendJson(out, g->values[at + c]);
            }
            out.push_back(']');
        }
        delete g;
        *held = nullptr;
    }
    out.push_back(']');
    sqlite3_result_text64(ctx, out.data(), out.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

} // namespace

bool registerGroupFunction(sqlite3* db)
{
    return sqlite3_create_function_v2(db, "grouped", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, step, final,
                                      nullptr)
        == SQLITE_OK;
}

} // namespace rt
