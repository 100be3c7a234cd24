#include "frontdesk/consumption_receipt.h"

#include "club/settings.h"
#include "grid/kit/receipt.h"
#include "runtime/dw/datastore.h"
#include "runtime/dw/expr.h"
#include "runtime/core/record_id.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"

#include <QDateTime>
#include <array>

namespace frontdesk {

std::optional<ReceiptTexts> storedReceiptTexts(const QString& consumptionId)
{
    rt::UnitOfWork unit;
    rt::Row r;
    if (unit.transaction().selectInto(QStringLiteral("SELECT bianhao, zk_jine, riqi, jine FROM sale_header WHERE id = ?"),
                                      {consumptionId}, r)
        != 0)
        return std::nullopt;
    ReceiptTexts texts;
    texts.cardNo = r.str(0);
    texts.discount = r.money(1).toString();
    texts.date = r.date(2).toString(QStringLiteral("yyyy/MM/dd"));
    texts.due = r.money(3).toString();
    return texts;
}

bool receiptSwitchOn()
{
    rt::UnitOfWork read;
    return club::readReceiptSwitch(read.transaction());
}

namespace {
void setText(rt::DataCore& form, const char* object, const QString& text)
{
    form.Modify(QString::fromLatin1(object) + QStringLiteral(".text=") + rt::dw::quoteLiteral(text));
}
} // namespace

bool fillReceipt(rt::DataCore& form, const QString& consumptionId, const ReceiptTexts& given)
{
    std::optional<std::array<QString, 4>> titles;
    ReceiptTexts texts = given;
    {
        rt::UnitOfWork read;
        if (form.SetTransObject(read.transaction()) != 1 || form.Retrieve({consumptionId}) < 0) return false;
        titles = club::readReceiptTitles(read.transaction());
        rt::Row r;
        if (read.transaction().selectInto(QStringLiteral("SELECT cashier FROM sale_line WHERE id_2 = ? AND cashier <> '' "
                                                         "ORDER BY id LIMIT 1"),
                                          {consumptionId}, r)
            == 0)
            texts.cashier = r.str(0);
    }
    // The id was claimed from the clock as the payment was booked.
    const QDateTime booked = rt::recordIdTime(consumptionId);
    if (booked.isValid() && booked.date().toString(QStringLiteral("yyyy/MM/dd")) == texts.date)
        texts.time = booked.time().toString(QStringLiteral("HH:mm:ss"));
    for (int n = 1; n <= 4; ++n)
        setText(form, QStringLiteral("title_%1").arg(n).toLatin1().constData(),
                titles ? (*titles)[size_t(n - 1)] : QString());
    setText(form, "t_7", texts.cardNo);
    setText(form, "t_6", texts.discount + QStringLiteral("  元"));
    setText(form, "t_8", texts.time.isEmpty() ? texts.date : texts.date + QLatin1Char(' ') + texts.time);
    setText(form, "t_cashier", texts.cashier);
    setText(form, "t_10", texts.due + QStringLiteral("  元"));
    const bool cash = !texts.cash.isEmpty();
    setText(form, "t_11", cash ? texts.cash + QStringLiteral("  元") : QString());
    setText(form, "t_12", cash ? texts.change + QStringLiteral("  元") : QString());
    form.Modify(QStringLiteral("DataWindow.Summary.Height=%1").arg(cash ? 64 : 32));
    for (const char* object : {"t_11_t", "t_11", "t_12_t", "t_12"})
        form.Modify(QStringLiteral("%1.visible=%2").arg(QLatin1String(object)).arg(cash ? 1 : 0));
    return true;
}

bool printReceipt(const QString& consumptionId, const ReceiptTexts& texts, QString* why)
{
    rt::DataStore form(QStringLiteral("d_out_receipt"));
    if (!fillReceipt(form, consumptionId, texts)) {
        if (why) *why = QStringLiteral("消费明细无法读取");
        return false;
    }
    return kit::sendReceipt(form, QStringLiteral("消费小票"), why);
}

} // namespace frontdesk
