#include "frontdesk/sale_window.h"

#include "club/amounts.h"
#include "club/card_check.h"
#include "club/consumption.h"
#include "club/counter_sale_refusals.h"
#include "club/desk_refusals.h"
#include "frontdesk/desk_lines.h"
#include "grid/kit/amount_refusals.h"
#include "frontdesk/goods_lookup.h"
#include "frontdesk/sale_receipt.h"
#include "frontdesk/unpaid_lines.h"
#include "frontdesk/w_find_cp.h"
#include "grid/kit/controls.h"
#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/kit/scan_reader.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/core/globals.h"
#include "runtime/object.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"
#include "ui/uo_sle.h"
#include "grid/kit/typed_fields.h"

#include <QApplication>
#include <QButtonGroup>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace frontdesk {

namespace {
const QString kRemind = QStringLiteral("提醒");
const QString kNote = QStringLiteral("注意");
const QString kNoGoods = club::refusalText(club::Checkout::NoLines);
const QString kNoQuantity = club::refusalText(club::Checkout::LineIncomplete);

// An amount as the edits show it: two decimals, no separators.
QString plainText(rt::Money m) { return m.toString(); }

// An edit's amount; empty or not a number reads as 0.
rt::Money amountOf(const QLineEdit* edit) { return rt::Money::parse(edit->text()).value_or(rt::Money()); }

struct LineValues {
    std::optional<qint64> quantity;
    std::optional<rt::Money> price;
    std::optional<club::Discount> discount;
};

LineValues lineValues(const grid::wfc_u_dw* dw, long row)
{
    LineValues v;
    // Read whole, not through a double: a quantity near the 64-bit top must
    // not wrap.
    if (!dw->IsNull(row, QStringLiteral("shu"))) v.quantity = dw->GetItem(row, QStringLiteral("shu")).toLongLong();
    if (!dw->IsNull(row, QStringLiteral("jia"))) v.price = dw->GetItemDecimal(row, QStringLiteral("jia"));
    v.discount = shownDiscount(dw, row);
    return v;
}

void writeAmounts(grid::wfc_u_dw* dw, long row, const LineValues& v)
{
    const club::LineAmounts a = club::lineAmounts(v.quantity, v.price, v.discount);
    dw->SetItem(row, QStringLiteral("jine"), a.jine);
    dw->SetItem(row, QStringLiteral("zk_jine"), a.zkJine);
}

} // namespace

