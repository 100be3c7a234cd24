/*
 * Ties window class names to factories that build the matching form, list, picker or report.
 * Windows that differ only in their settings share a class and are told apart by what their
 * factory captured. The factories outlive the call that registers them, so they hold names by
 * value and settings by reference or pointer.
 */
#include "reports/reports.h"

#include "reports/body_tests.h"
#include "reports/member_pickers.h"
#include "reports/reminders.h"
#include "reports/report_windows.h"
#include "reports/visitor_reports.h"
#include "reports/visitors.h"
#include "runtime/object.h"

namespace reports {

void registerReports(rt::ClassRegistry& registry)
{
    using K = ReminderWindow::Kind;
    // The inner lambda copies the name and kind, since both parameters are gone once this helper
    // returns.
    const auto reminder = [&registry](const char* name, K kind) {
        const QString cls = QString::fromLatin1(name);
        registry.addWindow(cls, [cls, kind] { return new ReminderWindow(cls, kind); });
    };
    reminder("w_member_birthday_tixing", K::Birthday);
    reminder("w_member_card_daoqi_tixing", K::Expiry);
    reminder("w_member_card_money_buzhu_tixing", K::Balance);
    reminder("w_goodsr_basic_kucun_buzhu_tixing", K::Stock);
    // Only a reference to the settings is kept, so they must live as long as the factory.
    const auto entry = [&registry](const EntrySettings& s) {
        registry.addWindow(s.className, [&s] { return new EntryForm(s); });
    };
    entry(visitorEntry());
    // This form passes its own settings to EntryForm, so its factory captures nothing.
    registry.addWindow(bodyTestEntry().className, [] { return new w_member_check_body_add; });
    entry(trainingPlanEntry());
    // The list gets the entry form's class name, and the key column stands in where the settings
    // name no id column.
    const auto list = [&registry](const char* name, const char* title, const char* object, const EntrySettings& s) {
        const QString cls = QString::fromLatin1(name), t = QString::fromUtf8(title), o = QString::fromLatin1(object);
        registry.addWindow(cls, [cls, t, o, &s] {
            return new ListWindow(cls, t, o, s.className, s.idColumn.isEmpty() ? s.keyColumn : s.idColumn);
        });
    };
    list("w_fangke_dengji_view", "访客登记", "d_visitor_list", visitorEntry());
    list("w_member_check_body", "健身指数登记", "d_body_test_list", bodyTestEntry());
    list("w_member_gym_plan", "训练计划制定", "d_training_plan_list", trainingPlanEntry());
    for (const char* picker : {"w_member_list_check", "w_member_list_plan"}) {
        const QString cls = QString::fromLatin1(picker);
        registry.addWindow(cls, [cls] { return new MemberPicker(cls); });
    }
    registry.addWindow(QStringLiteral("w_fangke_dengji_view_search"), [] { return new w_fangke_dengji_view_search; });
    // The pointer is copied into each factory because the loop variable changes with every pass.
    for (const PickerReportSettings* r : {&consultantReport(), &bodyTestReport(), &trainingPlanReport()})
        registry.addWindow(r->className, [r] { return new PickerReport(*r); });
    registerReportWindows(registry);
}

} // namespace reports
