#include "runtime/window.h"

#include "runtime/focus.h"
#include "runtime/stacking.h"

#include "runtime/centring.h"
#include "runtime/dialogs.h"
#include "runtime/object.h"
#include "runtime/units.h"
#include "runtime/queued_calls.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace rt {

namespace {
QList<QPointer<Window>>& registry()
{
    static QList<QPointer<Window>> list;
    return list;
}
ResponseHook& hookSlot()
{
    static ResponseHook h;
    return h;
}
bool settleAll(const QList<Window*>& windows, QList<QPointer<Window>>& asked, QString* kept, bool withOthers = true);
bool closeAsked(const QList<QPointer<Window>>& asked, QString* kept);

// The window system's close of a window that is asking its close questions.
// Qt takes it for the close under way and destroys the native window, with
// the work the questions were about; the close already open inside
// QWindow::close also lets it past a message box's modality.
class CloseGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Close || !o->isWindowType()) return false;
        for (const QPointer<Window>& w : registry()) {
            if (!w || !w->isClosing() || w->windowHandle() != o) continue;
            e->ignore();
            return true;
        }
        return false;
    }
};

// The window of its own the operator worked in last (not the frame).
QPointer<Window>& lastOwnWindow()
{
    static QPointer<Window> w;
    return w;
}

// The sheet whose sub-window holds w (its title bar and edges included).
Window* sheetHolding(QWidget* w)
{
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (auto* sw = qobject_cast<QMdiSubWindow*>(w)) return qobject_cast<Window*>(sw->widget());
    return nullptr;
}

// The frame activated by a click beside its sheets gives the keyboard to
// its active sheet, or keeps it, under the windows of its own over them:
// the one worked in last keeps it instead. Once the click is handled: a
// menu it opened, or a window its command brought in front, stays so.
void keepKeyboardOffTheFrame(FrameWindow* frame)
{
    if (QApplication::activeWindow() != frame || QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return;
    QWidget* keyboard = frame->focusWidget() ? frame->focusWidget() : frame->mdiArea();
    Window* worked = lastOwnWindow();
    if (!worked || worked->isClosed() || !worked->isVisible() || worked->isMinimized() || !coveredWindow(keyboard)) return;
    worked->raise();
    worked->activateWindow();
}

// The operator's press on what shows of a sheet that a window of its own
// covers brings the sheet in front, as its command does: the keyboard the
// press gives it is then in the window in front. A press on the frame
// beside its sheets brings none in front.
class CoveredPresses : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::MouseButtonPress || !o->isWidgetType() || QApplication::activeModalWidget()) return false;
        auto* at = static_cast<QWidget*>(o);
        if (Window* sheet = sheetHolding(at)) {
            if (!sheet->isClosed() && coveredWindow(sheet) == sheet) bringForward(sheet);
        } else if (auto* frame = qobject_cast<FrameWindow*>(at->window())) {
            QPointer<FrameWindow> f(frame);
            callLater(frame, [f] {
                if (f && !f->isClosed()) keepKeyboardOffTheFrame(f);
            });
        }
        return false;
    }
};

void guardCloses()
{
    static QPointer<CloseGuard> guard;
    if (guard || !qApp) return;
    guard = new CloseGuard(qApp);
    qApp->installEventFilter(guard);
    qApp->installEventFilter(new CoveredPresses(guard));
    QObject::connect(qApp, &QApplication::focusChanged, guard, [](QWidget*, QWidget* now) {
        auto* w = qobject_cast<Window*>(now ? now->window() : nullptr);
        if (w && w->windowType() != WindowType::MDIFrame) lastOwnWindow() = w;
    });
}

// The window of its own the operator worked in before windows first stepped
// aside: the one that gets the keyboard back when they come back.
QPointer<Window>& workedBeforeRoom()
{
    static QPointer<Window> w;
    return w;
}

// A window of its own stepped aside so that sheets could come in front:
// the sheets it made room for. It comes back once none of them is open.
struct Aside {
    QPointer<Window> window;
    QList<QPointer<Window>> sheets;
};

std::vector<Aside>& asides()
{
    static std::vector<Aside> list;
    return list;
}

bool isAside(const Window* w)
{
    return std::any_of(asides().begin(), asides().end(), [w](const Aside& a) { return a.window == w; });
}

