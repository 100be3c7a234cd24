#include "cards/w_member_make_card_start.h"

#include "grid/kit/typed_fields.h"
#include "club/card_operations.h"
#include "cards/member_photo.h"
#include "club/card_check.h"
#include "club/card_password.h"
#include "club/desk_refusals.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/files.h"
#include "runtime/focus.h"
#include "runtime/object.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"
#include "runtime/units.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace cards {

namespace {
const QString kCardNo = QStringLiteral("会员卡号");
const QString kName = QStringLiteral("会员姓名");
const QString kType = QStringLiteral("卡类型");
const QString kState = QStringLiteral("卡状态");
const QString kPhoto = QStringLiteral("会员照片");
const QString kLevel = QStringLiteral("car_jb");

// The fields a save needs, tested in this order, with their refusals; type
// and state only when a card is issued.
const struct RequiredField {
    const char* column;
    bool issueOnly;
    const char* refusal;
} kRequiredFields[] = {
    {"会员卡号", false, "会员卡号不能为空，请填写<会员卡号>再登记!....."},
    {"会员姓名", false, "会员姓名不能为空，请填写<会员姓名>再登记!....."},
    {"卡类型", true, "卡类型不能为空，请填写<卡类型>再登记!....."},
    {"卡状态", true, "卡状态不能为空，请填写<卡状态>再登记!....."},
};
constexpr int typeRefusal = 2;
const QString kNoCardTypes = QStringLiteral("卡类型不能为空：还没有设置任何卡类型。\n"
                                            "请先按右边的“卡类型…”按钮添加卡类型，再选择卡类型登记。");
} // namespace

w_member_make_card_start::w_member_make_card_start() :
    w_member_make_card_start(QStringLiteral("w_member_make_card_start"), false)
{ }

w_member_make_card_start::w_member_make_card_start(const QString& className, bool memberRecord) :
    RecordEntryWindow(className, QStringLiteral("d_member_card_form")), memberRecord_(memberRecord)
{
    setWindowTitle(memberRecord ? QStringLiteral("会员资料") : QStringLiteral("会员卡发卡"));
    // The member record has no key of its own: Esc leaves it open.
    escCloses = !memberRecord;
    setUnitsSize(2700, 1600);
    KIT_CREATE_CONTROLS(W_MEMBER_MAKE_CARD_START_CONTROLS);
    kit::declareFields(this,
                       {{dw_1, kit::FieldKind::CardText, "会员卡号"},
                        {sle_password, kit::FieldKind::CardPassword},
                        {sle_password_again, kit::FieldKind::CardPassword}});
    if (!memberRecord) kit::declareNewCardNumber(this, dw_1, "会员卡号");
    // Tab: the form's fields, the password, save and close, then the
    // buttons beside the form.
    rt::setTabOrder({dw_1, sle_password, sle_password_again, cb_3, cb_2, cb_卡类型, cb_卡状态, cb_1, pb_1, cb_select_photo});
    frame_ = kit::decorate(this, QString(), 2700);
    st_3 = frame_.st_3;
    rt::place(dw_1, 60, 280, 1800, 1100);
    rt::place(frame_.gb_1, 30, 240, 1860, 1170);
    rt::place(cb_3, 1920, 1000, 360, 110);
    rt::place(cb_2, 1920, 1160, 360, 110);
    frame_.toBack();
    keyColumn = kCardNo;
    duplicateMessage = QStringLiteral("<会员卡号 >数据重复，请重新输入!.....");
    lastEnterColumn = memberRecord ? 19 : 23;
    if (memberRecord) {
        for (QPushButton* b : {cb_卡类型, cb_卡状态, pb_1}) b->hide();
        cb_2->setText(QStringLiteral("关闭"));
    }
    for (QLineEdit* e : {sle_password, sle_password_again}) e->setEchoMode(QLineEdit::Password);
    dw_1->onItemChanged = [this](long row, const QString& column, const QString& data) {
        if (!memberRecord_ && column.compare(kType, Qt::CaseInsensitive) == 0) typeChosen(row, data);
        return 0;
    };
    kit::refuseNumbersTyped(
        dw_1,
        {{QStringLiteral("卡面值"), QStringLiteral("卡面值")}, {QStringLiteral("卡有效次数"), QStringLiteral("有效次数")}});
    dw_1->onDoubleClicked = [this](int, int, long row, const QString& object) {
        if (object.compare(kPhoto, Qt::CaseInsensitive) == 0) choosePhoto(row);
        return 0;
    };
    connect(cb_1, &QPushButton::clicked, this, [this] { capturePhoto(); });
    connect(pb_1, &QPushButton::clicked, this, [this] { chooseReferrer(); });
    connect(cb_select_photo, &QPushButton::clicked, this, [this] { pickPhoto(); });
    // The code tables open beside the fields that take their values.
    for (auto [button, table] : {std::pair{cb_卡类型, QStringLiteral("w_card_type_weihu")},
                                 std::pair{cb_卡状态, QStringLiteral("w_card_state_weihu")}})
        connect(button, &QPushButton::clicked, this, [this, table] {
            if (rt::Window* w = rt::openWindow(table)) connect(w, &rt::Window::closed, this, [this] { readChoices(); });
        });
}

