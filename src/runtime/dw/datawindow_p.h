#pragma once
// What the source files of the DataWindow view share.
#include "runtime/dw/datacore_internal.h"
#include "runtime/dw/datawindow.h"
#include "runtime/units.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPointer>

#include "runtime/dw/printpreview.h"
#include <QScrollArea>
#include <QTableView>
#include <utility>
#include <vector>

class QVBoxLayout;
class QKeyEvent;

namespace rt::dw {

enum class EditStyle { Edit, Ddlb, Dddw, CheckBox, Radio };

// A property that may be "default<TAB>expression", evaluated per row.
struct RowProp {
    QString dflt;
    Expression expr;
    RowProp() = default;
    explicit RowProp(const QString& stored);
    bool hasExpr() const { return expr.isValid(); }
};

// One object of the definition as the view draws it.
struct Slot {
    Object obj;     // a copy: Modify may move the definition's objects
    int column = 0; // 1-based data column; 0 for anything else
    ColType type = ColType::Text;
    QString header;                          // grid: the heading text
    QString headerName;                      // grid: the heading text object's name, "" when none
    int x = 0, y = 0, width = 0, height = 0; // layout units
    int minWidth = 0;                        // grid: pixels its format's widest value and its heading need
    QFont font, headerFont;
    Qt::Alignment align = Qt::AlignLeft;
    Qt::Alignment headerAlign = Qt::AlignCenter;
    RowProp color, background, protect, visible;
    QImage picture; // pictures: the file scaled to the object's size; null when missing
    EditStyle style = EditStyle::Edit;
    bool displayOnly = false; // the edit style shows but takes no input
    bool allowEdit = false;   // drop-down lists that take typed text
    bool autoSelect = false;  // the edit's text is selected whenever it takes the keyboard
    int limit = 0;
    int tabOrder = 0;
    bool isColumn() const { return column > 0; }
    bool isCompute() const { return obj.type == QLatin1String("compute"); }
    bool isPicture() const { return obj.type == QLatin1String("picture"); }
};

struct Layout {
    QString presentation;
    bool form = false;
    int zoom = 100;
    bool readOnly = false;
    std::vector<Slot> columns; // grid: shown columns and computed fields in x order
    std::vector<Slot> summary; // grid: the summary band's texts and computed fields
    std::vector<Slot> objects; // form: every drawn object, y already offset by its band
    RowProp detailColor;
    QColor controlColor, headerColor, summaryColor;
    int rowHeight = 19, headerHeight = 18, summaryHeight = 0; // pixels, zoomed
    int headerUnits = 0;                                      // form: where the detail band starts
    int summaryUnits = 0;                                     // grid: the summary band's height
    int unitKind = 0; // DataWindow.Units: 0 layout units, 1 pixels, 2 1/1000 in, 3 1/1000 cm
    int toPixelsX(int v) const;
    int toPixelsY(int v) const;
    int fromPixelsX(int px) const;
    int fromPixelsY(int px) const;
    int scaleX(int units) const { return toPixelsX(units) * zoom / 100; }
    int scaleY(int units) const { return toPixelsY(units) * zoom / 100; }
    int shownWidth(const Slot& s) const; // grid: pixels, the definition's width or its minWidth
    int slotOfColumn(int column) const;  // index into columns, -1 when not shown
};

// Where a grid's totals stand down its summary line, in pixels. Totals on
// one line keep the whole line's height, centred in it; totals on several
// lines stand each at its own y and height in the band, as they print,
// never shorter than their font, and the line grows to hold the lowest.
struct SummaryRows {
    std::vector<std::pair<int, int>> spans; // top and height of each of Layout::summary
    int height = 0;                         // the line's
    bool oneLine = true;
};
SummaryRows summaryRows(const Layout& L);

// The keys that open a closed drop-down, as every combo box takes them:
// Alt+Down and F4 alone (Alt+F4 closes the window).
bool opensDropDown(int key, Qt::KeyboardModifiers modifiers);

} // namespace rt::dw

namespace rt {

class DwGridModel;
class DwGridView;
class DwFormView;
class DwSummaryBar;

struct DataWindow::Impl {
    explicit Impl(DataWindow* q) : q(q) { }
    DataWindow* q;
    dw::Layout layout;
    QVBoxLayout* box = nullptr;
    DwGridModel* model = nullptr;
    DwGridView* grid = nullptr;
    DwFormView* form = nullptr;
    DwSummaryBar* summary = nullptr;
    QPointer<dw::PrintPreview> preview; // shown instead of the views in print preview
    bool previewWanted() const;
    void syncPreview();