SaleWindow::SaleWindow(const QString& className, const QString& title) :
    grid::w_autosize_other(className, rt::WindowType::Popup)
{
    setWindowTitle(title);
    // Its own close drops lines not checked out unasked.
    closeWithoutQuestion();
    setUnitsSize(3160, 1760);
    kit::registerDefinitions();
    KIT_CREATE_CONTROLS(SALE_WINDOW_CONTROLS);
    kit::declareFields(this, {{sle_1, kit::FieldKind::CardNumber}, {sle_3, kit::FieldKind::Amount}});
    for (QGroupBox* g : {gb_1, gb_2, gb_3, gb_4}) g->lower();
    r_1->lower();
    dw_3->hide();
    cb_3->hide();
    dw_1->SetDataObject(QStringLiteral("d_sale_lines"));
    dw_2->SetDataObject(QStringLiteral("d_sale_member"));
    dw_3->SetDataObject(QStringLiteral("d_sale_header"));
    refuseQuantitiesAsTyped(dw_1);
    buyer_ = new QButtonGroup(this);
    buyer_->addButton(rb_4);
    buyer_->addButton(rb_3);
    payment_ = new QButtonGroup(this);
    payment_->addButton(rb_2);
    payment_->addButton(rb_1);

    connect(rb_4, &QRadioButton::clicked, this, [this] { chooseMember(); });
    connect(rb_3, &QRadioButton::clicked, this, [this] { chooseWalkIn(); });
    for (QLineEdit* e : {sle_1, sle_2, sle_4}) connect(e, &QLineEdit::returnPressed, this, [this] { checkCard(); });
    connect(cb_2, &QPushButton::clicked, this, [this] { checkCard(); });
    // The card number emptied: the next buyer may be a walk-in.
    connect(sle_1, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text.isEmpty()) forgetCard();
    });
    connect(cb_6, &QPushButton::clicked, this, [this] {
        wf_new_sale();
        wf_add_line();
    });
    connect(cb_3, &QPushButton::clicked, this, [this] { silentTotal(); });
    connect(cb_7, &QPushButton::clicked, this, [this] { total(); });
    connect(cb_5, &QPushButton::clicked, this, [this] { deleteLine(); });
    connect(cb_8, &QPushButton::clicked, this, [this] { closeWindow(); });
    connect(cb_1, &QPushButton::clicked, this, [this] { checkOut(); });
    connect(sle_3, &QLineEdit::returnPressed, this, [this] { showChange(); });
    sle_4->installEventFilter(this);

    dw_1->onDoubleClicked = [this](int, int, long row, const QString& object) {
        pickGoods(row, object);
        return 0;
    };
    // The line follows its quantity and price at once; the item is not yet
    // written when the event runs, so the new text stands in for it.
    dw_1->onItemChanged = [this](long row, const QString& column, const QString& data) {
        if (row >= 1 && (column == QLatin1String("shu") || column == QLatin1String("jia"))) {
            // A refused value leaves the line its amounts.
            if (refusedAsTyped(column, data)) return 1;
            LineValues v = lineValues(dw_1, row);
            if (column == QLatin1String("shu"))
                v.quantity = club::parseTypedQuantity(data, club::AmountSign::NotNegative);
            else
                v.price = club::parseTypedAmount(data, club::AmountSign::NotNegative);
            writeAmounts(dw_1, row, v);
        }
        silentTotal();
        return 0;
    };
    // A line without goods takes them by Enter: the goods of the code typed
    // or scanned on it, or from the lookup. On a line with goods Enter puts
    // the value typed into the line and brings the cursor back to its code,
    // where the next scan starts a line of its own: a scanner's Enter never
    // leads into a quantity or a price.
    dw_1->onProcessEnter = [this] {
        const long row = dw_1->GetRow();
        if (row < 1) return 1;
        if (!lineHasGoods(row)) {
            enterCode(row);
            return 1;
        }
        if (dw_1->AcceptText() == 1) toLineCode(row);
        return 1;
    };
    if (QWidget* view = dw_1->focusProxy()) view->installEventFilter(this);
    // Scans sell; the card number keeps its reads (kit/typed_fields).
    auto* scans = new kit::ScanReader(this, [this](const QString& code) { return sellScanned(code); });
    // The cursor stays in the card number after its check: goods scanned
    // there are sold to that card, which stays; another card read replaces it.
    scans->sellGoodsReadIn(sle_1, [this](const QString& code) {
        return !is_card_no.isEmpty() && sle_1->text() == is_card_no && goodsNotCard(code);
    });
    // Typing a new amount received lets the buyer kind change again; a
    // scan's keys there do not.
    scans->whenTyped(sle_3, [this] { rb_3->setEnabled(true); });
}

SaleWindow::~SaleWindow() = default;

bool SaleWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Keys reach the lines' view itself only when no cell is being edited.
    if (event->type() == QEvent::KeyPress && watched == dw_1->focusProxy()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        long row = dw_1->GetRow();
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        const bool printable = kit::isCodeKey(key);
        // A code typed or scanned where a line with goods takes no input
        // (its code) is the next goods: it starts a line of its own, as
        // 新增 does, and never reaches the billed line.
        if (row >= 1 && lineHasGoods(row) && !dw_1->editWidget() && printable) {
            wf_new_sale();
            wf_add_line();
            row = dw_1->GetRow();
        }
        // A code typed or scanned on a line without goods gathers on the
        // line until Enter, in this window: no key goes astray meanwhile.
        if (row >= 1 && !lineHasGoods(row) && plain) {
            QString code = replaceCode_ ? QString() : dw_1->GetItemString(row, QStringLiteral("bianhao"));
            if (key->key() == Qt::Key_Backspace) {
                code.chop(1);
            } else if (printable) {
                code += key->text();
            } else {
                return grid::w_autosize_other::eventFilter(watched, event);
            }
            replaceCode_ = false;
            dw_1->SetItem(row, QStringLiteral("bianhao"), code);
            return true;
        }
    }
    // The focus coming back when a box closes (the window active again) is
    // not the operator entering the edit: checking then would raise the
    // same box again at every close, for ever.
    if (watched == sle_4 && event->type() == QEvent::FocusIn && !sle_2->text().isEmpty()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) showChange(false);
    }
    return grid::w_autosize_other::eventFilter(watched, event);
}

