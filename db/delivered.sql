-- Rows the database is delivered with.

-- The built-in operator: every command, no rights rows needed.
-- Its delivered password is "sys" (stored as a hash); change it after installation.
INSERT INTO operator (u_id, u_name, u_yd, u_password, mdbh, qx)
VALUES ('sys', '系统管理员', '', '$argon2id$v=19$m=65536,t=2,p=1$4kKVIiieGZ+0NNDDa86Bpg$WPz6FqScY8Z9NeAQohZY/fi6Bv5+15xeRe8qocQG5Eg', '', '1');

-- The receipt headings, empty until the club sets them.
INSERT INTO receipt_print_setting (setting_id) VALUES (1);
