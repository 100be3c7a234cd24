#include "frontdesk/w_out.h"

#include "club/consumption_refusals.h"
#include "club/counter_sale_refusals.h"
#include "club/desk_refusals.h"
#include "club/discount.h"
#include "frontdesk/desk_lines.h"
#include "frontdesk/goods_lookup.h"
#include "frontdesk/unpaid_lines.h"
#include "frontdesk/w_out_ls.h"
#include "frontdesk/w_out_sk.h"
#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/kit/scan_reader.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/object.h"
#include "runtime/queued_calls.h"
#include "runtime/core/transaction.h"
#include "runtime/units.h"
#include "ui/uo_commandbutton.h"
#include "grid/kit/typed_fields.h"
#include "grid/kit/controls.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVariantMap>

namespace frontdesk {

namespace {
// The cursor into a line's cell, with the line in sight.
void toCell(rt::DataWindow* dw, long row, const QString& column)
{
    dw->ScrollToRow(row);
    dw->SetRow(row);
    dw->SetColumn(column);
    dw->setFocus();
}

// The goods' name, price and rate on the line; none of a code no goods has.
void showGoods(rt::DataCore* dw, long row, const GoodsLookup& g)
{
    if (g.found())
        dw->SetItem(row, QStringLiteral("name"), g.name);
    else
        dw->SetItemNull(row, QStringLiteral("name"));
    dw->SetItem(row, QStringLiteral("jia"), g.found() ? g.price : rt::Money());
    showDiscount(dw, row, g.found() ? g.discount : club::Discount{});
}
} // namespace

w_out::w_out() : rt::Window(QStringLiteral("w_out"))
{
    setWindowTitle(QStringLiteral("会员消费"));
    // Its own close drops a consumption not settled unasked.
    closeWithoutQuestion();
    setUnitsSize(3140, 1720);
    kit::registerDefinitions();
    KIT_CREATE_CONTROLS(W_OUT_CONTROLS);
    kit::declareFields(this, {{sle_1, kit::FieldKind::CardNumber}});
    gb_1->lower();
    dw_2->SetDataObject(QStringLiteral("d_out_member"));
    dw_1->SetDataObject(QStringLiteral("d_out_lines"));
    refuseQuantitiesAsTyped(dw_1);

    connect(sle_1, &QLineEdit::returnPressed, this, [this] { lookUpCard(); });
    connect(cb_1, &QPushButton::clicked, this, [this] { lookUpCard(); });
    connect(cb_2, &QPushButton::clicked, this, [this] { settle(); });
    connect(cb_3, &QPushButton::clicked, this, [this] { monthList(); });
    connect(cb_delete, &QPushButton::clicked, this, [this] { deleteLine(); });
    connect(cb_del, &QPushButton::clicked, this, [this] { clear(); });
    connect(cb_print, &QPushButton::clicked, this, [this] { rt::openWindow(QStringLiteral("w_print_brow"), {}, this); });
    // Enter on the focused clear button starts a line rather than clearing.
    cb_del->installEventFilter(this);

    // Enter in a goods code looks the goods up; elsewhere it moves as Tab
    // does, over the cells that take input. Past the last line's last one
    // it starts a new line, where the next code goes.
    dw_1->onProcessEnter = [this] {
        if (dw_1->AcceptText() != 1) return 1;
        if (dw_1->GetColumnName() == QLatin1String("bianhao")) {
            enterGoodsCode();
            return 1;
        }
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : dw_1, &tab);
        QWidget* now = QApplication::focusWidget();
        if (!now || (now != dw_1 && !dw_1->isAncestorOf(now))) newLine();
        return 1;
    };
    // Tab out of a goods code refuses a code no goods has, as Enter does,
    // and keeps an empty line last; then it moves on along the line.
    dw_1->onKeyDown = [this](int key, Qt::KeyboardModifiers modifiers) {
        if ((key != Qt::Key_Tab && key != Qt::Key_Backtab) || (modifiers & (Qt::ControlModifier | Qt::AltModifier))
            || dw_1->GetColumnName() != QLatin1String("bianhao"))
            return 0;
        if (dw_1->AcceptText() != 1) return 1;
        const long row = dw_1->GetRow();
        if (row < 1 || dw_1->GetItemString(row, QStringLiteral("bianhao")).isEmpty()) return 0;
        if (dw_1->GetItemString(row, QStringLiteral("name")).isEmpty() && !lookUpLine(row)) return 1;
        if (row == dw_1->RowCount()) dw_1->InsertRow(0); // the empty line kept last
        return 0;
    };
    // The amounts follow once the edited value is in the line.
    dw_1->onItemChanged = [this](long row, const QString& column, const QString& data) {
        // A price, a quantity or a discount is refused where it is typed, as
        // at the counter sale.
        if (refusedAsTyped(column, data)) return 1;
        // A code typed anew brings its goods at once, so the amounts shown
        // are those the payment asks.
        if (column == QLatin1String("bianhao")) showGoods(dw_1, row, f_find_cp(data));
        rt::callLater(this, [this, row, column] { lineChanged(row, column); });
        return 0;
    };
    // Scans sell; the card number keeps its reads (kit/typed_fields).
    auto* scans = new kit::ScanReader(this, [this](const QString& code) { return sellScanned(code); });
    // Goods scanned into the checked card's number are this consumption's;
    // another card read replaces it.
    scans->sellGoodsReadIn(sle_1, [this](const QString& code) {
        return !card_.cardNo.isEmpty() && sle_1->text() == card_.cardNo && goodsNotCard(code);
    });
    dw_1->onDoubleClicked = [this](int, int, long row, const QString& object) {
        if (row < 1 || dw_1->columnNumber(object) == 0) {
            message(club::kAddGoodsFirst);
            dw_1->setFocus();
            return 0;
        }
        dw_1->SetRow(row);
        pickGoods();
        return 0;
    };
}