void SaleWindow::open()
{
    grid::w_autosize_other::open();
    dw_2->Reset();
    dw_2->InsertRow(0);
    dw_2->Modify(QStringLiteral("DataWindow.ReadOnly=Yes"));
    dw_3->Modify(QStringLiteral("DataWindow.ReadOnly=Yes"));
    rb_4->setChecked(true);
    chooseMember();
    // A card read straight after opening goes into the card number.
    sle_1->setFocus();
    // Opened for a member (the entry desk's member just checked in).
    const QString card = rt::open_parameter().stringParm;
    if (!card.isEmpty()) {
        sle_1->setText(card);
        sle_1->selectAll();
        checkCard();
    }
}

bool SaleWindow::memberBuyer() const { return rb_4->isChecked(); }

QString SaleWindow::cardType() const
{
    const long row = dw_2->GetRow() >= 1 ? dw_2->GetRow() : 1;
    return dw_2->RowCount() >= row ? dw_2->GetItemString(row, QStringLiteral("卡类型")) : QString();
}

void SaleWindow::chooseMember()
{
    rb_4->setChecked(true);
    sle_1->setEnabled(true);
    rb_2->setEnabled(true);
    rb_2->setChecked(true);
    // A member pays from the card; cash is for walk-in buyers only.
    rb_1->setEnabled(false);
}

void SaleWindow::chooseWalkIn()
{
    rb_3->setChecked(true);
    sle_1->setEnabled(false);
    rb_1->setEnabled(true);
    rb_1->setChecked(true);
    rb_2->setEnabled(false);
}

void SaleWindow::retrieveMember(const QString& cardNo) { kit::retrieveGrid(dw_2, {cardNo}); }

void SaleWindow::forgetCard()
{
    is_card_no.clear();
    dw_2->Reset();
    dw_2->InsertRow(0);
    rb_3->setEnabled(true);
}

bool SaleWindow::checkCard()
{
    if (rb_3->isChecked()) {
        rt::MessageBox(kRemind, club::kSaleWalkInChosen);
        return false;
    }
    const QString no = sle_1->text();
    const RefusedCell refused = dropRefusedText(dw_1);
    const HeldLines held = heldLines();
    if (!lookUpOverHeldLines(windowTitle(), held, no, HeldLinesGo::Moved)) {
        // Kept: the card they are for stays in its field, ready to be
        // replaced by the next read; a value refused in a line is typed
        // again where it was.
        sle_1->setText(held.card);
        if (refused.row > 0)
            backToRefusedCell(dw_1, refused);
        else
            kit::refusedIn(sle_1);
        return false;
    }
    const club::CheckedCard card = club::checkCard(no);
    if (!card.passed()) {
        // Refused after the question about the lines: the desk is as it was
        // before it, the lines' card checked and in its field. Else only an
        // unknown number is taken out of the edit; another stays selected,
        // so that the next read replaces it.
        if (cardLookUp(held, no) == CardLookUp::Ask)
            sle_1->setText(held.card);
        else if (card.outcome == club::CardCheck::NotFound)
            sle_1->clear();
        kit::refuse(sle_1, {kNote, club::refusalText(card, club::Desk::CounterSale)});
        return false;
    }
    is_card_no = no;
    rb_3->setEnabled(false);
    retrieveMember(is_card_no);
    priceLines();
    return true;
}

HeldLines SaleWindow::heldLines() const
{
    // The lines' buyer: none for a walk-in's.
    HeldLines held;
    for (long row = 1; row <= dw_1->RowCount(); ++row) {
        if (dw_1->GetItemString(row, QStringLiteral("bianhao")).trimmed().isEmpty()) continue;
        ++held.lines;
        if (!dw_1->IsNull(row, QStringLiteral("jine"))) held.amount += dw_1->GetItemDecimal(row, QStringLiteral("jine"));
        if (held.card.isEmpty()) {
            held.card = dw_1->GetItemString(row, QStringLiteral("b_1"));
            held.member = dw_1->GetItemString(row, QStringLiteral("b_2"));
        }
    }
    return held;
}

