#pragma once
// The commands' own actions that other parts of the shell reuse.
#include <QString>
#include <QStringList>

namespace rt {
class Window;
}

namespace shell {

// Disables the frame and every other window of the program while the lock
// screen is up; the frame's ue_unlocked undoes it.
void lockProgram(rt::Window* frame);

// Starts the calculator or the text editor named by "setup.ini" [tools]
// (key), or the first of the usual desktop programs; says so when none is
// there.
bool startTool(const QString& key, const QStringList& defaults, const QString& title, const QString& what);

// The maker's web site ("setup.ini" [help] website); empty when not set.
QString webSiteAddress();

} // namespace shell
