#include "runtime/core/schema.h"

#include "runtime/core/database_copies.h"
#include "runtime/core/date_rewrite.h"
#include "runtime/core/files.h"
#include "runtime/core/log_keeper.h"
#include "runtime/core/engine_text.h"
#include "runtime/core/raw_sqlite.h"
#include "runtime/core/schema_dates.h"
#include "runtime/core/schema_forms.h"
#include "runtime/core/transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <optional>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {

namespace {

// Every change to db/schema.sql adds its step here, and raises the
// user_version at the end of db/schema.sql to the same number:
//     {3, "ALTER TABLE operator ADD COLUMN phone TEXT"},
// The CREATE statements are copied as schema.sql writes them: the stored
// text is compared with the delivered database's. A test the statements
// share is named as schema.sql names it ($stored(column) …, written once
// in db/schema_forms.cmake) and expanded before the step runs.
const std::vector<SchemaStep> kWrittenSteps = {
    // Member cards, card types and states, card money rows, vehicle categories,
    // the card number length.
    {2, R"sql(CREATE TABLE member_card (
    会员卡号        TEXT NOT NULL PRIMARY KEY,
    会员姓名        TEXT,
    会员照片        TEXT,
    会员生日        TEXT,
    卡类型          TEXT,
    卡状态          TEXT,
    卡余额          INTEGER NOT NULL DEFAULT 0,
    卡积分          INTEGER NOT NULL DEFAULT 0,
    累计消费金额    INTEGER NOT NULL DEFAULT 0,
    发卡日期        TEXT,
    卡面值          INTEGER NOT NULL DEFAULT 0,
    卡有效次数      INTEGER NOT NULL DEFAULT 0,
    截止日期        TEXT,
    推荐人          TEXT,
    car_jb          TEXT,
    card_password   TEXT
);
CREATE INDEX member_card_name ON member_card (会员姓名);
CREATE TABLE card_type (
    type_name   TEXT NOT NULL PRIMARY KEY,
    face_value  INTEGER NOT NULL DEFAULT 0,
    valid_days  INTEGER NOT NULL DEFAULT 0,
    uses        INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE card_state (
    state_name  TEXT NOT NULL PRIMARY KEY
);
CREATE TABLE card_money (
    money_id        INTEGER PRIMARY KEY,
    会员卡号        TEXT NOT NULL,
    kind            TEXT NOT NULL CHECK (kind IN ('存款', '取款')),
    amount          INTEGER NOT NULL CHECK (amount > 0),
    booked_at       TEXT NOT NULL,
    operator_name   TEXT NOT NULL
);
CREATE INDEX card_money_card ON card_money (会员卡号, booked_at);
CREATE INDEX card_money_kind ON card_money (kind, booked_at);
CREATE TABLE vehicle_category (
    category_code   TEXT NOT NULL PRIMARY KEY,
    category_name   TEXT
);
CREATE TABLE club_setting (
    name    TEXT NOT NULL PRIMARY KEY,
    value   TEXT
);
INSERT INTO card_state (state_name) VALUES ('启用'), ('禁用'), ('挂失'), ('退卡');
INSERT INTO club_setting (name, value) VALUES ('card_number_length', '8');)sql"},
    // Goods, goods categories, redeemable goods, goods discounts, stock
    // movements.
    {3, R"sql(CREATE TABLE goods (
    id          TEXT NOT NULL PRIMARY KEY,
    商品编号    TEXT NOT NULL UNIQUE,
    商品名称    TEXT NOT NULL,
    商品类别    TEXT,
    单位        TEXT,
    商品数量    INTEGER NOT NULL DEFAULT 0 CHECK (typeof(商品数量) = 'integer'),
    预售价      INTEGER NOT NULL DEFAULT 0,
    折扣        INTEGER NOT NULL DEFAULT 10000
);
CREATE INDEX goods_name ON goods (商品名称);
CREATE TABLE goods_type (
    编号        TEXT NOT NULL PRIMARY KEY,
    分类名称    TEXT NOT NULL UNIQUE
);
CREATE TABLE redeemable_goods (
    id              TEXT NOT NULL PRIMARY KEY,
    bianhao         TEXT NOT NULL UNIQUE,
    name            TEXT NOT NULL UNIQUE,
    points_needed   INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE goods_discount (
    商品折扣编号    TEXT NOT NULL PRIMARY KEY,
    商品折扣率      TEXT NOT NULL UNIQUE
);
CREATE TABLE stock_movement (
    id          TEXT NOT NULL PRIMARY KEY,
    riqi        TEXT NOT NULL,
    bianhao     TEXT NOT NULL,
    name        TEXT,
    io          TEXT NOT NULL CHECK (io IN ('进货', '退货')),
    shu         INTEGER NOT NULL CHECK (shu >= 1)
);
CREATE INDEX stock_movement_goods ON stock_movement (bianhao, riqi);
CREATE INDEX stock_movement_name ON stock_movement (name, riqi);
CREATE INDEX stock_movement_day ON stock_movement (riqi, io);)sql"},
    // Staff job titles.
    {4, R"sql(CREATE TABLE job_title (
    职务编号    TEXT NOT NULL PRIMARY KEY,
    职务名称    TEXT NOT NULL UNIQUE
);)sql"},
    // The points, reminder and receipt settings with their rows, card levels,
    // goods units, the card operation log, the accident register.
    {5, R"sql(CREATE TABLE points_setting (
    part        TEXT NOT NULL PRIMARY KEY CHECK (part IN ('pair_1', 'pair_2', 'value_3', 'basis')),
    switch      TEXT CHECK (switch IN ('t', 'f')),
    amount      INTEGER,
    basis       TEXT CHECK (basis IN ('储值', '消费'))
);
CREATE TABLE reminder_setting (
    entry       INTEGER NOT NULL PRIMARY KEY CHECK (entry BETWEEN 1 AND 5),
    switch      TEXT CHECK (switch IN ('t', 'f')),
    threshold   NUMERIC
);
CREATE TABLE receipt_print_setting (
    setting_id  INTEGER NOT NULL PRIMARY KEY CHECK (setting_id = 1),
    title_1     TEXT,
    title_2     TEXT,
    title_3     TEXT,
    title_4     TEXT
);
CREATE TABLE card_level (
    卡编号      TEXT NOT NULL PRIMARY KEY,
    卡名称      TEXT NOT NULL UNIQUE,
    discount    INTEGER NOT NULL DEFAULT 100
);
CREATE TABLE goods_unit (
    产品单位编号    TEXT NOT NULL PRIMARY KEY,
    产品单位名称    TEXT NOT NULL UNIQUE
);
CREATE TABLE card_operation_log (
    log_id          INTEGER PRIMARY KEY,
    会员卡号        TEXT NOT NULL,
    amount_text     TEXT NOT NULL,
    amount          INTEGER NOT NULL CHECK (amount > 0),
    booked_at       TEXT NOT NULL,
    operator_name   TEXT NOT NULL
);
CREATE INDEX card_operation_log_card ON card_operation_log (会员卡号, booked_at);
CREATE TABLE accident_register (
    reg_id      TEXT NOT NULL PRIMARY KEY,
    事故编号    TEXT,
    车辆牌号    TEXT,
    事故日期    TEXT,
    事故地点    TEXT,
    事故经过    TEXT,
    处理结果    TEXT,
    登记人      TEXT
);
CREATE INDEX accident_register_no ON accident_register (事故编号);
INSERT INTO points_setting (part, switch, amount, basis) VALUES
    ('pair_1', 'f', 0, NULL), ('pair_2', 'f', 0, NULL), ('value_3', NULL, 0, NULL), ('basis', NULL, NULL, '消费');
INSERT INTO reminder_setting (entry, switch, threshold) VALUES
    (1, 'f', 7), (2, 'f', 7), (3, 'f', 100), (4, 'f', NULL), (5, 'f', 10);
INSERT INTO receipt_print_setting (setting_id, title_1, title_2, title_3, title_4) VALUES (1, '', '', '', '');)sql"},
    // The card operation log also records card state changes.
    {6, R"sql(ALTER TABLE card_operation_log RENAME TO card_operation_log_5;
CREATE TABLE card_operation_log (
    log_id          INTEGER PRIMARY KEY,
    会员卡号        TEXT NOT NULL,
    amount_text     TEXT,
    amount          INTEGER CHECK (amount > 0),
    new_state       TEXT CHECK (new_state IN ('挂失', '禁用', '启用', '退卡')),
    booked_at       TEXT NOT NULL,
    operator_name   TEXT NOT NULL,
    CHECK ((new_state IS NULL) = (amount IS NOT NULL AND amount_text IS NOT NULL))
);
INSERT INTO card_operation_log (log_id, 会员卡号, amount_text, amount, booked_at, operator_name)
    SELECT log_id, 会员卡号, amount_text, amount, booked_at, operator_name FROM card_operation_log_5;
DROP TABLE card_operation_log_5;
CREATE INDEX card_operation_log_card ON card_operation_log (会员卡号, booked_at);)sql",
     nullptr, RewriteMayWait::No, "card_operation_log"},
    // Visitors, body tests and training plans.
    {7, R"sql(CREATE TABLE visitor (
    客户编号    TEXT NOT NULL PRIMARY KEY,
    客户姓名    TEXT,
    性别        TEXT,
    联系电话    TEXT,
    访问时间    TEXT,
    会籍顾问    TEXT,
    会员号      TEXT,
    来访目的    TEXT,
    备注        TEXT
);
CREATE INDEX visitor_time ON visitor (访问时间);
CREATE TABLE body_test (
    会员号      TEXT NOT NULL PRIMARY KEY,
    测试时间    TEXT,
    身高        NUMERIC,
    体重        NUMERIC,
    体脂率      NUMERIC,
    胸围        NUMERIC,
    腰围        NUMERIC,
    臀围        NUMERIC,
    血压        TEXT,
    心率        INTEGER,
    测试人      TEXT,
    备注        TEXT
);
CREATE TABLE training_plan (
    会员卡号    TEXT NOT NULL PRIMARY KEY,
    做计划时间  TEXT,
    训练目标    TEXT,
    计划内容    TEXT,
    教练        TEXT,
    备注        TEXT
);)sql"},
    // The visit count and card kind for the front desk, the hand tags, the
    // visits.
    {8, R"sql(ALTER TABLE member_card ADD COLUMN visit_count INTEGER NOT NULL DEFAULT 0;
ALTER TABLE card_type ADD COLUMN card_kind TEXT;
CREATE TABLE hand_tag (
    id      TEXT NOT NULL PRIMARY KEY,
    status  TEXT NOT NULL DEFAULT '空闲' CHECK (status IN ('空闲', '在用'))
);
CREATE TABLE entry_log (
    id              TEXT NOT NULL PRIMARY KEY,
    会员卡号        TEXT NOT NULL,
    手牌号          TEXT NOT NULL,
    入场时间        TEXT NOT NULL,
    operator_name   TEXT NOT NULL,
    出场时间        TEXT
);
CREATE INDEX entry_log_card ON entry_log (会员卡号, 出场时间);
CREATE INDEX entry_log_time ON entry_log (入场时间);)sql"},
    // Sale headers and lines of the counter sale and the consumption.
    {9, R"sql(CREATE TABLE sale_header (
    id          TEXT NOT NULL PRIMARY KEY,
    bianhao     TEXT,
    name        TEXT,
    riqi        TEXT NOT NULL,
    io          TEXT NOT NULL DEFAULT 't',
    jine        INTEGER,
    zk          NUMERIC,
    zk_jine     INTEGER,
    bj          TEXT
);
CREATE INDEX sale_header_date ON sale_header (riqi);
CREATE INDEX sale_header_card ON sale_header (bianhao, riqi);
CREATE TABLE sale_line (
    id          TEXT NOT NULL PRIMARY KEY,
    id_2        TEXT NOT NULL,
    b_1         TEXT,
    b_2         TEXT,
    b_3         TEXT,
    io          TEXT NOT NULL DEFAULT 't',
    bianhao     TEXT,
    name        TEXT,
    jia         INTEGER NOT NULL DEFAULT 0,
    shu         INTEGER NOT NULL DEFAULT 0 CHECK (typeof(shu) = 'integer'),
    zk          NUMERIC,
    zk_jine     INTEGER NOT NULL DEFAULT 0,
    jine        INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX sale_line_header ON sale_line (id_2);
CREATE INDEX sale_line_date ON sale_line (b_3);
CREATE INDEX sale_line_goods ON sale_line (bianhao, b_3);)sql"},
    // The report look-ups and the cashier of a sale line.
    {10, R"sql(ALTER TABLE sale_line ADD COLUMN cashier TEXT;
CREATE INDEX sale_line_cashier ON sale_line (cashier, b_3);
CREATE INDEX member_card_issued ON member_card (发卡日期);
CREATE INDEX member_card_birthday ON member_card (substr(会员生日, 6, 5));
CREATE INDEX card_operation_log_time ON card_operation_log (booked_at);)sql",
     nullptr, RewriteMayWait::No, "sale_line member_card card_operation_log"},
    // Points redemption lines, the redeemable goods' stock, rights by item name.
    {11, R"sql(CREATE TABLE points_redemption (
    id          TEXT NOT NULL PRIMARY KEY,
    bianhao     TEXT NOT NULL,
    name        TEXT NOT NULL,
    riqi        TEXT NOT NULL,
    shu         INTEGER NOT NULL CHECK (typeof(shu) = 'integer' AND shu > 0),
    jf          INTEGER NOT NULL CHECK (typeof(jf) = 'integer')
);
CREATE INDEX points_redemption_card ON points_redemption (bianhao, riqi);
CREATE INDEX points_redemption_date ON points_redemption (riqi);
ALTER TABLE redeemable_goods ADD COLUMN stock INTEGER NOT NULL DEFAULT 0;
DROP INDEX operator_right_user;
CREATE INDEX operator_right_user ON operator_right (u_id, item_name);)sql"},
    // How a card type pays at the consumption check-out.
    {12,
     R"sql(ALTER TABLE card_type ADD COLUMN pay_kind TEXT NOT NULL DEFAULT '储值卡' CHECK (pay_kind IN ('储值卡', '折扣卡'));)sql"},
    // Every body test of a member is kept, so that tests can be compared.
    {13, R"sql(ALTER TABLE body_test RENAME TO body_test_9;
CREATE TABLE body_test (
    id          TEXT NOT NULL PRIMARY KEY,
    会员号      TEXT NOT NULL,
    测试时间    TEXT,
    身高        NUMERIC,
    体重        NUMERIC,
    体脂率      NUMERIC,
    胸围        NUMERIC,
    腰围        NUMERIC,
    臀围        NUMERIC,
    血压        TEXT,
    心率        INTEGER,
    测试人      TEXT,
    备注        TEXT
);
INSERT INTO body_test (id, 会员号, 测试时间, 身高, 体重, 体脂率, 胸围, 腰围, 臀围, 血压, 心率, 测试人, 备注)
    SELECT 'v9-' || rowid, 会员号, 测试时间, 身高, 体重, 体脂率, 胸围, 腰围, 臀围, 血压, 心率, 测试人, 备注 FROM body_test_9;
DROP TABLE body_test_9;
CREATE UNIQUE INDEX body_test_member_time ON body_test (会员号, 测试时间);)sql",
     nullptr, RewriteMayWait::No, "body_test"},
    // Card points in hundredths of a point, as money is kept in fen.
    {14, R"sql(UPDATE member_card SET 卡积分 = 卡积分 * 100;
UPDATE redeemable_goods SET points_needed = points_needed * 100;
UPDATE points_redemption SET jf = jf * 100;)sql",
     nullptr, RewriteMayWait::No, "member_card redeemable_goods points_redemption"},
    // Record ids are claimed after the last one any instance handed out.
    {15, R"sql(CREATE TABLE record_id_last (
    only_row    INTEGER NOT NULL PRIMARY KEY CHECK (only_row = 1),
    last_id     TEXT NOT NULL DEFAULT ''
);
INSERT INTO record_id_last (only_row, last_id) VALUES (1, '');)sql"},
    // A card type's own discount factor, taken over from the goods-discount
    // row named after the type.
    {16,
     R"sql(ALTER TABLE card_type ADD COLUMN discount_factor REAL CHECK (discount_factor IS NULL OR (discount_factor > 0 AND discount_factor <= 1));
UPDATE card_type SET discount_factor = (SELECT CAST(trim(商品折扣率) AS REAL) FROM goods_discount WHERE 商品折扣编号 = card_type.type_name
    AND CAST(trim(商品折扣率) AS REAL) > 0 AND CAST(trim(商品折扣率) AS REAL) <= 1);)sql"},
    // The receipt switch moves to the receipt headings' record, where its
    // grid edits it; on unless the old setting said otherwise.
    {17,
     R"sql(ALTER TABLE receipt_print_setting ADD COLUMN receipt_switch TEXT NOT NULL DEFAULT 't' CHECK (receipt_switch IN ('t', 'f'));
UPDATE receipt_print_setting SET receipt_switch = 'f'
    WHERE EXISTS (SELECT 1 FROM club_setting WHERE name = 'receipt_switch' AND ifnull(value, '') <> 't');
DELETE FROM club_setting WHERE name = 'receipt_switch';)sql"},
    // Indexes of datetime(column) for the period reports, and the
    // consumption records in their shown order. A text without a digit,
    // which the engine may read as the clock, is no date there.
    {18, R"sql(CREATE INDEX member_card_end ON member_card (datetime(CASE WHEN 截止日期 GLOB '*[0-9]*' THEN 截止日期 END));
CREATE INDEX visitor_visited ON visitor (datetime(CASE WHEN 访问时间 GLOB '*[0-9]*' THEN 访问时间 END));
CREATE INDEX sale_header_io_day ON sale_header (io, riqi, id);)sql",
     nullptr, RewriteMayWait::No, "member_card visitor sale_header"},
    // The points a unit of a goods earns at the consumption check-out.
    {19, R"sql(ALTER TABLE goods ADD COLUMN 单品积分 INTEGER CHECK (单品积分 > 0);)sql"},
    // A covering index for the goods rankings' sums by goods.
    {20, R"sql(CREATE INDEX sale_line_ranking ON sale_line (io, bianhao, shu, jia, jine, name);)sql", nullptr,
     RewriteMayWait::No, "sale_line"},
    // The open visits by hand tag, for the tag freed at check-out.
    {21, R"sql(CREATE INDEX entry_log_open_tag ON entry_log (手牌号) WHERE 出场时间 IS NULL;)sql"},
    // What each sale line was charged, its consumption's level discount
    // shared by largest-remainder apportionment (club::apportion); a line's
    // day from its header where it has none; the rankings' index on it.
    {22, R"sql(ALTER TABLE sale_line ADD COLUMN charged INTEGER NOT NULL DEFAULT 0;
DROP INDEX sale_line_ranking;
UPDATE sale_line SET b_3 = h.riqi FROM sale_header h WHERE sale_line.b_3 IS NULL AND h.id = sale_line.id_2;
UPDATE sale_line SET charged = jine;
UPDATE sale_line SET charged = s.charged FROM (
    WITH lines AS (SELECT l.rowid AS rid, l.id, l.id_2, l.jine, h.zk_jine AS given, sum(l.jine) OVER (PARTITION BY l.id_2) AS whole
            FROM sale_header h CROSS JOIN sale_line l ON l.id_2 = h.id WHERE h.zk_jine <> 0),
        floored AS (SELECT rid, id, id_2, whole - given AS due, jine * (whole - given) / whole AS base,
            jine * (whole - given) % whole AS rest FROM lines WHERE whole > 0 AND whole >= given),
        placed AS (SELECT rid, due, base, sum(base) OVER (PARTITION BY id_2) AS based,
            row_number() OVER (PARTITION BY id_2 ORDER BY rest DESC, id) AS place FROM floored)
    SELECT rid, base + (place <= due - based) AS charged FROM placed) AS s
    WHERE sale_line.rowid = s.rid AND sale_line.charged <> s.charged;
CREATE INDEX sale_line_ranking ON sale_line (io, bianhao, shu, jia, charged, name);)sql",
     nullptr, RewriteMayWait::No, "sale_line"},
    // The cards whose end date the engine's datetime() cannot read, for the
    // expiry reminder that reads them with the program's own reader.
    {23,
     R"sql(CREATE INDEX member_card_end_unread ON member_card (ifnull(datetime(CASE WHEN 截止日期 GLOB '*[0-9]*' THEN 截止日期 END), ''))
    WHERE trim(截止日期) <> '' AND ifnull(datetime(CASE WHEN 截止日期 GLOB '*[0-9]*' THEN 截止日期 END), '') = '';)sql"},
    // Every date and time stored in one form, which the engine's own
    // functions check (an index, a trigger, sqlite3 read it as the program
    // does): the rewrite first, then the indexes on the stored text and the
    // triggers that keep new writes in that form. What no reader takes stays
    // as it is, findable.
    {24, R"sql(DROP INDEX member_card_end;
DROP INDEX member_card_end_unread;
DROP INDEX visitor_visited;
CREATE INDEX member_card_end ON member_card (截止日期);
CREATE INDEX member_card_end_unread ON member_card (截止日期)
    WHERE trim(截止日期) <> '' AND NOT ($stored(截止日期));
CREATE TRIGGER operation_log_date_insert BEFORE INSERT ON operation_log
    WHEN NOT ($stored24(NEW.log_time))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER operation_log_date_update BEFORE UPDATE OF log_time ON operation_log
    WHEN (NEW.log_time IS NOT OLD.log_time AND NOT ($stored24(NEW.log_time)))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER member_card_date_insert BEFORE INSERT ON member_card
    WHEN NOT ($stored24(NEW.会员生日)) OR NOT ($stored24(NEW.发卡日期)) OR NOT ($stored24(NEW.截止日期))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER member_card_date_update BEFORE UPDATE OF 会员生日, 发卡日期, 截止日期 ON member_card
    WHEN (NEW.会员生日 IS NOT OLD.会员生日 AND NOT ($stored24(NEW.会员生日))) OR (NEW.发卡日期 IS NOT OLD.发卡日期 AND NOT ($stored24(NEW.发卡日期))) OR (NEW.截止日期 IS NOT OLD.截止日期 AND NOT ($stored24(NEW.截止日期)))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER card_money_date_insert BEFORE INSERT ON card_money
    WHEN NOT ($stored24(NEW.booked_at))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER card_money_date_update BEFORE UPDATE OF booked_at ON card_money
    WHEN (NEW.booked_at IS NOT OLD.booked_at AND NOT ($stored24(NEW.booked_at)))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER stock_movement_date_insert BEFORE INSERT ON stock_movement
    WHEN NOT ($stored24(NEW.riqi))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER stock_movement_date_update BEFORE UPDATE OF riqi ON stock_movement
    WHEN (NEW.riqi IS NOT OLD.riqi AND NOT ($stored24(NEW.riqi)))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER card_operation_log_date_insert BEFORE INSERT ON card_operation_log
    WHEN NOT ($stored24(NEW.booked_at))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER card_operation_log_date_update BEFORE UPDATE OF booked_at ON card_operation_log
    WHEN (NEW.booked_at IS NOT OLD.booked_at AND NOT ($stored24(NEW.booked_at)))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER accident_register_date_insert BEFORE INSERT ON accident_register
    WHEN NOT ($stored24(NEW.事故日期))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER accident_register_date_update BEFORE UPDATE OF 事故日期 ON accident_register
    WHEN (NEW.事故日期 IS NOT OLD.事故日期 AND NOT ($stored24(NEW.事故日期)))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER visitor_date_insert BEFORE INSERT ON visitor
    WHEN NOT ($stored24(NEW.访问时间))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER visitor_date_update BEFORE UPDATE OF 访问时间 ON visitor
    WHEN (NEW.访问时间 IS NOT OLD.访问时间 AND NOT ($stored24(NEW.访问时间)))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER body_test_date_insert BEFORE INSERT ON body_test
    WHEN NOT ($stored24(NEW.测试时间))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER body_test_date_update BEFORE UPDATE OF 测试时间 ON body_test
    WHEN (NEW.测试时间 IS NOT OLD.测试时间 AND NOT ($stored24(NEW.测试时间)))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER training_plan_date_insert BEFORE INSERT ON training_plan
    WHEN NOT ($stored24(NEW.做计划时间))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER training_plan_date_update BEFORE UPDATE OF 做计划时间 ON training_plan
    WHEN (NEW.做计划时间 IS NOT OLD.做计划时间 AND NOT ($stored24(NEW.做计划时间)))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER entry_log_date_insert BEFORE INSERT ON entry_log
    WHEN NOT ($stored24(NEW.入场时间)) OR NOT ($stored24(NEW.出场时间))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER entry_log_date_update BEFORE UPDATE OF 入场时间, 出场时间 ON entry_log
    WHEN (NEW.入场时间 IS NOT OLD.入场时间 AND NOT ($stored24(NEW.入场时间))) OR (NEW.出场时间 IS NOT OLD.出场时间 AND NOT ($stored24(NEW.出场时间)))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER sale_header_date_insert BEFORE INSERT ON sale_header
    WHEN NOT ($stored24(NEW.riqi))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER sale_header_date_update BEFORE UPDATE OF riqi ON sale_header
    WHEN (NEW.riqi IS NOT OLD.riqi AND NOT ($stored24(NEW.riqi)))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER sale_line_date_insert BEFORE INSERT ON sale_line
    WHEN NOT ($stored24(NEW.b_3))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER sale_line_date_update BEFORE UPDATE OF b_3 ON sale_line
    WHEN (NEW.b_3 IS NOT OLD.b_3 AND NOT ($stored24(NEW.b_3)))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER points_redemption_date_insert BEFORE INSERT ON points_redemption
    WHEN NOT ($stored24(NEW.riqi))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER points_redemption_date_update BEFORE UPDATE OF riqi ON points_redemption
    WHEN (NEW.riqi IS NOT OLD.riqi AND NOT ($stored24(NEW.riqi)))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;)sql",
     normaliseStoredDates, RewriteMayWait::Yes, "member_card visitor"},
    // The rows of each period's date that sort among stored dates without
    // being one, to be left out of a period without reading every row; a
    // required date's empty ones with them, and the sale lines without a
    // day of their own, which take their consumption's.
    {25, R"sql(CREATE INDEX sale_line_date_unread ON sale_line (b_3)
    WHERE (ifnull(trim(b_3), '') = '' OR NOT ($stored(b_3)));
CREATE INDEX sale_header_date_unread ON sale_header (riqi)
    WHERE (ifnull(trim(riqi), '') = '' OR NOT ($stored(riqi)));
CREATE INDEX card_money_date_unread ON card_money (booked_at)
    WHERE (ifnull(trim(booked_at), '') = '' OR NOT ($stored(booked_at)));
CREATE INDEX entry_log_entry_unread ON entry_log (入场时间)
    WHERE (ifnull(trim(入场时间), '') = '' OR NOT ($stored(入场时间)));
CREATE INDEX card_operation_log_date_unread ON card_operation_log (booked_at)
    WHERE trim(booked_at) <> '' AND NOT ($stored(booked_at));
CREATE INDEX visitor_time_unread ON visitor (访问时间)
    WHERE trim(访问时间) <> '' AND NOT ($stored(访问时间));
CREATE INDEX body_test_date_unread ON body_test (测试时间)
    WHERE trim(测试时间) <> '' AND NOT ($stored(测试时间));
CREATE INDEX training_plan_date_unread ON training_plan (做计划时间)
    WHERE trim(做计划时间) <> '' AND NOT ($stored(做计划时间));
CREATE INDEX points_redemption_date_unread ON points_redemption (riqi)
    WHERE trim(riqi) <> '' AND NOT ($stored(riqi));
CREATE INDEX stock_movement_date_unread ON stock_movement (riqi)
    WHERE trim(riqi) <> '' AND NOT ($stored(riqi));
CREATE INDEX member_card_issued_unread ON member_card (发卡日期)
    WHERE trim(发卡日期) <> '' AND NOT ($stored(发卡日期));)sql"},
    // The rewrite again, reading what the engine's date() and datetime()
    // read and it did not (a T, a Z, 24:00:00); the stock movements', the
    // redemptions' and the card log's dates required, their empty ones
    // found with the unreadable.
    {26, R"sql(DROP INDEX card_operation_log_date_unread;
DROP INDEX points_redemption_date_unread;
DROP INDEX stock_movement_date_unread;
CREATE INDEX card_operation_log_date_unread ON card_operation_log (booked_at)
    WHERE (ifnull(trim(booked_at), '') = '' OR NOT ($stored(booked_at)));
CREATE INDEX points_redemption_date_unread ON points_redemption (riqi)
    WHERE (ifnull(trim(riqi), '') = '' OR NOT ($stored(riqi)));
CREATE INDEX stock_movement_date_unread ON stock_movement (riqi)
    WHERE (ifnull(trim(riqi), '') = '' OR NOT ($stored(riqi)));)sql",
     normaliseStoredDates, RewriteMayWait::Yes},
    // The stored-form rule asks date() and datetime() only of text in the
    // stored form's shape: a stored word they read as the clock ("now") is
    // unreadable, as year 0000 is, and no index condition reads the clock.
    // The rewrite again, for what was written past the triggers since: a
    // start stores what a restore of the same file stores.
    {27, R"sql(DROP TRIGGER operation_log_date_insert;
DROP TRIGGER operation_log_date_update;
DROP TRIGGER member_card_date_insert;
DROP TRIGGER member_card_date_update;
DROP TRIGGER card_money_date_insert;
DROP TRIGGER card_money_date_update;
DROP TRIGGER stock_movement_date_insert;
DROP TRIGGER stock_movement_date_update;
DROP TRIGGER card_operation_log_date_insert;
DROP TRIGGER card_operation_log_date_update;
DROP TRIGGER accident_register_date_insert;
DROP TRIGGER accident_register_date_update;
DROP TRIGGER visitor_date_insert;
DROP TRIGGER visitor_date_update;
DROP TRIGGER body_test_date_insert;
DROP TRIGGER body_test_date_update;
DROP TRIGGER training_plan_date_insert;
DROP TRIGGER training_plan_date_update;
DROP TRIGGER entry_log_date_insert;
DROP TRIGGER entry_log_date_update;
DROP TRIGGER sale_header_date_insert;
DROP TRIGGER sale_header_date_update;
DROP TRIGGER sale_line_date_insert;
DROP TRIGGER sale_line_date_update;
DROP TRIGGER points_redemption_date_insert;
DROP TRIGGER points_redemption_date_update;
CREATE TRIGGER operation_log_date_insert BEFORE INSERT ON operation_log
    WHEN NOT (ifnull(trim(NEW.log_time), '') = '' OR $stored(NEW.log_time))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER operation_log_date_update BEFORE UPDATE OF log_time ON operation_log
    WHEN (NEW.log_time IS NOT OLD.log_time AND NOT (ifnull(trim(NEW.log_time), '') = '' OR $stored(NEW.log_time)))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER member_card_date_insert BEFORE INSERT ON member_card
    WHEN NOT (ifnull(trim(NEW.会员生日), '') = '' OR $stored(NEW.会员生日)) OR NOT (ifnull(trim(NEW.发卡日期), '') = '' OR $stored(NEW.发卡日期)) OR NOT (ifnull(trim(NEW.截止日期), '') = '' OR $stored(NEW.截止日期))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER member_card_date_update BEFORE UPDATE OF 会员生日, 发卡日期, 截止日期 ON member_card
    WHEN (NEW.会员生日 IS NOT OLD.会员生日 AND NOT (ifnull(trim(NEW.会员生日), '') = '' OR $stored(NEW.会员生日))) OR (NEW.发卡日期 IS NOT OLD.发卡日期 AND NOT (ifnull(trim(NEW.发卡日期), '') = '' OR $stored(NEW.发卡日期))) OR (NEW.截止日期 IS NOT OLD.截止日期 AND NOT (ifnull(trim(NEW.截止日期), '') = '' OR $stored(NEW.截止日期)))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER card_money_date_insert BEFORE INSERT ON card_money
    WHEN NOT (ifnull(trim(NEW.booked_at), '') = '' OR $stored(NEW.booked_at))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER card_money_date_update BEFORE UPDATE OF booked_at ON card_money
    WHEN (NEW.booked_at IS NOT OLD.booked_at AND NOT (ifnull(trim(NEW.booked_at), '') = '' OR $stored(NEW.booked_at)))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER stock_movement_date_insert BEFORE INSERT ON stock_movement
    WHEN NOT (ifnull(trim(NEW.riqi), '') = '' OR $stored(NEW.riqi))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER stock_movement_date_update BEFORE UPDATE OF riqi ON stock_movement
    WHEN (NEW.riqi IS NOT OLD.riqi AND NOT (ifnull(trim(NEW.riqi), '') = '' OR $stored(NEW.riqi)))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER card_operation_log_date_insert BEFORE INSERT ON card_operation_log
    WHEN NOT (ifnull(trim(NEW.booked_at), '') = '' OR $stored(NEW.booked_at))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER card_operation_log_date_update BEFORE UPDATE OF booked_at ON card_operation_log
    WHEN (NEW.booked_at IS NOT OLD.booked_at AND NOT (ifnull(trim(NEW.booked_at), '') = '' OR $stored(NEW.booked_at)))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER accident_register_date_insert BEFORE INSERT ON accident_register
    WHEN NOT (ifnull(trim(NEW.事故日期), '') = '' OR $stored(NEW.事故日期))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER accident_register_date_update BEFORE UPDATE OF 事故日期 ON accident_register
    WHEN (NEW.事故日期 IS NOT OLD.事故日期 AND NOT (ifnull(trim(NEW.事故日期), '') = '' OR $stored(NEW.事故日期)))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER visitor_date_insert BEFORE INSERT ON visitor
    WHEN NOT (ifnull(trim(NEW.访问时间), '') = '' OR $stored(NEW.访问时间))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER visitor_date_update BEFORE UPDATE OF 访问时间 ON visitor
    WHEN (NEW.访问时间 IS NOT OLD.访问时间 AND NOT (ifnull(trim(NEW.访问时间), '') = '' OR $stored(NEW.访问时间)))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER body_test_date_insert BEFORE INSERT ON body_test
    WHEN NOT (ifnull(trim(NEW.测试时间), '') = '' OR $stored(NEW.测试时间))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER body_test_date_update BEFORE UPDATE OF 测试时间 ON body_test
    WHEN (NEW.测试时间 IS NOT OLD.测试时间 AND NOT (ifnull(trim(NEW.测试时间), '') = '' OR $stored(NEW.测试时间)))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER training_plan_date_insert BEFORE INSERT ON training_plan
    WHEN NOT (ifnull(trim(NEW.做计划时间), '') = '' OR $stored(NEW.做计划时间))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER training_plan_date_update BEFORE UPDATE OF 做计划时间 ON training_plan
    WHEN (NEW.做计划时间 IS NOT OLD.做计划时间 AND NOT (ifnull(trim(NEW.做计划时间), '') = '' OR $stored(NEW.做计划时间)))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER entry_log_date_insert BEFORE INSERT ON entry_log
    WHEN NOT (ifnull(trim(NEW.入场时间), '') = '' OR $stored(NEW.入场时间)) OR NOT (ifnull(trim(NEW.出场时间), '') = '' OR $stored(NEW.出场时间))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER entry_log_date_update BEFORE UPDATE OF 入场时间, 出场时间 ON entry_log
    WHEN (NEW.入场时间 IS NOT OLD.入场时间 AND NOT (ifnull(trim(NEW.入场时间), '') = '' OR $stored(NEW.入场时间))) OR (NEW.出场时间 IS NOT OLD.出场时间 AND NOT (ifnull(trim(NEW.出场时间), '') = '' OR $stored(NEW.出场时间)))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER sale_header_date_insert BEFORE INSERT ON sale_header
    WHEN NOT (ifnull(trim(NEW.riqi), '') = '' OR $stored(NEW.riqi))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER sale_header_date_update BEFORE UPDATE OF riqi ON sale_header
    WHEN (NEW.riqi IS NOT OLD.riqi AND NOT (ifnull(trim(NEW.riqi), '') = '' OR $stored(NEW.riqi)))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER sale_line_date_insert BEFORE INSERT ON sale_line
    WHEN NOT (ifnull(trim(NEW.b_3), '') = '' OR $stored(NEW.b_3))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER sale_line_date_update BEFORE UPDATE OF b_3 ON sale_line
    WHEN (NEW.b_3 IS NOT OLD.b_3 AND NOT (ifnull(trim(NEW.b_3), '') = '' OR $stored(NEW.b_3)))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER points_redemption_date_insert BEFORE INSERT ON points_redemption
    WHEN NOT (ifnull(trim(NEW.riqi), '') = '' OR $stored(NEW.riqi))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
CREATE TRIGGER points_redemption_date_update BEFORE UPDATE OF riqi ON points_redemption
    WHEN (NEW.riqi IS NOT OLD.riqi AND NOT (ifnull(trim(NEW.riqi), '') = '' OR $stored(NEW.riqi)))
    BEGIN SELECT RAISE(ABORT, '日期或时间不是本系统的写法'); END;
DROP INDEX member_card_end_unread;
DROP INDEX sale_line_date_unread;
DROP INDEX sale_header_date_unread;
DROP INDEX card_money_date_unread;
DROP INDEX entry_log_entry_unread;
DROP INDEX card_operation_log_date_unread;
DROP INDEX visitor_time_unread;
DROP INDEX body_test_date_unread;
DROP INDEX training_plan_date_unread;
DROP INDEX points_redemption_date_unread;
DROP INDEX stock_movement_date_unread;
DROP INDEX member_card_issued_unread;
CREATE INDEX member_card_end_unread ON member_card (截止日期)
    WHERE trim(截止日期) <> '' AND NOT ($stored(截止日期));
CREATE INDEX sale_line_date_unread ON sale_line (b_3)
    WHERE (ifnull(trim(b_3), '') = '' OR NOT ($stored(b_3)));
CREATE INDEX sale_header_date_unread ON sale_header (riqi)
    WHERE (ifnull(trim(riqi), '') = '' OR NOT ($stored(riqi)));
CREATE INDEX card_money_date_unread ON card_money (booked_at)
    WHERE (ifnull(trim(booked_at), '') = '' OR NOT ($stored(booked_at)));
CREATE INDEX entry_log_entry_unread ON entry_log (入场时间)
    WHERE (ifnull(trim(入场时间), '') = '' OR NOT ($stored(入场时间)));
CREATE INDEX card_operation_log_date_unread ON card_operation_log (booked_at)
    WHERE (ifnull(trim(booked_at), '') = '' OR NOT ($stored(booked_at)));
CREATE INDEX visitor_time_unread ON visitor (访问时间)
    WHERE trim(访问时间) <> '' AND NOT ($stored(访问时间));
CREATE INDEX body_test_date_unread ON body_test (测试时间)
    WHERE trim(测试时间) <> '' AND NOT ($stored(测试时间));
CREATE INDEX training_plan_date_unread ON training_plan (做计划时间)
    WHERE trim(做计划时间) <> '' AND NOT ($stored(做计划时间));
CREATE INDEX points_redemption_date_unread ON points_redemption (riqi)
    WHERE (ifnull(trim(riqi), '') = '' OR NOT ($stored(riqi)));
CREATE INDEX stock_movement_date_unread ON stock_movement (riqi)
    WHERE (ifnull(trim(riqi), '') = '' OR NOT ($stored(riqi)));
CREATE INDEX member_card_issued_unread ON member_card (发卡日期)
    WHERE trim(发卡日期) <> '' AND NOT ($stored(发卡日期));)sql",
     normaliseStoredDates, RewriteMayWait::Yes},
    // Where a period places each sale and consumption: the moment it was
    // booked, beside its day; the rows stored before take it from their id
    // where it falls on their day, and that day otherwise. The rewrite
    // first, as at every step since 26: a start stores what a restore of
    // the same file stores, and the days the moments are taken beside are
    // in their stored form.
    {28, R"sql(ALTER TABLE sale_header ADD COLUMN booked_at TEXT
    CHECK ($placed(booked_at));
ALTER TABLE sale_line ADD COLUMN booked_at TEXT
    CHECK ($placed(booked_at));
UPDATE sale_header SET booked_at = CASE WHEN NOT ($stored(riqi)) THEN NULL
    WHEN id GLOB '[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]' AND $idday(id) IS riqi AND datetime($idmoment(id), '+0 days') IS $idmoment(id) THEN $idmoment(id) ELSE riqi END;
UPDATE sale_line SET booked_at = CASE WHEN ($stored(b_3)) THEN CASE
    WHEN id GLOB '[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]' AND $idday(id) IS b_3 AND datetime($idmoment(id), '+0 days') IS $idmoment(id) THEN $idmoment(id) ELSE b_3 END
    ELSE (SELECT CASE WHEN sale_line.id GLOB '[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]' AND $idday(sale_line.id) IS h.booked_at AND datetime($idmoment(sale_line.id), '+0 days') IS $idmoment(sale_line.id) THEN $idmoment(sale_line.id) ELSE h.booked_at END
        FROM sale_header h WHERE h.id = sale_line.id_2) END;
CREATE INDEX sale_header_placed ON sale_header (booked_at);
CREATE INDEX sale_line_placed ON sale_line (booked_at);
CREATE TRIGGER sale_header_placed_insert AFTER INSERT ON sale_header
    WHEN NEW.booked_at IS NULL
    BEGIN UPDATE sale_header SET booked_at = NEW.riqi WHERE rowid = NEW.rowid AND ($stored(NEW.riqi)); END;
CREATE TRIGGER sale_header_placed_update AFTER UPDATE OF riqi ON sale_header
    WHEN NEW.riqi IS NOT OLD.riqi AND substr(NEW.booked_at, 1, 10) IS NOT NEW.riqi
    BEGIN UPDATE sale_header SET booked_at = CASE WHEN ($stored(NEW.riqi)) THEN NEW.riqi END WHERE rowid = NEW.rowid; END;
CREATE TRIGGER sale_line_placed_insert AFTER INSERT ON sale_line
    WHEN NEW.booked_at IS NULL
    BEGIN UPDATE sale_line SET booked_at = CASE WHEN ($stored(NEW.b_3)) THEN NEW.b_3 ELSE (SELECT h.booked_at FROM sale_header h WHERE h.id = NEW.id_2) END WHERE rowid = NEW.rowid; END;
CREATE TRIGGER sale_line_placed_update AFTER UPDATE OF b_3 ON sale_line
    WHEN NEW.b_3 IS NOT OLD.b_3 AND substr(NEW.booked_at, 1, 10) IS NOT NEW.b_3
    BEGIN UPDATE sale_line SET booked_at = CASE WHEN ($stored(NEW.b_3)) THEN NEW.b_3 ELSE (SELECT h.booked_at FROM sale_header h WHERE h.id = NEW.id_2) END WHERE rowid = NEW.rowid; END;)sql",
     normaliseStoredDates, RewriteMayWait::No, "sale_header sale_line"},
    // One rule for where a sale stands: its place lies on its day, and a
    // line without a day of its own stands where its consumption does,
    // whenever either is written, in whichever order (a line before its
    // consumption, a consumption's day changed after). The rows stored
    // before are brought to it; the rewrite first, for a file of version 28
    // may hold what a restore of it rewrites.
    {29, R"sql(DROP TRIGGER sale_header_placed_insert;
DROP TRIGGER sale_header_placed_update;
DROP TRIGGER sale_line_placed_insert;
DROP TRIGGER sale_line_placed_update;
UPDATE sale_header SET booked_at = CASE WHEN ($stored(riqi)) THEN CASE WHEN substr(booked_at, 1, 10) IS substr(riqi, 1, 10) THEN booked_at ELSE riqi END END WHERE booked_at IS NOT (CASE WHEN ($stored(riqi)) THEN CASE WHEN substr(booked_at, 1, 10) IS substr(riqi, 1, 10) THEN booked_at ELSE riqi END END);
UPDATE sale_line SET booked_at = CASE WHEN substr(booked_at, 1, 10) IS substr(b_3, 1, 10) THEN booked_at ELSE b_3 END WHERE ($stored(b_3)) AND substr(booked_at, 1, 10) IS NOT substr(b_3, 1, 10);
UPDATE sale_line SET booked_at = (SELECT h.booked_at FROM sale_header h WHERE h.id = sale_line.id_2) WHERE NOT ($stored(b_3)) AND booked_at IS NOT ((SELECT h.booked_at FROM sale_header h WHERE h.id = sale_line.id_2));
CREATE TRIGGER sale_header_placed_check_insert BEFORE INSERT ON sale_header
    WHEN NEW.booked_at IS NOT NULL AND NOT (($stored(NEW.riqi)) AND substr(NEW.booked_at, 1, 10) IS substr(NEW.riqi, 1, 10))
    BEGIN SELECT RAISE(ABORT, '记下的时刻不在这条记录的日期上'); END;
CREATE TRIGGER sale_header_placed_check_update BEFORE UPDATE OF booked_at ON sale_header
    WHEN NEW.booked_at IS NOT OLD.booked_at AND NEW.booked_at IS NOT NULL AND NOT (($stored(NEW.riqi)) AND substr(NEW.booked_at, 1, 10) IS substr(NEW.riqi, 1, 10))
    BEGIN SELECT RAISE(ABORT, '记下的时刻不在这条记录的日期上'); END;
CREATE TRIGGER sale_header_placed_insert AFTER INSERT ON sale_header
    BEGIN UPDATE sale_header SET booked_at = CASE WHEN ($stored(NEW.riqi)) THEN CASE WHEN substr(NEW.booked_at, 1, 10) IS substr(NEW.riqi, 1, 10) THEN NEW.booked_at ELSE NEW.riqi END END WHERE rowid = NEW.rowid AND booked_at IS NOT (CASE WHEN ($stored(NEW.riqi)) THEN CASE WHEN substr(NEW.booked_at, 1, 10) IS substr(NEW.riqi, 1, 10) THEN NEW.booked_at ELSE NEW.riqi END END);
    UPDATE sale_line SET booked_at = (SELECT h.booked_at FROM sale_header h WHERE h.rowid = NEW.rowid) WHERE id_2 = NEW.id AND NOT ($stored(b_3)) AND booked_at IS NOT ((SELECT h.booked_at FROM sale_header h WHERE h.rowid = NEW.rowid)); END;
CREATE TRIGGER sale_header_placed_update AFTER UPDATE OF riqi, booked_at ON sale_header
    WHEN NEW.riqi IS NOT OLD.riqi OR NEW.booked_at IS NOT OLD.booked_at
    BEGIN UPDATE sale_header SET booked_at = CASE WHEN ($stored(NEW.riqi)) THEN CASE WHEN substr(NEW.booked_at, 1, 10) IS substr(NEW.riqi, 1, 10) THEN NEW.booked_at ELSE NEW.riqi END END WHERE rowid = NEW.rowid AND booked_at IS NOT (CASE WHEN ($stored(NEW.riqi)) THEN CASE WHEN substr(NEW.booked_at, 1, 10) IS substr(NEW.riqi, 1, 10) THEN NEW.booked_at ELSE NEW.riqi END END);
    UPDATE sale_line SET booked_at = (SELECT h.booked_at FROM sale_header h WHERE h.rowid = NEW.rowid) WHERE id_2 = NEW.id AND NOT ($stored(b_3)) AND booked_at IS NOT ((SELECT h.booked_at FROM sale_header h WHERE h.rowid = NEW.rowid)); END;
CREATE TRIGGER sale_line_placed_check_insert BEFORE INSERT ON sale_line
    WHEN NEW.booked_at IS NOT NULL AND ($stored(NEW.b_3)) AND substr(NEW.booked_at, 1, 10) IS NOT substr(NEW.b_3, 1, 10)
    BEGIN SELECT RAISE(ABORT, '记下的时刻不在这条记录的日期上'); END;
CREATE TRIGGER sale_line_placed_check_update BEFORE UPDATE OF booked_at ON sale_line
    WHEN NEW.booked_at IS NOT OLD.booked_at AND NEW.booked_at IS NOT NULL AND ($stored(NEW.b_3)) AND substr(NEW.booked_at, 1, 10) IS NOT substr(NEW.b_3, 1, 10)
    BEGIN SELECT RAISE(ABORT, '记下的时刻不在这条记录的日期上'); END;
CREATE TRIGGER sale_line_placed_insert AFTER INSERT ON sale_line
    WHEN NEW.booked_at IS NULL OR NOT ($stored(NEW.b_3))
    BEGIN UPDATE sale_line SET booked_at = CASE WHEN ($stored(NEW.b_3)) THEN CASE WHEN substr(NEW.booked_at, 1, 10) IS substr(NEW.b_3, 1, 10) THEN NEW.booked_at ELSE NEW.b_3 END ELSE (SELECT h.booked_at FROM sale_header h WHERE h.id = NEW.id_2) END WHERE rowid = NEW.rowid AND booked_at IS NOT (CASE WHEN ($stored(NEW.b_3)) THEN CASE WHEN substr(NEW.booked_at, 1, 10) IS substr(NEW.b_3, 1, 10) THEN NEW.booked_at ELSE NEW.b_3 END ELSE (SELECT h.booked_at FROM sale_header h WHERE h.id = NEW.id_2) END); END;
CREATE TRIGGER sale_line_placed_update AFTER UPDATE OF b_3, id_2, booked_at ON sale_line
    WHEN NEW.b_3 IS NOT OLD.b_3 OR NEW.id_2 IS NOT OLD.id_2 OR NEW.booked_at IS NOT OLD.booked_at
    BEGIN UPDATE sale_line SET booked_at = CASE WHEN ($stored(NEW.b_3)) THEN CASE WHEN substr(NEW.booked_at, 1, 10) IS substr(NEW.b_3, 1, 10) THEN NEW.booked_at ELSE NEW.b_3 END ELSE (SELECT h.booked_at FROM sale_header h WHERE h.id = NEW.id_2) END WHERE rowid = NEW.rowid AND booked_at IS NOT (CASE WHEN ($stored(NEW.b_3)) THEN CASE WHEN substr(NEW.booked_at, 1, 10) IS substr(NEW.b_3, 1, 10) THEN NEW.booked_at ELSE NEW.b_3 END ELSE (SELECT h.booked_at FROM sale_header h WHERE h.id = NEW.id_2) END); END;)sql",
     normaliseStoredDates},
    // A redemption and a stock movement stand at the moment they were
    // booked, as a sale does: the rows stored before take the moment their
    // id was made with where it lies on their day, their day otherwise. A
    // visit, a body test and a training plan without a time are unplaced.
    {30, R"sql(ALTER TABLE points_redemption ADD COLUMN booked_at TEXT
    CHECK ($placed(booked_at));
ALTER TABLE stock_movement ADD COLUMN booked_at TEXT
    CHECK ($placed(booked_at));
UPDATE points_redemption SET booked_at = CASE WHEN NOT ($stored(riqi)) THEN NULL
    WHEN $idread(id) AND $idday(id) IS riqi THEN $idmoment(id) ELSE riqi END;
UPDATE stock_movement SET booked_at = CASE WHEN NOT ($stored(riqi)) THEN NULL
    WHEN $idread(id) AND $idday(id) IS riqi THEN $idmoment(id) ELSE riqi END;
CREATE INDEX points_redemption_placed ON points_redemption (booked_at);
CREATE INDEX stock_movement_placed ON stock_movement (booked_at);
CREATE TRIGGER points_redemption_placed_check_insert BEFORE INSERT ON points_redemption
    WHEN NEW.booked_at IS NOT NULL AND NOT (($stored(NEW.riqi)) AND substr(NEW.booked_at, 1, 10) IS substr(NEW.riqi, 1, 10))
    BEGIN SELECT RAISE(ABORT, '记下的时刻不在这条记录的日期上'); END;
CREATE TRIGGER points_redemption_placed_check_update BEFORE UPDATE OF booked_at ON points_redemption
    WHEN NEW.booked_at IS NOT OLD.booked_at AND NEW.booked_at IS NOT NULL AND NOT (($stored(NEW.riqi)) AND substr(NEW.booked_at, 1, 10) IS substr(NEW.riqi, 1, 10))
    BEGIN SELECT RAISE(ABORT, '记下的时刻不在这条记录的日期上'); END;
CREATE TRIGGER points_redemption_placed_insert AFTER INSERT ON points_redemption
    WHEN NEW.booked_at IS NULL AND ($stored(NEW.riqi))
    BEGIN UPDATE points_redemption SET booked_at = NEW.riqi WHERE rowid = NEW.rowid; END;
CREATE TRIGGER points_redemption_placed_update AFTER UPDATE OF riqi, booked_at ON points_redemption
    WHEN NEW.riqi IS NOT OLD.riqi OR NEW.booked_at IS NOT OLD.booked_at
    BEGIN UPDATE points_redemption SET booked_at = CASE WHEN ($stored(NEW.riqi)) THEN CASE WHEN substr(NEW.booked_at, 1, 10) IS substr(NEW.riqi, 1, 10) THEN NEW.booked_at ELSE NEW.riqi END END WHERE rowid = NEW.rowid AND booked_at IS NOT (CASE WHEN ($stored(NEW.riqi)) THEN CASE WHEN substr(NEW.booked_at, 1, 10) IS substr(NEW.riqi, 1, 10) THEN NEW.booked_at ELSE NEW.riqi END END); END;
CREATE TRIGGER stock_movement_placed_check_insert BEFORE INSERT ON stock_movement
    WHEN NEW.booked_at IS NOT NULL AND NOT (($stored(NEW.riqi)) AND substr(NEW.booked_at, 1, 10) IS substr(NEW.riqi, 1, 10))
    BEGIN SELECT RAISE(ABORT, '记下的时刻不在这条记录的日期上'); END;
CREATE TRIGGER stock_movement_placed_check_update BEFORE UPDATE OF booked_at ON stock_movement
    WHEN NEW.booked_at IS NOT OLD.booked_at AND NEW.booked_at IS NOT NULL AND NOT (($stored(NEW.riqi)) AND substr(NEW.booked_at, 1, 10) IS substr(NEW.riqi, 1, 10))
    BEGIN SELECT RAISE(ABORT, '记下的时刻不在这条记录的日期上'); END;
CREATE TRIGGER stock_movement_placed_insert AFTER INSERT ON stock_movement
    WHEN NEW.booked_at IS NULL AND ($stored(NEW.riqi))
    BEGIN UPDATE stock_movement SET booked_at = NEW.riqi WHERE rowid = NEW.rowid; END;
CREATE TRIGGER stock_movement_placed_update AFTER UPDATE OF riqi, booked_at ON stock_movement
    WHEN NEW.riqi IS NOT OLD.riqi OR NEW.booked_at IS NOT OLD.booked_at
    BEGIN UPDATE stock_movement SET booked_at = CASE WHEN ($stored(NEW.riqi)) THEN CASE WHEN substr(NEW.booked_at, 1, 10) IS substr(NEW.riqi, 1, 10) THEN NEW.booked_at ELSE NEW.riqi END END WHERE rowid = NEW.rowid AND booked_at IS NOT (CASE WHEN ($stored(NEW.riqi)) THEN CASE WHEN substr(NEW.booked_at, 1, 10) IS substr(NEW.riqi, 1, 10) THEN NEW.booked_at ELSE NEW.riqi END END); END;
DROP INDEX visitor_time_unread;
DROP INDEX body_test_date_unread;
DROP INDEX training_plan_date_unread;
CREATE INDEX visitor_time_unread ON visitor (访问时间)
    WHERE (ifnull(trim(访问时间), '') = '' OR NOT ($stored(访问时间)));
CREATE INDEX body_test_date_unread ON body_test (测试时间)
    WHERE (ifnull(trim(测试时间), '') = '' OR NOT ($stored(测试时间)));
CREATE INDEX training_plan_date_unread ON training_plan (做计划时间)
    WHERE (ifnull(trim(做计划时间), '') = '' OR NOT ($stored(做计划时间)));)sql",
     nullptr, RewriteMayWait::No, "points_redemption stock_movement"},
    // One rule for the place of a sale, a redemption and a stock movement,
    // wherever the row comes from: its day's own time where the day holds
    // one, the moment kept on its day, the moment of its id on its day, or
    // the day alone; a change of its day moves it by the same rule. The
    // rows stored before are brought to it at the upgrade's end. A card
    // without a day of issue is found with the unreadable ones. The dates
    // no period reads get their index of the unreadable too: a start looks
    // there for what it rewrites, whatever the table's size.
    {31, R"sql(DROP TRIGGER sale_header_placed_insert;
DROP TRIGGER sale_header_placed_update;
DROP TRIGGER sale_line_placed_insert;
DROP TRIGGER sale_line_placed_update;
DROP TRIGGER points_redemption_placed_insert;
DROP TRIGGER points_redemption_placed_update;
DROP TRIGGER stock_movement_placed_insert;
DROP TRIGGER stock_movement_placed_update;
CREATE TRIGGER sale_header_placed_insert AFTER INSERT ON sale_header
    BEGIN UPDATE sale_header SET booked_at = CASE WHEN ($stored(NEW.riqi)) THEN CASE WHEN length(NEW.riqi) > 10 THEN NEW.riqi WHEN length(NEW.booked_at) > 10 AND substr(NEW.booked_at, 1, 10) IS NEW.riqi THEN NEW.booked_at WHEN $idread(NEW.id) AND $idday(NEW.id) IS NEW.riqi THEN $idmoment(NEW.id) ELSE NEW.riqi END END WHERE rowid = NEW.rowid AND booked_at IS NOT (CASE WHEN ($stored(NEW.riqi)) THEN CASE WHEN length(NEW.riqi) > 10 THEN NEW.riqi WHEN length(NEW.booked_at) > 10 AND substr(NEW.booked_at, 1, 10) IS NEW.riqi THEN NEW.booked_at WHEN $idread(NEW.id) AND $idday(NEW.id) IS NEW.riqi THEN $idmoment(NEW.id) ELSE NEW.riqi END END);
    UPDATE sale_line SET booked_at = (SELECT h.booked_at FROM sale_header h WHERE h.rowid = NEW.rowid) WHERE id_2 = NEW.id AND NOT ($stored(b_3)) AND booked_at IS NOT ((SELECT h.booked_at FROM sale_header h WHERE h.rowid = NEW.rowid)); END;
CREATE TRIGGER sale_header_placed_update AFTER UPDATE OF riqi, booked_at ON sale_header
    WHEN NEW.riqi IS NOT OLD.riqi OR NEW.booked_at IS NOT OLD.booked_at
    BEGIN UPDATE sale_header SET booked_at = CASE WHEN ($stored(NEW.riqi)) THEN CASE WHEN length(NEW.riqi) > 10 THEN NEW.riqi WHEN length(NEW.booked_at) > 10 AND substr(NEW.booked_at, 1, 10) IS NEW.riqi THEN NEW.booked_at WHEN $idread(NEW.id) AND $idday(NEW.id) IS NEW.riqi THEN $idmoment(NEW.id) ELSE NEW.riqi END END WHERE rowid = NEW.rowid AND booked_at IS NOT (CASE WHEN ($stored(NEW.riqi)) THEN CASE WHEN length(NEW.riqi) > 10 THEN NEW.riqi WHEN length(NEW.booked_at) > 10 AND substr(NEW.booked_at, 1, 10) IS NEW.riqi THEN NEW.booked_at WHEN $idread(NEW.id) AND $idday(NEW.id) IS NEW.riqi THEN $idmoment(NEW.id) ELSE NEW.riqi END END);
    UPDATE sale_line SET booked_at = (SELECT h.booked_at FROM sale_header h WHERE h.rowid = NEW.rowid) WHERE id_2 = NEW.id AND NOT ($stored(b_3)) AND booked_at IS NOT ((SELECT h.booked_at FROM sale_header h WHERE h.rowid = NEW.rowid)); END;
CREATE TRIGGER sale_line_placed_insert AFTER INSERT ON sale_line
    WHEN NEW.booked_at IS NOT (CASE WHEN ($stored(NEW.b_3)) THEN CASE WHEN length(NEW.b_3) > 10 THEN NEW.b_3 WHEN length(NEW.booked_at) > 10 AND substr(NEW.booked_at, 1, 10) IS NEW.b_3 THEN NEW.booked_at WHEN $idread(NEW.id) AND $idday(NEW.id) IS NEW.b_3 THEN $idmoment(NEW.id) ELSE NEW.b_3 END ELSE (SELECT h.booked_at FROM sale_header h WHERE h.id = NEW.id_2) END)
    BEGIN UPDATE sale_line SET booked_at = CASE WHEN ($stored(NEW.b_3)) THEN CASE WHEN length(NEW.b_3) > 10 THEN NEW.b_3 WHEN length(NEW.booked_at) > 10 AND substr(NEW.booked_at, 1, 10) IS NEW.b_3 THEN NEW.booked_at WHEN $idread(NEW.id) AND $idday(NEW.id) IS NEW.b_3 THEN $idmoment(NEW.id) ELSE NEW.b_3 END ELSE (SELECT h.booked_at FROM sale_header h WHERE h.id = NEW.id_2) END WHERE rowid = NEW.rowid; END;
CREATE TRIGGER sale_line_placed_update AFTER UPDATE OF b_3, id_2, booked_at ON sale_line
    WHEN (NEW.b_3 IS NOT OLD.b_3 OR NEW.id_2 IS NOT OLD.id_2 OR NEW.booked_at IS NOT OLD.booked_at) AND NEW.booked_at IS NOT (CASE WHEN ($stored(NEW.b_3)) THEN CASE WHEN length(NEW.b_3) > 10 THEN NEW.b_3 WHEN length(NEW.booked_at) > 10 AND substr(NEW.booked_at, 1, 10) IS NEW.b_3 THEN NEW.booked_at WHEN $idread(NEW.id) AND $idday(NEW.id) IS NEW.b_3 THEN $idmoment(NEW.id) ELSE NEW.b_3 END ELSE (SELECT h.booked_at FROM sale_header h WHERE h.id = NEW.id_2) END)
    BEGIN UPDATE sale_line SET booked_at = CASE WHEN ($stored(NEW.b_3)) THEN CASE WHEN length(NEW.b_3) > 10 THEN NEW.b_3 WHEN length(NEW.booked_at) > 10 AND substr(NEW.booked_at, 1, 10) IS NEW.b_3 THEN NEW.booked_at WHEN $idread(NEW.id) AND $idday(NEW.id) IS NEW.b_3 THEN $idmoment(NEW.id) ELSE NEW.b_3 END ELSE (SELECT h.booked_at FROM sale_header h WHERE h.id = NEW.id_2) END WHERE rowid = NEW.rowid; END;
CREATE TRIGGER points_redemption_placed_insert AFTER INSERT ON points_redemption
    WHEN NEW.booked_at IS NOT (CASE WHEN ($stored(NEW.riqi)) THEN CASE WHEN length(NEW.riqi) > 10 THEN NEW.riqi WHEN length(NEW.booked_at) > 10 AND substr(NEW.booked_at, 1, 10) IS NEW.riqi THEN NEW.booked_at WHEN $idread(NEW.id) AND $idday(NEW.id) IS NEW.riqi THEN $idmoment(NEW.id) ELSE NEW.riqi END END)
    BEGIN UPDATE points_redemption SET booked_at = CASE WHEN ($stored(NEW.riqi)) THEN CASE WHEN length(NEW.riqi) > 10 THEN NEW.riqi WHEN length(NEW.booked_at) > 10 AND substr(NEW.booked_at, 1, 10) IS NEW.riqi THEN NEW.booked_at WHEN $idread(NEW.id) AND $idday(NEW.id) IS NEW.riqi THEN $idmoment(NEW.id) ELSE NEW.riqi END END WHERE rowid = NEW.rowid; END;
CREATE TRIGGER points_redemption_placed_update AFTER UPDATE OF riqi, booked_at ON points_redemption
    WHEN (NEW.riqi IS NOT OLD.riqi OR NEW.booked_at IS NOT OLD.booked_at) AND NEW.booked_at IS NOT (CASE WHEN ($stored(NEW.riqi)) THEN CASE WHEN length(NEW.riqi) > 10 THEN NEW.riqi WHEN length(NEW.booked_at) > 10 AND substr(NEW.booked_at, 1, 10) IS NEW.riqi THEN NEW.booked_at WHEN $idread(NEW.id) AND $idday(NEW.id) IS NEW.riqi THEN $idmoment(NEW.id) ELSE NEW.riqi END END)
    BEGIN UPDATE points_redemption SET booked_at = CASE WHEN ($stored(NEW.riqi)) THEN CASE WHEN length(NEW.riqi) > 10 THEN NEW.riqi WHEN length(NEW.booked_at) > 10 AND substr(NEW.booked_at, 1, 10) IS NEW.riqi THEN NEW.booked_at WHEN $idread(NEW.id) AND $idday(NEW.id) IS NEW.riqi THEN $idmoment(NEW.id) ELSE NEW.riqi END END WHERE rowid = NEW.rowid; END;
CREATE TRIGGER stock_movement_placed_insert AFTER INSERT ON stock_movement
    WHEN NEW.booked_at IS NOT (CASE WHEN ($stored(NEW.riqi)) THEN CASE WHEN length(NEW.riqi) > 10 THEN NEW.riqi WHEN length(NEW.booked_at) > 10 AND substr(NEW.booked_at, 1, 10) IS NEW.riqi THEN NEW.booked_at WHEN $idread(NEW.id) AND $idday(NEW.id) IS NEW.riqi THEN $idmoment(NEW.id) ELSE NEW.riqi END END)
    BEGIN UPDATE stock_movement SET booked_at = CASE WHEN ($stored(NEW.riqi)) THEN CASE WHEN length(NEW.riqi) > 10 THEN NEW.riqi WHEN length(NEW.booked_at) > 10 AND substr(NEW.booked_at, 1, 10) IS NEW.riqi THEN NEW.booked_at WHEN $idread(NEW.id) AND $idday(NEW.id) IS NEW.riqi THEN $idmoment(NEW.id) ELSE NEW.riqi END END WHERE rowid = NEW.rowid; END;
CREATE TRIGGER stock_movement_placed_update AFTER UPDATE OF riqi, booked_at ON stock_movement
    WHEN (NEW.riqi IS NOT OLD.riqi OR NEW.booked_at IS NOT OLD.booked_at) AND NEW.booked_at IS NOT (CASE WHEN ($stored(NEW.riqi)) THEN CASE WHEN length(NEW.riqi) > 10 THEN NEW.riqi WHEN length(NEW.booked_at) > 10 AND substr(NEW.booked_at, 1, 10) IS NEW.riqi THEN NEW.booked_at WHEN $idread(NEW.id) AND $idday(NEW.id) IS NEW.riqi THEN $idmoment(NEW.id) ELSE NEW.riqi END END)
    BEGIN UPDATE stock_movement SET booked_at = CASE WHEN ($stored(NEW.riqi)) THEN CASE WHEN length(NEW.riqi) > 10 THEN NEW.riqi WHEN length(NEW.booked_at) > 10 AND substr(NEW.booked_at, 1, 10) IS NEW.riqi THEN NEW.booked_at WHEN $idread(NEW.id) AND $idday(NEW.id) IS NEW.riqi THEN $idmoment(NEW.id) ELSE NEW.riqi END END WHERE rowid = NEW.rowid; END;
DROP INDEX member_card_issued_unread;
CREATE INDEX member_card_issued_unread ON member_card (发卡日期)
    WHERE (ifnull(trim(发卡日期), '') = '' OR NOT ($stored(发卡日期)));
CREATE INDEX operation_log_time_unread ON operation_log (log_time)
    WHERE trim(log_time) <> '' AND NOT ($stored(log_time));
CREATE INDEX member_card_birthday_unread ON member_card (会员生日)
    WHERE trim(会员生日) <> '' AND NOT ($stored(会员生日));
CREATE INDEX accident_register_date_unread ON accident_register (事故日期)
    WHERE trim(事故日期) <> '' AND NOT ($stored(事故日期));
CREATE INDEX entry_log_exit_unread ON entry_log (出场时间)
    WHERE trim(出场时间) <> '' AND NOT ($stored(出场时间));)sql",
     nullptr, RewriteMayWait::No, "member_card operation_log accident_register entry_log"},
    // A line is placed by its own day first: the moment it stood at while
    // its day was unreadable was its consumption's, and goes once its day
    // is read, whichever version the file was.
    {32, R"sql(DROP TRIGGER sale_line_placed_update;
CREATE TRIGGER sale_line_placed_update AFTER UPDATE OF b_3, id_2, booked_at ON sale_line
    WHEN (NEW.b_3 IS NOT OLD.b_3 OR NEW.id_2 IS NOT OLD.id_2 OR NEW.booked_at IS NOT OLD.booked_at) AND NEW.booked_at IS NOT (CASE WHEN ($stored(NEW.b_3)) THEN CASE WHEN length(NEW.b_3) > 10 THEN NEW.b_3 WHEN length(NEW.booked_at) > 10 AND substr(NEW.booked_at, 1, 10) IS NEW.b_3 AND (($stored(OLD.b_3)) OR NEW.booked_at IS NOT OLD.booked_at) THEN NEW.booked_at WHEN $idread(NEW.id) AND $idday(NEW.id) IS NEW.b_3 THEN $idmoment(NEW.id) ELSE NEW.b_3 END ELSE (SELECT h.booked_at FROM sale_header h WHERE h.id = NEW.id_2) END)
    BEGIN UPDATE sale_line SET booked_at = CASE WHEN ($stored(NEW.b_3)) THEN CASE WHEN length(NEW.b_3) > 10 THEN NEW.b_3 WHEN length(NEW.booked_at) > 10 AND substr(NEW.booked_at, 1, 10) IS NEW.b_3 AND (($stored(OLD.b_3)) OR NEW.booked_at IS NOT OLD.booked_at) THEN NEW.booked_at WHEN $idread(NEW.id) AND $idday(NEW.id) IS NEW.b_3 THEN $idmoment(NEW.id) ELSE NEW.b_3 END ELSE (SELECT h.booked_at FROM sale_header h WHERE h.id = NEW.id_2) END WHERE rowid = NEW.rowid; END;)sql"},
};

