/*
 * Runs the exchange of a member's points for goods in three windows built on one base class, plus
 * the picker that returns a goods name. Each constructor creates its controls and hands them to
 * wireUp, which connects the card field and the lines grid to the shared methods. A card goes
 * through readCard to showCard, which keeps its number in checkedCard_. Lines are priced as they
 * are typed, changed or picked, and redeem passes them all with checkedCard_ to
 * club::redeemPoints. form_ selects where the windows differ: prompts, checks on entry and how a
 * shortage is shown.
 */
#include "frontdesk/redeem_windows.h"
#include "grid/kit/controls.h"

#include "club/amounts.h"
#include "club/card_check.h"
#include "club/desk_refusals.h"
#include "club/redemption.h"
#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/object.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"
#include "runtime/window.h"
#include "ui/uo_sle.h"
#include "grid/kit/typed_fields.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace frontdesk {

namespace {

const QString kNote = QStringLiteral("注意");
const QString kName = QStringLiteral("name");
const QString kQuantity = QStringLiteral("shu");
const QString kPoints = QStringLiteral("jf");

// Enter in a card-number field reads the card; other keys are the edit's.
class EnterReads : public QObject {
public:
    // The edit is the parent, so the filter is deleted together with the field it watches.
    EnterReads(QLineEdit* edit, RedeemWindow* w) : QObject(edit), w_(w) { edit->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        w_->readCard();
        // True stops the key here, so the edit does not handle Enter as well.
        return true;
    }

private:
    RedeemWindow* w_;
};

} // namespace

// Leaves the controls unset: a derived constructor must create them and call wireUp before the
// card or line methods are used.
RedeemWindow::RedeemWindow(const QString& className, Form form) :
    grid::w_autosize_other(className, rt::WindowType::Popup), form_(form)
{
    kit::registerDefinitions();
    setWindowTitle(QStringLiteral("积分兑现"));
}

// Must run after the controls exist. member may be null for a window without a member grid, which
// is why each use of member_ is guarded.
void RedeemWindow::wireUp(QLineEdit* card, QLineEdit* points, grid::wfc_u_dw* lines, grid::wfc_u_dw* member)
{
    card_ = card;
    points_ = points;
    lines_ = lines;
    member_ = member;
    // The points shown are the card's stored points, not an entry.
    points_->setReadOnly(true);
    new EnterReads(card_, this);
    if (member_) member_->Modify(QStringLiteral("DataWindow.ReadOnly=Yes"));
    kit::rejectWrongFormatsOf(lines_);
    kit::enterActsAsTab(lines_, [] { return 2; });
    // Prices the line on every keystroke, before the cell is accepted: at 50 points each, typing 3
    // shows 150. Text that is no positive quantity leaves the previous points standing, and an
    // unknown item counts as zero points.
    lines_->onEditChanged = [this](long row, const QString& column, const QString& text) {
        if (column != kQuantity) return 0;
        const std::optional<qint64> q = club::parseTypedQuantity(text);
        if (!q || *q <= 0) return 0;
        const rt::Money each = club::pointsPerItem(lines_->GetItemString(row, kName)).value_or(rt::Money());
        lines_->SetItem(row, kPoints, each * *q);
        return 0;
    };
    lines_->onItemChanged = [this](long row, const QString& column, const QString& data) {
        return checkItem(row, column, data);
    };
}

void RedeemWindow::refuseCard(const QString& text)
{
    // Nothing is redeemed on a card that did not pass, nor on the one shown
    // before it.
    clearCard();
    card_->clear();
    kit::refuse(card_, {kNote, text});
}

// Forgets the checked card together with what is shown of it, so the points and member on screen
// do not outlive checkedCard_. The member grid gets one blank row in place of the old data.
void RedeemWindow::clearCard()
{
    checkedCard_.clear();
    points_->clear();
    if (member_) {
        member_->Reset();
        member_->InsertRow(0);
        member_->ResetUpdate();
    }
}

