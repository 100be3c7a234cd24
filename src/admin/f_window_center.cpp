/*
 * Centres through the runtime's shared routine, turning its true or false into 1 or -1.
 */
#include "admin/f_window_center.h"

#include "runtime/centring.h"

namespace admin {

int f_window_center(QWidget* w) { return rt::centreOnScreen(w, rt::Oversize::AtOne) ? 1 : -1; }

} // namespace admin
