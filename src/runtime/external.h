#pragma once
// The system functions every module calls through the application (their
// Windows names kept), on Linux terms.
#include <QString>

class QWidget;

namespace rt::ext {

constexpr unsigned long ErrorAlreadyExists = 183;
unsigned long GetLastError();
void SetLastError(unsigned long code);

QString GetCurrentDirectory();
bool SetCurrentDirectory(const QString& folder);
// Refuses an existing target when failIfExists; the old target survives a
// failed copy.
bool CopyFile(const QString& source, const QString& target, bool failIfExists);
bool DeleteFile(const QString& file);
// Attribute mask: 1 read-only; any mask without it makes the file writable.
bool SetFileAttributes(const QString& file, unsigned long attributes);
// The folder where the platform keeps its own settings.
QString GetWindowsDirectory();
// A top-level window of the program by its title: an opaque handle, 0 when none.
quintptr FindWindow(const QString& title);
bool BringWindowToTop(quintptr handle);
// Presses and releases a key on the focused control (9: Tab).
void keybd_event(int virtualKey, int scan, unsigned long flags, unsigned long extra);
// Shows the help pages in the program's own help window, owned by window
// ("main.chm" becomes help/index.htm beside the program, else the pages
// built into it); no browser is needed.
bool HtmlHelp(quintptr window, const QString& helpFile, long command, const QString& topic);
// The help window while it is open, else null.
QWidget* helpViewer();
// Takes a picture with the camera into file; false (with a message) when
// this machine has no camera support.
bool CreateCap(const QString& file);

} // namespace rt::ext