void RedeemWindow::readCard()
{
    const QString typed = card_->text();
    const club::CheckedCard card = club::checkCard(typed);
    // A card that could not be read may well exist: its number stays.
    if (card.outcome == club::CardCheck::WrongLength || card.outcome == club::CardCheck::Failed) {
        // Selected, the next read replaces the number instead of adding to it.
        kit::refuse(card_, {kNote, club::refusalText(card)});
        return;
    }
    if (!card.passed()) {
        refuseCard(club::refusalText(card));
        return;
    }
    showCard(typed);
}

// Used after a passed check and again after a redemption, to show the points now stored. Without
// points the card is cleared, and a box appears only when the read reported an error.
void RedeemWindow::showCard(const QString& cardNo)
{
    QString error;
    const std::optional<rt::Money> points = club::cardPoints(cardNo, &error);
    if (!points) {
        clearCard();
        if (!error.isEmpty()) {
            kit::refuse(card_, {kNote, club::cardReadFailedText(error)});
        }
        return;
    }
    // Set only once the points have been read, so a failed read does not leave a card that redeem
    // could use.
    checkedCard_ = cardNo;
    points_->setText(points->toString());
    if (member_) kit::retrieveGrid(member_, {cardNo});
}

void RedeemWindow::wf_add_line()
{
    // Row 0 means append: the new row goes to the end and its number comes back for scrolling.
    const long row = lines_->InsertRow(0);
    lines_->ScrollToRow(row);
    lines_->SetColumn(kName);
    lines_->setFocus();
}

void RedeemWindow::deleteLine()
{
    const long row = lines_->GetRow();
    // Rows count from 1, so a smaller number means that no line is current.
    if (row < 1) return;
    if (form_ == Form::GoodsEntry
        && rt::MessageBox(kNote, QStringLiteral("是否真的删除当前行数据？"), rt::Icon::Question, rt::Buttons::YesNo, 1) != 1)
        return;
    // The lines are stored only by a redemption: a deleted line was never
    // written, and the others stay as typed.
    lines_->DeleteRow(row);
    // DeleteRow moves the line to the delete buffer; discarding it there leaves no pending
    // deletion behind.
    lines_->RowsDiscard(1, lines_->DeletedCount(), rt::Buffer::Delete);
}

// Prices a line from its stored cells, after its goods were picked. With 50 points each and
// quantity 3 the line gets 150; without a positive quantity its points stay as they were.
void RedeemWindow::pricedLine(long row)
{
    const std::optional<qint64> q = club::parseTypedQuantity(lines_->GetItemString(row, kQuantity));
    if (!q || *q <= 0) return;
    const rt::Money each = club::pointsPerItem(lines_->GetItemString(row, kName)).value_or(rt::Money());
    lines_->SetItem(row, kPoints, each * *q);
}

