#include "runtime/external.h"

#include "runtime/centring.h"
#include "runtime/desktop.h"
#include "runtime/dialogs.h"
#include "runtime/files.h"
#include "runtime/queued_calls.h"
#include "runtime/window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

namespace rt::ext {

namespace {
thread_local unsigned long lastError = 0;
}

unsigned long GetLastError() { return lastError; }
void SetLastError(unsigned long code) { lastError = code; }

QString GetCurrentDirectory() { return QDir::currentPath(); }

bool SetCurrentDirectory(const QString& folder)
{
    return QDir::setCurrent(QString(folder).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

bool CopyFile(const QString& source, const QString& target, bool failIfExists)
{
    const QString t = QString(target).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (failIfExists && QFileInfo::exists(t)) {
        SetLastError(80); // the platform's "file exists"
        return false;
    }
    if (!copyFileAtomic(QString(source).replace(QLatin1Char('\\'), QLatin1Char('/')), t)) {
        SetLastError(2);
        return false;
    }
    SetLastError(0);
    return true;
}

bool DeleteFile(const QString& file)
{
    const QString f = QString(file).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (isLiveDatabaseFile(f)) return false;
    return QFile::remove(f);
}

bool SetFileAttributes(const QString& file, unsigned long attributes)
{
    const QString f = QString(file).replace(QLatin1Char('\\'), QLatin1Char('/'));
    QFile::Permissions p = QFile::permissions(f);
    if (attributes & 1)
        p &= ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther);
    else
        p |= QFile::WriteOwner | QFile::WriteUser;
    return QFile::setPermissions(f, p);
}

QString GetWindowsDirectory() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); }

quintptr FindWindow(const QString& title)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == title) return reinterpret_cast<quintptr>(w);
    return 0;
}

bool BringWindowToTop(quintptr handle)
{
    if (!handle) return false;
    // Only a live top-level widget counts as a handle.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (reinterpret_cast<quintptr>(w) == handle) {
            w->raise();
            w->activateWindow();
            return true;
        }
    return false;
}

void keybd_event(int virtualKey, int scan, unsigned long flags, unsigned long extra)
{
    QWidget* target = QApplication::focusWidget();
    if (!target) return;
    int key = virtualKey;
    switch (virtualKey) {
    case 9: key = Qt::Key_Tab; break;
    case 13: key = Qt::Key_Return; break;
    case 27: key = Qt::Key_Escape; break;
    default: break;
    }
    const QEvent::Type type = (flags & 2) ? QEvent::KeyRelease : QEvent::KeyPress;
    callLater(target, [target, type, key] {
        QKeyEvent e(type, key, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    });
}

namespace {

// The help pages inside the program, so help needs no browser: one window,
// owned by the window that asked, showing the page asked for.
QPointer<QWidget>& helpWindow()
{
    static QPointer<QWidget> w;
    return w;
}

QWidget* liveWidget(quintptr handle)
{
    if (!handle) return nullptr;
    for (QWidget* w : QApplication::allWidgets())
        if (reinterpret_cast<quintptr>(w) == handle) return w;
    return nullptr;
}

// The pages and their pictures are read as every file is, never the live
// database (a page or a link named after it would drop the lock).
class HelpBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;

protected:
    QVariant loadResource(int type, const QUrl& name) override
    {
        const QUrl url = name.isRelative() ? source().resolved(name) : name;
        if (!url.isLocalFile()) return QTextBrowser::loadResource(type, name);
        QByteArray data;
        return readFileBytes(url.toLocalFile(), &data) ? QVariant(data) : QVariant();
    }
};

// Esc closes the window, as it does the program's other windows.
class EscCloses : public QObject {
public:
    explicit EscCloses(QWidget* window) : QObject(window), window_(window) { }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Escape) return false;
        window_->close();
        return true;
    }

private:
    QWidget* window_;
};

void showHelpPage(QWidget* owner, const QUrl& page)
{
    QPointer<QWidget>& window = helpWindow();
    if (!window) {
        // A window of its owner as the program's other windows are: X11 is
        // told of an owner for dialogs only, so a plain window would drop
        // behind the frame at the frame's first click.
        window = new QWidget(owner ? owner->window() : nullptr,
                             Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                                 | Qt::WindowCloseButtonHint);
        window->setObjectName(QStringLiteral("clubmain_help"));
        auto* esc = new EscCloses(window);
        window->installEventFilter(esc);
        window->setAttribute(Qt::WA_DeleteOnClose);
        auto* browser = new HelpBrowser(window);
        browser->setObjectName(QStringLiteral("help_browser"));
        // Addresses outside the pages (the maker's site) go to the browser, if any.
        browser->setOpenExternalLinks(true);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(browser);
        browser->installEventFilter(esc);
        QObject::connect(browser, &QTextBrowser::sourceChanged, window, [browser, w = window.data()] {
            const QString title = browser->documentTitle();
            w->setWindowTitle(title.isEmpty() ? QStringLiteral("帮助") : title);
        });
        window->resize(760, 560);
        centreOnScreen(window);
    }
    auto* browser = window->findChild<QTextBrowser*>();
    browser->setSource(page);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace

bool HtmlHelp(quintptr window, const QString& helpFile, long command, const QString& topic)
{
    // The pages beside the program when it has them, else those built in.
    QString folder = QDir::current().filePath(QStringLiteral("help"));
    if (!QFileInfo::exists(folder + QStringLiteral("/index.htm"))) folder = QStringLiteral(":/help");
    QString page = folder + QStringLiteral("/index.htm");
    if (!topic.isEmpty()) {
        const QString candidate = folder + QLatin1Char('/') + sanitizeFileName(topic);
        if (QFileInfo::exists(candidate)) page = candidate;
    }
    if (!QFileInfo::exists(page)) {
        MessageBox(QStringLiteral("帮助"), QStringLiteral("没有找到帮助文件：%1").arg(page), Icon::Exclamation);
        return false;
    }
    const QUrl url = page.startsWith(QLatin1Char(':')) ? QUrl(QStringLiteral("qrc") + page) : QUrl::fromLocalFile(page);
    showHelpPage(liveWidget(window), url);
    return true;
}

QWidget* helpViewer() { return helpWindow(); }

bool CreateCap(const QString& file)
{
    MessageBox(QStringLiteral("摄像头"), QStringLiteral("这台电脑上没有可用的摄像头程序，无法拍照。"), Icon::Exclamation);
    return false;
}

} // namespace rt::ext