void SaleWindow::priceLines()
{
    if (dw_1->RowCount() < 1) return;
    club::SaleRequest q = request();
    club::priceForPayer(q);
    // A line still without goods is the buyer's too.
    const bool walkIn = !memberBuyer();
    for (club::SaleLine& l : q.lines) {
        if (!l.goodsCode.trimmed().isEmpty()) continue;
        l.buyer = walkIn ? QString() : q.cardNo;
        l.buyerName = walkIn ? club::kWalkInBuyer : dw_2->GetItemString(1, QStringLiteral("会员姓名"));
    }
    showPrices(q);
    silentTotal();
}

void SaleWindow::wf_new_sale()
{
    dw_3->Reset();
    const long row = dw_3->InsertRow(0);
    dw_3->ScrollToRow(row);
    const long member = dw_2->GetRow() >= 1 ? dw_2->GetRow() : 1;
    const bool hasMember = dw_2->RowCount() >= member;
    // The header's id (and its lines') is claimed when the sale is checked out.
    dw_3->SetItem(row, QStringLiteral("bianhao"),
                  hasMember ? dw_2->GetItemString(member, QStringLiteral("会员卡号")) : QString());
    dw_3->SetItem(row, QStringLiteral("name"),
                  hasMember ? dw_2->GetItemString(member, QStringLiteral("会员姓名")) : QString());
    dw_3->SetItem(row, QStringLiteral("riqi"), rt::serverToday());
    dw_3->SetItem(row, QStringLiteral("io"), QStringLiteral("t"));
}

void SaleWindow::wf_add_line()
{
    const long member = dw_2->GetRow() >= 1 ? dw_2->GetRow() : 1;
    const QString cardNo = dw_2->RowCount() >= member ? dw_2->GetItemString(member, QStringLiteral("会员卡号")) : QString();
    // The line is the chosen buyer kind's, before a card is read too.
    const bool walkIn = !memberBuyer();
    replaceCode_ = false;
    const long row = dw_1->InsertRow(0);
    dw_1->ScrollToRow(row);
    dw_1->SetColumn(QStringLiteral("bianhao"));
    dw_1->setFocus();
    // A walk-in buyer's id is claimed with the line's at the check-out.
    dw_1->SetItem(row, QStringLiteral("b_1"), walkIn ? QString() : cardNo);
    dw_1->SetItem(row, QStringLiteral("b_2"),
                  walkIn ? club::kWalkInBuyer : dw_2->GetItemString(member, QStringLiteral("会员姓名")));
    dw_1->SetItem(row, QStringLiteral("io"), QStringLiteral("t"));
}

void SaleWindow::wf_line_amount()
{
    const long row = dw_1->GetRow();
    if (row >= 1) writeAmounts(dw_1, row, lineValues(dw_1, row));
}

void SaleWindow::silentTotal()
{
    if (dw_1->RowCount() < 1) return;
    rt::Money sum;
    for (long row = 1; row <= dw_1->RowCount(); ++row) {
        if (dw_1->IsNull(row, QStringLiteral("jine"))) {
            sle_2->clear();
            return;
        }
        sum += dw_1->GetItemDecimal(row, QStringLiteral("jine"));
    }
    sle_2->setText(plainText(sum));
}

bool SaleWindow::total()
{
    if (dw_1->RowCount() < 1) {
        rt::MessageBox(kRemind, kNoGoods);
        return false;
    }
    const long row = dw_1->GetRow();
    if (row < 1 || dw_1->IsNull(row, QStringLiteral("shu"))) {
        rt::MessageBox(kRemind, kNoQuantity);
        return false;
    }
    silentTotal();
    sle_3->setFocus();
    return true;
}

void SaleWindow::deleteLine()
{
    if (dw_1->GetRow() >= 1) dw_1->DeleteRow(0);
    total();
}

