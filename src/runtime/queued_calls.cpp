#include "runtime/queued_calls.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <vector>

namespace rt {

namespace {

int holds = 0;

struct Deferred {
    QPointer<QObject> context;
    std::function<void()> fn;
};
std::vector<Deferred>& deferredCalls()
{
    static std::vector<Deferred> calls;
    return calls;
}

// Runs fn now, or keeps it for the end of the database work under way.
void runOrDefer(QObject* context, std::function<void()> fn)
{
    if (holds > 0) {
        deferredCalls().push_back({context, std::move(fn)});
        return;
    }
    fn();
}

// What waited goes to the event loop in the order it came.
void releaseDeferred()
{
    std::vector<Deferred> calls;
    calls.swap(deferredCalls());
    for (Deferred& d : calls)
        if (d.context) callLater(d.context, std::move(d.fn));
}

// A socket notifier fires in the window's pump whatever its flags say (the
// glib dispatcher does not look at ExcludeSocketNotifiers). While database
// work is under way its activation is taken here and the notifier rests;
// after the work, in its turn among the queued calls, it wakes and the
// activation is given to it.
class SocketHold : public QObject {
protected:
    bool eventFilter(QObject* target, QEvent* e) override
    {
        if (e->type() != QEvent::SockAct && e->type() != QEvent::SockClose) return false;
        auto* notifier = qobject_cast<QSocketNotifier*>(target);
        if (!notifier || holds == 0) return false;
        notifier->setEnabled(false);
        const QEvent::Type type = e->type();
        QPointer<QSocketNotifier> guard(notifier);
        deferredCalls().push_back({notifier, [guard, type] {
                                       if (!guard) return;
                                       guard->setEnabled(true);
                                       QEvent activation(type);
                                       QCoreApplication::sendEvent(guard, &activation);
                                   }});
        return true;
    }
};

void holdSockets(bool on)
{
    static SocketHold* hold = nullptr;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    if (on && !hold) {
        hold = new SocketHold;
        app->installEventFilter(hold);
    } else if (!on && hold) {
        delete hold;
        hold = nullptr;
    }
}

} // namespace

QueuedCallsHeld::QueuedCallsHeld()
{
    if (holds++ == 0) holdSockets(true);
}

QueuedCallsHeld::~QueuedCallsHeld()
{
    if (--holds == 0) {
        holdSockets(false);
        releaseDeferred();
    }
}

bool QueuedCallsHeld::any() { return holds > 0; }

void callLater(QObject* context, std::function<void()> fn, int ms)
{
    if (!context) return;
    QPointer<QObject> guard(context);
    auto run = [guard, fn = std::move(fn)]() mutable {
        if (guard) runOrDefer(guard, std::move(fn));
    };
    if (ms > 0)
        QTimer::singleShot(ms, context, std::move(run));
    else
        QMetaObject::invokeMethod(context, std::move(run), Qt::QueuedConnection);
}

} // namespace rt
