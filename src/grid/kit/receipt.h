#pragma once
// Every receipt goes one way: its form as raw text lines to the receipt
// printer that setup.ini [printer] names (receipt_file, appended to;
// receipt_device; receipt_queue; else the current printer's queue), one job
// per receipt.
#include <QStringList>

namespace rt {
class DataCore;
}

namespace kit {

// Sends the form as one receipt, under the club's headings where given;
// false (why set) when it could not.
bool sendReceipt(const rt::DataCore& form, const QString& jobName, QString* why = nullptr, const QStringList& headings = {});
// The same, a failure said in a box titled title.
bool printReceipt(const rt::DataCore& form, const QString& title, const QStringList& headings = {});

} // namespace kit
