-- The club database. Money is INTEGER fen; dates are TEXT 'yyyy-MM-dd',
-- date-times TEXT 'yyyy-MM-dd HH:mm:ss'. Kept within what SQLite and
-- PostgreSQL both run.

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

-- The four receipt headings, one row.
CREATE TABLE receipt_print_setting (setting_id INTEGER PRIMARY KEY, heading_1 TEXT NOT NULL DEFAULT '', heading_2 TEXT NOT NULL DEFAULT '', heading_3 TEXT NOT NULL DEFAULT '', heading_4 TEXT NOT NULL DEFAULT '');

-- Whose database this is, and its schema version. A change to this file
-- raises the version and adds the matching step in src/runtime/schema.cpp.
PRAGMA application_id = 1129073986;
PRAGMA user_version = 2;
