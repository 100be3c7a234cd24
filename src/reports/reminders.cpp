#include "reports/reminders.h"

#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/transaction.h"
#include "runtime/units.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <cmath>

namespace reports {

std::function<QDateTime()>& reminderClock()
{
    static std::function<QDateTime()> clock = [] { return rt::serverNow(); };
    return clock;
}

namespace {

// The day of a month and day within the year 2000 (0 to 365).
int dayIn2000(const QDate& d) { return int(QDate(2000, 1, 1).daysTo(QDate(2000, d.month(), d.day()))); }

// Whole days of a stored threshold; a day count beyond any calendar is capped.
int wholeDays(double days) { return int(std::clamp(std::floor(days), -100000.0, 100000.0)); }

// A threshold as a heading shows it: no grouping, no trailing zeros.
QString number(double n) { return QString::number(n, 'g', 15); }

struct Setting {
    bool on = false;
    std::optional<double> threshold;
};

// Entry 1 birthdays (days), 2 card ends (days), 3 balance (yuan), 5 stock.
Setting readSetting(int entry)
{
    rt::Transaction& t = rt::sqlca();
    rt::Row r;
    Setting s;
    if (t.selectInto(QStringLiteral("SELECT switch, threshold FROM reminder_setting WHERE entry = ?"), {entry}, r) == 0
        && r.size() >= 2) {
        s.on = r.isNull(0) || r.str(0) == QLatin1String("t");
        if (!r.isNull(1)) s.threshold = r.dbl(1);
    }
    t.commit();
    return s;
}

} // namespace

bool birthdayWithin(const QDate& birthday, const QDate& today, double days)
{
    if (!birthday.isValid() || !today.isValid()) return false;
    const int gap = ((dayIn2000(birthday) - dayIn2000(today)) % 366 + 366) % 366;
    return gap <= std::floor(days);
}

Period expiryPeriod(const QDate& today, double days)
{
    return {QDateTime(today, QTime(0, 0)), QDateTime(today.addDays(wholeDays(days)), QTime(23, 59))};
}

ReminderWindow::ReminderWindow(const QString& className, Kind kind)
    : rt::Window(className, rt::WindowType::Popup), kind_(kind)
{
    kit::registerDefinitions();
    QString title, object;
    switch (kind) {
    case Kind::Birthday:
        title = QStringLiteral("会员生日提醒");
        object = QStringLiteral("d_member_birthday_tixing");
        printTitle_ = QStringLiteral("以下会员生日即将来临");
        break;
    case Kind::Expiry:
        title = QStringLiteral("会员卡到期提醒");
        object = QStringLiteral("d_member_card_daoqi_tixing");
        printTitle_ = QStringLiteral("以下会员卡将要到期");
        break;
    case Kind::Balance:
        title = QStringLiteral("卡余额不足提醒");
        object = QStringLiteral("d_member_card_money_buzhu");
        printTitle_ = QStringLiteral("以下会员卡余额不足请提醒充值");
        break;
    case Kind::Stock:
        title = QStringLiteral("库存不足提醒");
        object = QStringLiteral("d_goods_kucun_buzhu");
        printTitle_ = QStringLiteral("商品库存不足提醒");
        break;
    }
    setWindowTitle(title);
    setUnitsSize(3000, 2000);
    const auto button = [this](const char* name, const QString& text, int x) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromUtf8(name));
        rt::place(b, x, 1820, 360, 100);
        return b;
    };
    cb_导入excel = button("cb_导入excel", QStringLiteral("导出Excel"), 1400);
    cb_保存 = button("cb_保存", QStringLiteral("打印"), 1800);
    cb_退出 = button("cb_退出", QStringLiteral("退出"), 2200);
    st_3 = new QLabel(title, this);
    st_3->setObjectName(QStringLiteral("st_3"));
    rt::place(st_3, 60, 40, 2800, 110);
    dw_1 = new grid::wfc_u_dw(this);
    dw_1->setObjectName(QStringLiteral("dw_1"));
    dw_1->SetDataObject(object);
    rt::place(dw_1, 40, 180, 2900, 1600);

    kit::rejectWrongFormatsOf(dw_1);
    dw_1->onClicked = [this](int, int, long row, const QString&) {
        if (row > 0) dw_1->SetRow(row);
        return 0;
    };
    connect(cb_导入excel, &QPushButton::clicked, this, [this] { exportList(); });
    connect(cb_保存, &QPushButton::clicked, this, [this] { printList(); });
    connect(cb_退出, &QPushButton::clicked, this, [this] { closeWindow(); });
}

void ReminderWindow::open()
{
    static const int entries[] = {1, 2, 3, 5};
    const Setting s = readSetting(entries[int(kind_)]);
    if (!s.on) return;
    // No threshold stored: nothing is below or within it.
    const double n = s.threshold.value_or(0);
    switch (kind_) {
    case Kind::Birthday: {
        const QDate today = reminderClock()().date();
        kit::retrieveGrid(dw_1);
        const long rows = dw_1->RowCount();
        for (long row = 1; row <= rows; ++row) {
            const QDate birthday = dw_1->GetItemDateTime(row, QStringLiteral("会员生日")).date();
            if (s.threshold && birthdayWithin(birthday, today, n))
                dw_1->SetItem(row, QStringLiteral("bz"), QStringLiteral("y"));
        }
        kit::filterGrid(dw_1, QStringLiteral("bz"), QStringLiteral("y"));
        st_3->setText(QStringLiteral("以下会员将在") + (s.threshold ? QString::number(wholeDays(n)) : QString())
                      + QStringLiteral("天内生日："));
        break;
    }
    case Kind::Expiry: {
        const Period p = expiryPeriod(reminderClock()().date(), n);
        st_3->setText(QStringLiteral("以下会员卡将在") + (s.threshold ? QString::number(wholeDays(n)) : QString())
                      + QStringLiteral("天内到期："));
        kit::retrieveGrid(dw_1, {p.start, s.threshold ? QVariant(p.end) : QVariant()});
        break;
    }
    case Kind::Balance:
        // The balance is kept in fen, the threshold in yuan.
        kit::retrieveGrid(dw_1, {s.threshold ? QVariant(qlonglong(std::llround(n * 100))) : QVariant()});
        st_3->setText(QStringLiteral("以下卡不足") + (s.threshold ? number(n) : QString()) + QStringLiteral("元"));
        break;
    case Kind::Stock:
        kit::retrieveGrid(dw_1, {s.threshold ? QVariant(n) : QVariant()});
        st_3->setText(QStringLiteral("以下商品库存不足") + (s.threshold ? number(n) : QString()) + QStringLiteral("个"));
        break;
    }
}

bool ReminderWindow::exportList()
{
    QString path = rt::dialogs().saveFile(QStringLiteral("请输入保存的文件名"), QString(),
                                          QStringLiteral("excel files(*.xls)"));
    if (path.isEmpty()) return false;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".xls");
    if (QFileInfo::exists(path)
        && rt::MessageBox(QStringLiteral("保存"), QStringLiteral("文件") + path + QStringLiteral("已经存在，是否要覆盖?"),
                          rt::Icon::Question, rt::Buttons::YesNo, 1)
            != 1)
        return false;
    if (dw_1->SaveAs(path, rt::SaveAsType::HTMLTable, true) != 1) return false;
    rt::MessageBox(QStringLiteral("成功"), QStringLiteral("存储文件成功!"));
    return true;
}

bool ReminderWindow::printList() { return kit::printGrid(dw_1, printTitle_); }

} // namespace reports