w_out::~w_out() = default;

bool w_out::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == cb_del && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            dw_1->setFocus();
            newLine();
            return true;
        }
    }
    return rt::Window::eventFilter(watched, e);
}

void w_out::open()
{
    dw_2->Modify(QStringLiteral("DataWindow.ReadOnly=Yes"));
    sle_1->setFocus();
    // Opened for the member on the entry window's screen.
    const QString parm = rt::open_parameter().stringParm;
    if (!parm.isEmpty()) {
        sle_1->setText(parm);
        lookUpCard();
    }
}

void w_out::onResize(int newWidth, int newHeight)
{
    // The lines take what the buttons on their right and the card area leave.
    rt::place(dw_1, rt::unitX(dw_1), rt::unitY(dw_1), std::max(600, newWidth - 540),
              std::max(300, newHeight - rt::unitY(dw_1) - 80));
    for (QPushButton* b : {cb_2, cb_delete, cb_del, cb_print})
        rt::place(b, std::max(660, newWidth - 420), rt::unitY(b), rt::unitWidth(b), 110);
}

void w_out::message(const QString& text) { rt::MessageBox(windowTitle(), text); }

void w_out::refuse(const QString& text, bool empty)
{
    message(text);
    card_ = club::CheckoutCard();
    dw_2->Reset();
    if (empty) {
        dw_1->Reset();
        focusCardNumber();
    } else if (focusWidget() == sle_1) {
        sle_1->selectAll();
    }
}

void w_out::focusCardNumber()
{
    // Selected, the next card read replaces the number instead of adding to it.
    sle_1->setFocus();
    sle_1->selectAll();
}

