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
    // cb_保存: the member record form for a new member.
    Q_INVOKABLE void newMemberRecord();

private:
    void openMemberRecord(const QString& cardNo);
    QPushButton* cb_保存;
    QPushButton* cb_资料;
};

// A list of card money rows to look through: find and close only.
class w_member_xiaofei_log_search : public kit::RecordListWindow {
    Q_OBJECT
public:
    explicit w_member_xiaofei_log_search(const QString& className);
};

// A bare window holding one grid.
class w_shixiao_shijie : public rt::Window {
    Q_OBJECT
public:
    w_shixiao_shijie();
};

} // namespace cards
