#pragma once
// Outside programs of the desktop: the calculator, the text editor, the web
// browser. Programs start detached with an argument list (never through a
// shell); tests replace the starter and watch what would have run.
#include <QString>
#include <QStringList>
#include <functional>

class QUrl;

namespace rt::desktop {

// The first candidate that names a runnable program, as a full path: a
// candidate with a folder must exist and be executable, a bare name is looked
// up on PATH. Empty when none is found.
QString findProgram(const QStringList& candidates);

// Starts program with args without waiting for it. False when it could not
// be started.
bool startDetached(const QString& program, const QStringList& args = {});

// Shows an address (a web page, a local file) in the desktop's program for it.
bool openUrl(const QUrl& url);

using Starter = std::function<bool(const QString& program, const QStringList& args)>;
// Replaces how programs are started (tests); an empty starter restores the
// real one.
void setStarter(Starter starter);

// Makes Chinese the default locale (month and day names, a file dialog's
// dates) and loads Qt's own Chinese texts (file dialogs, standard buttons),
// so Qt's dialogs speak the program's language whatever the system's
// locale. False when the translations are not installed; Qt's texts are
// then English.
bool installQtTranslations();

} // namespace rt::desktop