void w_member_make_card_start::onResize(int newWidth, int)
{
    kit::followWidth(frame_.p_1, frame_.r_1, frame_.gb_2, newWidth);
}

void w_member_make_card_start::open()
{
    const QString parm = rt::open_parameter().stringParm;
    editMode_ = !parm.isEmpty();
    const bool issue = !editMode_ && !memberRecord_;
    requiredColumns.clear();
    for (const RequiredField& f : kRequiredFields)
        if (issue || !f.issueOnly) requiredColumns.push_back({QString::fromUtf8(f.column), QString::fromUtf8(f.refusal)});
    readChoices();
    if (editMode_) {
        showCard(parm);
        return;
    }
    st_3->setText(QStringLiteral("会员信息录入"));
    prepareNewCard();
}

void w_member_make_card_start::showCard(const QString& cardNo)
{
    editMode_ = true;
    {
        rt::UnitOfWork read; // ended by the unit's rollback
        passwordless_ = !club::hasCardPassword(read.transaction(), cardNo);
    }
    // A card issued without a password may be given one here, typed twice;
    // a card with one changes it only through the password window.
    sle_password->clear();
    sle_password_again->clear();
    for (QWidget* c : std::initializer_list<QWidget*>{st_password, sle_password, st_password_again, sle_password_again})
        c->setVisible(passwordless_);
    st_3->setText(QStringLiteral("会员信息修改"));
    kit::retrieveGrid(dw_1, {cardNo});
    // The key stays: an edit is written back to the card it was opened
    // with. Type belongs to the card's own operations, state, uses and end
    // date to the state windows and the desks; the form never writes money.
    // An end date no desk can read is the one the desks send the operator
    // here to correct.
    const QString end = QStringLiteral("截止日期");
    const bool endUnreadable = dw_1->RowCount() == 1 && !dw_1->IsNull(1, end) && !dw_1->GetItemDateTime(1, end).isValid();
    for (const QString& c : {kCardNo, kType, kState, QStringLiteral("卡有效次数"), end})
        if (c != end || !endUnreadable) dw_1->Modify(c + QStringLiteral(".Protect=1"));
}

void w_member_make_card_start::readChoices()
{
    for (const QString& column : {kType, kState, kLevel})
        if (rt::DataCore* choices = dw_1->GetChild(column)) {
            choices->SetTransObject(rt::sqlca());
            kit::retrieveGrid(choices);
            // The form lays its lists out again with what was read.
            dw_1->Modify(column + QStringLiteral(".dddw.allowedit=no"));
            // A new club has no card types yet: the refusal says where they
            // are added.
            if (column == kType)
                for (Required& r : requiredColumns)
                    if (r.column == kType)
                        r.message =
                            choices->RowCount() > 0 ? QString::fromUtf8(kRequiredFields[typeRefusal].refusal) : kNoCardTypes;
        }
}

void w_member_make_card_start::prepareNewCard()
{
    sle_password->clear();
    sle_password_again->clear();
    dw_1->Reset();
    endFromType_ = {};
    const long row = dw_1->InsertRow(0);
    // The next new card read (or typed) goes into its number, as at open.
    dw_1->ScrollToRow(row);
    dw_1->SetColumn(kCardNo);
    dw_1->setFocus();
    if (memberRecord_) return;
    dw_1->SetItem(row, QStringLiteral("发卡日期"), rt::serverNow());
}

