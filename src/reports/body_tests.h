#pragma once
// The body-test form: beside the test being typed, the member's earlier
// tests and the member's photo, for comparison.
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

private:
    grid::wfc_u_dw* dw_compare;
    QLabel* st_compare;
    QLabel* p_photo;
};

} // namespace reports
