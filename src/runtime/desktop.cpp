/*
 * Finds and starts outside programs, opens addresses and sets Qt up for Chinese. Starts go through
 * one replaceable slot, and QProcess takes over while that slot is empty.
 */
#include "runtime/desktop.h"

#include <QDesktopServices>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QLocale>
#include <QTranslator>
#include <QUrl>

namespace rt::desktop {

namespace {
Starter& starterSlot()
{
    static Starter s;
    return s;
}
} // namespace

QString findProgram(const QStringList& candidates)
{
    for (const QString& raw : candidates) {
        const QString c = raw.trimmed();
        if (c.isEmpty()) continue;
        // A slash marks a path, which is tested as it stands and not looked up on PATH. An
        // unusable one passes the turn to the next candidate.
        if (c.contains(QLatin1Char('/'))) {
            const QFileInfo fi(c);
            if (fi.isFile() && fi.isExecutable()) return fi.absoluteFilePath();
            continue;
        }
        const QString found = QStandardPaths::findExecutable(c);
        if (!found.isEmpty()) return found;
    }
    return QString();
}

bool startDetached(const QString& program, const QStringList& args)
{
    if (program.isEmpty()) return false;
    if (starterSlot()) return starterSlot()(program, args);
    return QProcess::startDetached(program, args);
}

bool openUrl(const QUrl& url)
{
    if (!url.isValid()) return false;
    return QDesktopServices::openUrl(url);
}

void setStarter(Starter starter) { starterSlot() = std::move(starter); }

bool installQtTranslations()
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Installing a translator does not hand it over to Qt; the application as parent keeps it
    // alive while its texts are in use and deletes it at the end.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // qt_zh_CN is the catalogue that pulls in qtbase's texts.
    if (!translator->load(QStringLiteral("qt_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace rt::desktop
