#pragma once
// The card issue and edit form: a new card without a parameter, the card
// of the given number otherwise. A new card takes its password, typed
// twice (sle_password, sle_password_again, masked), stored as a hash with
// the card; an edit leaves the password to the password windows, but gives
// a card issued without one its first password the same way. The edit
// changes neither type, state, uses, end date nor money.
#include "grid/kit/controls.h"
#include "grid/kit/dialog_frame.h"
#include "grid/kit/forms.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace cards {

#define W_MEMBER_MAKE_CARD_START_CONTROLS(X)                            \
    X(QPushButton, cb_卡类型, 1920, 380, 300, 84, "卡类型…", 3)         \
    X(QPushButton, cb_卡状态, 1920, 470, 300, 84, "卡状态…", 4)         \
    X(QPushButton, cb_1, 1920, 620, 300, 84, "拍照", 5)                 \
    X(QPushButton, pb_1, 1920, 710, 300, 84, "推荐人…", 6)              \
    X(QPushButton, cb_select_photo, 1920, 800, 300, 84, "选照片…", 7)   \
    X(QLabel, st_password, 60, 1450, 260, 80, "卡密码：", 0)            \
    X(QLineEdit, sle_password, 330, 1440, 470, 92, "", 1)               \
    X(QLabel, st_password_again, 810, 1450, 390, 80, "确认卡密码：", 0) \
    X(QLineEdit, sle_password_again, 1210, 1440, 500, 92, "", 2)

class w_member_make_card_start : public kit::RecordEntryWindow {
    Q_OBJECT
public:
    w_member_make_card_start();
    void open() override;
    void onResize(int newWidth, int newHeight) override;
    // cb_1: a photo from the camera; double-click on 会员照片: a file.
    Q_INVOKABLE bool capturePhoto();
    Q_INVOKABLE bool choosePhoto(long row);
    // cb_select_photo: a photo from the photo picker.
    Q_INVOKABLE bool pickPhoto();
    // pb_1: the referrer from the member picker.
    Q_INVOKABLE void chooseReferrer();

protected:
    // The member record form: this form without the card issue's extras
    // (no card code tables, referrer or type look-up, no values of a new
    // card); after a new record is saved it goes on editing that record.
    w_member_make_card_start(const QString& className, bool memberRecord);
    bool checkRecord() override;
    bool writeWithRecord() override;
    void saved() override;

private:
    // Edit mode on the card with this number.
    void showCard(const QString& cardNo);
    const bool memberRecord_ = false;
    // A fresh card issued at the database's time; its saved row takes the
    // club's opening values (club::writeOpeningValues).
    void prepareNewCard();
    void typeChosen(long row, const QString& type);
    // The end date the chosen type gave and its valid days: counted again
    // from the day of issue at the save, unless typed over since.
    QDateTime endFromType_;
    qint64 typeValidDays_ = 0;
    // The card types and states offered, read again after their tables
    // were edited.
    void readChoices();
    bool editMode_ = false;
    // The edited card has no password: the password fields are offered.
    bool passwordless_ = false;
    // The last photo this window captured: the only file it may delete.
    QString capturedPath_;

    KIT_CONTROL_MEMBERS(W_MEMBER_MAKE_CARD_START_CONTROLS)
    // The dialog frame's band with the heading st_3, picture and boxes.
    kit::FrameDecoration frame_;
    QLabel* st_3;
};

class w_member_make_card : public w_member_make_card_start {
    Q_OBJECT
public:
    w_member_make_card() : w_member_make_card_start(QStringLiteral("w_member_make_card"), true) { }
};

} // namespace cards
