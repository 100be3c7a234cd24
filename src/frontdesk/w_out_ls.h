#pragma once
// The consumption records: the consumptions of a period (uo_1 to uo_2,
// queried by cb_save, narrowed by cb_1 with the filter the opener left in
// open_parameter) on the first tab, the lines of the one chosen on the
// second. The consumption window opens it for one card's month.
#include "grid/kit/controls.h"
#include "runtime/window.h"

#include <QDate>
#include <QPoint>

class QLabel;
class QPushButton;
class QTabWidget;

namespace ui {
class uo_commandbutton;
}
namespace grid {
class NotesLabel;
class wfc_u_dw;
} // namespace grid
namespace ui {
class uo_comctl_datetime;
}

namespace frontdesk {

class w_out_ls : public rt::Window {
    Q_OBJECT
public:
    w_out_ls();
    ~w_out_ls() override;

    void open() override;
    void onResize(int newWidth, int newHeight) override;
    Q_INVOKABLE long query();     // cb_save
    Q_INVOKABLE long filter();    // cb_1
    Q_INVOKABLE bool showLines(); // the lines tab chosen
    // One card's consumptions of a period, the dates fixed; the filter
    // button narrows them and never shows another card's.
    void showCard(const QString& cardNo, const QDate& first, const QDate& last);
    // The record last chosen in any browser: it outlives the window, and a
    // new browser's lines tab reads it until another is chosen.
    static QString chosenRecordId();

    grid::wfc_u_dw* dw_1 = nullptr; // on tabpage_1
    grid::wfc_u_dw* dw_2 = nullptr; // on tabpage_2

private:
#define W_OUT_LS_CONTROLS(X)                                           \
    X(QLabel, st_title, 60, 20, 2000, 100, "消费记录", 0)              \
    X(QLabel, st_1, 60, 160, 200, 80, "从：", 0)                       \
    X(ui::uo_comctl_datetime, uo_1, 260, 150, 500, 92, "", 1)          \
    X(QLabel, st_2, 800, 160, 200, 80, "到：", 0)                      \
    X(ui::uo_comctl_datetime, uo_2, 1000, 150, 500, 92, "", 2)         \
    X(ui::uo_commandbutton, cb_save, 1560, 145, 330, 104, "查询", 3)   \
    X(ui::uo_commandbutton, cb_1, 1920, 145, 330, 104, "过滤", 4)      \
    X(ui::uo_commandbutton, cb_2, 2280, 145, 330, 104, "查看", 5)      \
    X(ui::uo_commandbutton, cb_export, 2640, 145, 330, 104, "导出", 6) \
    X(QTabWidget, tab_1, 40, 300, 3000, 1400, "", 0)
    KIT_CONTROL_MEMBERS(W_OUT_LS_CONTROLS)

    // The tab and, under it, the notes of the list's period.
    void placeBody();
    grid::NotesLabel* st_unplaced = nullptr;
    QString cardFilter_; // the one card's, when opened for it
    int rightMargin_ = 0;
    int bottomMargin_ = 0;
    QPoint tabAt_; // units
    bool marginsMeasured_ = false;
};

} // namespace frontdesk
