#pragma once
// Narrows the rows another window's grid holds by up to three conditions,
// without reading the database again. Opened with the grid as its
// parameter; it returns when it has closed, leaving its filter on the grid.
#include "grid/kit/controls.h"
#include "runtime/window.h"

#include <QPointer>

class QLabel;
class QPushButton;
class QRadioButton;

namespace rt {
class DataCore;
class DataWindow;
} // namespace rt

namespace grid {

#define W_DW_FILTER_CONTROLS(X)                                                     \
    X(QLabel, st_1, 60, 1030, 900, 80, "正在按条件过滤……", 0)                       \
    X(QRadioButton, rb_refilter, 60, 40, 560, 80, "重新过滤", 1)                    \
    X(QRadioButton, rb_query_plus, 660, 40, 560, 80, "增加范围(或者)", 2)           \
    X(QRadioButton, rb_query_in_filter, 1260, 40, 620, 80, "在结果中过滤(并且)", 3) \
    X(QPushButton, cb_3, 1000, 1010, 300, 104, "全部显示", 6)                       \
    X(rt::DataWindow, dw_1, 40, 160, 1900, 800, "", 4)                              \
    X(QPushButton, cb_2, 1660, 1010, 300, 104, "取消", 7)                           \
    X(QPushButton, cb_1, 1330, 1010, 300, 104, "确定", 5)

class w_dw_filter : public rt::Window {
    Q_OBJECT
public:
    w_dw_filter();
    void open() override;

    Q_INVOKABLE void of_build_filter();
    Q_INVOKABLE QString of_apply_filter(const QString& mode);
    Q_INVOKABLE void of_fill_values_from_dddw(const QString& column);
    Q_INVOKABLE void of_fill_values_from_codetable(const QString& column);
    Q_INVOKABLE void of_center_window();
    Q_INVOKABLE void ue_field_changed();

    QString filterText() const { return is_filter; }

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void clearValues();

    QPointer<QObject> targetObject_;
    rt::DataCore* idw_target = nullptr;
    QString is_filter;
    QStringList fields_; // the field list's data values

    KIT_CONTROL_MEMBERS(W_DW_FILTER_CONTROLS)
};

} // namespace grid