// Tables by which a database delivered before versions were kept is known.
const char* const kFirstTables[] = {"operator", "operator_right", "operation_log"};

// Runs sql; on failure *error has why, in the operator's words, and the
// engine's code is answered.
int execAll(sqlite3* db, const QByteArray& sql, QString* error)
{
    char* msg = nullptr;
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &msg);
    if (rc != SQLITE_OK && error) *error = engineText(db);
    sqlite3_free(msg);
    return rc;
}

} // namespace

const std::vector<SchemaStep>& schemaSteps()
{
    static const std::vector<QByteArray> texts = [] {
        std::vector<QByteArray> out;
        for (const SchemaStep& s : kWrittenSteps) out.push_back(expandSchemaForms(s.sql));
        return out;
    }();
    static const std::vector<SchemaStep> steps = [] {
        std::vector<SchemaStep> out = kWrittenSteps;
        for (size_t i = 0; i < out.size(); ++i) out[i].sql = texts[i].constData();
        return out;
    }();
    return steps;
}

int schemaVersion() { return schemaSteps().empty() ? 1 : schemaSteps().back().version; }

bool failedForRoom(sqlite3* db) { return stepFault(db) == StepFault::DiskFull; }

qint64 roomToWorkAfterUpgrade(qint64 fileBytes) { return std::max<qint64>(50 << 20, fileBytes / 10); }

