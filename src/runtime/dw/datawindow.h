#pragma once
// The DataWindow control: the grid engine with a view. Grid and tabular
// definitions show as a table of rows, free-form ones as the controls of the
// current row placed as the definition draws them. The engine stays the only
// keeper of values; the view reads them and sends typed text back through
// applyText.
#include "runtime/dw/datacore.h"

#include <QWidget>
#include <functional>
#include <memory>

class QColor;
class QFont;

namespace rt {

namespace dw {
class Props;
class PrintPreview;
// The family to draw a definition's font face with: the face itself when it
// is installed, otherwise an installed CJK family.
QString mapFont(const QString& face);
// The font an object's props describe (font.face, font.height — negative in
// points, positive in layout units —, font.weight, font.italic,
// font.underline), scaled by zoom percent.
QFont objectFont(const Props& props, int zoom = 100);
// A colour property's number (blue*65536 + green*256 + red) as a Qt colour;
// invalid for the transparent and window-background numbers.
QColor colorFromNumber(qint64 value);
} // namespace dw

class DataWindow : public QWidget, public DataCore {
    Q_OBJECT
public:
    explicit DataWindow(QWidget* parent = nullptr);
    ~DataWindow() override;

    // ---- the edit control over the current item
    // The text in the edit (the item's edit text when none is open).
    QString GetText() const override;
    // Replaces the edit's text; -1 when the current item takes no input.
    int SetText(const QString& text) override;
    // Puts a pending edit into the item through applyText: 1, or -1 refused
    // (the edit keeps the text).
    int AcceptText() override;
    bool hasTypedText() const override;
    // The edit shows the item's own text again (keys that were no one's
    // typing, taken out): nothing typed is pending, AcceptText puts nothing in.
    void forgetTyping();
    // Selects characters of the edit, from start (1-based); answers the
    // number selected, -1 without an edit.
    int SelectText(int start, int length);
    QString SelectedText() const;
    // The widget editing the current item, null when there is none.
    QWidget* editWidget() const;

    // ---- the grid's own operations, also callable by name (the error
    // messages point a grid at a row through rt::triggerEvent).
    Q_INVOKABLE int SelectRow(long row, bool select) { return DataCore::SelectRow(row, select); }
    Q_INVOKABLE int ScrollToRow(long row) { return DataCore::ScrollToRow(row); }
    Q_INVOKABLE int SetRow(long row) { return DataCore::SetRow(row); }
    Q_INVOKABLE int SetFocus()
    {
        setFocus(Qt::OtherFocusReason);
        return 1;
    }
    // The focus as Tab brings it: on the current row's first item that
    // takes input (Shift+Tab: its last), also in a window not yet active.
    void tabInto(bool forward = true);

    // ---- scrolling a page (a free-form grid: a row); the row at the top
    // becomes current and is the answer.
    long ScrollNextPage();
    long ScrollPriorPage();

    // ---- where things are drawn, in this widget's pixels: a row's item
    // (row 0: the header text object's name), empty when not shown.
    QRect itemRect(long row, const QString& objectName) const;
    // What is under the mouse pointer, as "name<TAB>row": the drawn object
    // ("" when none) and the band. The row is the one under the pointer in
    // the detail band, the first row shown in the header and the last one
    // shown below the rows; 0 when the grid shows none.
    QString GetObjectAtPointer() const;
    QString GetBandAtPointer() const;
    // The same for a point in this widget's pixels.
    QString objectAt(const QPoint& pos) const;
    QString bandAt(const QPoint& pos) const;

    QString viewProperty(const QString& key, const QString& fallback) const override;
    int shownPage() const override;
    // The print preview shown while DataWindow.Print.Preview is yes (its
    // page and scroll signals are the grid's), else null.
    dw::PrintPreview* printPreview() const;

    // ---- events of the view: override, or set the handler of one grid.
    // clicked: 1 keeps the current row and column. Header clicks have row 0
    // and the header text object's name; a click below the rows has row 0
    // and "". Positions are layout units from the control's corner.
    virtual int clicked(int xpos, int ypos, long row, const QString& objectName);
    virtual int doubleClicked(int xpos, int ypos, long row, const QString& objectName);
    // The operator changed the edit's text.
    virtual int editChanged(long row, const QString& column, const QString& text);
    // A key pressed in the grid or its edit; 1 takes it from the grid.
    virtual int keyDown(int key, Qt::KeyboardModifiers modifiers);
    // Enter pressed; 1 skips the grid's own move down a row.
    virtual int processEnter();

    std::function<int(int, int, long, const QString&)> onClicked;
    std::function<int(int, int, long, const QString&)> onDoubleClicked;
    std::function<int(long, const QString&, const QString&)> onEditChanged;
    std::function<int(int, Qt::KeyboardModifiers)> onKeyDown;
    std::function<int()> onProcessEnter;

    void dataChanged(Change what, long row, int column) override;
    void aboutToChangeRows() override;
    void rowsMovedWithoutRedraw() override;

    struct Impl; // the view's state, shared with its helper classes

private:
    // Whether w is a control of the window this grid is in (not a box).
    bool inOwnWindow(const QWidget* w) const;
    std::unique_ptr<Impl> p_;
};

} // namespace rt
