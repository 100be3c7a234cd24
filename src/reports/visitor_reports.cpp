/*
 * Supplies the settings of three reports on one item and implements the window that lists the
 * visitors of a period. The settings differ from plain picker reports in carrying their own
 * heading and print title, which itemReport adds after the common fields. The visitor window has
 * no picker: its query passes only the period, and its print reuses the grid that the query
 * filled.
 */
#include "reports/visitor_reports.h"

#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"

namespace reports {

namespace {
PickerReportSettings itemReport(const char* cls, const char* title, const char* heading, const char* result,
                                const char* list, const char* column, const char* printTitle, const char* prompt)
{
    // The fields left out keep their defaults: the report takes start, end, item, "全部" has no
    // special meaning, and no goods code is scanned.
    PickerReportSettings s{QString::fromLatin1(cls),  QString::fromUtf8(title),  QString::fromLatin1(result),
                           QString::fromLatin1(list), QString::fromUtf8(column), QString::fromUtf8(prompt)};
    s.heading = QString::fromUtf8(heading);
    s.printTitle = QString::fromUtf8(printTitle);
    return s;
}
} // namespace

const PickerReportSettings& consultantReport()
{
    // Built at the first call and kept until the program ends, so callers may hold the reference.
    static const PickerReportSettings s =
        itemReport("w_fangke_dengji_guwen_search", "会籍顾问跟踪客户统计", "访客登记会集顾问查询", "d_visitor_consultant",
                   "d_consultant_pick", "u_name", "访客登记会集顾问查询", "请选择会员卡类型");
    return s;
}

const PickerReportSettings& bodyTestReport()
{
    static const PickerReportSettings s =
        itemReport("w_member_check_body_search", "健身指数登记对比查询", "健身指数登记对比查询", "d_body_test_period",
                   "d_body_test_cards", "会员卡号", "会员卡日常操作查询", "请选择会员卡号");
    return s;
}

const PickerReportSettings& trainingPlanReport()
{
    static const PickerReportSettings s =
        itemReport("w_member_gym_plan_search", "训练计划查询", "训练计划查询", "d_training_plan_period",
                   "d_training_plan_cards", "会员卡号", "会员卡日常操作查询", "请选择会员卡号");
    return s;
}

// ---- visitors of a period ------------------------------------------------

w_fangke_dengji_view_search::w_fangke_dengji_view_search() : w_diglog(QStringLiteral("w_fangke_dengji_view_search"))
{
    kit::registerDefinitions();
    setWindowTitle(QStringLiteral("访客查询"));
    st_3->setText(QStringLiteral("访客情况查询"));
    dw_1->SetDataObject(QStringLiteral("d_visitor_period"));
}

void w_fangke_dengji_view_search::query()
{
    QDateTime start, end;
    // Without a usable period the grid keeps what it showed before.
    if (!of_get_period(start, end)) return;
    retrieveReport({start, end});
}

void w_fangke_dengji_view_search::print() { printReport(dw_1, QStringLiteral("访客情况查询"), notes(), periodLine()); }

} // namespace reports
