/*
 * Runs an X server of its own with a window manager and works the windows on it through
 * command-line tools. start() takes the display's number from the server and keeps it in display_,
 * from which environment() points the window manager, the tools and the tested program at that
 * server; so the other calls need a start() that returned empty. Each query or input is one tool
 * run to its end, and a failed tool mostly shows as empty text, which callers poll over with
 * waitFor. typeWhileStopped instead sends its keys over an X connection of its own, to time each
 * one and to stop the program between them.
 */
#include "x_session.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QThread>
#include <chrono>
#include <csignal>
#include <dlfcn.h>
#include <thread>
#include <vector>

namespace e2e {

namespace {

constexpr int kStartMs = 20000; // a loaded machine starts a server slowly
// For each of the two waits in run(), the start and the end of a tool.
constexpr int kToolMs = 15000;

// Asks first and kills after three seconds. The pointer is null afterwards, so a second call does
// nothing, as does one for a process that was not created.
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

// XTEST through the libraries xdotool loads itself: the extension's headers
// are not installed, and the few calls needed are declared here.
class XTest {
public:
    // A failure is kept in error_, not thrown; a caller checks error() before keycode() or send(),
    // which call through pointers that may be null.
    explicit XTest(const QString& display)
    {
        x11_ = dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
        // Tried only when the first library loaded, so that dlerror below tells of the one that
        // failed.
        xtst_ = x11_ ? dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL) : nullptr;
        if (!xtst_) {
            error_ = QString::fromLocal8Bit(dlerror());
            return;
        }
        load(x11_, "XOpenDisplay", open_);
        load(x11_, "XCloseDisplay", close_);
        load(x11_, "XStringToKeysym", keysym_);
        load(x11_, "XKeysymToKeycode", keycode_);
        load(x11_, "XSync", sync_);
        load(xtst_, "XTestFakeKeyEvent", fake_);
        // load() goes on after a missing function, so all are tried before this check and error_
        // names the last one missing.
        if (!error_.isEmpty()) return;
        display_ = open_(display.toLocal8Bit().constData());
        if (!display_) error_ = QStringLiteral("XTEST: no connection to ") + display;
    }
    ~XTest()
    {
        // Any part may be null after a failed constructor. The connection goes first, as close_
        // points into the library unloaded below.
        if (display_) close_(display_);
        if (xtst_) dlclose(xtst_);
        if (x11_) dlclose(x11_);
    }
    QString error() const { return error_; }
    // The key of a key name ("7", "Return"), or 0.
    unsigned keycode(const char* name) const
    {
        // An unknown name gives keysym 0. The result is the bare key, without Shift, so it suits
        // text typed with plain keys, such as digits.
        const unsigned long sym = keysym_(name);
        return sym ? keycode_(display_, sym) : 0;
    }
    // Taken by the server before this returns: its time is the server's now.
    void send(unsigned keycode, bool press) const
    {
        fake_(display_, keycode, press ? 1 : 0, 0);
        // The 0 keeps events already queued on the connection instead of discarding them.
        sync_(display_, 0);
    }

private:
    // F comes from the member passed in, so the member's declaration alone decides how the
    // function is called.
    template <class F> void load(void* lib, const char* name, F*& f)
    {
        f = reinterpret_cast<F*>(dlsym(lib, name));
        if (!f) error_ = QStringLiteral("XTEST: no ") + QString::fromLatin1(name);
    }

    void* x11_ = nullptr;
    void* xtst_ = nullptr;
    void* display_ = nullptr;
    // Written by hand after Xlib: Display* is void*, KeySym unsigned long, KeyCode unsigned char.
    // Nothing checks them against the library, so a wrong one compiles and fails only when called.
    void* (*open_)(const char*) = nullptr;
    int (*close_)(void*) = nullptr;
    unsigned long (*keysym_)(const char*) = nullptr;
    unsigned char (*keycode_)(void*, unsigned long) = nullptr;
    int (*sync_)(void*, int) = nullptr;
    int (*fake_)(void*, unsigned, int, unsigned long) = nullptr;
    QString error_;
};

} // namespace

// done() is asked at least once, even with a timeout of 0, and the deadline is looked at only
// between calls, so a slow done() can overrun it.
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
    // The window manager is a client of the server, so it goes first.
    end(windowManager_);
    end(server_);
}

