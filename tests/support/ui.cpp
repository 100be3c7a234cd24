#include "support/ui.h"
#include "support/keys.h"

#include "runtime/core/transaction.h"
#include "runtime/window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTest>
#include <QWindow>
#include <QTextEdit>
#include <QThread>
#include <algorithm>
#include <deque>
#include <optional>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace testing_support {

QWidget* control(QWidget* window, const QString& name)
{
    QWidget* w = window ? window->findChild<QWidget*>(name) : nullptr;
    if (!w) ADD_FAILURE() << "no control " << name.toStdString();
    return w;
}

void type(QWidget* window, const QString& name, const QString& text)
{
    QWidget* w = control(window, name);
    if (!w) return;
    w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
        emit e->textEdited(text);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        const int i = c->findText(text);
        if (i >= 0)
            c->setCurrentIndex(i);
        else if (c->isEditable())
            c->setEditText(text);
        else
            ADD_FAILURE() << name.toStdString() << " has no item " << text.toStdString();
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        p->setPlainText(text);
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
        t->setPlainText(text);
    } else if (auto* s = qobject_cast<QSpinBox*>(w)) {
        s->setValue(text.toInt());
    } else {
        ADD_FAILURE() << name.toStdString() << " takes no typing";
    }
}

void press(QWidget* window, const QString& name)
{
    auto* b = qobject_cast<QAbstractButton*>(control(window, name));
    if (!b) return;
    EXPECT_TRUE(b->isEnabled()) << name.toStdString() << " is disabled";
    operatorAction(QStringLiteral("pressing ") + name, [b] { b->click(); });
}

void pressEnter(QWidget* window, const QString& name)
{
    QWidget* w = control(window, name);
    if (!w) return;
    w->setFocus();
    operatorAction(QStringLiteral("Enter in ") + name, [w] {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    });
}

QWidget* nextTabStop(QWidget* from)
{
    QWidget* n = from->nextInFocusChain();
    while (n != from && !(n->focusPolicy() & Qt::TabFocus)) n = n->nextInFocusChain();
    return n;
}

bool activate(QWidget* window)
{
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

void keyOnFocus(int key, Qt::KeyboardModifiers modifiers)
{
    if (QWidget* at = QApplication::focusWidget())
        QTest::keyClick(at, Qt::Key(key), modifiers);
    else
        ADD_FAILURE() << "no widget has the focus";
}

void keyFromWindowSystem(int key, Qt::KeyboardModifiers modifiers)
{
    QWidget* active = QApplication::activeWindow();
    QWindow* window = active ? active->windowHandle() : nullptr;
    if (!window) {
        ADD_FAILURE() << "no window is active";
        return;
    }
    if (modifiers & Qt::AltModifier) QTest::keyPress(window, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyClick(window, Qt::Key(key), modifiers);
    if (modifiers & Qt::AltModifier) QTest::keyRelease(window, Qt::Key_Alt, Qt::NoModifier);
    QApplication::processEvents();
}

namespace {

// The window system's time of the keys stamped here, in ms: each later than
// any before it, so that scans and a person's keys keep their order.
quint64 keyClock = 1'000'000;

// A key pressed and let go on the widget with the focus, stamped at (0: as
// QTest sends it, with no time of its own).
void keyWithText(int key, const QString& text, quint64 at)
{
    // A list, a calendar or a menu popped up takes the keys, as the window
    // system gives them.
    QWidget* to = QApplication::focusWidget();
    if (QWidget* popup = QApplication::activePopupWidget()) to = popup->focusWidget() ? popup->focusWidget() : popup;
    if (!to) {
        ADD_FAILURE() << "no widget has the focus";
        return;
    }
    // The press may close the window it went to (Enter on a dialog).
    const QPointer<QWidget> alive = to;
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        if (!alive) break;
        QKeyEvent e(type, key, Qt::NoModifier, text);
        if (at != 0) e.setTimestamp(at);
        QApplication::sendEvent(alive, &e);
    }
}

// A character's key; one outside ASCII comes as an input method hands it
// over: text with no key of its own.
void keyOfText(QChar ch, quint64 at)
{
    if (ch.unicode() >= 0x80)
        keyWithText(0, QString(ch), at);
    else if (at != 0)
        keyWithText(ch.toUpper().unicode(), QString(ch), at);
    else if (QWidget* to = QApplication::focusWidget())
        QTest::keyClicks(to, QString(ch));
    else
        ADD_FAILURE() << "no widget has the focus";
}

} // namespace

void textOnFocus(const QString& text)
{
    for (const QChar ch : text) keyOfText(ch, 0);
}

void textByHand(const QString& text, int key)
{
    // The gaps are in the keys' times, as the window system stamps a
    // person's keys. Before each key and after the last, what the program
    // posted runs, as it would while a person moves a finger.
    const auto turn = [] { QApplication::processEvents(QEventLoop::AllEvents, 20); };
    for (const QChar ch : text) {
        turn();
        keyClock += kPersonsGapMs;
        keyOfText(ch, keyClock);
    }
    if (key != 0) {
        turn();
        keyClock += kPersonsGapMs;
        keyWithText(key, key == Qt::Key_Return ? QStringLiteral("\r") : QString(), keyClock);
    }
    turn();
    keyClock += kPersonsGapMs;
}

void scanOnFocus(const QString& code)
{
    // Later than any key stamped before.
    keyClock += 10'000;
    const auto send = [](int key, const QString& text) {
        keyWithText(key, text, keyClock);
        keyClock += 5;
    };
    for (const QChar ch : code) send(ch.toUpper().unicode(), QString(ch));
    send(Qt::Key_Return, QStringLiteral("\r"));
}

void runFor(int ms)
{
    QElapsedTimer t;
    t.start();
    do QApplication::processEvents(QEventLoop::AllEvents, std::max(1, ms - int(t.elapsed())));
    while (t.elapsed() < ms);
}

void clickPastText(QLineEdit* edit)
{
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(edit->width() - 4, edit->height() / 2));
    runFor(10);
}

