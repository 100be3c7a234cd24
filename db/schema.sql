-- The club database. Money is INTEGER fen; dates are TEXT 'yyyy-MM-dd',
-- date-times TEXT 'yyyy-MM-dd HH:mm:ss'. Written for SQLite
-- alone: expression indexes on datetime() and substr(), typeof() in
-- checks, strftime() defaults and the PRAGMAs that mark the file and its
-- version are SQLite's own.

-- Operators who may use the program. u_password holds a libsodium hash.
CREATE TABLE operator (
    u_id        TEXT NOT NULL PRIMARY KEY,
    u_name      TEXT,
    u_yd        TEXT,
    u_password  TEXT NOT NULL DEFAULT '',
    mdbh        TEXT,
    qx          TEXT NOT NULL DEFAULT '1'
);

-- An operator's right on each item of the main menu.
CREATE TABLE operator_right (
    u_id        TEXT NOT NULL,
    menu_name   TEXT NOT NULL DEFAULT 'm_main',
    item_name   TEXT NOT NULL,
    item_text   TEXT,
    abled       TEXT NOT NULL DEFAULT '0'
);
CREATE INDEX operator_right_user ON operator_right (u_id, item_text);

-- Four on/off switches per operator.
CREATE TABLE operator_option (
    u_id        TEXT NOT NULL,
    switch_no   INTEGER NOT NULL,
    value       TEXT NOT NULL DEFAULT '0',
    PRIMARY KEY (u_id, switch_no)
);

-- One row per logged operation.
CREATE TABLE operation_log (
    log_id          INTEGER PRIMARY KEY,
    operator_name   TEXT NOT NULL,
    operation       TEXT,
    log_time        TEXT NOT NULL DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))
);
CREATE INDEX operation_log_time ON operation_log (log_time);

-- The main menu's item tree as rows.
CREATE TABLE menu_item (
    menu_text   TEXT,
    menu_tag    TEXT,
    menu_code   TEXT
);

