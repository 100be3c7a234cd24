/*
 * Sets up the shared rt::app() state, first the name and then the skin read from the skins
 * profile, and opens the calendar window last, so that the skin name is in place by then.
 */
#include "ui/app_clubapp.h"

#include "runtime/core/globals.h"
#include "runtime/profile.h"
#include "runtime/window.h"
#include "runtime/core/files.h"

namespace ui {

void ApplicationClubapp::create() { rt::app().appName = QStringLiteral("clubapp"); }

bool ApplicationClubapp::open()
{
    rt::app().skin_name = rt::ProfileString(rt::programFileName(rt::ProgramFile::Skins), QStringLiteral("General"),
                                            QStringLiteral("skin"), QString());
    return rt::openWindow(QStringLiteral("w_calendar_1")) != nullptr;
}

} // namespace ui