bool SaleWindow::receivedRefused(rt::Money due, bool typedEnter, bool noneIsShort)
{
    // Refused, the amount stays selected: what is typed next replaces it,
    // and the change is worked out from that alone. No change stands
    // beside an amount refused.
    const QString typed = sle_3->text();
    if (typed.trimmed().isEmpty() && !noneIsShort) return false;
    if (!typed.trimmed().isEmpty() && !club::parseTypedAmount(typed)) {
        sle_4->clear();
        kit::refuse(sle_3, {windowTitle(), club::typedAmountRefusal(typed)});
        return true;
    }
    if (kit::refusedAsCardNumber(sle_3, windowTitle())) {
        sle_4->clear();
        return true;
    }
    if (due > amountOf(sle_3)) {
        sle_4->clear();
        if (typedEnter) rb_3->setEnabled(true);
        kit::refuse(sle_3, {windowTitle(), club::kShortPayment});
        return true;
    }
    return false;
}

bool SaleWindow::cashPays() const { return rb_1->isChecked(); }

void SaleWindow::showChange(bool typedEnter)
{
    // Change is cash's: the card pays the whole due, whatever amount is
    // typed; a card's number is still no amount.
    if (!cashPays()) {
        sle_4->clear();
        if (!kit::refusedAsCardNumber(sle_3, windowTitle()) && typedEnter) cb_1->setFocus();
        return;
    }
    if (receivedRefused(amountOf(sle_2), typedEnter, true)) return;
    const rt::Money due = amountOf(sle_2), received = amountOf(sle_3);
    sle_4->setText(plainText(received - due));
    // The change shown, the next key is the check-out's: Space on 结帐 pays.
    if (typedEnter) cb_1->setFocus();
}

// Goods taken onto the line have their name; a code only typed there has none.
bool SaleWindow::lineHasGoods(long row) const { return !dw_1->GetItemString(row, QStringLiteral("name")).isEmpty(); }

void SaleWindow::pickGoods(long, const QString& objectName) { openLookup(objectName, QString()); }

bool SaleWindow::openLookup(const QString& objectName, const QString& typed)
{
    if (lookup_ && !lookup_->isClosed()) return false;
    if (!buyerKnown()) return false;
    if (dw_1->columnNumber(objectName) == 0 || dw_1->RowCount() < 1) {
        rt::MessageBox(windowTitle(), club::kAddGoodsFirst);
        dw_1->setFocus();
        return false;
    }
    auto* lookup = new w_find_cp(this);
    lookup_ = lookup;
    rt::runResponse(lookup, typed, this);
    return true;
}

bool SaleWindow::buyerKnown()
{
    if (!rb_4->isChecked() || !sle_1->text().isEmpty()) return true;
    rt::MessageBox(windowTitle(), club::kSaleCardFirst);
    return false;
}

bool SaleWindow::enterCode(long row)
{
    const QString code = dw_1->GetItemString(row, QStringLiteral("bianhao"));
    if (code.isEmpty()) {
        pickGoods(row, QStringLiteral("bianhao"));
        return lineHasGoods(row);
    }
    // Refused, the code stays in sight and the next key starts a new one.
    const auto refuse = [this](const QString& title, const QString& text) {
        rt::MessageBox(title, text);
        replaceCode_ = true;
        dw_1->setFocus();
        return false;
    };
    if (!buyerKnown()) {
        replaceCode_ = true;
        return false;
    }
    // The goods of exactly that code, as the consumption's code entry finds them.
    const GoodsLookup g = f_find_cp(code);
    if (!g.found()) {
        if (!anyGoodsCodeContains(code)) return refuse(windowTitle(), club::kUnknownGoods);
        // Only goods whose code holds it: the operator picks among them.
        dw_1->SetItem(row, QStringLiteral("bianhao"), QString());
        openLookup(QStringLiteral("bianhao"), code);
        return lineHasGoods(row);
    }
    const bool member = memberBuyer();
    if (!goodsInStock(g.code)) return refuse(windowTitle(), member ? club::kMemberOutOfStock : club::kWalkInOutOfStock);
    // A scan sells one of the goods; a quantity is typed only for more.
    if (dw_1->IsNull(row, QStringLiteral("shu"))) dw_1->SetItem(row, QStringLiteral("shu"), 1);
    takeGoods(g.code, g.name, g.price,
              club::lineDiscount(g.discount,
                                 member && g.discount.isFull() ? club::cardTypeDiscount(cardType()) : std::nullopt, member));
    return true;
}

