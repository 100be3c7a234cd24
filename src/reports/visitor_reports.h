#pragma once
// The visitor reports: the visitors of a period, and the visitors of a
// period that one membership consultant follows.
#include "grid/w_diglog.h"

class QLineEdit;
class QPushButton;

namespace reports {

class w_fangke_dengji_view_search : public grid::w_diglog {
    Q_OBJECT
public:
    w_fangke_dengji_view_search();

protected:
    void query() override;
    void print() override;
};

class w_fangke_dengji_guwen_search : public grid::w_diglog {
    Q_OBJECT
public:
    w_fangke_dengji_guwen_search();
    void open() override;

protected:
    void query() override;
    void print() override;

private:
    // Makes current the first consultant whose name begins with what was typed.
    void typeAhead(const QString& typed);
    void takeCurrent();

    QLineEdit* sle_1;
    QPushButton* pb_1;
    grid::wfc_u_dw* dw_2;
};

// The query of both reports: the grid read for the period (and its further
// arguments) under the progress window; false and the message when nothing
// was found.
bool retrieveReport(grid::wfc_u_dw* dw, const QVariantList& args);
// Print of a report: the message when there is nothing to print.
void printReport(grid::wfc_u_dw* dw, const QString& title);

} // namespace reports
