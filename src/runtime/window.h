#pragma once
// Windows of the runtime: main, MDI frame, sheet (inside the frame),
// response (modal, with a return value), pop-up and child. Events are
// virtual functions; where Qt already uses the event's name they carry an
// "on" prefix (onClose, onResize). A function never shares an event's name
// in another case: runTimer starts the timer event, openWindow opens a window
// whose open event then runs.
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>
#include <functional>

class QMdiArea;
class QMdiSubWindow;
class QMenuBar;
class QTimer;
class QVBoxLayout;

namespace rt {

enum class WindowType { Main, MDIFrame, Child, Popup, Response };
enum class Arrange { Original, Cascaded, Layered };

class Window : public QWidget {
    Q_OBJECT
public:
    explicit Window(const QString& className, WindowType type = WindowType::Main, QWidget* parent = nullptr);
    ~Window() override;

    QString className() const { return className_; }
    WindowType windowType() const { return type_; }
    bool isSheet() const;
    QMdiSubWindow* subWindow() const;
    bool isClosed() const { return closed_; }
    // Asking its close questions (closequery, unsaved work): a second close
    // meanwhile is refused.
    bool isClosing() const { return closing_; }

    // Size and place in layout units.
    void setUnitsSize(int width, int height);
    int workSpaceWidth() const; // units
    int workSpaceHeight() const;

    // Events.
    virtual void open() { }
    virtual int closequery() { return 0; } // 1 keeps the window open
    virtual void onClose() { }
    virtual void onResize(int newWidth, int newHeight) { } // units
    virtual void timer() { }

    // Unsaved work: a window holding typed changes that its close would drop
    // answers true, and stores them on request (false: not stored, and the
    // window has said why).
    virtual bool hasUnsavedWork() { return false; }
    virtual bool saveUnsavedWork() { return true; }
    // The question's title and text: "保存数据" and "你是否要保存你所填写的
    // 数据？", unless the work is not data to save (a sale not checked out).
    virtual QString unsavedWorkTitle() const;
    virtual QString unsavedWorkText() const;
    // The line that names the window when it asks with others (leaving the
    // program, changing the operator): "“<title>”中有尚未保存的数据。".
    virtual QString unsavedWorkNaming() const;
    // Before a close: with unsaved work, the window comes forward and asks
    // whether to save it (withOthers: naming itself first, as one of several
    // windows asking in turn): Yes stores it, No lets the close drop it,
    // Cancel keeps it. True when the window may close; its next close then
    // asks no more (until unsettleUnsavedWork).
    bool settleUnsavedWork(bool withOthers = false);
    // A close that did not happen after all: the next one asks again.
    void unsettleUnsavedWork() { unsavedSettled_ = false; }
    // The window's own close (its close button, Esc, the title bar's ×)
    // drops its unsaved work without a question; leaving the program or
    // changing the operator still asks about it.
    void closeWithoutQuestion() { ownCloseAsks_ = false; }
    // Its unsaved work has been asked about for the close under way (or it
    // had none): a close question of its own (closequery) need not ask again.
    bool unsavedWorkSettled() const { return unsavedSettled_; }

    // The classes of the windows this one was opened from, nearest first:
    // the window the operator was working in when it opened (or the owner
    // it was opened for), that window's own openers after it.
    QStringList openedFrom() const { return openedFrom_; }
    void setOpenedFrom(const QStringList& classes) { openedFrom_ = classes; }

    // Starts (seconds > 0) or stops (0) the window's timer event.
    void runTimer(double seconds);
    // Closes the window; false when closequery kept it open.
    bool closeWindow();
    // Closes a response window and hands value to its opener.
    bool closeWithReturn(const QVariant& value);
    QVariant returnValue() const { return return_; }
    // What a response window hands back when it closes some other way.
    void setReturnValue(const QVariant& value) { return_ = value; }

signals:
    void closed();

protected:
    // While the window asks its close questions, or while a message box
    // waits for its answer, a close from the window system (the title
    // bar's ×) is refused: the window and its work outlive their questions.
    void closeEvent(QCloseEvent* e) override;
    // Tab and Shift+Tab take the next stop of the Tab order itself: Qt
    // would stop at a control whose focus goes to a part placed elsewhere
    // (a grid made after the buttons, whose view sits after the period).
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QString className_;
    WindowType type_;
    QTimer* timer_ = nullptr;
    QVariant return_;
    QStringList openedFrom_;
    bool closed_ = false;
    bool closing_ = false; // asking its close questions
    bool unsavedSettled_ = false;
    bool ownCloseAsks_ = true;
};

// The MDI frame: menu bar, tool bar area, sheets, status bar.
class FrameWindow : public Window {
    Q_OBJECT
public:
    explicit FrameWindow(const QString& className);
    QMdiArea* mdiArea() const { return mdi_; }
    QMenuBar* menuBar() const { return menuBar_; }
    QVBoxLayout* frameLayout() const { return layout_; }
    QList<Window*> sheets() const;

private:
    QMdiArea* mdi_;
    QMenuBar* menuBar_;
    QVBoxLayout* layout_;
};

// Opening by class name. The parameter is put into open_parameter before the
// window's open event. A window of that class that is open already is
// brought to the front instead of opened twice. Null when the class is
// unknown or the open event closed the window. A main or pop-up window
// opened with a parent is owned by the parent's window and stays above it;
// a window of its own that its open event did not place opens centred over
// its owner (a frame's work area) or the screen; every one ends wholly on
// the screen, smaller when it is larger. A sheet is kept in the work area.
Window* openWindow(const QString& className, const QVariant& parm = {}, QWidget* parent = nullptr);
Window* openSheet(const QString& className, FrameWindow* frame, const QVariant& parm = {},
                  Arrange arrange = Arrange::Original);
// Opens a response window and waits until it closes; answers its return value.
QVariant openResponse(const QString& className, const QVariant& parm = {}, QWidget* parent = nullptr);
// Runs an already created response window the same way.
QVariant runResponse(Window* w, const QVariant& parm = {}, QWidget* parent = nullptr);
// The windows whose response windows are running: each has not yet had its
// answer, though the response window may already be closed and gone.
QList<QWidget*> windowsAwaitingResponse();
// Shows an already created window the same way (the caller owns the class lookup).
Window* show(Window* w, const QVariant& parm = {}, QWidget* parent = nullptr);

Window* findWindow(const QString& className);
QList<Window*> openWindows();

// The question of a window with unsaved work, as it asks alone (its own
// close) or with others (withOthers: its naming line first).
QString unsavedWorkQuestion(const Window* w, bool withOthers = false);

// Closes the windows as one step: first every one with unsaved work asks
// its question, in order, and only when none is kept (Cancel, or a save
// that failed) do they close; a kept one leaves every window open, those
// asked before it too (its title in *kept). A window's own close question
// (closequery) still runs as it closes, and may keep it: the windows closed
// before it stay closed then.
bool closeWindows(const QList<Window*>& windows, QString* kept = nullptr);

// Steps every window takes before its open event, in the order added: the
// window's controls are there, its open event not yet run.
using OpeningStep = std::function<void(Window*)>;
void addOpeningStep(OpeningStep step);

// Tests answer response windows through this hook: it runs once the window
// is shown, inside its modal loop.
using ResponseHook = std::function<void(Window*)>;
void setResponseHook(ResponseHook hook);

} // namespace rt