HeldLines w_out::heldLines() const
{
    HeldLines held{card_.cardNo, card_.memberName, 0, total()};
    for (long r = 1; r <= dw_1->RowCount(); ++r)
        if (!dw_1->GetItemString(r, QStringLiteral("bianhao")).trimmed().isEmpty()) ++held.lines;
    // A code still in the cell's edit is a line too.
    const long row = dw_1->GetRow();
    if (row >= 1 && dw_1->GetColumnName() == QLatin1String("bianhao") && !dw_1->GetText().trimmed().isEmpty()
        && dw_1->GetItemString(row, QStringLiteral("bianhao")).trimmed().isEmpty())
        ++held.lines;
    return held;
}

bool w_out::lookUpCard()
{
    const QString typed = sle_1->text();
    if (typed.isEmpty()) return false;
    const RefusedCell refused = dropRefusedText(dw_1);
    const HeldLines held = heldLines();
    if (!lookUpOverHeldLines(windowTitle(), held, typed, HeldLinesGo::Dropped)) {
        // Kept: the card they are for stays in its field, ready to be
        // replaced by the next read; a value refused in a line is typed
        // again where it was.
        sle_1->setText(card_.cardNo);
        if (refused.row > 0)
            backToRefusedCell(dw_1, refused);
        else
            kit::refusedIn(sle_1);
        return false;
    }
    // The card the lines are for, looked up again: they stay.
    const bool keepLines = held.lines > 0 && typed == held.card;
    const club::CardLookupResult r = club::lookUpCheckoutCard(typed, {});
    if (r.outcome != club::CardLookup::Found) {
        if (cardLookUp(held, typed) == CardLookUp::Ask) {
            // Refused after the question: nothing was dropped, the lines'
            // card stays checked and in its field.
            sle_1->setText(card_.cardNo);
            kit::refuse(sle_1, {windowTitle(), club::refusalText(r)});
            return false;
        }
        // A card that cannot pay here takes the lines with it.
        refuse(club::refusalText(r), r.outcome == club::CardLookup::NoCard || r.outcome == club::CardLookup::NotInUse);
        return false;
    }
    card_ = r.card;
    kit::retrieveGrid(dw_2, {card_.cardNo});
    if (keepLines) {
        dw_1->SetRow(dw_1->RowCount());
        return newLine();
    }
    dw_1->Reset();
    return newLine();
}

bool w_out::newLine()
{
    if (dw_2->RowCount() < 1 || card_.cardNo.isEmpty()) {
        message(club::kConsumptionNoMember);
        return false;
    }
    // Only a line with nothing typed goes: a typed code is billed.
    if (dw_1->RowCount() > 0 && dw_1->GetRow() > 0 && dw_1->IsNull(dw_1->GetRow(), QStringLiteral("name"))
        && dw_1->GetItemString(dw_1->GetRow(), QStringLiteral("bianhao")).isEmpty())
        dw_1->DeleteRow(dw_1->GetRow());
    // The lines' and the consumption's ids are claimed when it is settled.
    const long row = dw_1->InsertRow(0);
    toCell(dw_1, row, QStringLiteral("bianhao"));
    return true;
}

bool w_out::enterGoodsCode()
{
    const long row = dw_1->GetRow();
    return row >= 1 && lookUpLine(row) && newLine();
}

bool w_out::lookUpLine(long row)
{
    const GoodsLookup g = f_find_cp(dw_1->GetItemString(row, QStringLiteral("bianhao")));
    if (!g.found()) {
        kit::refuse(dw_1, row, QStringLiteral("bianhao"), {windowTitle(), club::kUnknownGoods});
        return false;
    }
    dw_1->SetItem(row, QStringLiteral("bianhao"), g.code);
    showGoods(dw_1, row, g);
    dw_1->SetItem(row, QStringLiteral("io"), QStringLiteral("t"));
    dw_1->SetItem(row, QStringLiteral("shu"), 0);
    dw_1->SetItem(row, QStringLiteral("zk_jine"), rt::Money());
    dw_1->SetItem(row, QStringLiteral("jine"), rt::Money());
    return true;
}

