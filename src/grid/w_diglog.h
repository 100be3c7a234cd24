#pragma once
// The base of the period reports: a result grid, the period picker, query
// (F4), print (F5) and close (Esc) buttons. A report extends query() and
// print(); the grid takes all the growth of the window, the buttons keep
// their distance to its lower right corner.
#include "grid/kit/controls.h"
#include "runtime/window.h"

#include <QDateTime>
#include <QRect>
#include <QVariantList>

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

namespace grid {

class NotesLabel;
class uo_date_sec;
class wfc_u_dw;

#define W_DIGLOG_CONTROLS(X)                                      \
    X(QFrame, r_1, 0, 0, 2800, 180, "", 0)                        \
    X(QLabel, p_1, 2700, 0, 500, 180, "", 0)                      \
    X(QGroupBox, gb_2, 0, 180, 3200, 16, "", 0)                   \
    X(QPushButton, uo_cb_2, 2740, 1700, 360, 110, "关闭(Esc)", 5) \
    X(QPushButton, uo_cb_3, 2320, 1700, 360, 110, "打印(F5)", 4)  \
    X(QPushButton, uo_cb_1, 1900, 1700, 360, 110, "查询(F4)", 3)  \
    X(uo_date_sec, uo_1, 40, 220, 2240, 220, "查询期间", 1)       \
    X(QLabel, st_3, 60, 40, 1800, 100, "", 0)

class w_diglog : public rt::Window {
    Q_OBJECT
public:
    explicit w_diglog(const QString& className, QWidget* parent = nullptr);
    void open() override;
    void onResize(int newWidth, int newHeight) override;
    void onClose() override;

    // Switches the re-placing on resize on or off: 1 switched, 0 already so.
    int of_set_resize(bool on);
    // The period of the report, two moments; a typed time that is no time
    // of day, or a start after the end, is refused with the operator's
    // message and false.
    bool of_get_period(QDateTime& start, QDateTime& end);
    // The query of a report: dw_1 read under the progress window. A read
    // that finds nothing, or is refused or fails, leaves the grid empty, so
    // that nothing of an earlier query shows or prints, and says
    // "无此范围统计数据！"; false then.
    bool retrieveReport(const QVariantList& args);
    // The notes under the rows of the last query (st_unplaced), in the
    // words of its print.
    QString notes() const;
    // The period the last query ran, as its print names it ("2026-12-25
    // 08:00:00 至 2026-12-25 12:00:00"); empty before a query and for a
    // report whose query takes no period.
    QString periodLine() const { return periodLine_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    // The query and print of a report; the base has worked the period's
    // named section out again before query() runs.
    virtual void query() { }
    virtual void print() { }

    // uo_cb_2 closes (Esc), uo_cb_3 prints (F5), uo_cb_1 queries (F4).
    KIT_CONTROL_MEMBERS(W_DIGLOG_CONTROLS)
    wfc_u_dw* dw_1;
    // The rows the period's dates leave out, said under the grid.
    NotesLabel* st_unplaced;

private:
    void queryClicked();
    void gridClicked(long row);
    void placeBody();

    // The size the registered places refer to, and those places (pixels).
    QString periodLine_;
    bool resizing_ = false;
    QSize base_;
    QRect grid_, buttons_[3], unplaced_;
};

} // namespace grid