    // The edit over the current item.
    QPointer<QWidget> editor;
    long editRow = 0;
    int editCol = 0;    // 1-based data column
    bool dirty = false; // the operator (or SetText) changed the text
    int filling = 0;    // the view is writing the editor's text
    bool accepting = false;
    bool closing = false;        // the grid takes the focus while its edit goes away
    bool forwarding = false;     // a key the grid hands on to its edit
    bool selectingPress = false; // a click that selected the edit's text, until its release
    // A key the edit did not take goes on to the grid: keydown has been raised for it.
    const QEvent* editorKey = nullptr;
    QObject* filter = nullptr; // keys and presses of the editors
    // Handlers of the grid's events may open windows (a nested event loop)
    // and retrieve or reset the grid while an editor's own event is still
    // being delivered: editors closed meanwhile are deleted only once the
    // outermost handler has returned. Views and editors put aside are
    // deleted with the control at the latest.
    int busy = 0;
    std::vector<QPointer<QWidget>> retired;
    void putAside(QWidget* w); // hidden now, deleted as soon as that is safe
    struct Busy {
        explicit Busy(Impl& d) : d(d) { ++d.busy; }
        ~Busy();
        Impl& d;
    };
    QMetaObject::Connection focusWatch;

    mutable std::unique_ptr<dw::BufferContext> context; // see evaluate()
    mutable const dw::RowSet* contextRows = nullptr;
    mutable quint64 contextRevision = 0;

    // ---- layout and view
    void buildLayout();
    QString structureKey() const; // what needs a new model and new editors when it changes
    void rebuildView();
    void applyScrollProps();
    void syncCurrent(bool scroll = true);      // the view follows the current row and column
    const dw::Slot* slotFor(int column) const; // the shown slot of a data column

    // ---- rows as drawn
    dw::Value evaluate(const dw::Expression& e, long row) const;
    QColor rowColor(const dw::RowProp& p, long row) const;
    bool shown(long row, const dw::Slot& s) const; // the visible property for the row
    bool editable(long row, const dw::Slot& s) const;
    QString editText(long row, int column) const; // what an edit over the item starts with
    QString dataText(const dw::Slot& s, const QString& text) const;
    QString shownText(long row, const dw::Slot& s) const; // a cell or form item as shown
    void refreshTotals();                                 // the summary line after a change of rows
    // No colour, visibility, protection or computed field of the rows reads
    // another row or the row's place: a change of one row redraws that row.
    // Known once a layout, which every change of the definition builds anew.
    bool rowsStandAlone() const;
    bool readRowsStandAlone() const;
    mutable int standAlone = -1; // -1 not known yet

    // ---- the edit
    QWidget* createEditor(const dw::Slot& s, QWidget* parent);
    void fillEditor(QWidget* w, const QString& text);
    QString editorText(const QWidget* w) const;
    void openEditor(bool focus); // over the current item, when it takes input
    void closeEditor();
    void focusEditor();
    void edited(QWidget* w, const QString& text); // operator typing
    void picked(QWidget* w);                      // chosen from a list or clicked
    void refreshEditor();

    // ---- operator actions
    bool handleKey(QKeyEvent* e, bool inEditor);
    void tab(int step);
    void enter(bool forward); // the first (last) item that takes input becomes current
    std::vector<const dw::Slot*> tabOrder() const;
    bool moveColumn(int step); // false: no item that way

    void moveRow(long delta);
    // A press on an item (row 0: header or nothing); false when the clicked
    // event kept the focus where it was.
    bool press(const QPoint& units, long row, const QString& name, int column);
    void doublePress(const QPoint& units, long row, const QString& name);
    QPoint unitsOf(const QWidget* from, const QPoint& pos) const;
    bool contains(const QWidget* w) const;
    int visibleRows() const;
    long scrollPage(int direction);
};

// A Tab or Shift+Tab press on a view: the grid moves by its own order (and
// out of the grid past its end), not by Qt's chain of the window.
QKeyEvent* tabPress(QEvent* e);

class DwGridModel : public QAbstractTableModel {
public:
    explicit DwGridModel(DataWindow::Impl* d) : d_(d) { }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void resetAll();
    void rowsChanged(long row);
    void rowChanged(long row);
    void refresh();     // same shape, new looks
    void refreshRows(); // the rows' looks; the headings stay