// Shown as it was, if it had stepped aside.
void comeBackFromAside(Window* w)
{
    const auto at = std::find_if(asides().begin(), asides().end(), [w](const Aside& a) { return a.window == w; });
    if (at == asides().end()) return;
    asides().erase(at);
    if (!w->isClosed()) w->show();
}

} // namespace

Window::Window(const QString& className, WindowType type, QWidget* parent) :
    QWidget(parent), className_(className), type_(type)
{
    setObjectName(className);
    setAttribute(Qt::WA_DeleteOnClose);
    registry().append(this);
    guardCloses();
}

Window::~Window()
{
    registry().removeAll(QPointer<Window>(this));
    registry().removeAll(QPointer<Window>());
}

bool Window::isSheet() const { return subWindow() != nullptr; }

QMdiSubWindow* Window::subWindow() const { return qobject_cast<QMdiSubWindow*>(parentWidget()); }

void Window::setUnitsSize(int width, int height) { resize(unitsToPixelsX(width), unitsToPixelsY(height)); }

int Window::workSpaceWidth() const { return pixelsToUnitsX(width()); }
int Window::workSpaceHeight() const { return pixelsToUnitsY(height()); }

void Window::runTimer(double seconds)
{
    if (seconds <= 0) {
        if (timer_) timer_->stop();
        return;
    }
    if (!timer_) {
        timer_ = new QTimer(this);
        connect(timer_, &QTimer::timeout, this, [this] {
            if (!closed_) timer();
        });
    }
    timer_->start(int(seconds * 1000));
}

bool Window::closeWindow()
{
    if (closed_) return true;
    if (QMdiSubWindow* sw = subWindow()) {
        sw->close();
        return closed_;
    }
    close();
    return closed_;
}

bool Window::closeWithReturn(const QVariant& value)
{
    return_ = value;
    return closeWindow();
}

bool Window::focusNextPrevChild(bool next)
{
    QWidget* from = QApplication::focusWidget();
    if (from && isAncestorOf(from) && focusPast(from, from, next)) return true;
    return QWidget::focusNextPrevChild(next);
}

void Window::closeEvent(QCloseEvent* e)
{
    if (closed_) {
        e->accept();
        return;
    }
    if (closing_ || (e->spontaneous() && messageBoxShowing())) {
        e->ignore();
        return;
    }
    const QScopedValueRollback asking(closing_, true);
    if (closequery() == 1) {
        unsavedSettled_ = false;
        e->ignore();
        return;
    }
    // A frame closes its sheets first, each asked about its work before any
    // closes; one that is kept keeps the frame open.
    QList<Window*> sheets;
    if (auto* frame = qobject_cast<FrameWindow*>(this)) sheets = frame->sheets();
    QList<QPointer<Window>> asked;
    // Its own close drops the work unasked; leaving the program has asked
    // about it before it gets here.
    if (!ownCloseAsks_) unsavedSettled_ = true;
    // The sheets ask in turn, each naming itself; the window's own question
    // is its own close's.
    if (!settleAll(sheets, asked, nullptr) || !settleAll({this}, asked, nullptr, false)) {
        e->ignore();
        return;
    }
    asked.removeAll(QPointer<Window>(this));
    if (!closeAsked(asked, nullptr)) {
        unsavedSettled_ = false;
        e->ignore();
        return;
    }
    closed_ = true;
    if (timer_) timer_->stop();
    onClose();
    e->accept();
    emit closed();
    // A sheet lives in its sub-window, which must go with it.
    if (QMdiSubWindow* sw = subWindow()) callLater(sw, [sw] { sw->close(); });
}

void Window::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    onResize(workSpaceWidth(), workSpaceHeight());
}

FrameWindow::FrameWindow(const QString& className) : Window(className, WindowType::MDIFrame)
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    menuBar_ = new QMenuBar(this);
    layout_->setMenuBar(menuBar_);
    mdi_ = new QMdiArea(this);
    layout_->addWidget(mdi_, 1);
}

QList<Window*> FrameWindow::sheets() const
{
    QList<Window*> out;
    for (QMdiSubWindow* sw : mdi_->subWindowList())
        if (auto* w = qobject_cast<Window*>(sw->widget()); w && !w->isClosed()) out << w;
    return out;
}

