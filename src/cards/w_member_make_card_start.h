#pragma once
// The card issue and edit form: a new card without a parameter, the card
// of the given number otherwise.
#include "grid/kit/controls.h"
#include "grid/kit/forms.h"

class QLabel;
class QPushButton;

namespace cards {

#define W_MEMBER_MAKE_CARD_START_CONTROLS(X)                        \
    X(QLabel, st_3, 60, 40, 1600, 110, "", 0)                       \
    X(QPushButton, cb_卡类型, 1920, 320, 300, 84, "卡类型…", 0)     \
    X(QPushButton, cb_卡状态, 1920, 410, 300, 84, "卡状态…", 0)

class w_member_make_card_start : public kit::RecordEntryWindow {
    Q_OBJECT
public:
    w_member_make_card_start();
    void open() override;

protected:
    void saved() override;

private:
    // A fresh card: balance 0, issued at the database's time.
    void prepareNewCard();
    void typeChosen(long row, const QString& type);
    bool editMode_ = false;

    KIT_CONTROL_MEMBERS(W_MEMBER_MAKE_CARD_START_CONTROLS)
};

} // namespace cards
