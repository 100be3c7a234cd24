#pragma once
// The dialog frame the small dialogs share: a heading band (r_1 with st_3)
// with the picture p_1 against the right edge, the divider gb_2 across the
// window, the group box gb_1, the print grid dw_print, the action button
// cb_3 and the close button cb_2. p_1, r_1 and gb_2 follow the window's
// width. Esc closing and F5 pressing cb_3 are the frame's keys; windows that
// carry the frame without them leave useFrameKeys() out.
#include "runtime/window.h"

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

namespace grid {
class wfc_u_dw;
}

namespace kit {

// The band's picture at its right end; without it the band's end fades out
// in the band's own blue, so the band still reaches the window's edge.
void showBandEnd(QLabel* picture);

// The frame's resize rule: the picture's right edge on the window's, the
// band 100 units under the picture, the divider as wide as the window.
void followWidth(QWidget* picture, QWidget* band, QWidget* divider, int width);

// The frame's decoration, for a window that carries it without the frame's
// buttons: the heading band r_1 with st_3, the picture p_1, the divider
// gb_2 and the group box gb_1 (placed by the window).
struct FrameDecoration {
    QLabel* st_3 = nullptr;
    QLabel* p_1 = nullptr;
    QGroupBox* gb_2 = nullptr;
    QGroupBox* gb_1 = nullptr;
    QFrame* r_1 = nullptr;
    // Behind the window's own controls once all are made.
    void toBack() const;
};
FrameDecoration decorate(QWidget* window, const QString& heading, int width);

class DialogFrame : public rt::Window {
    Q_OBJECT
public:
    DialogFrame(const QString& className, const QString& title, const QString& heading, int width, int height,
                rt::WindowType type = rt::WindowType::Popup);
    void onResize(int newWidth, int newHeight) override;

protected:
    // Esc closes the window at once; F5 presses cb_3 (any modifiers).
    void useFrameKeys();
    // Puts the frame behind the window's own controls once all are made.
    void finishFrame();

    grid::wfc_u_dw* dw_print;
    QPushButton* cb_3;
    QPushButton* cb_2;
    QLabel* st_3;
    QLabel* p_1;
    QGroupBox* gb_2;
    QGroupBox* gb_1;
    QFrame* r_1;
};

} // namespace kit
