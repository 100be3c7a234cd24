// Built by the tests ClubProbeBuildsWithoutAWindow, ClubCannotReachAWindow
// and ClubCannotLinkAWidget (CMakeLists.txt beside it), linking club alone.
#include "club/amounts.h"

#if defined(CLUB_PROBE_runtime_window)
#include "runtime/window.h"
#elif defined(CLUB_PROBE_qt_widget)
#include <QtWidgets/QWidget>
#endif

int main()
{
#if !defined(CLUB_PROBE_control)
    QWidget window;
    window.show();
#endif
    return club::parseTypedAmount(QStringLiteral("12.50")) ? 0 : 1;
}
