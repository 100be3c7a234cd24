#pragma once
// A grid that sorts by the header the operator clicks: the header sinks
// while pressed, the release over it sorts (ascending first, then
// alternating, through the grid's one sort service) and moves a triangle
// marker to that header.
#include "runtime/dw/datawindow.h"

namespace grid {

class wfc_n_cst_dwsrv_sort;

class uo_gridsort : public rt::DataWindow {
    Q_OBJECT
public:
    explicit uo_gridsort(QWidget* parent = nullptr);
    ~uo_gridsort() override;

    // The band and the object under the pointer, as the grid names them
    // ("" for none).
    long ue_lbuttondown(const QString& band, const QString& object);
    long ue_lbuttonup(const QString& object);

    QString sortColumn() const { return is_sort_column; }
    QString sortOrder() const { return is_sort_order; }
    QString markerName() const { return is_marker_name; }

    int clicked(int xpos, int ypos, long row, const QString& objectName) override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    QString is_sort_column;
    QString is_sort_order;
    QString is_marker_name;
    QString is_pressed_column;
    QString is_pressed;
    wfc_n_cst_dwsrv_sort* sort_ = nullptr;
};

} // namespace grid