bool w_out::sellScanned(const QString& code)
{
    if (dw_2->RowCount() < 1 || card_.cardNo.isEmpty()) {
        message(club::kConsumptionNoMember);
        return true;
    }
    takeTypedCell(dw_1);
    // A line with goods keeps them: the scan takes the current line when it
    // holds none, else the empty line last, else a line of its own.
    const auto free = [this](long r) {
        return r >= 1 && r <= dw_1->RowCount() && dw_1->GetItemString(r, QStringLiteral("name")).isEmpty();
    };
    long row = dw_1->GetRow();
    if (!free(row)) row = free(dw_1->RowCount()) ? dw_1->RowCount() : dw_1->InsertRow(0);
    toCell(dw_1, row, QStringLiteral("bianhao"));
    dw_1->SetItem(row, QStringLiteral("bianhao"), code);
    if (lookUpLine(row)) {
        // One of the goods, as the counter sale sells it.
        dw_1->SetItem(row, QStringLiteral("shu"), 1);
        computeLine(row);
    } else {
        // Said so; no line of an unknown code stays to stop the payment.
        dw_1->DeleteRow(row);
    }
    // The cursor on the empty line last, where the next code goes.
    const long last = dw_1->RowCount();
    if (free(last) && dw_1->GetItemString(last, QStringLiteral("bianhao")).isEmpty()) {
        toCell(dw_1, last, QStringLiteral("bianhao"));
    } else {
        dw_1->SetRow(last);
        newLine();
    }
    return true;
}

namespace {
club::ConsumptionLine lineOf(const rt::DataCore* dw, long row)
{
    club::ConsumptionLine l;
    l.goodsCode = dw->GetItemString(row, QStringLiteral("bianhao"));
    l.name = dw->GetItemString(row, QStringLiteral("name"));
    l.price = dw->GetItemDecimal(row, QStringLiteral("jia"));
    l.quantity = dw->GetItem(row, QStringLiteral("shu")).toLongLong();
    l.discount = shownDiscount(dw, row);
    return l;
}
} // namespace

void w_out::lineChanged(long row, const QString& column)
{
    if (row < 1 || row > dw_1->RowCount()) return;
    // A discount outside (0, 100] is the full price.
    const std::optional<club::Discount> zk = shownDiscount(dw_1, row);
    const std::optional<club::Discount> checked = club::checkedDiscount(zk);
    if (checked != zk) showDiscount(dw_1, row, *checked);
    computeLine(row);
}

void w_out::computeLine(long row)
{
    const club::ConsumptionLine l = lineOf(dw_1, row);
    dw_1->SetItem(row, QStringLiteral("zk_jine"), l.discountedPrice());
    dw_1->SetItem(row, QStringLiteral("jine"), l.amount());
}

std::vector<club::ConsumptionLine> w_out::lines() const
{
    std::vector<club::ConsumptionLine> out;
    for (long r = 1; r <= dw_1->RowCount(); ++r) out.push_back(lineOf(dw_1, r));
    return out;
}

rt::Money w_out::total() const { return club::totalOf(lines()); }

