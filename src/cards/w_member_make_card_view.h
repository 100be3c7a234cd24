#pragma once
// The list of member cards: find, new, edit, delete, export.
#include "grid/kit/controls.h"
#include "grid/kit/record_list_window.h"

class QPushButton;

namespace cards {

#define W_MEMBER_MAKE_CARD_VIEW_CONTROLS(X)                     \
    X(QPushButton, cb_资料, 2080, 170, 320, 100, "会员资料", 1) \
    X(QPushButton, cb_保存, 2420, 170, 320, 100, "新会员", 2)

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
    KIT_CONTROL_MEMBERS(W_MEMBER_MAKE_CARD_VIEW_CONTROLS)
};

// A list to look through (consumption records, or goods ranked): find and
// close only.
class w_member_xiaofei_log_search : public kit::RecordListWindow {
    Q_OBJECT
public:
    // dataObject: d_member_xiaofei_log (consumption records), or the goods
    // ranked by profit or by quantity sold, each under its own title.
    w_member_xiaofei_log_search(const QString& className, const QString& title = QStringLiteral("消费记录查询"),
                                const QString& dataObject = QStringLiteral("d_member_xiaofei_log"));
};

#define W_SHIXIAO_SHIJIE_CONTROLS(X) X(grid::wfc_u_dw, dw_1, 40, 40, 2000, 1200, "", 1)

// A bare window holding one grid.
class w_shixiao_shijie : public rt::Window {
    Q_OBJECT
public:
    w_shixiao_shijie();

private:
    KIT_CONTROL_MEMBERS(W_SHIXIAO_SHIJIE_CONTROLS)
};

} // namespace cards