namespace {
// Where in edit its cursor would stand at position; null when nowhere.
std::optional<QPoint> placeOf(QLineEdit* edit, int position)
{
    const int y = edit->height() / 2;
    for (int x = 0; x < edit->width(); ++x)
        if (edit->cursorPositionAt(QPoint(x, y)) == position) return QPoint(x, y);
    return std::nullopt;
}
} // namespace

bool clickAtPosition(QLineEdit* edit, int position)
{
    const std::optional<QPoint> at = placeOf(edit, position);
    if (!at) return false;
    QTest::mouseClick(edit, Qt::LeftButton, {}, *at);
    runFor(10);
    return true;
}

bool dragAcross(QLineEdit* edit, int from, int to)
{
    const std::optional<QPoint> start = placeOf(edit, from), end = placeOf(edit, to);
    if (!start || !end) return false;
    QTest::mousePress(edit, Qt::LeftButton, {}, *start);
    QMouseEvent move(QEvent::MouseMove, QPointF(*end), edit->mapToGlobal(QPointF(*end)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(edit, &move);
    QTest::mouseRelease(edit, Qt::LeftButton, {}, *end);
    runFor(10);
    return true;
}

void keysAtPace(const QString& keys, int gapMs) { keysAtPaceBusy(keys, gapMs, -1, 0); }

void keysAtPaceBusy(const QString& keys, int gapMs, int at, int busyMs)
{
    // The window system's clock: later than scanOnFocus's stamps.
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    // What the last action queued (a cell selecting its text) is done
    // before anyone's first key.
    QApplication::processEvents();
    // The device stamps its keys by its own clock, gapMs apart, however
    // late a loaded machine lets the program take them; a call starts at the
    // time it is made.
    static quint64 stamped = 0;
    const quint64 first = std::max(stamped + 1, 100'000'000 + quint64(clock.elapsed()));
    const auto stampOf = [&](qsizetype i) { return first + quint64(i) * quint64(gapMs); };
    const auto send = [&](qsizetype i) {
        stamped = stampOf(i);
        const QChar ch = keys.at(i);
        if (ch == QLatin1Char('\r'))
            keyWithText(Qt::Key_Return, QStringLiteral("\r"), stamped);
        else if (ch == QLatin1Char('\t'))
            keyWithText(Qt::Key_Tab, QStringLiteral("\t"), stamped);
        else
            keyOfText(ch, stamped);
    };
    for (qsizetype i = 0; i < keys.size();) {
        if (i != at) {
            send(i++);
            runFor(gapMs);
            continue;
        }
        // Busy: the device goes on meanwhile, its keys wait in the window
        // system's queue. Once the program runs again, the timers that ran
        // out meanwhile come first, then the keys queued, one right after
        // the other.
        QThread::msleep(ulong(busyMs));
        QApplication::processEvents();
        const quint64 sent = stampOf(at) + quint64(busyMs);
        while (i < keys.size() && stampOf(i) <= sent) send(i++);
        runFor(gapMs);
    }
}

QStringList tabRound(QWidget* window, bool backward, int presses)
{
    if (!activate(window)) {
        ADD_FAILURE() << "the window does not become active";
        return {};
    }
    const auto controlOf = [window](QWidget* w) {
        while (w && w->parentWidget() != window) w = w->parentWidget();
        return w ? w->objectName() : QStringLiteral("-");
    };
    QStringList stops{controlOf(QApplication::focusWidget())};
    for (int i = 0; i < presses && QApplication::focusWidget(); ++i) {
        keyOnFocus(backward ? Qt::Key_Backtab : Qt::Key_Tab, backward ? Qt::ShiftModifier : Qt::NoModifier);
        const QString now = controlOf(QApplication::focusWidget());
        if (now == stops.back()) continue;
        stops << now;
        if (now == stops.front()) break;
    }
    return stops;
}

void operatorAction(const QString& what, const std::function<void()>& action)
{
    static int depth = 0;
    ++depth;
    action();
    if (--depth > 0) return;
    const QString open = openTransaction();
    if (!open.isEmpty()) {
        ADD_FAILURE() << what.toStdString() << " returned with " << open.toStdString();
        // The next action is judged on its own.
        rt::sqlca().rollback();
    }
}

QString textOf(QWidget* window, const QString& name)
{
    QWidget* w = control(window, name);
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) return p->toPlainText();
    return QString();
}

::testing::AssertionResult showsWholeText(QWidget* widget, const QStringList& others)
{
    auto* label = qobject_cast<QLabel*>(widget);
    if (!label) return ::testing::AssertionFailure() << "not a label";
    QWidget* window = label->window();
    for (QWidget* p = label->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<rt::Window*>(p)) {
            window = p;
            break;
        }
    if (!label->isVisibleTo(window)) return ::testing::AssertionFailure() << "not shown";
    const QRect at(label->mapTo(window, QPoint(0, 0)), label->size());
    if (!window->rect().contains(at))
        return ::testing::AssertionFailure()
            << "at " << at.y() << "+" << at.height() << " of a window " << window->height() << " high";
    // Broken into lines as the label paints it.
    const QRect box = label->contentsRect();
    const int needed =
        label->fontMetrics()
            .boundingRect(QRect(0, 0, box.width(), 100000), Qt::TextWordWrap | label->alignment(), label->text())
            .height();
    if (box.height() < needed)
        return ::testing::AssertionFailure()
            << box.height() << " px high for lines " << needed << " px high at " << box.width() << " px";
    for (const QString& name : others) {
        auto* other = window->findChild<QWidget*>(name);
        if (!other || !other->isVisibleTo(window)) continue;
        const QRect o(other->mapTo(window, QPoint(0, 0)), other->size());
        if (o.intersects(at)) return ::testing::AssertionFailure() << "under " << name.toStdString();
    }
    return ::testing::AssertionSuccess();
}

namespace {
std::deque<std::function<void(rt::Window*)>>& handlers()
{
    static std::deque<std::function<void(rt::Window*)>> h;
    return h;
}

void answerFromHandlers(rt::Window* w)
{
    if (handlers().empty()) {
        ADD_FAILURE() << "unexpected response window " << w->className().toStdString();
        w->closeWindow();
        return;
    }
    auto h = std::move(handlers().front());
    handlers().pop_front();
    // The handler's results are caught on the way and passed on as they
    // came, so that one that failed is seen: a failed ASSERT leaves the
    // handler early and the window up, and its modal loop would wait for an
    // answer nobody gives.
    const QPointer<rt::Window> window = w;
    ::testing::TestPartResultArray results;
    {
        const ::testing::ScopedFakeTestPartResultReporter catcher(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        h(w);
    }
    bool failed = false;
    for (int i = 0; i < results.size(); ++i) {
        const ::testing::TestPartResult& r = results.GetTestPartResult(i);
        failed = failed || r.failed();
        // Without the traces it was given: they are added again.
        std::string message = r.message();
        message = message.substr(0, message.find("\nGoogle Test trace:"));
        ::testing::internal::AssertHelper(r.type(), r.file_name() ? r.file_name() : "", r.line_number(), message.c_str()) =
            ::testing::Message();
    }
    if (!failed || !window || window->isClosed()) return;
    ADD_FAILURE() << "response window " << window->className().toStdString() << " closed: its handler failed";
    window->closeWithoutQuestion();
    // Closed without its questions; one that keeps itself open is taken
    // away, which ends its modal loop all the same.
    if (!window->closeWindow()) window->deleteLater();
}
} // namespace

void onResponse(std::function<void(rt::Window*)> handler)
{
    handlers().push_back(std::move(handler));
    rt::setResponseHook(answerFromHandlers);
}

void failOnResponse()
{
    handlers().clear();
    rt::setResponseHook(answerFromHandlers);
}

void clearResponses()
{
    handlers().clear();
    rt::setResponseHook(nullptr);
}

} // namespace testing_support