QString XSession::start()
{
    // The server picks the first free display itself and writes its number
    // once it listens: no race with another server starting beside it.
    server_ = std::make_unique<QProcess>();
    // Standard output carries the display's number alone; merged with the errors, a warning could
    // be read as the number.
    server_->setProcessChannelMode(QProcess::SeparateChannels);
    // -displayfd 1 sends the number to standard output. The screen's size is fixed, so windows are
    // laid out alike on any machine.
    server_->start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server_->waitForStarted(kStartMs)) return QStringLiteral("Xvfb could not be started: ") + server_->errorString();
    QByteArray out;
    const QDeadlineTimer deadline(kStartMs);
    // The number may come in pieces, "1" and then "2\n", so only the line's end completes it. A
    // server that ended stops the wait early, with its own message.
    while (!out.contains('\n')) {
        if (deadline.hasExpired() || server_->state() == QProcess::NotRunning)
            return QStringLiteral("Xvfb gave no display: ") + QString::fromLocal8Bit(server_->readAllStandardError());
        server_->waitForReadyRead(200);
        out += server_->readAllStandardOutput();
    }
    display_ = QLatin1Char(':') + QString::fromLatin1(out.trimmed());

    windowManager_ = std::make_unique<QProcess>();
    // environment() reads display_, so this has to follow its setting above.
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
    // The caller's authority file belongs to another display, and a Wayland display left set could
    // draw a toolkit away from this server.
    env.remove(QStringLiteral("XAUTHORITY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

// Blocks until the tool ends and returns its trimmed standard output. Empty text can mean no
// result or a failure; only ok tells them apart.
QString XSession::run(const QString& tool, const QStringList& args, bool* ok) const
{
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(tool, args);
    const bool finished = p.waitForStarted(kToolMs) && p.waitForFinished(kToolMs);
    // A tool that hangs or cannot start is given up here; whatever it had written is still
    // returned.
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
    // No match gives empty text and so an empty list. Each entry is the id, a space and the title,
    // the form that window() and gone() take apart; a window that closes before its title is read
    // stays in the list with an empty one.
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
        // Cut at the first space only, so a title with spaces stays whole: "41 A B" is the window
        // 41 with the title "A B".
        const qsizetype space = w.indexOf(QLatin1Char(' '));
        if (w.mid(space + 1) == title) return w.left(space);
    }
    return {};
}

// The tool reads what the window manager notes on the root window, which is why start() waits for
// openbox. Empty when no window is active.
QString XSession::activeWindow() const { return run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}); }

QRect XSession::geometry(const QString& id) const
{
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    const auto field = [&info](const char* name) {
        // The sign is allowed because a window can lie partly off the screen. A field not found
        // reads as 0, so the geometry of a window that is gone is all zeros.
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
    // One run for the whole text, so typing it at delayMs has to fit into kToolMs; otherwise run()
    // kills the tool partway.
    run(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"), QString::number(delayMs), text});
}

void XSession::key(const QString& keys) const
{
    // Keys are parted by single spaces and pressed in order, while a plus joins keys held
    // together: "shift+Tab space" is two strokes.
    run(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys.split(QLatin1Char(' ')));
}

// Returns empty when all went well. The keys sent while the program is stopped wait for it, and it
// meets them together once it goes on.
QString XSession::typeWhileStopped(const QString& text, int gapMs, int stopAfter, qint64 pid, int stopMs) const
{
    const XTest x(display_);
    if (!x.error().isEmpty()) return x.error();
    std::vector<unsigned> keys;
    for (const QChar c : text) {
        const QByteArray digit(1, c.toLatin1());
        // Digits and letters are their own key names. All keys are looked up before the first is
        // sent, so an unknown character leaves nothing half typed.
        const unsigned key = x.keycode(c == u'\r' ? "Return" : c == u'\t' ? "Tab" : digit.constData());
        if (!key) return QStringLiteral("no key for ") + c;
        keys.push_back(key);
    }
    using Clock = std::chrono::steady_clock;
    const auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    Clock::time_point resume;
    bool stopped = false;
    QString error;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // The stop comes before key number stopAfter, counted from 0: with 3, three keys are out
        // already. A value outside the text stops nothing.
        if (int(i) == stopAfter) {
            stopped = ::kill(pid_t(pid), SIGSTOP) == 0;
            if (!stopped) error = QStringLiteral("the program could not be stopped");
            resume = Clock::now() + std::chrono::milliseconds(stopMs);
        }
        x.send(keys[i], true);
        pause(gapMs / 2);
        x.send(keys[i], false);
        // The rest of the gap, so that an odd one is kept whole: 25 is 12 and 13.
        pause(gapMs - gapMs / 2);
        // Looked at only after a key, so the stop lasts until the first key's end past stopMs:
        // with a gap of 20 and a stop of 50, about 60. A failed SIGCONT leaves stopped set and is
        // tried again.
        if (stopped && Clock::now() >= resume) stopped = ::kill(pid_t(pid), SIGCONT) != 0;
    }
    // The keys ran out before the stop did: the rest is waited out and the program sent on, so
    // that it is not left stopped.
    if (stopped) {
        std::this_thread::sleep_until(resume);
        ::kill(pid_t(pid), SIGCONT);
    }
    return error;
}

bool XSession::screenshot(const QString& file) const
{
    bool ok = false;
    // The root window is the whole screen. The tool's text says nothing of success, so its exit
    // code decides.
    run(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file}, &ok);
    return ok;
}

} // namespace e2e
