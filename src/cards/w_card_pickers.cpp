/*
 * Holds the small windows that find or ask for a member card. The two pickers differ from their
 * base in list, title and returned column. The count search takes a card number, typed or fetched
 * from a picker, and hands it to the window named when it was constructed, so one class can lead
 * to different tasks.
 */
#include "cards/w_card_pickers.h"

#include "grid/kit/typed_fields.h"
#include "runtime/object.h"
#include "runtime/units.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace cards {

namespace {
const QString kCardNo = QStringLiteral("会员卡号");
}

w_consumer_ziliao_list_search::w_consumer_ziliao_list_search() :
    PickerWindow(QStringLiteral("w_consumer_ziliao_list_search"), QStringLiteral("会员选择"),
                 QStringLiteral("d_member_pick_list"))
{
    // The column name must match one in the list, as it names the value handed back for the picked
    // row.
    returnColumn = kCardNo;
}

w_member_card_ziliao_list_search::w_member_card_ziliao_list_search() :
    PickerWindow(QStringLiteral("w_member_card_ziliao_list_search"), QStringLiteral("顾客选择"),
                 QStringLiteral("d_customer_pick_list"))
{
    returnColumn = kCardNo;
    centred = true;
}

w_member_card_count_search::w_member_card_count_search(const QString& className, const QString& next,
                                                       const QString& heading) :
    rt::Window(className, rt::WindowType::Popup),
    next_(next)
{
    setWindowTitle(heading);
    setUnitsSize(1500, 560);
    KIT_CREATE_CONTROLS(W_MEMBER_CARD_COUNT_SEARCH_CONTROLS);
    // The card number is handed on as typed or read: the next window checks it.
    kit::declareFields(this, {{sle_1, kit::FieldKind::CardText}});
    st_3->setText(heading);
    connect(cb_3, &QPushButton::clicked, this, [this] {
        // The picker gets the text typed so far and the call waits for its answer. A null or empty
        // answer means nothing was picked, and the typed number stays.
        const QVariant picked = rt::openResponse(QStringLiteral("w_member_card_ziliao_list_search"), sle_1->text(), this);
        if (!picked.isNull() && !picked.toString().isEmpty()) sle_1->setText(picked.toString());
    });
    connect(cb_1, &QPushButton::clicked, this, [this] {
        const QString card = sle_1->text(); // as typed: the next window checks it
        // Card and target are copied to locals before closeWindow(), so opening the next window
        // does not depend on this one still existing.
        const QString next = next_;
        closeWindow();
        rt::openWindow(next, card);
    });
    connect(cb_2, &QPushButton::clicked, this, [this] { closeWindow(); });
}

w_cx_yuebiaodi::w_cx_yuebiaodi() : rt::Window(QStringLiteral("w_cx_yuebiaodi"), rt::WindowType::Popup)
{
    setUnitsSize(1500, 560);
    KIT_CREATE_CONTROLS(W_CX_YUEBIAODI_CONTROLS);
    // Closing is the one action connected here.
    connect(cb_2, &QPushButton::clicked, this, [this] { closeWindow(); });
}

w_consumer_select_ziliao::w_consumer_select_ziliao() :
    DialogFrame(QStringLiteral("w_consumer_select_ziliao"), QStringLiteral("顾客选择"), QStringLiteral("顾客选择"), 2000,
                800)
{
    KIT_CREATE_CONTROLS(W_CONSUMER_SELECT_ZILIAO_CONTROLS);
    cb_3->setText(QStringLiteral("确定(F5)"));
    cb_2->setText(QStringLiteral("关闭(Esc)"));
    rt::place(cb_3, 1000, 520, 360, 110);
    rt::place(cb_2, 1420, 520, 360, 110);
    rt::place(gb_1, 60, 260, 1880, 200);
    useFrameKeys();
    finishFrame();
}

} // namespace cards