void SaleWindow::takeGoods(const QString& code, const QString& name, rt::Money price, club::Discount discount)
{
    const long row = dw_1->GetRow();
    if (row < 1) return;
    dw_1->SetItem(row, QStringLiteral("bianhao"), code);
    dw_1->SetItem(row, QStringLiteral("name"), name);
    dw_1->SetItem(row, QStringLiteral("jia"), price);
    showDiscount(dw_1, row, discount);
    wf_line_amount();
    silentTotal();
    toLineCode(row);
}

void SaleWindow::toLineCode(long row)
{
    dw_1->ScrollToRow(row);
    dw_1->SetColumn(QStringLiteral("bianhao"));
    dw_1->setFocus();
}

bool SaleWindow::sellScanned(const QString& code)
{
    // Paid and not yet emptied: the scan is the next sale's.
    if (paid_) return false;
    takeTypedCell(dw_1);
    long row = dw_1->GetRow();
    if (row < 1 || lineHasGoods(row)) {
        wf_new_sale();
        wf_add_line();
        row = dw_1->GetRow();
    } else {
        toLineCode(row);
    }
    // The change shown was for the lines before.
    sle_4->clear();
    replaceCode_ = false;
    dw_1->SetItem(row, QStringLiteral("bianhao"), code);
    if (enterCode(row) || row > dw_1->RowCount() || lineHasGoods(row)) return true;
    // Refused: no line without goods stays to stop 结帐.
    dw_1->DeleteRow(row);
    replaceCode_ = false;
    if (dw_1->RowCount() >= 1)
        toLineCode(dw_1->GetRow());
    else
        dw_1->setFocus();
    silentTotal();
    return true;
}

club::SaleRequest SaleWindow::request() const
{
    club::SaleRequest q;
    q.road = rb_3->isChecked() ? club::SaleRoad::WalkIn : club::SaleRoad::Card;
    q.operatorName = rt::app().current_operator_name;
    if (dw_2->RowCount() >= 1) q.cardNo = dw_2->GetItemString(1, QStringLiteral("会员卡号"));
    for (long row = 1; row <= dw_1->RowCount(); ++row) {
        const LineValues v = lineValues(dw_1, row);
        club::SaleLine l;
        l.buyer = dw_1->GetItemString(row, QStringLiteral("b_1"));
        l.buyerName = dw_1->GetItemString(row, QStringLiteral("b_2"));
        // A code typed but not yet entered is no goods of the line.
        if (lineHasGoods(row)) l.goodsCode = dw_1->GetItemString(row, QStringLiteral("bianhao"));
        l.goodsName = dw_1->GetItemString(row, QStringLiteral("name"));
        l.quantity = v.quantity;
        l.price = v.price;
        l.discount = v.discount;
        q.lines.push_back(l);
    }
    return q;
}

void SaleWindow::showPrices(const club::SaleRequest& q)
{
    for (long row = 1; row <= dw_1->RowCount() && size_t(row) <= q.lines.size(); ++row) {
        const club::SaleLine& l = q.lines[size_t(row - 1)];
        dw_1->SetItem(row, QStringLiteral("b_1"), l.buyer);
        dw_1->SetItem(row, QStringLiteral("b_2"), l.buyerName);
        if (l.discount) showDiscount(dw_1, row, *l.discount);
        writeAmounts(dw_1, row, lineValues(dw_1, row));
    }
}

// Every line needs its goods, a quantity above 0 and a price.
bool SaleWindow::linesReady()
{
    for (long row = 1; row <= dw_1->RowCount(); ++row) {
        const LineValues v = lineValues(dw_1, row);
        QString why;
        if (dw_1->GetItemString(row, QStringLiteral("bianhao")).trimmed().isEmpty() || !v.price || !v.discount)
            why = kNoGoods;
        else if (!v.quantity || *v.quantity <= 0)
            why = kNoQuantity;
        if (why.isEmpty()) continue;
        dw_1->SetRow(row);
        dw_1->ScrollToRow(row);
        rt::MessageBox(kRemind, why);
        return false;
    }
    return true;
}

void SaleWindow::emptySale()
{
    paid_ = false;
    dw_1->Reset();
    dw_3->Reset();
    sle_2->clear();
    sle_3->clear();
    sle_4->clear();
}

