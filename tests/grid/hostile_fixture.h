/*
 * Sets up a grid over twelve guests, eleven of which its own statement selects, for tests that
 * build conditions or expressions from cell values. The rows come in near pairs, so a value that
 * is not escaped properly changes which rows match instead of passing unnoticed. SetUp creates and
 * commits the data, registers both definitions and retrieves; a test then acts on dw and can
 * compare ids() with the rows it expects.
 */
#pragma once
// A guest table whose texts are hostile to anything that pastes values into
// SQL or a grid expression: quotes, a backslash, %, _, --, text that reads
// as SQL. The grid's own statement has an OR and an ORDER BY.
#include "runtime/dw/datawindow.h"
#include "runtime/dw/def.h"
#include "runtime/core/transaction.h"
#include "support/testenv.h"

#include <QApplication>
#include <memory>

namespace grid_testing {

// A condition added to this statement has to go before ORDER BY and needs brackets around the
// existing WHERE. AND binds tighter than OR, so a bare "AND x" would restrict only the name =
// 'never' part and let every id below 100 through. The columns also vary in how they are
// presented: kind and level_id show texts for codes, secret is invisible, and remark has a tag but
// no header text.
inline const char* kGuests = R"json({
  "name": "d_test_guests",
  "datawindow": {"processing": "grid", "detail.height": "76", "header.height": "72"},
  "table": {
    "select": "SELECT id, name, amount, born, seen, at_time, kind, level_id, secret, remark FROM t_guest WHERE id < 100 OR name = 'never' ORDER BY id",
    "columns": [
      {"name": "id", "dbname": "t_guest.id", "type": "long"},
      {"name": "name", "dbname": "t_guest.name", "type": "char(40)"},
      {"name": "amount", "dbname": "t_guest.amount", "type": "decimal(2)"},
      {"name": "born", "dbname": "t_guest.born", "type": "date"},
      {"name": "seen", "dbname": "t_guest.seen", "type": "datetime"},
      {"name": "at_time", "dbname": "t_guest.at_time", "type": "time"},
      {"name": "kind", "dbname": "t_guest.kind", "type": "char(2)"},
      {"name": "level_id", "dbname": "t_guest.level_id", "type": "long"},
      {"name": "secret", "dbname": "t_guest.secret", "type": "char(10)"},
      {"name": "remark", "dbname": "t_guest.remark", "type": "char(10)"}
    ]
  },
  "objects": [
    {"type": "text", "name": "id_t", "band": "header", "text": "编号"},
    {"type": "text", "name": "name_t", "band": "header", "text": "姓名"},
    {"type": "text", "name": "amount_t", "band": "header", "text": "金额"},
    {"type": "text", "name": "born_t", "band": "header", "text": "生日"},
    {"type": "text", "name": "seen_t", "band": "header", "text": "来访"},
    {"type": "text", "name": "at_time_t", "band": "header", "text": "时刻"},
    {"type": "text", "name": "kind_t", "band": "header", "text": "类别"},
    {"type": "text", "name": "level_id_t", "band": "header", "text": "级别"},
    {"type": "text", "name": "secret_t", "band": "header", "text": "密"},
    {"type": "column", "name": "id", "band": "detail", "x": "9", "width": "150"},
    {"type": "column", "name": "name", "band": "detail", "x": "170", "width": "300"},
    {"type": "column", "name": "amount", "band": "detail", "x": "480", "width": "200"},
    {"type": "column", "name": "born", "band": "detail", "x": "690", "width": "250"},
    {"type": "column", "name": "seen", "band": "detail", "x": "950", "width": "350"},
    {"type": "column", "name": "at_time", "band": "detail", "x": "1310", "width": "200"},
    {"type": "column", "name": "kind", "band": "detail", "x": "1520", "width": "200", "edit.style": "ddlb",
     "values": "普通\tA/贵宾\tV/"},
    {"type": "column", "name": "level_id", "band": "detail", "x": "1730", "width": "200", "edit.style": "dddw",
     "dddw.name": "d_test_guest_levels", "dddw.displaycolumn": "level_name", "dddw.datacolumn": "level_id"},
    {"type": "column", "name": "secret", "band": "detail", "x": "1940", "width": "100", "visible": "0"},
    {"type": "column", "name": "remark", "band": "detail", "x": "2050", "width": "200", "tag": "备注"}
  ]
})json";

// Maps the stored level_id to 银卡 or 金卡. The level_id column in kGuests finds it by this name.
inline const char* kGuestLevels = R"json({
  "name": "d_test_guest_levels",
  "table": {
    "select": "SELECT level_id, level_name FROM t_guest_level ORDER BY level_id",
    "columns": [{"name": "level_id", "type": "long"}, {"name": "level_name", "type": "char(10)"}]
  }
})json";

