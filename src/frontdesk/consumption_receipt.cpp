/*
 * Reads a consumption from the database and lays it out on the receipt form. storedReceiptTexts
 * collects the header row's texts for a reprint, and fillReceipt and printReceipt both go through
 * fill, which retrieves the lines, looks up headings and cashier, and then writes the texts. The
 * two differ only in the headings: fillReceipt puts them on the form, while printReceipt takes
 * them out of it and hands them to kit::sendReceipt. Each database read happens inside a short
 * rt::UnitOfWork.
 */
#include "frontdesk/consumption_receipt.h"

#include "club/settings.h"
#include "grid/kit/receipt.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/expr.h"
#include "runtime/dw/printjob.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"

#include <QDateTime>
#include <array>

namespace frontdesk {

// Any nonzero result of selectInto gives nullopt, so a failed read looks the same to the caller as
// an unknown id. cashier, cash and change stay empty here.
std::optional<ReceiptTexts> storedReceiptTexts(const QString& consumptionId)
{
    rt::UnitOfWork unit;
    rt::Row r;
    if (unit.transaction().selectInto(
            QStringLiteral("SELECT bianhao, zk_jine, riqi, jine, booked_at FROM sale_header WHERE id = ?"), {consumptionId},
            r)
        != 0)
        return std::nullopt;
    ReceiptTexts texts;
    texts.cardNo = r.str(0);
    texts.discount = r.money(1).toString();
    const QDate day = r.date(2);
    texts.date = day.toString(QStringLiteral("yyyy/MM/dd"));
    texts.due = r.money(3).toString();
    // The moment it was booked, as the check-out's receipt printed it; a
    // consumption booked by its day alone has no time to print.
    const QString booked = r.str(4);
    // Nineteen characters is the length of "yyyy-MM-dd hh:mm:ss", and the time starts at index 11:
    // "2024-03-05 14:20:09" gives "14:20:09". A stamp from another day than riqi is left out,
    // since its time would print beside the wrong date.
    if (day.isValid() && booked.size() == 19 && booked.startsWith(day.toString(QStringLiteral("yyyy-MM-dd"))))
        texts.time = booked.mid(11);
    return texts;
}

bool receiptSwitchOn()
{
    rt::UnitOfWork read;
    return club::readReceiptSwitch(read.transaction());
}

namespace {
// The text becomes part of a Modify expression, so it must go through quoteLiteral; otherwise a
// quote in a name or title could end the literal early.
void setText(rt::DataCore& form, const char* object, const QString& text)
{
    form.Modify(QString::fromLatin1(object) + QStringLiteral(".text=") + rt::dw::quoteLiteral(text));
}

constexpr int kLine = 16; // one line of the roll, in the form's pixels

// The headings' lines (rt::dw::headingLines, as every receipt prints them)
// above the rest of the header, which moves down to make room.
void placeHeadings(rt::DataCore& form, const QStringList& lines)
{
    // The old height has to be read before it is overwritten below. Each object moves by the
    // difference, so repeated calls do not add up: with was 48 and now 32, a y of 100 becomes 84.
    const int was = form.Describe(QStringLiteral("titles.height")).toInt();
    const int now = kLine * int(lines.size());
    for (const char* object : {"t_7_t", "t_7", "t_8_t", "t_8", "t_cashier_t", "t_cashier", "name_t", "shu_t", "jine_t"}) {
        const QString name = QString::fromLatin1(object);
        const int y = form.Describe(name + QStringLiteral(".y")).toInt();
        form.Modify(QStringLiteral("%1.y=%2").arg(name).arg(y - was + now));
    }
    // The header is the headings plus four fixed lines of 16: two headings give 4 * 16 + 32 = 96
    // pixels, none gives 64 with titles hidden.
    form.Modify(QStringLiteral("titles.height=%1 titles.visible=%2 DataWindow.Header.Height=%3")
                    .arg(now)
                    .arg(lines.isEmpty() ? 0 : 1)
                    .arg(4 * kLine + now));
    setText(form, "titles", lines.join(QLatin1Char('\n')));
}

QStringList storedHeadings(const std::optional<std::array<QString, 4>>& titles)
{
    return titles ? QStringList(titles->begin(), titles->end()) : QStringList();
}

// The form filled; the stored headings in *headings when asked for, else
// in the form's own heading lines.
bool fill(rt::DataCore& form, const QString& consumptionId, const ReceiptTexts& given, QStringList* headings)
{
    std::optional<std::array<QString, 4>> titles;
    ReceiptTexts texts = given;
    {
        // The form's lines, the titles and the cashier are read in one unit, which ends with this
        // block before any text is set. Only a negative Retrieve counts as failure; zero lines
        // still fill the form.
        rt::UnitOfWork read;
        if (form.SetTransObject(read.transaction()) != 1 || form.Retrieve({consumptionId}) < 0) return false;
        titles = club::readReceiptTitles(read.transaction());
        rt::Row r;
        // The first line by id that names a cashier wins. The comparison also skips NULL, and with
        // no such line the cashier passed in stays.
        if (read.transaction().selectInto(QStringLiteral("SELECT cashier FROM sale_line WHERE id_2 = ? AND cashier <> '' "
                                                         "ORDER BY id LIMIT 1"),
                                          {consumptionId}, r)
            == 0)
            texts.cashier = r.str(0);
    }
    if (headings) {
        *headings = storedHeadings(titles);
        // The caller sends the headings itself, so the form's own heading area shrinks to nothing
        // and they do not print twice.
        placeHeadings(form, {});
    } else {
        placeHeadings(form, rt::dw::headingLines(storedHeadings(titles)));
    }
    setText(form, "t_7", texts.cardNo);
    setText(form, "t_6", texts.discount + QStringLiteral("  元"));
    setText(form, "t_8", texts.time.isEmpty() ? texts.date : texts.date + QLatin1Char(' ') + texts.time);
    setText(form, "t_cashier", texts.cashier);
    setText(form, "t_10", texts.due + QStringLiteral("  元"));
    const bool cash = !texts.cash.isEmpty();
    setText(form, "t_11", cash ? texts.cash + QStringLiteral("  元") : QString());
    setText(form, "t_12", cash ? texts.change + QStringLiteral("  元") : QString());
    // The summary holds four lines of 16 pixels with cash and two without, so the hidden cash and
    // change lines leave no blank paper.
    form.Modify(QStringLiteral("DataWindow.Summary.Height=%1").arg(cash ? 64 : 32));
    for (const char* object : {"t_11_t", "t_11", "t_12_t", "t_12"})
        form.Modify(QStringLiteral("%1.visible=%2").arg(QLatin1String(object)).arg(cash ? 1 : 0));
    return true;
}
} // namespace

bool fillReceipt(rt::DataCore& form, const QString& consumptionId, const ReceiptTexts& texts)
{
    return fill(form, consumptionId, texts, nullptr);
}

bool printReceipt(const QString& consumptionId, const ReceiptTexts& texts, QString* why)
{
    rt::DataStore form(QStringLiteral("d_out_receipt"));
    QStringList headings;
    if (!fill(form, consumptionId, texts, &headings)) {
        if (why) *why = QStringLiteral("消费明细无法读取");
        return false;
    }
    // The headings go as every receipt's do.
    return kit::sendReceipt(form, QStringLiteral("消费小票"), why, headings);
}

} // namespace frontdesk
