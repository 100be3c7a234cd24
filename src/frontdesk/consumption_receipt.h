#pragma once
// The check-out's receipt: the texts of a stored consumption, the receipt
// form filled from it and the print to the receipt printer.
#include <QString>
#include <optional>

namespace rt {
class DataCore;
}

namespace frontdesk {

struct ReceiptTexts {
    QString cardNo;   // t_7
    QString discount; // t_6, before "  元"
    QString date;     // t_8, "yyyy/mm/dd"
    QString due;      // t_10, before "  元": what the club took
    QString time;     // after the date, "hh:mm:ss"; empty: not known
    QString cashier;  // the operator who took the payment
    // The cash handed over and the change (t_11, t_12), at the check-out
    // when the payment took cash; empty on a reprint (they are not stored).
    QString cash, change;
};
// The stored consumption's texts for a reprint: plain amounts, its own date
// and the time it was booked at, where one was kept (fillReceipt adds the
// cashier). nullopt when no such consumption is stored.
std::optional<ReceiptTexts> storedReceiptTexts(const QString& consumptionId);

// Whether the club prints a receipt at check-out: the stored switch is
// exactly "t".
bool receiptSwitchOn();

// Fills a receipt form (d_out_receipt) with the consumption's lines, the
// stored headings' lines as every receipt prints them (rt::dw::headingLines)
// and the texts, each taken literally; the cash and change
// lines print only with a cash amount. The texts' time is the one the
// payment was booked at; without one the date prints alone. The cashier
// stored with its lines comes before the texts' own. False when the lines
// cannot be read.
bool fillReceipt(rt::DataCore& form, const QString& consumptionId, const ReceiptTexts& texts);

// Prints the receipt of a stored consumption to the receipt printer: the
// headings, the texts and the lines. False (why set) when it could not.
bool printReceipt(const QString& consumptionId, const ReceiptTexts& texts, QString* why = nullptr);

} // namespace frontdesk
