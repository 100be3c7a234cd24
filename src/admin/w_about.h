#pragma once
// The about box.
#include "runtime/window.h"

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

namespace admin {

class w_about : public rt::Window {
    Q_OBJECT
public:
    w_about();
    void open() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QLabel *st_10, *st_8, *shl_1, *st_9, *st_6, *st_5, *st_4, *st_3, *st_2, *st_1, *phl_1;
    QGroupBox* gb_2;
    QPushButton* cb_1;
    QLabel *p_2, *st_7;
    QGroupBox* gb_1;
    QFrame* r_1;
};

} // namespace admin