class HostileTest : public testing_support::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        connectDatabase();
        rt::Transaction& t = rt::sqlca();
        // Dates and times are kept as text in ISO form, where text order is also time order.
        ASSERT_EQ(t.exec("CREATE TABLE t_guest (id INTEGER PRIMARY KEY, name TEXT, amount REAL, born TEXT, "
                         "seen TEXT, at_time TEXT, kind TEXT, level_id INTEGER, secret TEXT, remark TEXT)"),
                  0);
        ASSERT_EQ(t.exec("CREATE TABLE t_guest_level (level_id INTEGER, level_name TEXT)"), 0);
        ASSERT_EQ(t.exec("INSERT INTO t_guest_level VALUES (1, '银卡'), (2, '金卡')"), 0);
        // Used as LIKE patterns without escaping, '100%' would also match '1000' and 'a_b' would
        // also match 'axb'. Doubled quotes are SQL escapes, so row 8 holds ' OR 1=1 --, while the
        // raw string keeps the single backslash of row 2. Rows 5 and 6 sit on the first and last
        // second of one day, which tests the ends of a date range. Row 10 is null apart from its
        // id. Row 101 lies outside the grid's own condition and should not appear through an added
        // one.
        ASSERT_EQ(t.exec(R"(INSERT INTO t_guest VALUES
            (1, 'O''Brien',      10.5, '1990-01-01', '2026-03-01 08:30:00', '08:30:00', 'A', 1, 's', 'r'),
            (2, 'back\slash',    20,   '1985-06-15', '2026-03-01 19:45:10', '19:45:10', 'V', 2, 's', 'r'),
            (3, '100%',          30,   '2001-12-31', '2026-03-02 08:30:00', '08:30:00', 'A', 1, 's', 'r'),
            (4, '1000',          40,   '1990-01-01', '2026-03-02 12:00:00', '12:00:00', 'V', 2, 's', 'r'),
            (5, 'a_b',           -5,   '1970-07-07', '2026-03-03 00:00:00', '00:00:00', 'A', 1, 's', 'r'),
            (6, 'axb',           0,    '1999-09-09', '2026-03-03 23:59:59', '23:59:59', 'A', 1, 's', 'r'),
            (7, 'x -- y',        7.25, '2000-02-29', '2026-03-04 10:00:00', '10:00:00', 'V', 2, 's', 'r'),
            (8, ''' OR 1=1 --',  8,    '2010-10-10', '2026-03-04 11:00:00', '11:00:00', 'A', 1, 's', 'r'),
            (9, 'say "hi"',      9,    '2011-11-11', '2026-03-05 09:00:00', '09:00:00', 'A', 1, 's', 'r'),
            (10, NULL,           NULL, NULL,         NULL,                  NULL,       NULL, NULL, NULL, NULL),
            (100, 'never',       1,    '2020-01-01', '2026-03-05 09:00:00', '09:00:00', 'A', 1, 's', 'r'),
            (101, 'hidden',      1,    '2020-01-01', '2026-03-05 09:00:00', '09:00:00', 'A', 1, 's', 'r'))"),
                  0);
        ASSERT_EQ(t.commit(), 0);
        rt::dw::registerDefinition("d_test_guests", kGuests);
        rt::dw::registerDefinition("d_test_guest_levels", kGuestLevels);
        // Each step relies on the one before: the definitions are registered, the grid takes one
        // by name, then gets its connection, and only then can it retrieve.
        dw = std::make_unique<rt::DataWindow>();
        dw->resize(900, 300);
        dw->SetDataObject("d_test_guests");
        dw->SetTransObject(t);
        // Ids 1 to 10 come from id < 100 and id 100 from its name; 101 meets neither condition.
        ASSERT_EQ(dw->Retrieve(), 11);
        // Ends any transaction the retrieval may have opened, so each test starts without one.
        ASSERT_EQ(t.commit(), 0);
    }
    void TearDown() override
    {
        // Destroys the grid while the connection it was given is still set up.
        dw.reset();
        AppTest::TearDown();
    }
    // The ids of the rows the grid shows, in order.
    QList<int> ids() const
    {
        QList<int> out;
        // Rows count from 1. The ids are at most 101, so the narrowing to int loses nothing.
        for (long r = 1; r <= dw->RowCount(); ++r) out << int(dw->GetItemNumber(r, "id"));
        return out;
    }

    std::unique_ptr<rt::DataWindow> dw;
};

} // namespace grid_testing
