#include "x_session.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>

namespace e2e {

namespace {

constexpr int kStartMs = 20000; // a loaded machine starts a server slowly
constexpr int kToolMs = 15000;

void end(std::unique_ptr<QProcess>& p)
{
    if (!p) return;
    if (p->state() != QProcess::NotRunning) {
        p->terminate();
        if (!p->waitForFinished(3000)) {
            p->kill();
            p->waitForFinished(3000);
        }
    }
    p.reset();
}

} // namespace

bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QThread::msleep(50);
    }
    return true;
}

XSession::XSession() = default;

XSession::~XSession()
{
    end(windowManager_);
    end(server_);
}

QString XSession::start()
{
    // The server picks the first free display itself and writes its number
    // once it listens: no race with another server starting beside it.
    server_ = std::make_unique<QProcess>();
    server_->setProcessChannelMode(QProcess::SeparateChannels);
    server_->start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server_->waitForStarted(kStartMs)) return QStringLiteral("Xvfb could not be started: ") + server_->errorString();
    QByteArray out;
    const QDeadlineTimer deadline(kStartMs);
    while (!out.contains('\n')) {
        if (deadline.hasExpired() || server_->state() == QProcess::NotRunning)
            return QStringLiteral("Xvfb gave no display: ") + QString::fromLocal8Bit(server_->readAllStandardError());
        server_->waitForReadyRead(200);
        out += server_->readAllStandardOutput();
    }
    display_ = QLatin1Char(':') + QString::fromLatin1(out.trimmed());

    windowManager_ = std::make_unique<QProcess>();
    windowManager_->setProcessEnvironment(environment());
    windowManager_->setProcessChannelMode(QProcess::MergedChannels);
    windowManager_->start(QStringLiteral("openbox"), {});
    if (!windowManager_->waitForStarted(kStartMs))
        return QStringLiteral("openbox could not be started: ") + windowManager_->errorString();
    // A window manager that runs names its check window on the root.
    const bool managed = waitFor(
        [this] {
            return run(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                .contains(QLatin1String("window id"));
        },
        kStartMs);
    if (!managed) return QStringLiteral("openbox did not take the display: ") + windowManager_->readAll();
    return {};
}

QProcessEnvironment XSession::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display_);
    env.remove(QStringLiteral("XAUTHORITY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

QString XSession::run(const QString& tool, const QStringList& args, bool* ok) const
{
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(tool, args);
    const bool finished = p.waitForStarted(kToolMs) && p.waitForFinished(kToolMs);
    if (!finished) {
        p.kill();
        p.waitForFinished(1000);
    }
    if (ok) *ok = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QStringList XSession::windows(const QString& windowClass) const
{
    QStringList shown;
    const QString ids =
        run(QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"), windowClass});
    // Chinese titles are not matched by a search: each is read by its id.
    for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        shown << id + QLatin1Char(' ') + run(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), id});
    return shown;
}

QString XSession::window(const QString& windowClass, const QString& title) const
{
    for (const QString& w : windows(windowClass)) {
        const qsizetype space = w.indexOf(QLatin1Char(' '));
        if (w.mid(space + 1) == title) return w.left(space);
    }
    return {};
}

QString XSession::activeWindow() const { return run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}); }

QRect XSession::geometry(const QString& id) const
{
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    const auto field = [&info](const char* name) {
        const QRegularExpression re(QString::fromLatin1(name) + QStringLiteral(":\\s*(-?\\d+)"));
        return re.match(info).captured(1).toInt();
    };
    return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height")};
}

void XSession::click(const QString& id, QPoint at) const
{
    // No --sync: it waits for a motion that never comes when the pointer is
    // there already. The server takes the motion before the click anyway.
    const QPoint p = geometry(id).topLeft() + at;
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("click"),
         QStringLiteral("1")});
}

void XSession::type(const QString& text, int delayMs) const
{
    run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QString::number(delayMs), text});
}

void XSession::key(const QString& keys) const
{
    run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys.split(QLatin1Char(' ')));
}

bool XSession::screenshot(const QString& file) const
{
    bool ok = false;
    run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file}, &ok);
    return ok;
}

} // namespace e2e
