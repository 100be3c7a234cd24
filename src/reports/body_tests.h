#pragma once
// The body-test form: the member's photo beside the test being typed and
// the member's earlier tests below it, for comparison.
#include "reports/visitors.h"

class QLabel;

namespace reports {

class w_member_check_body_add : public EntryForm {
    Q_OBJECT
public:
    w_member_check_body_add();

protected:
    void memberChosen(const QString& cardNo) override;
    void saved() override;

    void onResize(int newWidth, int newHeight) override;

private:
    // The earlier tests lie below the form, as wide as all their columns, so
    // the window fits a 1024 by 768 screen with its panel and title bar; on
    // a smaller screen their list is shorter and scrolls.
#define REPORTS_BODY_TEST_CONTROLS(X)                         \
    X(QLabel, st_compare, 60, 1520, 1200, 110, "以往测试", 0) \
    X(QLabel, p_photo, 2420, 200, 700, 850, "", 0)            \
    X(grid::wfc_u_dw, dw_compare, 60, 1650, 3260, 810, "", 0)
    KIT_CONTROL_MEMBERS(REPORTS_BODY_TEST_CONTROLS)
};

} // namespace reports