    // headerData roles for the harness and the view.
    static constexpr int NameRole = Qt::UserRole; // the object's name
    static constexpr int HeaderNameRole = Qt::UserRole + 1;

private:
    DataWindow::Impl* d_;
    int rows_ = 0;
};

class DwGridView : public QTableView {
public:
    DwGridView(DataWindow::Impl* d, QWidget* parent);
    void applyLayout(bool widths = true);
    void fitToValuesLater(); // widen columns to the values now shown, once for a run of changes
    // Rows first.. inserted (count > 0) or removed (count < 0): the inserted
    // ones are measured now, as is a value set (column 1-based).
    void fitRows(long first, long count);
    void fitItem(long row, int column);
    void placeEditor();
    void syncGeometries() { updateGeometries(); }
    long firstVisibleRow() const;
    long lastVisibleRow() const;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void focusInEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void rowsInserted(const QModelIndex& parent, int first, int last) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int first, int last) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void reset() override;
    void doItemsLayout() override;

private:
    void hit(const QPoint& pos, long* row, int* slot) const;
    void fitToValues();
    void fitShownLater(); // the rows a scroll or a resize brought on screen
    // The rows' cells; those of one column (1-based) and the computed fields when column > 0.
    void measureRows(const std::vector<long>& rows, bool fresh, int column = 0);
    int advance(size_t column, const QString& text); // the text's width in the column's font
    DataWindow::Impl* d_;
    QColor background_; // the grid's colour; none: the application's
    bool fitPending_ = false;
    bool fitAll_ = false;                 // the next widening measures the rows on screen anew
    long shownFirst_ = 1, shownLast_ = 0; // the rows on screen measured since
    // Rows inserted or removed since the last layout: the rows from this one
    // (0-based) down moved; -1 when none, or when the view is redrawn whole.
    int movedFrom_ = -1;
    void rowsMoved(int first);
    void updateRows(int first, int last); // the viewport's strip of those rows (0-based)
    bool lengthenRows();                  // rows added: the scroll range alone grows, when that is all

    std::vector<int> widest_; // per column: the widest value measured, within its bound
    // Per column, for the layout applied: its font's metrics and the width it
    // widens to at most; the margin of a cell.
    std::vector<QFontMetrics> metrics_;
    std::vector<int> caps_;
    std::vector<QHash<QString, int>> advances_; // texts measured, by column
    int pad_ = 0;
};

// The cells the grids' widening has measured, and whether it runs: for the
// tests that count its work and the benchmarks that time it against none.
struct ColumnFitting {
    static long measuredCells;
    static bool enabled;
};

// The summary band's computed fields under the grid, following its columns.
class DwSummaryBar : public QWidget {
public:
    DwSummaryBar(DataWindow::Impl* d, QWidget* parent);
    void applyLayout();
    // Widens the columns whose totals are wider than they are: a total never
    // shows as #s for want of room.
    void fitColumns();
    void fitColumnsLater();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    // The shown column a total sits under, -1 for none; *toEnd when it
    // reaches that column's right edge.
    int columnOf(const dw::Slot& s, bool* toEnd) const;
    DataWindow::Impl* d_;
    bool fitPending_ = false;
};

class DwFormView : public QScrollArea {
public:
    DwFormView(DataWindow::Impl* d, QWidget* parent);
    void build();
    void refresh(); // every item from the current row
    QWidget* widgetOf(int column) const;
    QRect itemRect(const QString& name) const; // in the canvas
    QString objectAt(const QPoint& pos) const; // a canvas point; "" when nothing is there
    QPoint canvasPoint(const QWidget* from, const QPoint& pos) const;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    DataWindow::Impl* d_;
    QWidget* canvas_ = nullptr;
    struct Item {
        const dw::Slot* slot;
        QPointer<QWidget> widget;
        QColor color, background; // its own, as last set (none: inherited)
    };
    void colour(Item& it, QColor color, const QColor& background);
    std::vector<Item> items_;
};

} // namespace rt
