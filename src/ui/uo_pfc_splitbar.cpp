/*
 * Runs the split bar's setup only when a replaceable environment check passes, and otherwise hides
 * and disables the bar without giving it an orientation.
 */
#include "ui/uo_pfc_splitbar.h"

namespace ui {

namespace {
// One check shared by all bars; while it is empty, of_is_supported answers true.
std::function<bool()>& checkSlot()
{
    static std::function<bool()> check;
    return check;
}
} // namespace

uo_pfc_splitbar::uo_pfc_splitbar(QWidget* parent) : uo_splitbar(parent) { }

void uo_pfc_splitbar::setSupportCheck(std::function<bool()> check) { checkSlot() = std::move(check); }

bool uo_pfc_splitbar::of_is_supported() const { return checkSlot() ? checkSlot()() : true; }

void uo_pfc_splitbar::constructor()
{
    ib_environment_ok = of_is_supported();
    if (!ib_environment_ok) {
        // Never set up: every operation that needs an orientation refuses.
        raise();
        setVisible(false);
        setEnabled(false);
        resize(0, 0);
        return;
    }
    uo_splitbar::constructor();
}

int uo_pfc_splitbar::of_clear_registrations()
{
    clearRegistrations();
    return 1;
}

} // namespace ui