bool w_member_make_card_start::checkRecord()
{
    const auto refuse = [this](QLineEdit* edit, const QString& text) {
        kit::refuse(edit, {QStringLiteral("提示"), text});
        return false;
    };
    if (editMode_) {
        // A password is optional here; typed, it must be typed twice alike.
        if (!passwordless_ || (sle_password->text().isEmpty() && sle_password_again->text().isEmpty())) return true;
        if (sle_password_again->text() != sle_password->text()) return refuse(sle_password_again, club::kPasswordsDiffer);
        return true;
    }
    // A card is issued only with a number every desk's card check takes:
    // the club's set length. Cards stored before keep theirs (edit mode).
    if (club::checkCard(dw_1->GetItemString(1, kCardNo)).outcome == club::CardCheck::WrongLength) {
        kit::refuse(dw_1, 1, kCardNo, {club::kRefusalTitle, club::refusalText(club::CardCheck::WrongLength)});
        return false;
    }
    if (sle_password->text().isEmpty()) return refuse(sle_password, club::kEmptyCardPasswordRefusal);
    if (sle_password_again->text() != sle_password->text()) return refuse(sle_password_again, club::kPasswordsDiffer);
    // Issued at the moment it is saved, not when the form was opened, and
    // valid from that day: a card typed before midnight and saved after
    // counts its days from the save's.
    if (!memberRecord_) {
        const QDateTime issued = rt::serverNow();
        dw_1->SetItem(1, QStringLiteral("发卡日期"), issued);
        const QString end = QStringLiteral("截止日期");
        if (endFromType_.isValid() && dw_1->GetItemDateTime(1, end) == endFromType_)
            dw_1->SetItem(1, end, club::cardEndDate(issued.date(), typeValidDays_));
    }
    return true;
}

bool w_member_make_card_start::writeWithRecord()
{
    const QString cardNo = dw_1->GetItemString(1, kCardNo);
    if (!editMode_ && !club::writeOpeningValues(rt::sqlca(), cardNo)) return false;
    if (editMode_ && (!passwordless_ || sle_password->text().isEmpty())) return true;
    return club::setCardPassword(rt::sqlca(), cardNo, sle_password->text());
}

void w_member_make_card_start::saved()
{
    // The saved row names the captured photo now: it is that card's file,
    // no longer this window's to delete.
    capturedPath_.clear();
    if (editMode_) {
        if (passwordless_ && !sle_password->text().isEmpty()) showCard(dw_1->GetItemString(1, kCardNo));
        return;
    }
    if (memberRecord_)
        showCard(dw_1->GetItemString(1, kCardNo));
    else
        prepareNewCard();
}

void w_member_make_card_start::typeChosen(long row, const QString& type)
{
    const club::CardTypeValues v = club::lookUpCardType(type);
    dw_1->SetItem(row, QStringLiteral("卡面值"), v.faceValue);
    dw_1->SetItem(row, QStringLiteral("卡有效次数"), qlonglong(v.uses));
    endFromType_ = club::cardEndDate(rt::serverToday(), v.validDays);
    typeValidDays_ = v.validDays;
    dw_1->SetItem(row, QStringLiteral("截止日期"), endFromType_);
}

bool w_member_make_card_start::capturePhoto()
{
    dw_1->AcceptText();
    const QString cardNo = dw_1->RowCount() > 0 ? dw_1->GetItemString(1, kCardNo) : QString();
    if (cardNo.isEmpty()) {
        rt::MessageBox(windowTitle(), QStringLiteral("请选择顾客 !!!"));
        return false;
    }
    const QString photo = dw_1->GetItemString(1, kPhoto);
    // An earlier capture no longer in the form is this window's own file.
    if (!capturedPath_.isEmpty() && photo != capturedPath_) {
        QFile::remove(rt::localPath(capturedPath_));
        capturedPath_.clear();
    }
    if (!photo.isEmpty()) {
        rt::MessageBox(windowTitle(), QStringLiteral("你已经选择有照片不用拍摄了 !!!"));
        return false;
    }
    const QString path = capturePath(cardNo, rt::serverNow());
    const QString file = rt::localPath(path);
    QDir().mkpath(QFileInfo(file).absolutePath());
    // Recorded only once the picture is there: no camera, no path.
    if (!camera().capture(file) || !QFileInfo(file).isFile()) return false;
    capturedPath_ = path;
    dw_1->SetItem(1, kPhoto, path);
    return true;
}

bool w_member_make_card_start::choosePhoto(long row)
{
    if (row < 1) return false;
    const QString file = rt::dialogs().openFile(QStringLiteral("请选择图片路径"), QDir::homePath(),
                                                QStringLiteral("JPG 图片 (*.jpg);;BMP 图片 (*.bmp);;所有文件 (*)"));
    if (file.isEmpty()) return false;
    dw_1->SetItem(row, kPhoto, file);
    return true;
}

bool w_member_make_card_start::pickPhoto()
{
    const QString file = rt::openResponse(QStringLiteral("w_select_photo"), {}, this).toString();
    if (file.isEmpty()) return false;
    dw_1->SetItem(1, kPhoto, file);
    return true;
}

void w_member_make_card_start::chooseReferrer()
{
    const QVariant chosen = rt::openResponse(QStringLiteral("w_member_list"), {}, this);
    // This window may have lost its row meanwhile; a closed picker hands back nothing.
    if (chosen.isNull() || chosen.toString().isEmpty() || dw_1->GetRow() < 1) return;
    dw_1->SetItem(dw_1->GetRow(), QStringLiteral("推荐人"), chosen.toString());
}

} // namespace cards
