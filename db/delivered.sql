-- Rows the database is delivered with.

-- The built-in operator: every command, no rights rows needed.
-- Its delivered password is "sys" (stored as a hash); change it after installation.
INSERT INTO operator (u_id, u_name, u_yd, u_password, mdbh, qx)
VALUES ('sys', '系统管理员', '', '$argon2id$v=19$m=65536,t=2,p=1$4kKVIiieGZ+0NNDDa86Bpg$WPz6FqScY8Z9NeAQohZY/fi6Bv5+15xeRe8qocQG5Eg', '', '1');

-- The card states.
INSERT INTO card_state (state_name) VALUES ('启用'), ('禁用'), ('挂失'), ('退卡');

-- A card number has this many characters.
INSERT INTO club_setting (name, value) VALUES ('card_number_length', '8');

-- The settings rows: points off, reminders off, empty receipt headings.
INSERT INTO points_setting (part, switch, amount, basis) VALUES
    ('pair_1', 'f', 0, NULL), ('pair_2', 'f', 0, NULL), ('value_3', NULL, 0, NULL), ('basis', NULL, NULL, '消费');
INSERT INTO reminder_setting (entry, switch, threshold) VALUES
    (1, 'f', 7), (2, 'f', 7), (3, 'f', 100), (4, 'f', NULL), (5, 'f', 10);
INSERT INTO receipt_print_setting (setting_id, title_1, title_2, title_3, title_4) VALUES (1, '', '', '', '');

-- No record id handed out yet.
INSERT INTO record_id_last (only_row, last_id) VALUES (1, '');
