/*
 * Builds the heading band, divider, group box, buttons and print grid of the small dialogs and
 * keeps them fitted to the window's width. The constructor makes the buttons and lets decorate()
 * create and place the rest; a window without the frame's buttons can call decorate() itself. A
 * derived window adds its own controls and then calls finishFrame(), because the stacking order
 * depends on which widgets already exist. Later width changes go through followWidth(), which
 * works from the current geometry.
 */
#include "grid/kit/dialog_frame.h"

#include "grid/kit/picture.h"
#include "grid/wfc_u_dw.h"
#include "runtime/units.h"

#include <QColor>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace kit {

namespace {

constexpr int kBandHeight = 210;
constexpr int kPictureWidth = 500;

template <class T> T* named(T* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Esc and F5 whatever the modifiers, as the frame's key event reads only
// the key code.
class FrameKeys : public QObject {
public:
    // The window is the parent, so the filter lives exactly as long as the window it watches and
    // needs no delete.
    FrameKeys(rt::Window* window, QPushButton* action) : QObject(window), window_(window), action_(action)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Keys reach the window only when the focused child leaves them unhandled; a child that
        // accepts Esc or F5 keeps it.
        if (o != window_ || e->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Escape) {
            window_->closeWindow();
            return true;
        }
        if (key == Qt::Key_F5) {
            // The action runs also while its button is disabled or hidden.
            emit action_->clicked();
            return true;
        }
        return false;
    }

private:
    rt::Window* window_;
    QPushButton* action_;
};

} // namespace

DialogFrame::DialogFrame(const QString& className, const QString& title, const QString& heading, int width, int height,
                         rt::WindowType type) :
    rt::Window(className, type)
{
    setWindowTitle(title);
    dw_print = named(new grid::wfc_u_dw(this), "dw_print");
    dw_print->hide();
    cb_3 = named(new QPushButton(this), "cb_3");
    cb_2 = named(new QPushButton(QStringLiteral("关闭"), this), "cb_2");
    const FrameDecoration d = decorate(this, heading, width);
    st_3 = d.st_3;
    p_1 = d.p_1;
    gb_2 = d.gb_2;
    gb_1 = d.gb_1;
    r_1 = d.r_1;
    // The size is set after p_1, r_1 and gb_2 are stored: onResize() moves these three, and the
    // members have no initial value.
    setUnitsSize(width, height);
    connect(cb_2, &QPushButton::clicked, this, [this] { closeWindow(); });
}

void showBandEnd(QLabel* picture)
{
    // The gradient is only the fallback. Its selector uses the label's object name, so the label
    // must be named before this call.
    if (showPicture(picture, QStringLiteral("pics\\dialog.png"), {QString(), 0, false})) return;
    picture->setStyleSheet(QStringLiteral("QLabel#%1 { background: qlineargradient(x1: 0, y1: 0, x2: 1, y2: 0, "
                                          "stop: 0 %2, stop: 1 %3); }")
                               .arg(picture->objectName(), systemBlue(), QColor(systemBlue()).lighter(160).name()));
}

FrameDecoration decorate(QWidget* window, const QString& heading, int width)
{
    FrameDecoration d;
    d.st_3 = named(new QLabel(heading, window), "st_3");
    d.st_3->setStyleSheet(QStringLiteral("QLabel#st_3 { color: white; font-size: 15pt; font-weight: bold; }"));
    d.p_1 = named(new QLabel(window), "p_1");
    showBandEnd(d.p_1);
    d.gb_2 = named(new QGroupBox(window), "gb_2");
    d.gb_1 = named(new QGroupBox(window), "gb_1");
    d.r_1 = named(new QFrame(window), "r_1");
    d.r_1->setStyleSheet(QStringLiteral("QFrame#r_1 { background: %1; }").arg(systemBlue()));
    // For a width of 2000 the picture covers 1500 to 2000 and the band 0 to 1600, 100 of it under
    // the picture; the heading runs from 60 to 1460 and ends 40 short of the picture.
    rt::place(d.p_1, width - kPictureWidth, 0, kPictureWidth, kBandHeight);
    rt::place(d.r_1, 0, 0, width - kPictureWidth + 100, kBandHeight);
    rt::place(d.st_3, 60, 50, width - kPictureWidth - 100, 110);
    rt::place(d.gb_2, 0, kBandHeight, width, 16);
    return d;
}

void FrameDecoration::toBack() const
{
    // Each lower() goes beneath all siblings, so r_1, lowered last, ends at the very bottom. The
    // picture must be raised to cover the band's overlap, and st_3 comes last to stay on top.
    gb_1->lower();
    gb_2->lower();
    r_1->lower();
    p_1->raise();
    st_3->raise();
}

void DialogFrame::useFrameKeys() { new FrameKeys(this, cb_3); }

void DialogFrame::finishFrame() { FrameDecoration{st_3, p_1, gb_2, gb_1, r_1}.toBack(); }

void followWidth(QWidget* picture, QWidget* band, QWidget* divider, int width)
{
    // The picture keeps its present width, so only its left edge moves: 500 wide in a window grown
    // to 2400, it starts at 1900 and the band ends at 2000.
    const int pw = rt::unitWidth(picture);
    rt::place(picture, width - pw, rt::unitY(picture), pw, rt::unitHeight(picture));
    rt::place(band, rt::unitX(band), rt::unitY(band), width - pw + 100, rt::unitHeight(band));
    rt::place(divider, rt::unitX(divider), rt::unitY(divider), width, rt::unitHeight(divider));
}

void DialogFrame::onResize(int newWidth, int) { followWidth(p_1, r_1, gb_2, newWidth); }

} // namespace kit