-- Member cards: one row per card, which is also the member's record.
-- Money columns are INTEGER fen; card_password holds a libsodium hash.
CREATE TABLE member_card (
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

-- The card types the club sells: what a new card of the type takes over.
CREATE TABLE card_type (
    type_name   TEXT NOT NULL PRIMARY KEY,
    face_value  INTEGER NOT NULL DEFAULT 0,
    valid_days  INTEGER NOT NULL DEFAULT 0,
    uses        INTEGER NOT NULL DEFAULT 0
);

-- The names of the card states.
CREATE TABLE card_state (
    state_name  TEXT NOT NULL PRIMARY KEY
);

-- Money paid onto a card (kind '存款') and taken off it (kind '取款').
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

-- Vehicle categories, a code table kept from the vehicle trade.
CREATE TABLE vehicle_category (
    category_code   TEXT NOT NULL PRIMARY KEY,
    category_name   TEXT
);

-- Settings the club's windows read, one value each (card_number_length).
CREATE TABLE club_setting (
    name    TEXT NOT NULL PRIMARY KEY,
    value   TEXT
);

-- The goods sold at the counter, with their stock. Prices in fen; the
-- discount a percentage in hundredths (10000 = none). A stock change that
-- would overflow the whole number is refused, not turned into a float.
CREATE TABLE goods (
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

-- Goods categories, a code table.
CREATE TABLE goods_type (
    编号        TEXT NOT NULL PRIMARY KEY,
    分类名称    TEXT NOT NULL UNIQUE
);

-- Goods a member can take for card points.
CREATE TABLE redeemable_goods (
    id              TEXT NOT NULL PRIMARY KEY,
    bianhao         TEXT NOT NULL UNIQUE,
    name            TEXT NOT NULL UNIQUE,
    points_needed   INTEGER NOT NULL DEFAULT 0
);

-- Discount codes and their rates.
CREATE TABLE goods_discount (
    商品折扣编号    TEXT NOT NULL PRIMARY KEY,
    商品折扣率      TEXT NOT NULL UNIQUE
);

-- Stock receipts (io '进货') and returns (io '退货'); each moved the
-- goods' stock by shu when it was booked.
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
CREATE INDEX stock_movement_day ON stock_movement (riqi, io);

-- Staff job titles, a code table: code and name, each unique.
CREATE TABLE job_title (
    职务编号    TEXT NOT NULL PRIMARY KEY,
    职务名称    TEXT NOT NULL UNIQUE
);
-- The club's settings: the points rules (four parts, one row each), the five
-- reminder entries and the receipt headings. Their rows come with the
-- database and are only updated. Points amounts are INTEGER fen.
CREATE TABLE points_setting (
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

-- Card levels (discount in percent, 100 = none) and goods units.
CREATE TABLE card_level (
    卡编号      TEXT NOT NULL PRIMARY KEY,
    卡名称      TEXT NOT NULL UNIQUE,
    discount    INTEGER NOT NULL DEFAULT 100
);
CREATE TABLE goods_unit (
    产品单位编号    TEXT NOT NULL PRIMARY KEY,
    产品单位名称    TEXT NOT NULL UNIQUE
);

-- Card operations that are not top-ups or withdrawals: rebates (the amount
-- as typed and as booked, in fen) and state changes (the new state).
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
CREATE INDEX card_operation_log_card ON card_operation_log (会员卡号, booked_at);

-- Accidents as registered at the front desk; reg_id is the form's own key.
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

-- Visitors with their consultants, members' body tests and training plans.
CREATE TABLE visitor (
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
CREATE UNIQUE INDEX body_test_member_time ON body_test (会员号, 测试时间);
CREATE TABLE training_plan (
    会员卡号    TEXT NOT NULL PRIMARY KEY,
    做计划时间  TEXT,
    训练目标    TEXT,
    计划内容    TEXT,
    教练        TEXT,
    备注        TEXT
);

-- The front desk: the count of visits a card has made and the kind of a
-- card type ('记次', '记时', '记时记次'; others are not tested at entry),
-- the locker hand tags and the visits.
ALTER TABLE member_card ADD COLUMN visit_count INTEGER NOT NULL DEFAULT 0;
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
CREATE INDEX entry_log_time ON entry_log (入场时间);

-- Sales and consumptions: a header per sale, a line per goods. Amounts are
-- fen; a line's zk is a factor (counter sale) or a percentage (consumption),
-- as the window that wrote it keeps it.
CREATE TABLE sale_header (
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
CREATE INDEX sale_line_goods ON sale_line (bianhao, b_3);

-- Reports: the period and key look-ups that the report windows make, and
-- the cashier of a sale line (the operator's u_id), by which the sales
-- summary narrows.
ALTER TABLE sale_line ADD COLUMN cashier TEXT;
CREATE INDEX sale_line_cashier ON sale_line (cashier, b_3);
CREATE INDEX member_card_issued ON member_card (发卡日期);
CREATE INDEX member_card_birthday ON member_card (substr(会员生日, 6, 5));
CREATE INDEX card_operation_log_time ON card_operation_log (booked_at);

-- Points redemption: one row per redeemed goods line of a card (jf: the
-- line's points); the stock of each redeemable goods item; the rights rows
-- are found by the menu item's name.
CREATE TABLE points_redemption (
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
CREATE INDEX operator_right_user ON operator_right (u_id, item_name);

-- How a card of a type pays at the consumption check-out: from its balance
-- ('储值卡') or in cash at its level's discount ('折扣卡').
ALTER TABLE card_type ADD COLUMN pay_kind TEXT NOT NULL DEFAULT '储值卡' CHECK (pay_kind IN ('储值卡', '折扣卡'));

-- Card points are kept like money, in hundredths of a point: the whole
-- points stored before are multiplied by 100.
UPDATE member_card SET 卡积分 = 卡积分 * 100;
UPDATE redeemable_goods SET points_needed = points_needed * 100;
UPDATE points_redemption SET jf = jf * 100;

-- The last record id ("yymmddhhmmssff") handed out by any program instance
-- on this database: the next one is claimed after it, under the write lock.
CREATE TABLE record_id_last (
    only_row    INTEGER NOT NULL PRIMARY KEY CHECK (only_row = 1),
    last_id     TEXT NOT NULL DEFAULT ''
);

-- A card type's own discount factor at the counter sale (0.85: 85% of the
-- price; null: the full price); two types may share one. The factor was
-- kept before as a goods-discount row named after the type.
ALTER TABLE card_type ADD COLUMN discount_factor REAL CHECK (discount_factor IS NULL OR (discount_factor > 0 AND discount_factor <= 1));
UPDATE card_type SET discount_factor = (SELECT CAST(trim(商品折扣率) AS REAL) FROM goods_discount WHERE 商品折扣编号 = card_type.type_name
    AND CAST(trim(商品折扣率) AS REAL) > 0 AND CAST(trim(商品折扣率) AS REAL) <= 1);

-- The check-out's receipt switch ('t': a receipt is printed), a column of
-- the receipt headings edited with them; on unless a stored club setting
-- said otherwise.
ALTER TABLE receipt_print_setting ADD COLUMN receipt_switch TEXT NOT NULL DEFAULT 't' CHECK (receipt_switch IN ('t', 'f'));
UPDATE receipt_print_setting SET receipt_switch = 'f'
    WHERE EXISTS (SELECT 1 FROM club_setting WHERE name = 'receipt_switch' AND ifnull(value, '') <> 't');
DELETE FROM club_setting WHERE name = 'receipt_switch';

-- Reports that compare datetime(column) with a period seek through an index
-- of that same expression (card ends, visits); the consumption records come
-- in their shown order (newest first) without sorting every sale.
CREATE INDEX member_card_end ON member_card (datetime(CASE WHEN 截止日期 GLOB '*[0-9]*' THEN 截止日期 END));
-- The cards whose end date datetime() cannot read (typed by hand,
-- imported), sought by the expression the expiry reminder tests: it reads
-- those with the program's own reader.
CREATE INDEX member_card_end_unread ON member_card (ifnull(datetime(CASE WHEN 截止日期 GLOB '*[0-9]*' THEN 截止日期 END), ''))
    WHERE trim(截止日期) <> '' AND ifnull(datetime(CASE WHEN 截止日期 GLOB '*[0-9]*' THEN 截止日期 END), '') = '';
CREATE INDEX visitor_visited ON visitor (datetime(CASE WHEN 访问时间 GLOB '*[0-9]*' THEN 访问时间 END));
CREATE INDEX sale_header_io_day ON sale_header (io, riqi, id);

-- The points each unit of a goods earns at the consumption check-out, in
-- hundredths of a point; null: none.
ALTER TABLE goods ADD COLUMN 单品积分 INTEGER CHECK (单品积分 > 0);

-- The goods rankings sum every sale line by goods: this index holds all
-- they read, in goods order, so they read it once and sort nothing but
-- their result.
CREATE INDEX sale_line_ranking ON sale_line (io, bianhao, shu, jia, jine, name);

-- The open visits by hand tag: a check-out frees its tag unless another
-- open visit holds it, a look-up that must not grow with the visits kept.
CREATE INDEX entry_log_open_tag ON entry_log (手牌号) WHERE 出场时间 IS NULL;

-- What each sale line was charged, decided when it is booked: a
-- consumption's lines share what it took (their sum less the header's
-- card-level discount) by largest-remainder apportionment
-- (club::apportion), a counter sale's line is charged its amount. A line's
-- day is its b_3, filled from its header for the lines booked without one.
-- The goods rankings' index holds the charged amount.
ALTER TABLE sale_line ADD COLUMN charged INTEGER NOT NULL DEFAULT 0;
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
CREATE INDEX sale_line_ranking ON sale_line (io, bianhao, shu, jia, charged, name);

-- Dates and times are stored in one form, 'yyyy-MM-dd' or 'yyyy-MM-dd
-- HH:mm:ss', which the engine's date() and datetime() give back unchanged:
-- text compares as time, and the reports compare the stored text. The
-- upgrade rewrites the other spellings the program reads; what no reader
-- takes stays, and the expiry reminder finds the unreadable end dates
-- through an index. Triggers keep every new write in that form (a blank or
-- null is no date).
-- A stored date is read by date() and datetime() only once its text has
-- the stored form's shape: a word they read as the clock ("now"), which an
-- index or its condition cannot hold, is unreadable like any other, and so
-- is year 0000, which no reader of the program's takes.
DROP INDEX member_card_end;
DROP INDEX member_card_end_unread;
DROP INDEX visitor_visited;
CREATE INDEX member_card_end ON member_card (截止日期);
CREATE INDEX member_card_end_unread ON member_card (截止日期)
    WHERE trim(截止日期) <> '' AND NOT ($stored(截止日期));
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

-- The rows of each period's date that sort among stored dates without
-- being one; a required date's empty ones (the stock movements', the
-- redemptions' and the card log's among them), and the sale lines without
-- a day.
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
    WHERE trim(发卡日期) <> '' AND NOT ($stored(发卡日期));

-- Where a period places each sale and consumption: the moment it was
-- booked, on the day its b_3 or riqi holds (they keep the day alone), or
-- that day alone where the moment is not known. The rows booked before it
-- was kept take the moment from their id, the clock reading they were made
-- with, where it falls on their day, and their day otherwise (a line
-- without a day of its own its consumption's); a row without a readable
-- day keeps none. A row written without one (imported, typed by hand) is
-- placed by its day, and so is a row whose day is changed to another.
ALTER TABLE sale_header ADD COLUMN booked_at TEXT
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
    BEGIN UPDATE sale_line SET booked_at = CASE WHEN ($stored(NEW.b_3)) THEN NEW.b_3 ELSE (SELECT h.booked_at FROM sale_header h WHERE h.id = NEW.id_2) END WHERE rowid = NEW.rowid; END;

-- One rule for where a sale stands: its place lies on its day (a place on
-- another day is refused), a row without a readable day has none, and a
-- line without a day of its own stands where its consumption does,
-- whenever either is written, in whichever order. The rows stored before
-- are brought to it.
DROP TRIGGER sale_header_placed_insert;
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
    BEGIN UPDATE sale_line SET booked_at = CASE WHEN ($stored(NEW.b_3)) THEN CASE WHEN substr(NEW.booked_at, 1, 10) IS substr(NEW.b_3, 1, 10) THEN NEW.booked_at ELSE NEW.b_3 END ELSE (SELECT h.booked_at FROM sale_header h WHERE h.id = NEW.id_2) END WHERE rowid = NEW.rowid AND booked_at IS NOT (CASE WHEN ($stored(NEW.b_3)) THEN CASE WHEN substr(NEW.booked_at, 1, 10) IS substr(NEW.b_3, 1, 10) THEN NEW.booked_at ELSE NEW.b_3 END ELSE (SELECT h.booked_at FROM sale_header h WHERE h.id = NEW.id_2) END); END;

-- A redemption and a stock movement stand where a sale does: at the
-- moment they were booked, on the day their riqi holds, or that day alone
-- where the moment is not known; a row without a readable day has no
-- place. The rows stored before take the moment their id was made with,
-- where it is a real moment on their day, and their day otherwise. A row
-- written without a moment is placed by its day, and so is one whose day
-- is changed to another. A visit, a body test and a training plan are
-- listed by their time: one without it is found with the unreadable.
ALTER TABLE points_redemption ADD COLUMN booked_at TEXT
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
    WHERE (ifnull(trim(做计划时间), '') = '' OR NOT ($stored(做计划时间)));

-- One rule for the place of a sale, a redemption and a stock movement,
-- wherever the row comes from: the time its day holds where it holds one;
-- else the moment kept for it on its day, the moment its id was made with
-- where that is a real moment on its day, or the day alone; none without a
-- readable day (a line without a day of its own stands where its
-- consumption does). A change of its day moves its place by the same rule.
-- A card without a day of issue is found with the unreadable ones. The
-- dates no period reads get their index of the unreadable too: a start
-- looks there for what it rewrites, whatever the table's size.
DROP TRIGGER sale_header_placed_insert;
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
    WHERE trim(出场时间) <> '' AND NOT ($stored(出场时间));

-- A line is placed by its own day first: the moment it stood at while its
-- day was unreadable was its consumption's, not one kept for it, and goes
-- once its day is read (a day rewritten into its stored form among them).
DROP TRIGGER sale_line_placed_update;
CREATE TRIGGER sale_line_placed_update AFTER UPDATE OF b_3, id_2, booked_at ON sale_line
    WHEN (NEW.b_3 IS NOT OLD.b_3 OR NEW.id_2 IS NOT OLD.id_2 OR NEW.booked_at IS NOT OLD.booked_at) AND NEW.booked_at IS NOT (CASE WHEN ($stored(NEW.b_3)) THEN CASE WHEN length(NEW.b_3) > 10 THEN NEW.b_3 WHEN length(NEW.booked_at) > 10 AND substr(NEW.booked_at, 1, 10) IS NEW.b_3 AND (($stored(OLD.b_3)) OR NEW.booked_at IS NOT OLD.booked_at) THEN NEW.booked_at WHEN $idread(NEW.id) AND $idday(NEW.id) IS NEW.b_3 THEN $idmoment(NEW.id) ELSE NEW.b_3 END ELSE (SELECT h.booked_at FROM sale_header h WHERE h.id = NEW.id_2) END)
    BEGIN UPDATE sale_line SET booked_at = CASE WHEN ($stored(NEW.b_3)) THEN CASE WHEN length(NEW.b_3) > 10 THEN NEW.b_3 WHEN length(NEW.booked_at) > 10 AND substr(NEW.booked_at, 1, 10) IS NEW.b_3 AND (($stored(OLD.b_3)) OR NEW.booked_at IS NOT OLD.booked_at) THEN NEW.booked_at WHEN $idread(NEW.id) AND $idday(NEW.id) IS NEW.b_3 THEN $idmoment(NEW.id) ELSE NEW.b_3 END ELSE (SELECT h.booked_at FROM sale_header h WHERE h.id = NEW.id_2) END WHERE rowid = NEW.rowid; END;

-- Whose database this is, and its schema version. A change to this file
-- raises the version and adds the matching step in src/runtime/core/schema.cpp.
PRAGMA application_id = 1129073986;
PRAGMA user_version = 32;
