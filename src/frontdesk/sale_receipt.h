#pragma once
// The counter sale's receipt: what was sold and paid, laid out for the
// 32-cell receipt printer and sent as every receipt goes (kit::sendReceipt).
#include "club/counter_sale.h"
#include "runtime/core/money.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace frontdesk {

struct SaleReceipt {
    std::array<QString, 4> titles; // the stored receipt headings
    QDateTime when;
    QString cashier;
    QString cardNo, memberName;        // empty card: a walk-in buyer
    std::vector<club::SoldLine> lines; // with the amounts the check-out booked
    rt::Money total, received, change;
    std::optional<rt::Money> balanceAfter; // after a card payment
};

// The receipt of a check-out: the stored headings, the sale's cashier, the
// time, the lines as written with their booked amounts, what the buyer paid and, on the card road, the card's
// balance. received is the cash received (none: the due) on the walk-in road.
SaleReceipt saleReceipt(const club::SaleRequest& sold, const club::CheckoutResult& result,
                        std::optional<rt::Money> received);

// The receipt's lines, none wider than the printer's 32 cells.
QStringList saleReceiptLines(const SaleReceipt& receipt);

// Prints it to the receipt printer; false (why set) when it could not.
bool printSaleReceipt(const SaleReceipt& receipt, QString* why = nullptr);

} // namespace frontdesk
