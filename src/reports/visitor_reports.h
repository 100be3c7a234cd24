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

// A period report on one item (a consultant, a card) chosen in the item box,
// typed (the list going to the first item that begins so) or picked.
struct ItemReportSettings {
    QString className, title, heading, resultObject, itemObject, itemColumn, printTitle, prompt;
};

class ItemReport : public grid::w_diglog {
    Q_OBJECT
public:
    explicit ItemReport(const ItemReportSettings& settings);
    void open() override;

protected:
    void query() override;
    void print() override;

private:
    // Makes current the first consultant whose name begins with what was typed.
    void typeAhead(const QString& typed);
    void takeCurrent();

    ItemReportSettings s_;
    QLineEdit* sle_1;
    QPushButton* pb_1;
    grid::wfc_u_dw* dw_2;
};

const ItemReportSettings& consultantReport();
const ItemReportSettings& bodyTestReport();
const ItemReportSettings& trainingPlanReport();

// The query of the reports: the grid read for the period (and its further
// arguments) under the progress window; false and the message when nothing
// was found.
bool retrieveReport(grid::wfc_u_dw* dw, const QVariantList& args);
// Print of a report: the message when there is nothing to print, otherwise
// the report layout tool with the grid and title.
void printReport(grid::wfc_u_dw* dw, const QString& title);

} // namespace reports
