#pragma once
// The pick lists and the small dialogs around them.
#include "grid/kit/controls.h"
#include "grid/kit/dialog_frame.h"
#include "grid/kit/picker_window.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace cards {

// Members, and customers with a card: a choice hands back the card number.
class w_consumer_ziliao_list_search : public kit::PickerWindow {
    Q_OBJECT
public:
    w_consumer_ziliao_list_search();
};

class w_member_card_ziliao_list_search : public kit::PickerWindow {
    Q_OBJECT
public:
    w_member_card_ziliao_list_search();
};

// The layout the card search dialogs share; edit is their entry field.
#define CARD_SEARCH_LAYOUT(X, edit, caption)             \
    X(QPushButton, cb_3, 1100, 200, 300, 92, "选择…", 2) \
    X(QLabel, st_1, 60, 210, 300, 80, caption, 0)        \
    X(QLabel, st_3, 60, 40, 1300, 100, "", 0)            \
    X(QLineEdit, edit, 380, 200, 700, 92, "", 1)         \
    X(QPushButton, cb_1, 700, 380, 300, 100, "确定", 3)  \
    X(QPushButton, cb_2, 1060, 380, 300, 100, "关闭", 4)
#define W_MEMBER_CARD_COUNT_SEARCH_CONTROLS(X) CARD_SEARCH_LAYOUT(X, sle_1, "会员卡号：")
#define W_CX_YUEBIAODI_CONTROLS(X) CARD_SEARCH_LAYOUT(X, sle_2, "")

// A card number typed or picked, handed to the window opened next.
class w_member_card_count_search : public rt::Window {
    Q_OBJECT
public:
    w_member_card_count_search(const QString& className, const QString& next, const QString& heading);

private:
    QString next_;
    KIT_CONTROL_MEMBERS(W_MEMBER_CARD_COUNT_SEARCH_CONTROLS)
};

// The same layout with no function beyond closing.
class w_cx_yuebiaodi : public rt::Window {
    Q_OBJECT
public:
    w_cx_yuebiaodi();

private:
    KIT_CONTROL_MEMBERS(W_CX_YUEBIAODI_CONTROLS)
};

#define W_CONSUMER_SELECT_ZILIAO_CONTROLS(X)        \
    X(QLabel, st_1, 100, 320, 300, 80, "顾客：", 0) \
    X(QLineEdit, sle_1, 420, 310, 800, 92, "", 1)   \
    X(QPushButton, cb_1, 1260, 300, 300, 104, "选择", 2)

// The dialog frame with an entry field; it has no behaviour of its own.
class w_consumer_select_ziliao : public kit::DialogFrame {
    Q_OBJECT
public:
    w_consumer_select_ziliao();

private:
    KIT_CONTROL_MEMBERS(W_CONSUMER_SELECT_ZILIAO_CONTROLS)
};

} // namespace cards
