#pragma once
// The one tooltip core behind every tip of the program. An owner (a control's
// tip helper, the toolbar's shared helper …) keeps one TooltipService: it
// stands for one tip window with its look (balloon or plain, colours, title
// with icon, maximum width, font) and the tools registered on it.
//
// A tool is a rectangle of a control, in the control's own pixels, with a
// text; it is named by (control, id). Register a tool once, when the control
// is set up; the service then watches the control itself and shows the tip
// when the pointer rests inside the rectangle, so nothing needs to be passed
// on from mouse moves. A tool goes away with its control.
//
// Ids are ints handed out from a counter starting at 1; every add takes the
// next one, also an add that fails. Adds fail (-1) while the tip window has
// not been created or when there is no control. A wrapper shows its own
// error box and cuts its texts with cutTipText:
//
//     ui::TooltipService tips;
//     tips.createWindow(ui::TooltipService::Look::Balloon);
//     tips.setTitle(ui::TooltipService::TitleIcon::Info, title);
//     const int id = tips.addTool(button, ui::cutTipText(text, 120, ui::TipCount::Bytes));
//
// A wrapper's "relay the mouse move" has nothing to pass on (the service
// watches the control); showAt shows a tip at once where one is wanted.
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QString>
#include <memory>
#include <vector>

class QFont;
class QWidget;

namespace ui {

class TipWindow;

// How a tip text is measured when it is cut to a limit.
enum class TipCount {
    Bytes,      // bytes in the legacy code page: one per ASCII character, two per Chinese one
    Characters, // characters
};

// The text cut to at most limit units of the count, always between whole
// characters (never inside a Chinese character or a surrogate pair).
QString cutTipText(const QString& text, int limit, TipCount count);

class TooltipService : public QObject {
    Q_OBJECT
public:
    enum class Look { Plain, Balloon };
    enum class TitleIcon { None = 0, Info = 1, Warning = 2, Error = 3 };
    enum ToolFlag {
        // Shown only through trackActivate at the track position, never on hover.
        Track = 0x1,
    };

    explicit TooltipService(QObject* parent = nullptr);
    ~TooltipService() override;

    // Creates the tip window with the look when there is none; an existing
    // window keeps the look it was created with. Returns the window's look.
    Look createWindow(Look look);
    bool hasWindow() const;
    // Takes away the tip window and every tool on it.
    void destroyWindow();

    // Registers a tool: rect in the control's pixels, or the whole control as
    // sized now when rect is empty. Returns its id, or -1.
    int addTool(QWidget* control, const QString& text, const QRect& rect = {}, int flags = 0);
    // Removes the tool (control, id); true when there was one.
    bool removeTool(QWidget* control, int id);
    bool hasTool(QWidget* control, int id) const;
    // The first tool registered for the control, or -1.
    int firstTool(QWidget* control) const;
    QString toolText(QWidget* control, int id) const;
    void setToolText(QWidget* control, int id, const QString& text);
    QRect toolRect(QWidget* control, int id) const;
    void setToolRect(QWidget* control, int id, const QRect& rect);
    int toolCount() const;

    // The look of the whole window, so of all its tools.
    void setMaxWidth(int pixels);          // wrap wider texts; 0 or less: no wrapping
    void setBackColor(quint32 colorValue); // colour values as ui/colors.h reads them
    void setTextColor(quint32 colorValue);
    void setTitle(TitleIcon icon, const QString& title); // empty title: neither title nor icon
    void setFont(const QFont& font);
    QFont font() const;

    // A tool's tip shown or hidden at the track position (screen pixels),
    // where it stays until hidden; tools flagged Track show only this way.
    void trackActivate(QWidget* control, int id, bool on);
    void setTrackPosition(QPoint screen);

    // Shows the tool's tip as the pointer resting at pos (control pixels) would.
    void showAt(QWidget* control, QPoint pos);
    void hideTip();
    bool isShowing() const;
    // The text on show, empty when none is.
    QString shownText() const;
    // The tip window, for painting checks; null before createWindow.
    QWidget* tipWindow() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Tool {
        QPointer<QWidget> control;
        int id = 0;
        QString text;
        QRect rect;
        int flags = 0;
    };
    Tool* find(QWidget* control, int id);
    const Tool* find(QWidget* control, int id) const;
    const Tool* toolAt(QWidget* control, QPoint pos) const;
    void watch(QWidget* control);
    void forget(QObject* control);
    void show(const Tool& tool, QPoint screen);

    int nextId_ = 1;
    std::vector<Tool> tools_;
    std::vector<QObject*> watched_;
    QPointer<TipWindow> window_;
    Look look_ = Look::Plain;
    QPoint trackPos_;
    QPointer<QWidget> shownControl_;
    int shownId_ = 0;
    bool tracked_ = false; // the tip on show was put there by trackActivate
};

} // namespace ui