// Handles an accepted change of goods or quantity. Each path returns 0, so the boxes here only
// inform the operator; the redemption itself is decided by the outcome of club::redeemPoints in
// redeem.
int RedeemWindow::checkItem(long row, const QString& column, const QString& data)
{
    if (column == kName) {
        if (form_ == Form::GoodsEntry && !club::pointsPerItem(data)) {
            rt::MessageBox(QStringLiteral("提示信息"), club::kRedeemNoSuch + data + club::kRedeemNoSuchGoods);
            return 0;
        }
        // A changed item is priced again at once, so the total shown is
        // what the redemption will take.
        if (const std::optional<rt::Money> each = club::pointsPerItem(data)) {
            // The new name comes from data, but the quantity is read from the row, since only the
            // name is changing.
            const std::optional<qint64> q = club::parseTypedQuantity(lines_->GetItemString(row, kQuantity));
            if (q && *q > 0) lines_->SetItem(row, kPoints, *each * *q);
        }
        return 0;
    }
    // The other two forms get no check on quantity entry; their points were already set by
    // onEditChanged.
    if (column != kQuantity || form_ != Form::GoodsEntry) return 0;
    const std::optional<qint64> q = club::parseTypedQuantity(data);
    if (!q || *q <= 0) {
        rt::MessageBox(QStringLiteral("提示"), club::kRedeemQuantityNotPositive);
        lines_->SetColumn(kQuantity);
        return 0;
    }
    const QString name = lines_->GetItemString(row, kName);
    const std::optional<rt::Money> each = club::pointsPerItem(name);
    if (!each) {
        rt::MessageBox(QStringLiteral("提示信息"), club::kRedeemNoSuch + name + club::kRedeemNoSuchPoints);
        return 0;
    }
    // Only this line is compared with the card's points: with 200 held and 50 each, 3 pieces need
    // 150 and pass, 5 need 250 and are refused. The lines together are judged when redeem sends
    // them.
    const rt::Money linePoints = *each * *q;
    QString error;
    // With no checked card nothing is read, so error stays empty and the card counts as holding
    // zero points. Any line that costs points is then refused as short.
    const std::optional<rt::Money> held = checkedCard_.isEmpty() ? std::nullopt : club::cardPoints(checkedCard_, &error);
    if (!error.isEmpty()) {
        rt::MessageBox(kNote, club::cardReadFailedText(error));
        return 0;
    }
    if (held.value_or(rt::Money()) < linePoints) {
        refuseShortPoints();
        return 0;
    }
    lines_->SetItem(row, kPoints, linePoints);
    return 0;
}

// Goods entry empties the card field, so a card has to be entered again before redeeming; the
// other forms only show a box. redeem also comes here when redeemPoints finds no card.
void RedeemWindow::refuseShortPoints()
{
    if (form_ != Form::GoodsEntry) {
        rt::MessageBox(windowTitle(), club::kRedeemPointsShortOfLine);
        return;
    }
    card_->clear();
    kit::refuse(card_, {kNote, club::kRedeemPointsShort});
}

void RedeemWindow::pick(long row, const QString& objectName)
{
    // A double-click outside a row, or on an object that is no column of the grid, has no line to
    // fill.
    if (row < 1 || lines_->RowCount() < 1 || lines_->columnNumber(objectName) == 0) {
        rt::MessageBox(windowTitle(), club::kAddGoodsFirst);
        lines_->setFocus();
        return;
    }
    const QString name = rt::openResponse(QStringLiteral("w_redeem_goods_pick"), {}, this).toString();
    // An empty name means that nothing was chosen, and the line keeps its goods.
    if (name.isEmpty()) return;
    lines_->SetItem(row, kName, name);
    // The picked goods may cost different points, so a quantity entered earlier is priced again.
    pricedLine(row);
}

