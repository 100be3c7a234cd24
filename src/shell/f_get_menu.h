#pragma once
class QObject;

namespace shell {

// Stores a menu's item tree, three levels deep, as rows of menu_item (text
// path, tag, positional code: one character per level, 1-9 then A-Z, a-z,
// padded with zeros to five), replacing the rows there. Separators get no
// row. The caller commits.
void f_get_menu(QObject* menu);

} // namespace shell
