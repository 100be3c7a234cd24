#pragma once
// The visitor reports: the visitors of a period, and the visitors of a
// period that one membership consultant follows.
#include "reports/report_base.h"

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
// typed (the list going to the first item that begins so), moved to with
// the arrow and page keys in the item box, or clicked.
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
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Makes current and highlights the first item that begins with what was
    // typed; with none, row 1 is current and nothing is highlighted.
    void typeAhead(const QString& typed);
    // Page keys scroll the list; arrows move the current, highlighted row.
    void moveInList(int key);
    // The highlighted item into the item box; the list is hidden.
    void takeCurrent();

    ItemReportSettings s_;
    QLineEdit* sle_1;
    QPushButton* pb_1;
    grid::wfc_u_dw* dw_2;
};

const ItemReportSettings& consultantReport();
const ItemReportSettings& bodyTestReport();
const ItemReportSettings& trainingPlanReport();

} // namespace reports
