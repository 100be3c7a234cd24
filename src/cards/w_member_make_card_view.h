#pragma once
// The list of member cards: find, new, edit, delete, export.
#include "grid/kit/record_list_window.h"

class QPushButton;

namespace cards {

class w_member_make_card_view : public kit::RecordListWindow {
    Q_OBJECT
public:
    w_member_make_card_view();
    // cb_资料: the member record form on the current card (a new member
    // without one).
    Q_INVOKABLE void editMemberRecord();

private:
    QPushButton* cb_资料;
};

} // namespace cards
