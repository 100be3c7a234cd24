#pragma once
// The layout the password change and the lock screen share: a heading band
// (r_1 with st_3) with the picture p_1 against the right edge, the divider
// gb_2 across the window, and two frames (gb_1 round the fields, gb_4
// round the buttons).
#include "runtime/window.h"

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace admin {

class PasswordDialog : public rt::Window {
    Q_OBJECT
public:
    PasswordDialog(const QString& className, const QString& title, const QString& heading, int width, int height);
    // p_1 stays against the right edge; r_1 and gb_2 follow the width.
    void onResize(int newWidth, int newHeight) override;

protected:
    // Puts the frames behind the controls once all are made.
    void finishLayout();

    QLabel* st_3;
    QLabel* p_1;
    QGroupBox* gb_2;
    QGroupBox* gb_1;
    QGroupBox* gb_4;
    QFrame* r_1;
};

} // namespace admin
