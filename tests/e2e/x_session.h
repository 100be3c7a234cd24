#pragma once
// An X server of the test's own (Xvfb) with a window manager (openbox), and
// the X tools run on it. xdotool's keys and clicks go through XTEST: each key
// carries the server's own time, as a USB scanner's and a card reader's do,
// so the program tells a device from a person exactly as at the desk.
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace e2e {

// Polls done every 50 ms until it holds or timeoutMs has passed.
bool waitFor(const std::function<bool()>& done, int timeoutMs);

class XSession {
public:
    XSession();
    ~XSession(); // ends what it started, each process by its own id

    // Starts the server on a free display and the window manager on it; what
    // went wrong, or empty.
    QString start();
    QString display() const { return display_; }
    // The test's environment on this display.
    QProcessEnvironment environment() const;

    // Runs an X tool on the display; its output, trimmed. ok: it ran and
    // exited with 0.
    QString run(const QString& tool, const QStringList& args, bool* ok = nullptr) const;

    // The visible top-level windows of the class, "id title" a line.
    QStringList windows(const QString& windowClass) const;
    // The id of the visible window of the class with exactly this title, or empty.
    QString window(const QString& windowClass, const QString& title) const;
    QString activeWindow() const;
    // The window's client area on the screen.
    QRect geometry(const QString& id) const;

    // A click of the left button at a point of the window's client area.
    void click(const QString& id, QPoint at) const;
    // Keys as xdotool types them, delayMs between one press and the next
    // (split between press and release): 0 is a card reader at full speed,
    // 16 about 8 ms a key, 240 a person. "\r" is Return.
    void type(const QString& text, int delayMs) const;
    void key(const QString& keys) const; // "alt", "Return", "Escape" …
    // Digits and a last "\r" (Return) or "\t" (Tab), gapMs from one press to
    // the next, sent by the test itself through XTEST; the process pid is
    // stopped (SIGSTOP) once the first stopAfter keys are sent and goes on
    // (SIGCONT) stopMs later, while the keys keep coming: a program busy in
    // the middle of a scan. What went wrong, or empty.
    QString typeWhileStopped(const QString& text, int gapMs, int stopAfter, qint64 pid, int stopMs) const;
    // The whole screen as a PNG.
    bool screenshot(const QString& file) const;

private:
    std::unique_ptr<QProcess> server_, windowManager_;
    QString display_;
};

} // namespace e2e
