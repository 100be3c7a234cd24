/*
 * Makes and places the decoration of a password window in the constructor, leaves the stacking to
 * finishLayout() once the derived window has added its controls, and refits the band, picture and
 * divider in onResize().
 */
#include "admin/password_dialog.h"

#include "grid/kit/dialog_frame.h"
#include "grid/kit/picture.h"
#include "runtime/units.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>

namespace admin {

PasswordDialog::PasswordDialog(const QString& className, const QString& title, const QString& heading, int width,
                               int height) :
    rt::Window(className, rt::WindowType::Popup)
{
    setWindowTitle(title);
    r_1 = new QFrame(this);
    r_1->setObjectName(QStringLiteral("r_1"));
    r_1->setStyleSheet(QStringLiteral("QFrame#r_1 { background: %1; }").arg(kit::systemBlue()));
    p_1 = new QLabel(this);
    p_1->setObjectName(QStringLiteral("p_1"));
    kit::showPicture(p_1, QStringLiteral("pics\\password.png"));
    st_3 = new QLabel(heading, this);
    st_3->setObjectName(QStringLiteral("st_3"));
    st_3->setStyleSheet(QStringLiteral("QLabel#st_3 { color: white; font-size: 15pt; font-weight: bold; }"));
    gb_2 = new QGroupBox(this);
    gb_2->setObjectName(QStringLiteral("gb_2"));
    gb_1 = new QGroupBox(this);
    gb_1->setObjectName(QStringLiteral("gb_1"));
    gb_4 = new QGroupBox(this);
    gb_4->setObjectName(QStringLiteral("gb_4"));

    rt::place(p_1, width - 500, 0, 500, 210);
    // The band runs 100 units under the picture: at a width of 2000 it ends at 1600 while p_1
    // starts at 1500.
    rt::place(r_1, 0, 0, width - 500 + 100, 210);
    rt::place(st_3, 60, 50, 1000, 110);
    rt::place(gb_2, 0, 210, width, 16);
    setUnitsSize(width, height);
}

void PasswordDialog::finishLayout()
{
    // Each lower() puts a widget beneath those lowered before it, so r_1, lowered last, ends up
    // under the frames.
    for (QWidget* w : {static_cast<QWidget*>(gb_1), static_cast<QWidget*>(gb_4), static_cast<QWidget*>(gb_2)}) w->lower();
    r_1->lower();
    p_1->raise();
    st_3->raise();
}

void PasswordDialog::onResize(int newWidth, int) { kit::followWidth(p_1, r_1, gb_2, newWidth); }

} // namespace admin