Window* findWindow(const QString& className)
{
    for (const QPointer<Window>& w : registry())
        if (w && !w->isClosed() && (w->isVisible() || isAside(w))
            && w->className().compare(className, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

QList<Window*> openWindows()
{
    // A window stepped aside for a sheet is open, only not shown.
    QList<Window*> out;
    for (const QPointer<Window>& w : registry())
        if (w && !w->isClosed() && (w->isVisible() || isAside(w))) out << w;
    return out;
}

void setResponseHook(ResponseHook hook) { hookSlot() = std::move(hook); }

namespace {
std::vector<OpeningStep>& openingSteps()
{
    static std::vector<OpeningStep> steps;
    return steps;
}
} // namespace

void addOpeningStep(OpeningStep step) { openingSteps().push_back(std::move(step)); }

namespace {

// A window of its own that the frame owns: the window system keeps it above
// the frame, and so above every sheet.
bool keptAbove(const Window* w, const QWidget* frame)
{
    return w->isWindow() && w != frame && w->parentWidget() && w->parentWidget()->window() == frame && !w->isModal();
}

// The windows stepped aside come back once every sheet they made room for
// is closed; the keyboard goes to the window of its own the operator worked
// in before they stepped aside, else to the last one back, never to a frame
// they cover again.
void comeBack()
{
    Window* back = nullptr;
    for (size_t i = 0; i < asides().size();) {
        Aside& a = asides()[i];
        a.sheets.removeIf([](const QPointer<Window>& s) { return !s || s->isClosed(); });
        if (a.window && !a.window->isClosed() && !a.sheets.isEmpty()) {
            ++i;
            continue;
        }
        const QPointer<Window> w = a.window;
        asides().erase(asides().begin() + qsizetype(i));
        if (!w || w->isClosed()) continue;
        w->show();
        back = w;
    }
    if (!back) return;
    Window* keyboard = workedBeforeRoom();
    if (asides().empty()) workedBeforeRoom() = nullptr;
    if (!keyboard || keyboard->isClosed() || !keyboard->isVisible()) keyboard = back;
    keyboard->raise();
    keyboard->activateWindow();
}

// Each window of its own over the sheet steps aside for it, one already
// aside stays so until this sheet closes too.
void makeRoomFor(Window* sheet)
{
    QMdiSubWindow* sw = sheet->subWindow();
    if (!sw || !sw->isVisible()) return;
    const QWidget* frame = sheet->window();
    const QRect area(sw->mapToGlobal(QPoint(0, 0)), sw->size());
    // Hiding the window with the keyboard moves it: the one worked in is
    // noted first, once for every sheet that makes room meanwhile.
    if (asides().empty()) workedBeforeRoom() = lastOwnWindow();
    bool stepped = false;
    for (const QPointer<Window>& w : QList<QPointer<Window>>(registry())) {
        if (!w || w->isClosed() || !keptAbove(w, frame)) continue;
        const bool shown = w->isVisible() && !w->isMinimized();
        if ((!shown && !isAside(w)) || !w->frameGeometry().intersects(area)) continue;
        auto at = std::find_if(asides().begin(), asides().end(), [&w](const Aside& a) { return a.window == w; });
        if (at == asides().end()) at = asides().insert(asides().end(), Aside{w, {}});
        if (!at->sheets.contains(sheet)) at->sheets << sheet;
        if (shown) w->hide();
        stepped = true;
    }
    if (!stepped || sheet->property("rt_makes_room").toBool()) return;
    sheet->setProperty("rt_makes_room", true);
    QObject::connect(sheet, &Window::closed, qApp, [] { comeBack(); });
    // Destroyed is said while the sheet is half gone: it is looked at once
    // its guards have let go of it.
    QObject::connect(sheet, &QObject::destroyed, qApp, [] { callLater(qApp, [] { comeBack(); }); });
}

} // namespace

void bringForward(Window* w)
{
    if (!w) return;
    comeBackFromAside(w);
    if (QMdiSubWindow* sw = w->subWindow()) {
        if (sw->mdiArea()) sw->mdiArea()->setActiveSubWindow(sw);
        // A minimised sheet is shown again; one the operator maximised stays so.
        if (!sw->isMaximized()) sw->showNormal();
        makeRoomFor(w);
    }
    w->raise();
    w->activateWindow();
}

Window* coveredWindow(const QWidget* w)
{
    // The sheet or frame holding w, and where it lies on the screen.
    Window* holder = nullptr;
    for (const QWidget* p = w; p && !holder; p = p->parentWidget())
        if (auto* win = qobject_cast<Window*>(const_cast<QWidget*>(p)); win && (win->isSheet() || win->isWindow()))
            holder = win;
    if (!holder || holder->isClosed()) return nullptr;
    QRect area;
    if (QMdiSubWindow* sw = holder->subWindow())
        area = QRect(sw->mapToGlobal(QPoint(0, 0)), sw->size());
    else if (holder->windowType() == WindowType::MDIFrame)
        area = QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    else
        return nullptr;
    const QWidget* frame = holder->window();
    for (const QPointer<Window>& o : registry())
        if (o && !o->isClosed() && keptAbove(o, frame) && o->isVisible() && !o->isMinimized()
            && o->frameGeometry().intersects(area))
            return holder;
    return nullptr;
}

QString unsavedWorkQuestion(const Window* w, bool withOthers)
{
    return withOthers ? w->unsavedWorkNaming() + QLatin1Char('\n') + w->unsavedWorkText() : w->unsavedWorkText();
}

QString Window::unsavedWorkTitle() const { return QStringLiteral("保存数据"); }

QString Window::unsavedWorkText() const { return QStringLiteral("你是否要保存你所填写的数据？"); }

QString Window::unsavedWorkNaming() const
{
    return QStringLiteral("“%1”中有尚未保存的数据。").arg(windowTitle().isEmpty() ? className() : windowTitle());
}

bool Window::settleUnsavedWork(bool withOthers)
{
    if (unsavedSettled_ || closed_) return true;
    if (!hasUnsavedWork()) {
        unsavedSettled_ = true;
        return true;
    }
    // The operator sees which window asks.
    bringForward(this);
    switch (MessageBox(unsavedWorkTitle(), unsavedWorkQuestion(this, withOthers), Icon::Question, Buttons::YesNoCancel)) {
    case 1:
        // A save that fails keeps the window, and the work, for another try.
        if (!saveUnsavedWork()) return false;
        break;
    case 2: break;
    default: return false;
    }
    unsavedSettled_ = true;
    return true;
}

namespace {

// One window stays: every window asked asks again at its next close.
bool keep(const QList<QPointer<Window>>& asked, const Window* stays, QString* kept)
{
    for (const QPointer<Window>& a : asked)
        if (a) a->unsettleUnsavedWork();
    if (kept) *kept = stays->windowTitle();
    return false;
}

// The first step of closing windows together: each with unsaved work asks,
// in order, naming itself (withOthers). False at the first one kept, every
// one asked before it asking again at its next close.
bool settleAll(const QList<Window*>& windows, QList<QPointer<Window>>& asked, QString* kept, bool withOthers)
{
    for (Window* w : windows) {
        if (!w || w->isClosed()) continue;
        asked << w;
        if (w->settleUnsavedWork(withOthers)) continue;
        return keep(asked, w, kept);
    }
    return true;
}

// The second step: the windows asked close; false when one stays.
bool closeAsked(const QList<QPointer<Window>>& asked, QString* kept)
{
    for (const QPointer<Window>& w : asked) {
        // Gone already with the window that owned it.
        if (!w || w->isClosed()) continue;
        if (w->closeWindow()) continue;
        return keep(asked, w, kept);
    }
    return true;
}

} // namespace

bool closeWindows(const QList<Window*>& windows, QString* kept)
{
    QList<QPointer<Window>> asked;
    return settleAll(windows, asked, kept) && closeAsked(asked, kept);
}

namespace {

Window* runOpen(Window* w, const QVariant& parm)
{
    for (const OpeningStep& step : openingSteps()) step(w);
    open_parameter().set(parm);
    QPointer<Window> guard(w);
    w->open();
    if (!guard || guard->isClosed()) return nullptr;
    return w;
}

// Where a window its owner opens is centred: a frame's work area between
// its bars, any other owner's window, else the screen.
QRect ownerArea(const Window* w)
{
    const QWidget* owner = w->parentWidget() ? w->parentWidget()->window() : nullptr;
    if (owner && owner->isVisible() && !owner->isMinimized()) {
        if (auto* frame = qobject_cast<const FrameWindow*>(owner))
            return QRect(frame->mdiArea()->mapToGlobal(QPoint(0, 0)), frame->mdiArea()->size());
        return owner->frameGeometry();
    }
    return availableScreenRect(w);
}

// After its open event: a window that did not place itself opens centred
// over its owner; every window opens wholly on the screen, smaller when it
// is larger than the screen.
void placeOpened(Window* w)
{
    if (!w->isWindow()) return;
    const bool placedItself = w->testAttribute(Qt::WA_Moved);
    const QRect screen = availableScreenRect(w);
    if (!screen.isEmpty()) keepInside(w, screen);
    if (!placedItself) {
        const QRect area = ownerArea(w);
        const QMargins m = windowFrameMargins(w);
        const QSize outer = w->size() + QSize(m.left() + m.right(), m.top() + m.bottom());
        if (!area.isEmpty())
            w->move(area.left() + (area.width() - outer.width()) / 2, area.top() + (area.height() - outer.height()) / 2);
    }
    if (!screen.isEmpty()) keepInside(w, screen);
    // Not framed yet, the window was placed by its client area: at the
    // screen's top its title bar would come above the screen. Once the
    // window manager has framed it, the frame is placed again.
    if (!screen.isEmpty() && w->frameGeometry() == w->geometry() && !(w->windowFlags() & Qt::FramelessWindowHint))
        QTimer::singleShot(250, w, [w] {
            const QRect area = availableScreenRect(w);
            if (!area.isEmpty() && w->isVisible()) keepInside(w, area);
        });
}

// The owner of a window of its own: the program's frame, whichever window
// opened it. A window owned by the window that opened it would be deleted
// with it, without its close question. Before the frame is open, or while
// it is locked (Qt disables a disabled window's owned windows), the opener
// owns it, or nobody.
QWidget* ownerFor(QWidget* opener)
{
    for (Window* w : openWindows()) {
        if (w->windowType() != WindowType::MDIFrame) continue;
        if (w->isEnabled()) return w;
        break;
    }
    return opener ? opener->window() : nullptr;
}

// The window or sheet that holds widget, or nullptr.
Window* windowOf(QWidget* widget)
{
    for (QWidget* p = widget; p; p = p->parentWidget())
        if (auto* w = qobject_cast<Window*>(p); w && (w->isWindow() || w->isSheet())) return w->isClosed() ? nullptr : w;
    return nullptr;
}

// The window the operator is working in: the one with the keyboard focus,
// else the active one (in a frame, its active sheet).
Window* operatingWindow()
{
    if (Window* w = windowOf(QApplication::focusWidget())) return w;
    Window* w = windowOf(QApplication::activeWindow());
    if (auto* frame = qobject_cast<FrameWindow*>(w))
        if (QMdiSubWindow* sw = frame->mdiArea()->activeSubWindow())
            if (Window* sheet = windowOf(sw->widget())) return sheet;
    return w;
}

// Notes where w opens from: the window it is opened for, else the one the
// operator works in, with that one's own openers.
void noteOpener(Window* w, QWidget* parent)
{
    Window* opener = parent ? windowOf(parent) : operatingWindow();
    if (!opener || opener == w) return;
    w->setOpenedFrom(QStringList{opener->className()} + opener->openedFrom());
}

} // namespace

QVariant runResponse(Window* w, const QVariant& parm, QWidget* parent);

Window* show(Window* w, const QVariant& parm, QWidget* parent)
{
    if (!w) return nullptr;
    noteOpener(w, parent);
    switch (w->windowType()) {
    case WindowType::Child:
        if (parent) w->setParent(parent, Qt::Widget);
        break;
    case WindowType::Main:
    case WindowType::Popup:
        // Owned by its opener's window, it stays above it and never goes
        // behind it. Qt tells the window system of an owner (X11's
        // transient-for) for dialogs, tools and splash screens only: a plain
        // window becomes a dialog, with the buttons of a window unless it
        // chose its own (no maximise button, no frame).
        if (QWidget* owner = ownerFor(parent)) {
            Qt::WindowFlags flags = w->windowFlags();
            const Qt::WindowType kind = w->QWidget::windowType();
            if (kind == Qt::Widget || kind == Qt::Window) {
                flags &= ~Qt::WindowType_Mask;
                if (!(flags & (Qt::CustomizeWindowHint | Qt::FramelessWindowHint)))
                    flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                        | Qt::WindowCloseButtonHint;
                flags |= Qt::Dialog;
            }
            w->setParent(owner, flags);
        }
        break;
    case WindowType::Response: {
        // A window that has closed but is not yet deleted must not own the
        // new one: its deletion would take the new window with it.
        QWidget* owner = parent ? parent->window() : QApplication::activeWindow();
        while (auto* closed = qobject_cast<Window*>(owner)) {
            if (!closed->isClosed()) break;
            owner = closed->parentWidget() ? closed->parentWidget()->window() : nullptr;
        }
        w->setParent(owner, Qt::Dialog);
        w->setWindowModality(Qt::ApplicationModal);
        break;
    }
    default: break;
    }
    w->show();
    Window* opened = runOpen(w, parm);
    if (opened && opened->windowType() != WindowType::MDIFrame) placeOpened(opened);
    return opened;
}

Window* openWindow(const QString& className, const QVariant& parm, QWidget* parent)
{
    if (Window* existing = findWindow(className)) {
        bringForward(existing);
        return existing;
    }
    Window* w = classes().createWindow(className);
    if (!w) return nullptr;
    if (w->windowType() == WindowType::Response) {
        runResponse(w, parm, parent);
        return nullptr;
    }
    return show(w, parm, parent);
}

Window* openSheet(const QString& className, FrameWindow* frame, const QVariant& parm, Arrange arrange)
{
    if (Window* existing = findWindow(className)) {
        bringForward(existing);
        return existing;
    }
    if (!frame) return openWindow(className, parm);
    Window* w = classes().createWindow(className);
    if (!w) return nullptr;
    noteOpener(w, frame);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    const QSize own = w->size();
    QMdiSubWindow* sw = frame->mdiArea()->addSubWindow(w);
    sw->setAttribute(Qt::WA_DeleteOnClose);
    sw->setWindowTitle(w->windowTitle());
    QObject::connect(w, &QWidget::windowTitleChanged, sw, &QWidget::setWindowTitle);
    if (arrange == Arrange::Layered) {
        sw->showMaximized();
    } else {
        sw->show();
        // The sheet opens at the window's own size, plus the frame around it.
        sw->resize(own + (sw->size() - w->size()));
    }
    if (arrange == Arrange::Cascaded) {
        // Qt's own cascade resizes every sheet to its size hint, which windows
        // laid out by geometries do not have: each sheet keeps its size and
        // the new one steps down from the others.
        const int step = sw->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, sw);
        int others = 0;
        for (QMdiSubWindow* o : frame->mdiArea()->subWindowList())
            if (o != sw && !o->isHidden() && !o->isMinimized()) ++others;
        sw->move(others * step, others * step);
    }
    Window* opened = runOpen(w, parm);
    // A sheet larger than the work area, or stepped out of it, is brought in.
    if (opened && opened->subWindow() && arrange != Arrange::Layered && frame->isVisible())
        keepInside(opened->subWindow(), QRect(QPoint(0, 0), frame->mdiArea()->viewport()->size()));
    // In front, with the keyboard.
    if (opened && opened->subWindow()) {
        makeRoomFor(opened);
        frame->activateWindow();
    }
    return opened;
}

QVariant openResponse(const QString& className, const QVariant& parm, QWidget* parent)
{
    Window* w = classes().createWindow(className);
    if (!w) return QVariant();
    return runResponse(w, parm, parent);
}

namespace {
std::vector<QPointer<QWidget>>& awaiting()
{
    static std::vector<QPointer<QWidget>> windows;
    return windows;
}
} // namespace

QList<QWidget*> windowsAwaitingResponse()
{
    QList<QWidget*> windows;
    for (const QPointer<QWidget>& w : awaiting())
        if (w) windows << w;
    return windows;
}

QVariant runResponse(Window* w, const QVariant& parm, QWidget* parent)
{
    QPointer<Window> guard(w);
    QEventLoop loop;
    QVariant result;
    QObject::connect(w, &Window::closed, &loop, [&] {
        result = guard ? guard->returnValue() : QVariant();
        loop.quit();
    });
    QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    if (!show(w, parm, parent)) {
        open_parameter().set(result);
        return result;
    }
    // Until the answer is handed back, the opener waits on it.
    struct Awaiting {
        explicit Awaiting(QWidget* opener) : at(awaiting().size()) { awaiting().emplace_back(opener); }
        ~Awaiting() { awaiting().erase(awaiting().begin() + qsizetype(at)); }
        size_t at;
    } awaitingAnswer(guard && guard->parentWidget() ? guard->parentWidget()->window() : nullptr);
    if (hookSlot()) {
        ResponseHook hook = hookSlot();
        callLater(w, [hook, guard] {
            if (guard && !guard->isClosed()) hook(guard);
        });
    }
    if (guard && !guard->isClosed()) loop.exec();
    open_parameter().set(result);
    return result;
}

} // namespace rt
