#include "reports/reports.h"

#include "reports/reminders.h"
#include "reports/visitor_reports.h"
#include "reports/visitors.h"
#include "runtime/object.h"

namespace reports {

void registerReports(rt::ClassRegistry& registry)
{
    using K = ReminderWindow::Kind;
    const auto reminder = [&registry](const char* name, K kind) {
        const QString cls = QString::fromLatin1(name);
        registry.addWindow(cls, [cls, kind] { return new ReminderWindow(cls, kind); });
    };
    reminder("w_member_birthday_tixing", K::Birthday);
    reminder("w_member_card_daoqi_tixing", K::Expiry);
    reminder("w_member_card_money_buzhu_tixing", K::Balance);
    reminder("w_goodsr_basic_kucun_buzhu_tixing", K::Stock);
    registry.addWindow(QStringLiteral("w_fangke_dengji_view"), [] { return new w_fangke_dengji_view; });
    registry.addWindow(QStringLiteral("w_fangke_dengji_view_add"), [] { return new w_fangke_dengji_view_add; });
    registry.addWindow(QStringLiteral("w_fangke_dengji_view_search"), [] { return new w_fangke_dengji_view_search; });
    registry.addWindow(QStringLiteral("w_fangke_dengji_guwen_search"), [] { return new w_fangke_dengji_guwen_search; });
}

} // namespace reports