QString noRoomToOpen(const QString& file)
{
    return QStringLiteral("磁盘空间不足，不能打开数据库 %1：它的日志文件不能建立或写入。请先在这个磁盘上腾出空间，"
                          "再启动本程序。")
        .arg(file);
}

namespace {
qint64 spaceNeeded(sqlite3* db, int from, bool withCopy, bool exact = true);
qint64 growthOf(sqlite3* db, int version);
} // namespace

DatabaseIdentity inspectDatabase(const QString& file, int currentVersion, bool withRoom)
{
    DatabaseIdentity id;
    sqlite3* db = nullptr;
    // Read-only, as the engine reads it: with the log beside it where there
    // is one, for the file alone may be half-written by a checkpoint that a
    // kill cut short or that another desk is running. Without a log the file
    // is the whole database and is read immutable: no lock, and no -wal or
    // -shm made beside a file that may not be ours. The version read here is
    // checked again once open.
    const bool withLog = QFileInfo::exists(file + QLatin1String("-wal"));
    const QByteArray uri = (QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)
                            + (withLog ? QLatin1String("?mode=ro") : QLatin1String("?mode=ro&immutable=1")))
                               .toUtf8();
    const int rc = sqlite3_open_v2(uri.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        id.fault = db ? stepFault(db) : stepFault(rc);
        id.problem = QStringLiteral("数据库文件打不开：%1").arg(db ? engineText(db) : engineText(rc));
        sqlite3_close(db);
        return id;
    }
    // A checkpoint or recovery of another desk's holds the log a moment.
    sqlite3_busy_timeout(db, kBusyWaitMs);
    bool ok = false;
    const int appId = intOf(db, "PRAGMA application_id", &ok);
    const int version = ok ? intOf(db, "PRAGMA user_version", &ok) : 0;
    int firstTables = 0;
    if (ok) {
        Statement st(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
        ok = st.prepared();
        for (const char* t : kFirstTables) {
            if (!ok) break;
            sqlite3_bind_text(st.st(), 1, t, -1, SQLITE_STATIC);
            ok = st.step() == SQLITE_ROW;
            if (ok) firstTables += sqlite3_column_int(st.st(), 0);
            sqlite3_reset(st.st());
        }
    }
    if (ok && withRoom && version < currentVersion) {
        id.upgradeRoom = spaceNeeded(db, version, false);
        id.upgradeGrowth = growthOf(db, version);
    }
    if (!ok) {
        id.fault = stepFault(db);
        switch (sqlite3_errcode(db)) {
        case SQLITE_NOTADB: id.problem = QStringLiteral("不是本系统的数据库：%1").arg(file); break;
        case SQLITE_CORRUPT: id.problem = QStringLiteral("数据库已损坏：%1").arg(file); break;
        default:
            id.forRoom = failedForRoom(db);
            id.problem = id.forRoom ? noRoomToOpen(file) : QStringLiteral("数据库文件不能读取：%1").arg(engineText(db));
            break;
        }
        sqlite3_close(db);
        return id;
    }
    sqlite3_close(db);
    if (appId == kDatabaseApplicationId && version >= 1) {
        id.ours = true;
        id.version = version;
    } else if (appId == 0 && version == 0 && firstTables == int(std::size(kFirstTables))) {
        id.ours = true; // delivered before versions were kept: version 1, not stamped
        id.version = 0;
    } else {
        id.problem = QStringLiteral("不是本系统的数据库：%1").arg(file);
        return id;
    }
    if (id.version > currentVersion)
        id.problem =
            QStringLiteral("数据库的版本（%1）比本程序新（%2），请使用新版本的程序。").arg(id.version).arg(currentVersion);
    return id;
}