bool SaleWindow::checkOut()
{
    if (paid_) return false;
    if (dw_1->RowCount() < 1) {
        rt::MessageBox(kRemind, kNoGoods);
        return false;
    }
    // A value the line refuses (its box said so) is not paid at the old one.
    if (dw_1->AcceptText() != 1 || !linesReady()) return false;
    // A member pays with the card checked, and only while the field still
    // shows it.
    if (!rb_3->isChecked() && !kit::checkedCardShown(sle_1, request().cardNo)) return false;
    // The lines follow the buyer who pays, whichever card was shown when
    // they were added: a changed due is shown before anything is paid.
    const rt::Money shown = club::saleTotal(request());
    club::SaleRequest q = request();
    club::priceForPayer(q);
    showPrices(q);
    const rt::Money due = club::saleTotal(q);
    sle_2->setText(plainText(due));
    if (due != shown) {
        sle_4->clear();
        rt::MessageBox(kRemind, club::kSaleRepriced.arg(plainText(due)));
        return false;
    }
    // A typed amount received is checked as Enter in it checks it, when
    // cash pays; none typed settles. The card pays the whole due: only a
    // card's number there, another member's card, stops it.
    if (cashPays() ? receivedRefused(due, false, false) : kit::refusedAsCardNumber(sle_3, windowTitle())) return false;
    if (due.isZero()) rt::MessageBox(kRemind, club::kSaleNothingDue);
    if (!rb_3->isChecked() && !rb_2->isChecked()) return false;
    const bool cardRoad = q.road == club::SaleRoad::Card;
    if (cardRoad) {
        // A card reported lost since its check pays nothing; no password is asked.
        const club::CheckoutResult can = club::cardCanPay(q.cardNo, due);
        if (can.outcome != club::Checkout::Done) {
            rt::MessageBox(club::refusalTitle(can.outcome), club::refusalText(can));
            if (can.outcome == club::Checkout::CardNotInUse) retrieveMember(q.cardNo);
            return false;
        }
        // The card pays only with its password, which the check-out verifies
        // again where it charges. The keyboard comes back here when the
        // dialog closes, whatever the window system picks.
        q.password = rt::openResponse(QStringLiteral("w_member_password_check"), q.cardNo, this).toString();
        raise();
        activateWindow();
        if (q.password.isEmpty()) return false;
    }
    const club::CheckoutResult r = club::checkOutSale(q);
    if (r.outcome != club::Checkout::Done) {
        rt::MessageBox(club::refusalTitle(r.outcome), club::refusalText(r));
        if (cardRoad && (r.outcome == club::Checkout::CardNotInUse || r.outcome == club::Checkout::Failed))
            retrieveMember(q.cardNo);
        return false;
    }
    paid_ = true;
    const bool receipt = rt::MessageBox(QStringLiteral("消费成功"), QStringLiteral("结帐打印小票（Y），结帐不打印（N）?"),
                                        rt::Icon::Question, rt::Buttons::YesNo, 2)
        == 1;
    if (receipt) {
        QString why;
        if (!printSaleReceipt(saleReceipt(q, r, club::parseTypedAmount(sle_3->text())), &why))
            rt::MessageBox(windowTitle(), club::kSaleReceiptNotPrinted + why, rt::Icon::Exclamation);
    }
    emptySale();
    if (cardRoad) retrieveMember(q.cardNo);
    // The next sale may be a walk-in buyer's.
    rb_3->setEnabled(true);
    // The next member's card read replaces the number.
    if (sle_1->isEnabled()) {
        sle_1->setFocus();
        sle_1->selectAll();
    }
    return true;
}

bool SaleWindow::hasUnsavedWork()
{
    if (paid_) return false;
    for (long row = 1; row <= dw_1->RowCount(); ++row)
        if (!dw_1->GetItemString(row, QStringLiteral("bianhao")).trimmed().isEmpty()) return true;
    return false;
}

QString SaleWindow::unsavedWorkTitle() const { return kUnpaidLinesTitle; }

QString SaleWindow::unsavedWorkText() const { return kUnpaidLinesQuestion; }

QString SaleWindow::unsavedWorkNaming() const { return unpaidLinesNaming(windowTitle()); }

} // namespace frontdesk
