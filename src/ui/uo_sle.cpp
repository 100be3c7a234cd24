/*
 * Registers the edit's tip once, at its first polish event, so tag and tip must be set before
 * that.
 */
#include "ui/uo_sle.h"

#include <QEvent>

namespace ui {

uo_sle::uo_sle(QWidget* parent) : QLineEdit(parent) { }

void uo_sle::ue_show_tip() { registerTip(inv_tooltip, this, tip, tag); }

bool uo_sle::event(QEvent* e)
{
    if (e->type() == QEvent::Polish && !constructed_) {
        constructed_ = true;
        ue_show_tip();
    }
    return QLineEdit::event(e);
}

} // namespace ui
