#pragma once
class QObject;

namespace shell {

// Stores a menu's item tree, three levels deep, as rows of menu_item (text
// path, tag, positional code), replacing the rows there. Separators get no
// row. The caller commits.
void f_get_menu(QObject* menu);

} // namespace shell
