#pragma once
// The base of the period reports: a result grid, the period picker, query
// (F4), print (F5) and close (Esc) buttons. A report extends query() and
// print(); the grid takes all the growth of the window, the buttons keep
// their distance to its lower right corner.
#include "runtime/window.h"

#include <QDateTime>
#include <QRect>

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

namespace grid {

class uo_date_sec;
class wfc_u_dw;

class w_diglog : public rt::Window {
    Q_OBJECT
public:
    explicit w_diglog(const QString& className, QWidget* parent = nullptr);
    void open() override;
    void onResize(int newWidth, int newHeight) override;
    void onClose() override;

    // Switches the re-placing on resize on or off: 1 switched, 0 already so.
    int of_set_resize(bool on);
    // The period of the report; a start after the end is refused with the
    // operator's message and false.
    bool of_get_period(QDateTime& start, QDateTime& end);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    // The query and print of a report; the base has refreshed the period's
    // end before query() runs.
    virtual void query() {}
    virtual void print() {}

    QPushButton* uo_cb_2;   // close
    QPushButton* uo_cb_3;   // print, F5
    QPushButton* uo_cb_1;   // query, F4
    uo_date_sec* uo_1;
    wfc_u_dw* dw_1;
    QLabel* st_3;
    QLabel* p_1;
    QFrame* r_1;
    QGroupBox* gb_2;

private:
    void queryClicked();
    void gridClicked(long row);

    // The size the registered places refer to, and those places (pixels).
    bool resizing_ = false;
    QSize base_;
    QRect grid_, buttons_[3];
};

} // namespace grid
