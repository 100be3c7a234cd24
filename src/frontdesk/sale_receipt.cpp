/*
 * Turns a finished check-out into a printed receipt in three steps. saleReceipt gathers the facts
 * into a SaleReceipt, saleReceiptLines lays them out as fixed-width text, and printSaleReceipt
 * puts that text into a datastore, one row per line, and sends it. The sale's road decides the
 * content: a card sale carries card number, member and remaining balance, a walk-in sale the cash
 * received and the change.
 */
#include "frontdesk/sale_receipt.h"

#include "club/consumption.h"
#include "club/settings.h"
#include "grid/kit/receipt.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/printjob.h"
#include "runtime/core/unit_of_work.h"

namespace frontdesk {

namespace {

constexpr int kWidth = rt::dw::kReceiptCells;

QStringList wrapped(const QString& text) { return rt::dw::wrapCells(text, kWidth); }

// left, then value against the right edge; value on a line of its own when
// both do not fit on one.
QStringList spread(const QString& left, const QString& value)
{
    // At least one blank must separate the two. In 32 cells, a left part of 20 and a value of 6
    // leave 6 blanks; 20 and 12 leave none, so the value drops to its own line.
    const int room = kWidth - rt::dw::textCells(left) - rt::dw::textCells(value);
    if (room >= 1) return {left + QString(room, QLatin1Char(' ')) + value};
    QStringList out = wrapped(left);
    for (const QString& v : wrapped(value)) out << QString(kWidth - rt::dw::textCells(v), QLatin1Char(' ')) + v;
    return out;
}

} // namespace

SaleReceipt saleReceipt(const club::SaleRequest& sold, const club::CheckoutResult& result, std::optional<rt::Money> received)
{
    SaleReceipt r;
    {
        // The inner block ends this unit of work as soon as the headings are read. If none come
        // back, the titles stay empty and the receipt is still made.
        rt::UnitOfWork read;
        if (const auto titles = club::readReceiptTitles(read.transaction())) r.titles = *titles;
    }
    // The booked time wins; the clock is only a fallback for a result without one.
    r.when = result.paidAt.isValid() ? result.paidAt : QDateTime::currentDateTime();
    r.cashier = sold.operatorName;
    r.lines = result.lines;
    r.total = result.total;
    if (sold.road == club::SaleRoad::Card) {
        r.cardNo = sold.cardNo;
        // The name comes from the first sold line, since the request's card part gives only the
        // number.
        if (!result.lines.empty()) r.memberName = result.lines.front().line.buyerName;
        r.received = result.total;
        r.balanceAfter = result.balanceAfter;
    } else {
        // Cash short of the due was never taken: the buyer paid the due.
        r.received = received && *received >= result.total ? *received : result.total;
    }
    // Cannot go below zero, as received is at least the total on both roads. With 68.00 due,
    // 100.00 gives 32.00 change, while 50.00 was replaced by 68.00 above and gives 0.
    r.change = r.received - r.total;
    return r;
}

QStringList saleReceiptLines(const SaleReceipt& r)
{
    const QString rule(kWidth, QLatin1Char('-'));
    QStringList out;
    out << rt::dw::headingLines(QStringList(r.titles.begin(), r.titles.end()));
    out << wrapped(QStringLiteral("日期：") + r.when.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
    out << wrapped(QStringLiteral("收银员：") + r.cashier);
    if (r.cardNo.isEmpty()) {
        out << wrapped(QStringLiteral("顾客：") + club::kWalkInBuyer);
    } else {
        out << wrapped(QStringLiteral("卡号：") + r.cardNo);
        if (!r.memberName.trimmed().isEmpty()) out << wrapped(QStringLiteral("会员：") + r.memberName.trimmed());
    }
    out << rule;
    for (const club::SoldLine& sold : r.lines) {
        const club::SaleLine& l = sold.line;
        out << wrapped(l.goodsName);
        QString each =
            QString::number(l.quantity.value_or(0)) + QStringLiteral(" x ") + l.price.value_or(rt::Money()).toString();
        // The amount is the discounted one: say by how much.
        if (l.discount && !l.discount->isFull()) each += QLatin1Char(' ') + l.discount->toPercentText() + QLatin1Char('%');
        // Prints the amount the check-out booked instead of multiplying again, so the paper agrees
        // with the record.
        out << spread(each, sold.booked.jine.toString());
    }
    out << rule;
    out << spread(QStringLiteral("合计："), r.total.toString());
    // The words of the check-out's receipt: 收现金额 is the cash handed over.
    if (r.balanceAfter) {
        // The stored balance picks the ending, not the card number: without a balance the cash
        // lines are printed.
        out << spread(QStringLiteral("卡余额："), r.balanceAfter->toString());
    } else {
        out << spread(QStringLiteral("收现金额："), r.received.toString());
        out << spread(QStringLiteral("找零："), r.change.toString());
    }
    return out;
}

bool printSaleReceipt(const SaleReceipt& receipt, QString* why)
{
    rt::DataStore form(QStringLiteral("d_sale_receipt"));
    // InsertRow(0) appends and returns the new row's number, which keeps the rows in the order of
    // the lines.
    for (const QString& line : saleReceiptLines(receipt)) form.SetItem(form.InsertRow(0), QStringLiteral("line"), line);
    return kit::sendReceipt(form, QStringLiteral("商品销售小票"), why);
}

} // namespace frontdesk