void RedeemWindow::redeem()
{
    // An empty grid ends silently here, except in goods entry, which goes on to the box for no
    // lines below.
    if (lines_->RowCount() == 0 && form_ != Form::GoodsEntry) return;
    // Takes in the text still being edited, so the last quantity typed is part of the redemption.
    // If the grid does not accept it, nothing is redeemed.
    if (lines_->AcceptText() != 1) return;
    const QString noLines = club::kRedeemNoLines;
    QList<club::RedeemLine> lines;
    // All lines are gathered before any points are taken, so one incomplete line stops the whole
    // redemption. Only a missing name or an unreadable quantity stops it here; redeemPoints
    // reports BadQuantity itself, with the same box.
    for (long row = 1; row <= lines_->RowCount(); ++row) {
        const QString name = lines_->GetItemString(row, kName);
        const std::optional<qint64> q = club::parseTypedQuantity(lines_->GetItemString(row, kQuantity));
        if (name.isEmpty() || !q) {
            rt::MessageBox(windowTitle(), noLines);
            return;
        }
        lines << club::RedeemLine{name, *q};
    }
    if (lines.isEmpty()) {
        rt::MessageBox(windowTitle(), noLines);
        return;
    }
    // Redeemed on the card that passed the check, and only while the field
    // still shows it.
    if (!kit::checkedCardShown(card_, checkedCard_)) return;
    // The checked number is passed, not the field's text, and all lines go in a single call.
    const club::RedeemResult r = club::redeemPoints(checkedCard_, lines);
    // Every outcome but Redeemed returns from within the switch, so the lines stay in the grid to
    // be corrected and tried again.
    switch (r.outcome) {
    case club::Redeem::NoLines:
    case club::Redeem::BadQuantity: rt::MessageBox(windowTitle(), noLines); return;
    case club::Redeem::UnknownGoods:
        rt::MessageBox(QStringLiteral("提示信息"), club::kRedeemNoSuch + r.goods + club::kRedeemNoSuchGoods);
        return;
    case club::Redeem::NoCard:
    case club::Redeem::NotEnoughPoints: refuseShortPoints(); return;
    case club::Redeem::TooLarge: rt::MessageBox(windowTitle(), club::kRedeemTooLarge); return;
    case club::Redeem::Failed:
        rt::MessageBox(QStringLiteral("数据"),
                       club::kRedeemFailed + (r.error.isEmpty() ? QString() : QStringLiteral("\n") + r.error));
        return;
    case club::Redeem::Redeemed: break;
    }
    if (form_ == Form::GoodsEntry) rt::MessageBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    // Redeemed lines leave the grid: a second press cannot take them again.
    lines_->Reset();
    // Reads the card anew, so the points field shows what is stored after the redemption. The box
    // below uses the balance that redeemPoints returned.
    showCard(checkedCard_);
    rt::MessageBox(windowTitle(),
                   QStringLiteral("兑换成功，现在卡内积分为： ") + r.balance.toString() + QStringLiteral(" 分"));
    // The next member's card read replaces the number.
    card_->setFocus();
    card_->selectAll();
}

// ---- w_dj_oup1 --------------------------------------------------------------

w_dj_oup1::w_dj_oup1() : RedeemWindow(QStringLiteral("w_dj_oup1"), Form::Full)
{
    // Named after the button that opens it, apart from the short form.
    setWindowTitle(QStringLiteral("会员兑现"));
    setUnitsSize(3250, 1900);
    KIT_CREATE_CONTROLS(W_DJ_OUP1_CONTROLS);
    kit::declareFields(this, {{sle_1, kit::FieldKind::CardNumber}});
    dw_2->SetDataObject(QStringLiteral("d_redeem_member_card"));
    dw_1->SetDataObject(QStringLiteral("d_redeem_lines"));
    // Lowered so that the group boxes lie behind the controls and do not cover them.
    gb_1->lower();
    gb_2->lower();
    wireUp(sle_1, em_1, dw_1, dw_2);
    // Enter in these fields also runs readCard, which takes the number from sle_1 and not from the
    // field where Enter was pressed.
    for (QLineEdit* e : {sle_2, sle_3, sle_4}) new EnterReads(e, this);
    // The picker is reached only by double-clicking a line; pick itself sorts out clicks that hit
    // no line.
    dw_1->onDoubleClicked = [this](int, int, long row, const QString& object) {
        pick(row, object);
        return 0;
    };
    connect(cb_2, &QPushButton::clicked, this, [this] { readCard(); });
    connect(cb_5, &QPushButton::clicked, this, [this] { wf_add_line(); });
    connect(cb_6, &QPushButton::clicked, this, [this] { wf_add_line(); });
    connect(cb_7, &QPushButton::clicked, this, [this] { redeem(); });
    connect(cb_8, &QPushButton::clicked, this, [this] { closeWindow(); });
}

void w_dj_oup1::open()
{
    grid::w_autosize_other::open();
    // Besides emptying the card's state, this gives the member grid its blank first row.
    clearCard();
    sle_1->setFocus();
}