namespace {

// Whether the data in db are still those of the copy at kept: the same
// header values, schema and rows (each table in rowid order, which a copy
// keeps). Read in one snapshot of db; nothing is written to either.
bool holdsTheSameData(sqlite3* db, const QString& kept)
{
    sqlite3* copy = nullptr;
    const QByteArray uri = (QUrl::fromLocalFile(kept).toString(QUrl::FullyEncoded) + QLatin1String("?mode=ro")).toUtf8();
    if (sqlite3_open_v2(uri.constData(), &copy, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        sqlite3_close(copy);
        return false;
    }
    // Both statements' rows, value by value, to the end of both.
    const auto sameRows = [&](const QByteArray& sql, QStringList* firstColumn) {
        Statement onDb(db, sql), onCopy(copy, sql);
        sqlite3_stmt* const a = onDb.st();
        sqlite3_stmt* const b = onCopy.st();
        bool same = onDb.prepared() && onCopy.prepared() && sqlite3_column_count(a) == sqlite3_column_count(b);
        while (same) {
            const int ra = sqlite3_step(a), rb = sqlite3_step(b);
            if (ra != rb || (ra != SQLITE_ROW && ra != SQLITE_DONE)) same = false;
            if (!same || ra == SQLITE_DONE) break;
            for (int i = 0; same && i < sqlite3_column_count(a); ++i) {
                const int type = sqlite3_column_type(a, i);
                if (type != sqlite3_column_type(b, i)) {
                    same = false;
                } else if (type == SQLITE_INTEGER) {
                    same = sqlite3_column_int64(a, i) == sqlite3_column_int64(b, i);
                } else if (type == SQLITE_FLOAT) {
                    const double x = sqlite3_column_double(a, i), y = sqlite3_column_double(b, i);
                    same = std::memcmp(&x, &y, sizeof x) == 0;
                } else if (type != SQLITE_NULL) {
                    const void* x = sqlite3_column_blob(a, i);
                    const int n = sqlite3_column_bytes(a, i);
                    const void* y = sqlite3_column_blob(b, i);
                    same = n == sqlite3_column_bytes(b, i) && (n == 0 || std::memcmp(x, y, size_t(n)) == 0);
                }
            }
            if (same && firstColumn) *firstColumn << columnText(a, 0);
        }
        return same;
    };
    const bool snapshot = sqlite3_get_autocommit(db) && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    QStringList tables;
    bool same = sameRows("SELECT * FROM pragma_user_version, pragma_application_id", nullptr)
        && sameRows("SELECT name, type, tbl_name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name", &tables)
        && sameRows("SELECT name, type, tbl_name, sql FROM sqlite_master WHERE type <> 'table' ORDER BY name, type",
                    nullptr);
    for (const QString& table : tables) {
        if (!same) break;
        same = sameRows(("SELECT rowid, * FROM " + quotedIdentifier(table) + " ORDER BY rowid").toUtf8(), nullptr);
    }
    if (snapshot) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(copy);
    return same;
}

// The bytes the b-trees of tables (each with its indexes) take in db, as
// the engine's page statistics count them; all pages in use where it has
// none.
qint64 bytesOfTables(sqlite3* db, const QStringList& tables, qint64 used)
{
    if (tables.isEmpty()) return 0;
    Statement names(db, "SELECT name FROM sqlite_master WHERE tbl_name = ? AND rootpage > 0");
    Statement pages(db, "SELECT coalesce(sum(pgsize), 0) FROM dbstat WHERE name = ? AND aggregate = 1");
    if (!names.prepared() || !pages.prepared()) return used;
    qint64 bytes = 0;
    for (const QString& table : tables) {
        const QByteArray t = table.toUtf8();
        sqlite3_bind_text(names.st(), 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        while (names.step() == SQLITE_ROW) {
            const QByteArray tree = columnText(names.st(), 0).toUtf8();
            sqlite3_bind_text(pages.st(), 1, tree.constData(), int(tree.size()), SQLITE_TRANSIENT);
            if (pages.step() != SQLITE_ROW) return used;
            bytes += sqlite3_column_int64(pages.st(), 0);
            sqlite3_reset(pages.st());
        }
        sqlite3_reset(names.st());
    }
    return std::min(bytes, used);
}

// The tables whose every row, or a whole new index, the upgrade of a file of
// version from writes: what its steps say, and before version 24 (whose
// triggers keep dates in their stored form) every table with dates, which
// the date rewrite may write whole.
QStringList tablesRewrittenFrom(int from)
{
    QStringList tables;
    for (const SchemaStep& s : schemaSteps()) {
        if (s.version <= std::max(from, 1)) continue;
        if (s.writes)
            for (const QString& t : QString::fromLatin1(s.writes).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                if (!tables.contains(t)) tables << t;
        if (s.run == normaliseStoredDates && std::max(from, 1) < 24)
            for (const DateColumn& c : dateColumns())
                if (!tables.contains(QLatin1String(c.table))) tables << QLatin1String(c.table);
    }
    return tables;
}

// The bytes the upgrade of db from version from may need on its disk: a
// copy of every page (unless one is kept already), which the engine's page
// copy takes whole, and the log of its one transaction, which holds each
// page the steps change once: the pages of the tables they write whole
// (tablesRewrittenFrom) and the few others, with the new ones the steps
// make (one in 64 of those in use and 2 MB). The file grows by those new
// pages only when the log goes back into it. Without exact, every page in
// use counts as written: at most that, found without reading the tables.
qint64 spaceNeeded(sqlite3* db, int from, bool withCopy, bool exact)
{
    bool ok = false;
    const qint64 pageSize = intOf(db, "PRAGMA page_size", &ok);
    const qint64 pages = ok ? intOf(db, "PRAGMA page_count", &ok) : 0;
    const qint64 free = ok ? intOf(db, "PRAGMA freelist_count", &ok) : 0;
    const qint64 used = std::max<qint64>(0, pages - free) * pageSize;
    const qint64 written = exact ? bytesOfTables(db, tablesRewrittenFrom(from), used) : used;
    return roomFor(withCopy ? pages * pageSize : 0, written + used / 64 + (2 << 20), pageSize);
}

// How much the upgrade of db from version may grow its file: the new pages
// of its indexes (one in 64 of the pages in use and 2 MB) and, from before
// version 28, which writes the moment of every sale line and consumption, a
// quarter of the pages in use (a club's file grows by 23 % there). A step
// that writes into every row of a large table adds its share here.
qint64 growthOf(sqlite3* db, int version)
{
    bool ok = false;
    const qint64 pageSize = intOf(db, "PRAGMA page_size", &ok);
    const qint64 pages = ok ? intOf(db, "PRAGMA page_count", &ok) : 0;
    const qint64 free = ok ? intOf(db, "PRAGMA freelist_count", &ok) : 0;
    const qint64 used = std::max<qint64>(0, pages - free) * pageSize;
    return used / 64 + (2 << 20) + (version < 28 ? used / 4 : 0);
}

// All the upgrade of db from version from leaves on its disk, and needs
// there at its peak: its copy (withCopy), the log of its transaction, which
// stays until it goes back into the file, the file's growth by it, and,
// for the live file (withWork), the room the club goes on working in.
qint64 upgradeRoom(sqlite3* db, int from, bool withCopy, bool withWork, bool exact = true)
{
    bool ok = false;
    const qint64 pageSize = intOf(db, "PRAGMA page_size", &ok);
    const qint64 pages = ok ? intOf(db, "PRAGMA page_count", &ok) : 0;
    return spaceNeeded(db, from, withCopy, exact) + growthOf(db, from)
        + (withWork ? roomToWorkAfterUpgrade(ok ? pages * pageSize : 0) : 0);
}

// The room the upgrade of db needs beside file and what is free there.
QString roomText(sqlite3* db, int from, bool withCopy, bool withWork, const QString& file)
{
    const QString folder = QFileInfo(file).absolutePath();
    return roomWords(QStringLiteral("升级"), folder, upgradeRoom(db, from, withCopy, withWork), freeBytesIn(folder));
}

// The upgrade of the live file refused before anything is written when
// its disk lacks the room (upgradeRoom): said with what the room is for.
QString upgradeRoomProblem(sqlite3* db, int from, bool withCopy, const QString& file)
{
    const QString folder = QFileInfo(file).absolutePath();
    const qint64 available = freeBytesIn(folder);
    // Most disks hold the most it could take: a large file's tables are
    // read for the room only on a disk that may not.
    if (available < 0 || available >= upgradeRoom(db, from, withCopy, true, false)) return {};
    const qint64 needed = upgradeRoom(db, from, withCopy, true);
    if (available >= needed) return {};
    return QStringLiteral("%1，不能升级数据库 %2：%3（%4升级的日志和升级后继续营业的空间）。数据库没有改变，"
                          "请先在这个磁盘上腾出空间，再启动本程序。")
        .arg(fileErrorText(ENOSPC), QDir::toNativeSeparators(file),
             roomWords(QStringLiteral("升级"), folder, needed, available),
             withCopy ? QStringLiteral("数据库的副本、") : QString());
}

// Where the copy of file from before the upgrade of version from is kept.
QString keptCopyOf(const QString& file, int from) { return file + QStringLiteral(".v%1.bak").arg(std::max(from, 1)); }

// A consistent copy of db (its log's contents included) beside file, as
// private as the database, on disk under its final name (keptCopyOf),
// which it answers; empty when it cannot be made (*error says why, *forRoom
// whether for want of room). One copy is kept for each version: one there
// already that does not hold db's data is replaced once the new one is
// whole. It is written under a temporary name: one killed part-way is a
// temporary, which the next start removes.
QString keepCopyOf(sqlite3* db, const QString& file, int from, QString* error, WorkShown* shown, bool* forRoom)
{
    const QString folder = QFileInfo(file).absolutePath();
    const QString kept = keptCopyOf(file, from);
    // The disk first where it is the cause.
    const auto refused = [&](const QString& why) {
        if (error)
            *error = *forRoom
                ? QStringLiteral("%1，升级前不能在 %2 保存数据库的副本：%3").arg(fileErrorText(ENOSPC), folder, why)
                : QStringLiteral("升级前不能在 %1 保存数据库的副本：%2").arg(folder, why);
        return QString();
    };
    const auto refusedFor = [&](int err) {
        *forRoom = stepFault(SQLITE_OK, err) == StepFault::DiskFull;
        return refused(*forRoom ? roomText(db, from, true, true, file) : fileErrorText(err));
    };
    const QString temp = createPrivateTemporary(file, QStringLiteral("part"));
    if (temp.isEmpty()) return refusedFor(errno);
    const QByteArray name = QFile::encodeName(temp);
    const auto removeTemp = [&] { removeWithSidecars(temp); };
    // db holds the write lock in a transaction, from which the engine
    // copies nothing: a connection of the copy's own, reading as the
    // program's do, takes every page of the data db holds (the last ones
    // committed) through the engine's page copy.
    QString why;
    StepFault fault = StepFault::None;
    sqlite3* copier = openTunedConnection(file, SQLITE_OPEN_READWRITE, &why);
    if (copier && shown) shown->watch(copier);
    const bool copied = copier && copyDatabaseTo(copier, temp, &why, shown, true, &fault);
    if (copier && shown) shown->forget(copier);
    sqlite3_close(copier);
    // A copy that could not be finished goes, and never replaces one there.
    if (!copied) {
        placeWritten(temp, kept, false, false, false);
        removeTemp();
        *forRoom = fault == StepFault::DiskFull;
        return refused(*forRoom ? roomText(db, from, true, true, file) : why);
    }
    struct stat st0 { };
    if (::stat(QFile::encodeName(file).constData(), &st0) == 0 && ::chmod(name.constData(), st0.st_mode & 07777) != 0) {
        const int err = errno;
        removeTemp();
        return refusedFor(err);
    }
    // Over an older copy of this version, in one step, once whole.
    if (const int err = placeWritten(temp, kept, true, false, false); err != 0) return refusedFor(err);
    return kept;
}

} // namespace

namespace {
// Whether step's run is left to a later step up to target that runs the
// same, as step says it may be.
bool waitsForLater(const SchemaStep& step, const std::vector<SchemaStep>& steps, int target)
{
    if (step.mayWait != RewriteMayWait::Yes) return false;
    return std::any_of(steps.begin(), steps.end(), [&](const SchemaStep& later) {
        return later.version > step.version && later.version <= target && later.run == step.run;
    });
}
} // namespace

namespace {

// What a desk shows while another holds the write lock of the file it would
// upgrade: the other desk's upgrade of it (minutes at a large club's size),
// or another desk's long work on it.
const char* const kUpgradeWaitTitle = "另一个程序正在升级这个数据库，等它完成后再打开…";

// The mark an upgrade holds beside the file from its copy to its commit: a
// file locked (flock) by the upgrading process, which the system lets go
// of when that process ends however it ends. Another desk that finds the
// file's write lock taken reads the mark to say whose work it waits for.
QString upgradeMarkOf(const QString& file)
{
    const QFileInfo f(file);
    return f.absolutePath() + QStringLiteral("/.") + f.fileName() + QStringLiteral(".upgrading");
}

class UpgradeMark {
public:
    explicit UpgradeMark(const QString& file) : name_(QFile::encodeName(upgradeMarkOf(file)))
    {
        fd_ = ::open(name_.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~UpgradeMark()
    {
        if (fd_ < 0) return;
        // Gone before it is let go of: a desk that opens it then finds it
        // still held, or finds none.
        ::unlink(name_.constData());
        ::close(fd_);
    }
    UpgradeMark(const UpgradeMark&) = delete;
    UpgradeMark& operator=(const UpgradeMark&) = delete;

private:
    QByteArray name_;
    int fd_ = -1;
};

// Whether a process holds the upgrade mark of file now.
bool upgradeUnderWay(const QString& file)
{
    const int fd = ::open(QFile::encodeName(upgradeMarkOf(file)).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

struct LockWait {
    const ShowWork* show = nullptr;
    QString file;
    int calls = 0;
    QString title;
    std::unique_ptr<WorkShown> window;
};

// The words are read again now and then: the holder of the lock may change
// while this desk waits (a desk's work, then an upgrade).
int waitForLock(void* wait, int)
{
    auto* w = static_cast<LockWait*>(wait);
    if (w->calls++ % 20 == 0 && *w->show) {
        const QString title = upgradeUnderWay(w->file) ? QString::fromUtf8(kUpgradeWaitTitle) : otherWorkWaitTitle(false);
        if (title != w->title) {
            w->window.reset();
            w->window = (*w->show)(title, nullptr);
            w->title = title;
        }
    }
    if (w->window) w->window->tick();
    sqlite3_sleep(25);
    return 1;
}

// BEGIN IMMEDIATE on db, waiting as long as another connection holds the
// write lock (shown once it waits); then db waits as any connection does.
int beginWaiting(sqlite3* db, LockWait& wait, QString* why)
{
    sqlite3_busy_handler(db, &waitForLock, &wait);
    const int rc = execAll(db, "BEGIN IMMEDIATE", why);
    sqlite3_busy_timeout(db, kBusyWaitMs);
    wait.window.reset();
    wait.title.clear();
    wait.calls = 0;
    return rc;
}

} // namespace

bool upgradeDatabase(sqlite3* db, const QString& file, const std::vector<SchemaStep>& steps, int target, QString* error,
                     QString* backup, bool keepCopy, const ShowWork& show, bool* forRoom, StepFault* fault)
{
    bool noRoom = false;
    StepFault met = StepFault::None;
    const auto sayRoom = qScopeGuard([&] {
        if (forRoom) *forRoom = noRoom;
        if (fault) *fault = met;
    });
    bool ok = false;
    int from = intOf(db, "PRAGMA user_version", &ok);
    if (!ok) {
        met = stepFault(db);
        if (error) *error = engineText(db);
        return false;
    }
    if (from > target) {
        if (error) *error = QStringLiteral("数据库的版本（%1）比本程序新（%2），请使用新版本的程序。").arg(from).arg(target);
        return false;
    }
    if (from == target) return true;
    const auto failed = [&](const QString& why) {
        if (error) *error = QStringLiteral("数据库升级失败，数据库没有改变：%1").arg(why);
        return false;
    };
    const QString name = QString::fromUtf8(sqlite3_db_filename(db, "main"));
    const QString live = name.isEmpty() ? file : name;
    LockWait wait{&show, live, 0, {}, nullptr};
    QString why;

    // The write lock is this upgrade's from before its copy to its commit,
    // held by db throughout: a second desk started meanwhile waits for it
    // rather than copy and upgrade the file again, and none takes it
    // between the copy and the steps.
    const auto rollBackOnReturn = qScopeGuard([&] {
        if (!sqlite3_get_autocommit(db)) execAll(db, "ROLLBACK", nullptr);
    });
    if (beginWaiting(db, wait, &why) != SQLITE_OK) {
        met = stepFault(db);
        return failed(why);
    }
    // Upgraded by the desk it waited for.
    from = intOf(db, "PRAGMA user_version", &ok);
    if (!ok) {
        met = stepFault(db);
        return failed(engineText(db));
    }
    if (from > target) return failed(QStringLiteral("数据库的版本（%1）比本程序新（%2）").arg(from).arg(target));
    if (from == target) return execAll(db, "COMMIT", error) == SQLITE_OK;
    std::optional<UpgradeMark> mark;
    if (keepCopy) {
        mark.emplace(live);
        // What a desk killed in its upgrade (or a backup or restore killed
        // half-way) left beside the file, before this copy needs the room:
        // the desk this one waited for may have died in its copy.
        removeStaleTemporaries(QFileInfo(live).absolutePath());
    }
    const std::unique_ptr<WorkShown> shown = show ? show(QStringLiteral("正在升级数据库…"), db) : nullptr;

    // The copy is whole and under its own name before the upgrade commits:
    // a kill at any moment after that leaves it. One there already is taken
    // while db still holds its data (a retry after a failed upgrade). The
    // room for all the upgrade leaves on the disk is there before a byte of
    // it is written.
    QString copy;
    if (keepCopy) {
        const QString kept = keptCopyOf(file, from);
        const bool taken = QFileInfo(kept).isFile() && holdsTheSameData(db, kept);
        if (const QString problem = upgradeRoomProblem(db, from, !taken, live); !problem.isEmpty()) {
            noRoom = true;
            if (error) *error = problem;
            return false;
        }
        copy = taken ? kept : keepCopyOf(db, file, from, error, shown.get(), &noRoom);
        if (copy.isEmpty()) return false;
        if (backup) *backup = copy;
    }
    // Version 0 is version 1 without its stamp: steps start at 2. Each run
    // is done once, at the first step that cannot leave it to a later one.
    std::vector<bool (*)(sqlite3*, QString*)> done;
    for (const SchemaStep& s : steps) {
        if (!ok) break;
        if (s.version <= std::max(from, 1) || s.version > target) continue;
        if (s.run && std::find(done.begin(), done.end(), s.run) == done.end() && !waitsForLater(s, steps, target)) {
            if (!s.run(db, &why)) {
                ok = false;
                break;
            }
            done.push_back(s.run);
        }
        const int rc = execAll(db, s.sql, &why);
        ok = rc == SQLITE_OK;
        // A step that does not fit the tables it finds: not the schema of its version.
        if ((rc & 0xff) == SQLITE_ERROR)
            why = QStringLiteral("数据库的结构与版本 %1 的不符（数据库引擎：%2）")
                      .arg(std::max(from, 1))
                      .arg(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    // The rows brought to the rules of the program's own schema as a start
    // and a restore bring them, in the same transaction.
    if (ok && target == schemaVersion()) ok = bringToRules(db, &why);
    if (ok)
        ok = execAll(db,
                     QStringLiteral("PRAGMA application_id = %1; PRAGMA user_version = %2")
                         .arg(kDatabaseApplicationId)
                         .arg(target)
                         .toLatin1(),
                     &why)
                == SQLITE_OK
            && execAll(db, "COMMIT", &why) == SQLITE_OK;
    if (!ok) {
        // Read before the rollback, which clears it.
        met = stepFault(db);
        noRoom = met == StepFault::DiskFull;
        if (!sqlite3_get_autocommit(db)) execAll(db, "ROLLBACK", nullptr);
        // Said with the room it needs, the copy made already, the disk first.
        if (noRoom) why = roomText(db, from, false, keepCopy, live);
        const QString failed =
            noRoom ? QStringLiteral("%1，数据库升级失败").arg(fileErrorText(ENOSPC)) : QStringLiteral("数据库升级失败");
        if (error)
            *error = copy.isEmpty() ? QStringLiteral("%1，数据库没有改变：%2").arg(failed, why)
                                    : QStringLiteral("%1，数据库没有改变（副本：%2）：%3").arg(failed, copy, why);
        return false;
    }
    // The log, which holds every page the steps changed, back into the file
    // and cut back, so that the disk keeps the file and its copy alone; a
    // reader of another desk's that holds it out leaves it to the log keeper.
    if (keepCopy) {
        sqlite3_busy_timeout(db, 2000);
        if (putLogBack(db, true) != LogState::InFile) keepLog(live);
        sqlite3_busy_timeout(db, kBusyWaitMs);
    }
    return true;
}

} // namespace rt
