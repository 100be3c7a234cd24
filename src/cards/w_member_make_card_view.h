#pragma once
// The list of member cards: find, new, edit, delete, export.
#include "grid/kit/record_list_window.h"

namespace cards {

class w_member_make_card_view : public kit::RecordListWindow {
    Q_OBJECT
public:
    w_member_make_card_view();
};

} // namespace cards