// ---- w_dj_oup -----------------------------------------------------------------

w_dj_oup::w_dj_oup() : RedeemWindow(QStringLiteral("w_dj_oup"), Form::Short)
{
    setUnitsSize(2560, 1700);
    KIT_CREATE_CONTROLS(W_DJ_OUP_CONTROLS);
    kit::declareFields(this, {{sle_1, kit::FieldKind::CardNumber}});
    dw_1->SetDataObject(QStringLiteral("d_redeem_lines"));
    gb_1->lower();
    gb_2->lower();
    wireUp(sle_1, em_1, dw_1, nullptr);
    connect(cb_2, &QPushButton::clicked, this, [this] { readCard(); });
    connect(cb_6, &QPushButton::clicked, this, [this] { wf_add_line(); });
    connect(cb_5, &QPushButton::clicked, this, [this] { deleteLine(); });
    connect(cb_7, &QPushButton::clicked, this, [this] { redeem(); });
    connect(cb_8, &QPushButton::clicked, this, [this] { closeWindow(); });
    connect(cb_9, &QPushButton::clicked, this, [] { rt::openWindow(QStringLiteral("w_dj_oup1")); });
    connect(cb_10, &QPushButton::clicked, this, [] { rt::openWindow(QStringLiteral("w_member_card_goods_duixian")); });
}

void w_dj_oup::open()
{
    grid::w_autosize_other::open();
    sle_1->setFocus();
}

// ---- w_member_card_goods_duixian -------------------------------------------------

w_member_card_goods_duixian::w_member_card_goods_duixian() :
    RedeemWindow(QStringLiteral("w_member_card_goods_duixian"), Form::GoodsEntry)
{
    setWindowTitle(QStringLiteral("逐项兑现"));
    setUnitsSize(2880, 1900);
    KIT_CREATE_CONTROLS(W_MEMBER_CARD_GOODS_DUIXIAN_CONTROLS);
    kit::declareFields(this, {{sle_1, kit::FieldKind::CardNumber}});
    dw_1->SetDataObject(QStringLiteral("d_redeem_member_card"));
    dw_2->SetDataObject(QStringLiteral("d_redeem_lines"));
    for (QGroupBox* g : {gb_1, gb_2, gb_3}) g->lower();
    wireUp(sle_1, em_1, dw_2, dw_1);
    connect(cb_1, &QPushButton::clicked, this, [this] { wf_add_line(); });
    connect(cb_4, &QPushButton::clicked, this, [this] { deleteLine(); });
    connect(cb_3, &QPushButton::clicked, this, [this] { redeem(); });
    connect(cb_2, &QPushButton::clicked, this, [this] { closeWindow(); });
}

void w_member_card_goods_duixian::open()
{
    grid::w_autosize_other::open();
    // The opener may pass a card number. With one, only the member grid is filled: checkedCard_
    // and the points field stay empty until a card is read.
    const QString cardNo = rt::open_parameter().stringParm;
    if (cardNo.isEmpty()) {
        clearCard();
        st_3->setText(QStringLiteral("积分兑现添加"));
    } else {
        // Shown only: a redemption still needs the card read.
        kit::retrieveGrid(dw_1, {cardNo});
        st_3->setText(QStringLiteral("积分兑现修改"));
    }
    sle_1->setFocus();
}

// Lists the goods that can be redeemed. returnColumn makes the name the picker's result, which
// RedeemWindow::pick receives as a string and writes into the line.
w_redeem_goods_pick::w_redeem_goods_pick() :
    PickerWindow(QStringLiteral("w_redeem_goods_pick"), QStringLiteral("兑换商品选择"),
                 QStringLiteral("d_redeem_goods_pick"))
{
    returnColumn = QStringLiteral("name");
    centred = true;
}

} // namespace frontdesk
