#pragma once
// The visitor reports: the visitors of a period, and the visitors of a
// period that one membership consultant follows.
#include "reports/report_base.h"

namespace reports {

class w_fangke_dengji_view_search : public grid::w_diglog {
    Q_OBJECT
public:
    w_fangke_dengji_view_search();

protected:
    void query() override;
    void print() override;
};

// The reports on one consultant or one card: the report with an item
// picker, under a heading and a print title of their own.
const PickerReportSettings& consultantReport();
const PickerReportSettings& bodyTestReport();
const PickerReportSettings& trainingPlanReport();

} // namespace reports
