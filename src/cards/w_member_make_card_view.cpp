/*
 * Shows the member cards as a list and leads on to the forms that change them. The constructor
 * gives the base list its entry window and key column, then adds two buttons for the member record
 * form. Both go through openMemberRecord, with a card number or an empty string.
 */
#include "cards/w_member_make_card_view.h"

#include "grid/wfc_u_dw.h"

#include <QPushButton>

namespace cards {

w_member_make_card_view::w_member_make_card_view() :
    RecordListWindow(QStringLiteral("w_member_make_card_view"), QStringLiteral("会员卡发卡"),
                     QStringLiteral("d_member_card_list"))
{
    entryWindow = QStringLiteral("w_member_make_card_start");
    keyColumn = QStringLiteral("会员卡号");
    cb_1->setText(QStringLiteral("发新卡"));
    KIT_CREATE_CONTROLS(W_MEMBER_MAKE_CARD_VIEW_CONTROLS);
    connect(cb_资料, &QPushButton::clicked, this, [this] { editMemberRecord(); });
    connect(cb_保存, &QPushButton::clicked, this, [this] { newMemberRecord(); });
}

void w_member_make_card_view::editMemberRecord()
{
    // An edit still open in the grid is taken over first. Without a current row the number stays
    // empty, and the form then opens for a new member.
    dw_1->AcceptText();
    const long row = dw_1->GetRow();
    openMemberRecord(row > 0 ? dw_1->GetItemString(row, keyColumn) : QString());
}

void w_member_make_card_view::newMemberRecord() { openMemberRecord(QString()); }

void w_member_make_card_view::openMemberRecord(const QString& cardNo)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_member_make_card"), cardNo);
    // Closing reloads whether or not anything was saved; with this as context, the connection ends
    // with the list.
    if (w) connect(w, &rt::Window::closed, this, [this] { reload(); });
}

w_member_xiaofei_log_search::w_member_xiaofei_log_search(const QString& className, const QString& title,
                                                         const QString& dataObject) :
    RecordListWindow(className, title, dataObject)
{
    // Viewing only: nothing here adds, edits, deletes or exports.
    for (QPushButton* b : {cb_1, cb_修改, cb_删除, cb_导入excel}) b->hide();
}

w_shixiao_shijie::w_shixiao_shijie() : rt::Window(QStringLiteral("w_shixiao_shijie"), rt::WindowType::Popup)
{
    KIT_CREATE_CONTROLS(W_SHIXIAO_SHIJIE_CONTROLS);
    setUnitsSize(2080, 1280);
}

} // namespace cards