bool w_out::settle()
{
    // A value the line refuses (its box said so) is not paid at the old one.
    if (dw_1->AcceptText() != 1) return false;
    if (dw_2->RowCount() < 1 || card_.cardNo.isEmpty()) {
        message(club::kConsumptionNoMemberToPay);
        return false;
    }
    // Priced as the settlement books them: a code typed but never looked up
    // is billed from its goods, or names its line when no goods has it.
    const club::PricedLines priced = club::priceLines(lines());
    if (priced.outcome == club::Pricing::UnknownGoods) {
        kit::refuse(dw_1, priced.line, QStringLiteral("bianhao"),
                    {windowTitle(), club::unknownGoodsText(priced.line, priced.goodsCode)});
        return false;
    }
    // A line left at quantity 0 would give its goods away.
    if (const int line = priced.outcome == club::Pricing::Priced ? club::lineWithoutQuantity(priced.lines) : 0) {
        const club::ConsumptionLine& l = priced.lines[size_t(line - 1)];
        kit::refuse(dw_1, line, QStringLiteral("shu"),
                    {windowTitle(), club::noQuantityText(line, l.name.isEmpty() ? l.goodsCode : l.name)});
        return false;
    }
    if (priced.outcome != club::Pricing::Priced || club::totalOf(priced.lines) <= rt::Money()) {
        message(
            club::refusalText(priced.outcome == club::Pricing::Priced ? club::Settle::NothingToPay : club::Settle::Failed));
        dw_1->setFocus();
        return false;
    }
    // A line priced from its goods shows what it is billed.
    for (long row = 1; row <= dw_1->RowCount() && row <= long(priced.lines.size()); ++row) {
        const club::ConsumptionLine& l = priced.lines[size_t(row - 1)];
        if (!l.counts() || !dw_1->GetItemString(row, QStringLiteral("name")).isEmpty()) continue;
        dw_1->SetItem(row, QStringLiteral("name"), l.name);
        dw_1->SetItem(row, QStringLiteral("jia"), l.price);
        showDiscount(dw_1, row, l.rate());
        computeLine(row);
    }
    auto* pay = new w_out_sk(this);
    const bool settled = rt::runResponse(pay, {}, this).toBool();
    // The window system may hand the keyboard to another window when the
    // payment closes; the next card read belongs here.
    raise();
    activateWindow();
    if (settled) clear();
    return settled;
}

void w_out::clear()
{
    dw_1->Reset();
    dw_2->Reset();
    card_ = club::CheckoutCard();
    focusCardNumber();
}

void w_out::deleteLine()
{
    if (dw_1->RowCount() > 0) dw_1->DeleteRow(0);
}

bool w_out::monthList()
{
    auto* list = qobject_cast<w_out_ls*>(rt::openWindow(QStringLiteral("w_out_ls"), {}, this));
    if (!list) return false;
    const QDate today = rt::serverToday();
    list->showCard(sle_1->text(), QDate(today.year(), today.month(), 1), today);
    return true;
}

bool w_out::hasUnsavedWork()
{
    // A code still in the cell's edit is goods typed too.
    if (dw_1->GetColumnName() == QLatin1String("bianhao") && !dw_1->GetText().trimmed().isEmpty()) return true;
    for (long r = 1; r <= dw_1->RowCount(); ++r)
        if (!dw_1->GetItemString(r, QStringLiteral("bianhao")).trimmed().isEmpty()) return true;
    return false;
}

QString w_out::unsavedWorkTitle() const { return kUnpaidLinesTitle; }

QString w_out::unsavedWorkText() const { return kUnpaidLinesQuestion; }

QString w_out::unsavedWorkNaming() const { return unpaidLinesNaming(windowTitle()); }

bool w_out::pickGoods()
{
    if (dw_1->RowCount() < 1 || dw_1->GetRow() < 1) {
        message(club::kAddGoodsFirst);
        dw_1->setFocus();
        return false;
    }
    // The picker belongs to the counter sale; without it the code is typed.
    if (!rt::classes().hasWindow(QStringLiteral("w_find_cp"))) return false;
    const long row = dw_1->GetRow();
    const QVariant chosen = rt::openResponse(QStringLiteral("w_find_cp"), {}, this);
    const QString code = chosen.typeId() == QMetaType::QVariantMap
        ? chosen.toMap().value(QStringLiteral("bianhao")).toString()
        : chosen.toString();
    if (code.isEmpty() || row > dw_1->RowCount()) return false;
    dw_1->SetRow(row);
    dw_1->SetItem(row, QStringLiteral("bianhao"), code);
    return enterGoodsCode();
}

} // namespace frontdesk
