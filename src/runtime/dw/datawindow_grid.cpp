// The grid and tabular view: a table model over the primary buffer.
#include "runtime/dw/datawindow_p.h"
#include "runtime/dw/render.h"
#include "runtime/queued_calls.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionSlider>
#include <algorithm>
#include <climits>
#include <numeric>
#include <utility>

namespace rt {

using namespace rt::dw;

namespace {
// The rows' scroll bar: each row inserted moves its maximum, which in a long
// list leaves the slider where it was to the pixel; a repaint for that would
// cost every row inserted a drawing of the bar.
class RowScrollBar : public QScrollBar {
public:
    explicit RowScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) { }

protected:
    void sliderChange(SliderChange change) override
    {
        QStyleOptionSlider opt;
        initStyleOption(&opt);
        const QRect slider = style()->subControlRect(QStyle::CC_ScrollBar, &opt, QStyle::SC_ScrollBarSlider, this);
        const Look look{slider, value() > minimum(), value() < maximum(), isVisible()};
        if ((change == SliderRangeChange || change == SliderStepsChange) && look == drawn_) return;
        drawn_ = look;
        QScrollBar::sliderChange(change);
    }

private:
    struct Look {
        QRect slider;
        bool up = false, down = false, visible = false;
        bool operator==(const Look&) const = default;
    };
    Look drawn_;
};

// Once for a run of changes (rows set one by one), when they are done.
template <typename F> void onceLater(QObject* o, bool& pending, F f)
{
    if (pending) return;
    pending = true;
    callLater(o, [&pending, f] {
        pending = false;
        f();
    });
}

bool isMoney(ColType t) { return t == ColType::Money || t == ColType::Decimal; }

// Widening to the values never pushes an amount that is in view out of it
// (a long member name must leave 卡余额 and its total on screen): the
// columns left of the last amount column in view share the room the
// viewport has right of it; the columns after it are not bounded here.
class AmountsInView {
public:
    AmountsInView(const QTableView& view, const Layout& L)
    {
        const int width = view.viewport()->width();
        for (size_t i = 0; i < L.columns.size(); ++i) {
            const int left = view.columnViewportPosition(int(i));
            const int right = left + view.columnWidth(int(i));
            if (view.isColumnHidden(int(i)) || !isMoney(L.columns[i].type) || left < 0 || right > width) continue;
            last_ = int(i);
            room_ = width - right;
        }
    }
    // The width column may widen to, from its current width towards need.
    int allow(int column, const Slot& s, int current, int need)
    {
        if (column >= last_ || isMoney(s.type) || need <= current) return need;
        const int granted = std::min(need, current + room_);
        room_ -= granted - current;
        return granted;
    }

private:
    int last_ = -1, room_ = 0;
};
} // namespace

// ---- model --------------------------------------------------------------

int DwGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(d_->layout.columns.size());
}

Qt::ItemFlags DwGridModel::flags(const QModelIndex& index) const
{
    // Not selectable: the engine's row flags are the selection.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemNeverHasChildren : Qt::NoItemFlags;
}

QVariant DwGridModel::data(const QModelIndex& index, int role) const
{
    const auto& cols = d_->layout.columns;
    if (!index.isValid() || size_t(index.column()) >= cols.size()) return {};
    const long row = index.row() + 1;
    DataWindow* q = d_->q;
    if (row > q->RowCount()) return {}; // drawn while redraw was off
    const Slot& s = cols[size_t(index.column())];
    // A hidden item leaves its cell empty; only the band's colour shows.
    const bool shown = d_->shown(row, s);
    if (!shown && role != Qt::BackgroundRole && role != Qt::FontRole) return {};
    switch (role) {
    case Qt::DecorationRole: return s.isPicture() && !s.picture.isNull() ? QVariant(s.picture) : QVariant();
    case Qt::DisplayRole:
        if (s.isColumn() && s.style == EditStyle::CheckBox) return s.obj.props.get(QStringLiteral("checkbox.text"));
        return d_->shownText(row, s);
    case Qt::EditRole: return s.isColumn() ? d_->editText(row, s.column) : QVariant();
    case Qt::CheckStateRole:
        if (!s.isColumn() || s.style != EditStyle::CheckBox) return {};
        return q->GetItemString(row, s.obj.name) == s.obj.props.get(QStringLiteral("checkbox.on")) ? Qt::Checked
                                                                                                   : Qt::Unchecked;
    case Qt::FontRole: return s.font;
    case Qt::TextAlignmentRole: return int(s.align | Qt::AlignVCenter);
    case Qt::BackgroundRole: {
        if (q->IsSelected(row)) return QApplication::palette().brush(QPalette::Active, QPalette::Highlight);
        QColor c = shown ? d_->rowColor(s.background, row) : QColor();
        if (!c.isValid()) c = d_->rowColor(d_->layout.detailColor, row);
        return c.isValid() ? QVariant(QBrush(c)) : QVariant();
    }
    case Qt::ForegroundRole: {
        if (q->IsSelected(row)) return QApplication::palette().brush(QPalette::Active, QPalette::HighlightedText);
        const QColor c = d_->rowColor(s.color, row);
        return c.isValid() ? QVariant(QBrush(c)) : QVariant();
    }
    default: return {};
    }
}

QVariant DwGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    const auto& cols = d_->layout.columns;
    if (orientation != Qt::Horizontal || section < 0 || size_t(section) >= cols.size()) return {};
    const Slot& s = cols[size_t(section)];
    switch (role) {
    case Qt::DisplayRole: return s.header;
    case Qt::FontRole: return s.headerFont;
    case Qt::TextAlignmentRole: return int(s.headerAlign | Qt::AlignVCenter);
    case Qt::BackgroundRole: return d_->layout.headerColor.isValid() ? QVariant(QBrush(d_->layout.headerColor)) : QVariant();
    case NameRole: return s.obj.name;
    case HeaderNameRole: return s.headerName;
    default: return {};
    }
}

void DwGridModel::resetAll()
{
    beginResetModel();
    rows_ = int(d_->q->RowCount());
    endResetModel();
}

void DwGridModel::rowsChanged(long row)
{
    const int n = int(d_->q->RowCount());
    const int diff = n - rows_;
    const int at = int(row) - 1;
    if (diff > 0 && at >= 0 && at <= rows_) {
        beginInsertRows({}, at, at + diff - 1);
        rows_ = n;
        endInsertRows();
    } else if (diff < 0 && at >= 0 && at - diff <= rows_) {
        beginRemoveRows({}, at, at - diff - 1);
        rows_ = n;
        endRemoveRows();
    } else if (diff != 0) {
        resetAll();
        return;
    }
    // Row numbers, aggregates and colours of the other rows may move; rows
    // that read none of them are drawn anew where they moved anyway.
    if (diff == 0 || !d_->rowsStandAlone()) refreshRows();
}

void DwGridModel::rowChanged(long row)
{
    // Computed fields and colour expressions may read other rows; without
    // them the row changed is all there is to redraw, whatever the rows.
    const int cols = columnCount();
    if (row >= 1 && row <= rows_ && cols > 0 && d_->rowsStandAlone())
        emit dataChanged(index(int(row) - 1, 0), index(int(row) - 1, cols - 1));
    else
        refreshRows();
}

void DwGridModel::refresh()
{
    const int cols = columnCount();
    if (cols > 0) emit headerDataChanged(Qt::Horizontal, 0, cols - 1);
    refreshRows();
}

// The headings come from the definition alone: a change of rows leaves them,
// and the header spares a layout of its own at each row set or inserted.
void DwGridModel::refreshRows()
{
    const int cols = columnCount();
    if (rows_ > 0 && cols > 0) emit dataChanged(index(0, 0), index(rows_ - 1, cols - 1));
}

// ---- view ---------------------------------------------------------------

DwGridView::DwGridView(DataWindow::Impl* d, QWidget* parent) : QTableView(parent), d_(d)
{
    setModel(d->model);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFocusPolicy(Qt::StrongFocus);
    // Uniform rows: the view never measures rows, however many there are.
    verticalHeader()->hide();
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setVerticalScrollBar(new RowScrollBar(this));
    QHeaderView* h = horizontalHeader();
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setMinimumSectionSize(1);
    h->setStretchLastSection(false);
    h->setHighlightSections(false);
    h->setSectionsClickable(true);
    h->viewport()->installEventFilter(this);
    connect(h, &QHeaderView::sectionResized, this, [this] {
        placeEditor();
        if (d_->summary) d_->summary->update();
    });
}

void DwGridView::applyLayout(bool widths)
{
    const Layout& L = d_->layout;
    setShowGrid(L.presentation == QLatin1String("grid"));
    verticalHeader()->setDefaultSectionSize(L.rowHeight);
    QHeaderView* h = horizontalHeader();
    h->setVisible(L.headerHeight > 0);
    h->setMinimumHeight(L.headerHeight);
    if (widths)
        for (size_t i = 0; i < L.columns.size(); ++i) setColumnWidth(int(i), L.shownWidth(L.columns[i]));
    metrics_.clear(); // fonts and widths may have changed
    // The grid's colour is painted (paintEvent), not set in a palette: the
    // style caches its pictures (the header, the bars, an edit's drop-down)
    // under names that include the palette, and a palette set on a widget is
    // always one of its own, inherited as such by every widget in it: the
    // cache would keep names for every grid ever shown.
    const QColor base = QApplication::palette().color(QPalette::Base);
    const QColor was =
        std::exchange(background_, L.controlColor.isValid() && L.controlColor != base ? L.controlColor : QColor());
    if (background_ != was) viewport()->update();
    placeEditor();
}

long ColumnFitting::measuredCells = 0;
bool ColumnFitting::enabled = true;

// A retrieve, a scroll or a resize: a posted call, which runs before the
// paint it asks for (posted at a lower priority), so that the rows are drawn
// once, already widened.
void DwGridView::fitToValuesLater()
{
    fitAll_ = true;
    fitShownLater();
}

void DwGridView::fitShownLater()
{
    onceLater(this, fitPending_, [this] { fitToValues(); });
}

// Rows first.. inserted (count > 0) or removed (count < 0). An inserted row
// measures itself at once, and a value set into it measures its own cell:
// nothing is left for a later turn of the event loop, which rows set one by
// one would pay at each.
void DwGridView::fitRows(long first, long count)
{
    if (fitAll_) return;
    if (count == 0) return fitToValuesLater(); // rows replaced: no telling which
    // The rows on screen measured move with the rows; the removed ones leave the range.
    if (count < 0) {
        const long end = first - count;
        if (shownFirst_ >= end)
            shownFirst_ += count;
        else if (shownFirst_ > first)
            shownFirst_ = first;
        if (shownLast_ >= end)
            shownLast_ += count;
        else if (shownLast_ >= first)
            shownLast_ = first - 1;
        return;
    }
    if (shownFirst_ >= first) shownFirst_ += count;
    if (shownLast_ >= first) shownLast_ += count;
    if (!ColumnFitting::enabled) return;
    std::vector<long> added(static_cast<size_t>(count));
    std::iota(added.begin(), added.end(), first);
    measureRows(added, false);
}

// A value set: its column, and the computed fields that may read it.
void DwGridView::fitItem(long row, int column)
{
    if (fitAll_ || !ColumnFitting::enabled) return;
    measureRows({row}, false, column);
}

// A column too narrow for its values cuts them ("金卡折…"): widen it to the
// widest value shown, as far as a bound, so that a long remark does not push
// the rest away. A retrieve measures the rows on screen, a scroll the rows it
// brings in, an inserted row itself: each row once, against the widest kept,
// so a long list costs no more than its screenful.
void DwGridView::fitToValues()
{
    const bool all = fitAll_;
    fitAll_ = false;
    if (all) {
        shownFirst_ = 1;
        shownLast_ = 0;
    }
    // The rows on screen not measured yet: rows are of one height.
    const long n = d_->q->RowCount();
    const int height = std::max(1, verticalHeader()->defaultSectionSize()), top = verticalHeader()->offset();
    const long first = std::min(n, long(top / height) + 1);
    const long last = std::min(n, long((top + std::max(viewport()->height(), 1) - 1) / height) + 1);
    std::vector<long> rows;
    for (long r = first; r <= last; ++r)
        if (r < shownFirst_ || r > shownLast_) rows.push_back(r);
    if (first <= last) {
        if (last + 1 < shownFirst_ || first > shownLast_ + 1) {
            shownFirst_ = first; // a jump: what lies between is measured when shown
            shownLast_ = last;
        } else {
            shownFirst_ = std::min(shownFirst_, first);
            shownLast_ = std::max(shownLast_, last);
        }
    }
    if (ColumnFitting::enabled) measureRows(rows, all);
}

void DwGridView::measureRows(const std::vector<long>& rows, bool fresh, int column)
{
    const Layout& L = d_->layout;
    if (fresh || widest_.size() != L.columns.size()) widest_.assign(L.columns.size(), 0);
    const long count = d_->q->RowCount();
    if (rows.empty()) return;
    if (metrics_.size() != L.columns.size()) {
        // Once a layout: a row inserted measures its own values and no more.
        metrics_.clear();
        caps_.clear();
        advances_.assign(L.columns.size(), {});
        for (const Slot& s : L.columns) {
            metrics_.emplace_back(s.font);
            caps_.push_back(std::max(L.shownWidth(s), metrics_.back().averageCharWidth() * 40));
        }
        pad_ = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) + 2;
    }
    const auto measured = [&](size_t i) {
        const Slot& s = L.columns[i];
        return s.style != EditStyle::CheckBox && s.style != EditStyle::Radio && !isColumnHidden(int(i))
            && (column == 0 || s.column == column || s.isCompute());
    };
    bool wider = false;
    for (size_t i = 0; i < L.columns.size(); ++i) {
        if (!measured(i)) continue;
        const Slot& s = L.columns[i];
        const int cap = caps_[i];
        int need = widest_[i];
        for (auto r = rows.begin(); r != rows.end() && need < cap; ++r) {
            if (*r < 1 || *r > count) continue;
            need = std::max(need, advance(i, d_->shownText(*r, s)) + pad_);
            ++ColumnFitting::measuredCells;
        }
        widest_[i] = std::min(need, cap);
        wider = wider || widest_[i] > columnWidth(int(i));
    }
    if (!wider) return;
    AmountsInView amounts(*this, L);
    for (size_t i = 0; i < L.columns.size(); ++i) {
        if (!measured(i)) continue;
        const int need = amounts.allow(int(i), L.columns[i], columnWidth(int(i)), widest_[i]);
        if (columnWidth(int(i)) < need) setColumnWidth(int(i), need);
    }
}

// Values repeat down a column (a card type, a state, a face value): each is
// shaped once, within a bound on what is kept.
int DwGridView::advance(size_t column, const QString& text)
{
    QHash<QString, int>& seen = advances_[column];
    if (const auto it = seen.constFind(text); it != seen.cend()) return *it;
    if (seen.size() >= 256) seen.clear();
    const int width = metrics_[column].horizontalAdvance(text);
    seen.insert(text, width);
    return width;
}

void DwGridView::placeEditor()
{
    QWidget* e = d_->editor;
    if (!e || e->parentWidget() != viewport()) return;
    const int slot = d_->layout.slotOfColumn(d_->editCol);
    if (slot < 0 || d_->editRow < 1 || d_->editRow > d_->model->rowCount()) return;
    e->setGeometry(visualRect(d_->model->index(int(d_->editRow - 1), slot)));
}

void DwGridView::paintEvent(QPaintEvent* e)
{
    if (background_.isValid()) QPainter(viewport()).fillRect(e->rect(), background_);
    QTableView::paintEvent(e);
}

long DwGridView::firstVisibleRow() const
{
    if (d_->model->rowCount() == 0) return 0;
    const int r = rowAt(0);
    return r < 0 ? 1 : r + 1;
}

long DwGridView::lastVisibleRow() const
{
    const int n = d_->model->rowCount();
    if (n == 0) return 0;
    const int r = rowAt(viewport()->height() - 1);
    return r < 0 ? n : r + 1;
}

void DwGridView::hit(const QPoint& pos, long* row, int* slot) const
{
    const int r = rowAt(pos.y());
    *row = r < 0 ? 0 : r + 1;
    *slot = *row > 0 ? columnAt(pos.x()) : -1;
}

bool DwGridView::event(QEvent* e)
{
    if (QKeyEvent* k = tabPress(e)) {
        keyPressEvent(k);
        return true;
    }
    return QTableView::event(e);
}

bool DwGridView::eventFilter(QObject* o, QEvent* e)
{
    QHeaderView* h = horizontalHeader();
    if (o == h->viewport() && (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick)) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() != Qt::LeftButton) return false;
        const QPoint pos = me->position().toPoint();
        const int section = h->logicalIndexAt(pos);
        const QString name = section >= 0 ? d_->layout.columns[size_t(section)].headerName : QString();
        const QPoint units = d_->unitsOf(h->viewport(), pos);
        if (e->type() == QEvent::MouseButtonDblClick)
            d_->doublePress(units, 0, name);
        else
            d_->press(units, 0, name, 0);
        return false;
    }
    return QTableView::eventFilter(o, e);
}

void DwGridView::mousePressEvent(QMouseEvent* e)
{
    e->accept();
    if (e->button() != Qt::LeftButton) return;
    const QPoint pos = e->position().toPoint();
    long row = 0;
    int slot = -1;
    hit(pos, &row, &slot);
    const Slot* s = slot >= 0 ? &d_->layout.columns[size_t(slot)] : nullptr;
    d_->press(d_->unitsOf(viewport(), pos), row, s ? s->obj.name : QString(), s ? s->column : 0);
}

void DwGridView::mouseDoubleClickEvent(QMouseEvent* e)
{
    e->accept();
    if (e->button() != Qt::LeftButton) return;
    const QPoint pos = e->position().toPoint();
    long row = 0;
    int slot = -1;
    hit(pos, &row, &slot);
    d_->doublePress(d_->unitsOf(viewport(), pos), row, slot >= 0 ? d_->layout.columns[size_t(slot)].obj.name : QString());
}

// Dragging and releasing change nothing: the engine keeps the current row.
void DwGridView::mouseMoveEvent(QMouseEvent* e) { e->accept(); }
void DwGridView::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }

void DwGridView::keyPressEvent(QKeyEvent* e)
{
    if (e == d_->editorKey) {
        d_->editorKey = nullptr;
        e->ignore();
        return;
    }
    if (d_->handleKey(e, false)) return;
    // Typing on the current item starts its edit.
    if (d_->editor && !e->text().isEmpty() && e->text().at(0).isPrint()) {
        d_->focusEditor();
        auto* combo = qobject_cast<QComboBox*>(d_->editor.data());
        QWidget* target = d_->editor.data();
        if (combo && combo->lineEdit()) target = combo->lineEdit();
        d_->forwarding = true;
        QCoreApplication::sendEvent(target, e);
        d_->forwarding = false;
        return;
    }
    e->ignore();
}

// Rows are of one height and never hidden: a row's place is its index times
// that height. The vertical header would count every row again after each
// one inserted, which a long list would pay at every InsertRow.
void DwGridView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (isRightToLeft()) return QTableView::scrollTo(index, hint);
    if (!index.isValid() || index.model() != model() || isColumnHidden(index.column())) return;
    const int x = horizontalHeader()->sectionPosition(index.column()), width = columnWidth(index.column());
    const int viewWidth = viewport()->width(), left = horizontalHeader()->offset();
    if (x - left < 0 || width > viewWidth)
        horizontalScrollBar()->setValue(x);
    else if (x - left + width > viewWidth)
        horizontalScrollBar()->setValue(x - viewWidth + width);
    const int height = verticalHeader()->defaultSectionSize(), y = index.row() * height;
    const int viewHeight = viewport()->height(), top = verticalHeader()->offset();
    if (hint == EnsureVisible) {
        if (y - top < 0 || height > viewHeight)
            hint = PositionAtTop;
        else if (y - top + height > viewHeight)
            hint = PositionAtBottom;
    }
    switch (hint) {
    case PositionAtTop: verticalScrollBar()->setValue(y); break;
    case PositionAtBottom: verticalScrollBar()->setValue(y - viewHeight + height); break;
    case PositionAtCenter: verticalScrollBar()->setValue(y - (viewHeight - height) / 2); break;
    case EnsureVisible: break;
    }
    // No repaint of the cell: a scroll repaints what it brings in, and a new
    // current cell is repainted as it becomes current. The current row
    // brought into view at each row inserted would otherwise repaint it.
}

// The model holds every row (none to fetch) and the edit is placed by
// placeEditor, not as Qt's item editor: rows inserted leave the view nothing
// to do beyond its header, the widening and redrawing the rows they moved,
// and no timer of Qt's at each row inserted one by one.
void DwGridView::rowsInserted(const QModelIndex&, int first, int) { rowsMoved(first); }

void DwGridView::rowsAboutToBeRemoved(const QModelIndex& parent, int first, int last)
{
    QTableView::rowsAboutToBeRemoved(parent, first, last);
    rowsMoved(first);
}

void DwGridView::rowsMoved(int first) { movedFrom_ = movedFrom_ < 0 ? first : std::min(movedFrom_, first); }

void DwGridView::updateRows(int first, int last)
{
    const int height = std::max(1, verticalHeader()->defaultSectionSize());
    const int top = first * height - verticalHeader()->offset();
    const int bottom = last == INT_MAX ? viewport()->height() : (last + 1) * height - verticalHeader()->offset();
    const int from = std::max(0, top), to = std::min(bottom, viewport()->height());
    if (to > from) viewport()->update(QRect(0, from, viewport()->width(), to - from));
}

// Qt redraws the whole viewport for a range of items changed: one row
// changed redraws that row's strip, and nothing when it is off screen.
void DwGridView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    if (topLeft.isValid() && bottomRight.isValid() && topLeft.row() == bottomRight.row() && topLeft != bottomRight) {
        if (isVisible()) updateRows(topLeft.row(), topLeft.row());
        return;
    }
    QTableView::dataChanged(topLeft, bottomRight, roles);
}

void DwGridView::reset()
{
    movedFrom_ = -1;
    QTableView::reset();
}

// Rows inserted or removed: Qt lays out and redraws the whole viewport; the
// rows are of one height, so only those from the first moved down change,
// and a row appended off screen redraws nothing.
void DwGridView::doItemsLayout()
{
    if (movedFrom_ < 0) return QTableView::doItemsLayout();
    const int from = movedFrom_;
    movedFrom_ = -1;
    if (!verticalHeader()->updatesEnabled()) verticalHeader()->setUpdatesEnabled(true);
    if (lengthenRows())
        placeEditor();
    else
        updateGeometries();
    updateRows(from, INT_MAX);
}

// Rows added to a list that scrolls already: only the scroll bar's range
// grows, and it grows quietly. Qt answers each change of the range with a
// layout of the scroll bars, which repaints both whenever both show; a row
// appended at each turn of the event loop would draw the two bars each time.
bool DwGridView::lengthenRows()
{
    QScrollBar* bar = verticalScrollBar();
    const int height = viewport()->height(), max = verticalHeader()->length() - height;
    if (verticalScrollMode() != ScrollPerPixel || bar->maximum() <= 0 || max < bar->maximum() || bar->pageStep() != height)
        return false;
    const QSignalBlocker quiet(bar);
    bar->setRange(bar->minimum(), max);
    return true;
}

void DwGridView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dy != 0) fitShownLater();
    placeEditor();
    if (d_->summary) d_->summary->update();
}

void DwGridView::resizeEvent(QResizeEvent* e)
{
    QTableView::resizeEvent(e);
    if (e->size().height() > e->oldSize().height()) fitShownLater();
}

void DwGridView::updateGeometries()
{
    QTableView::updateGeometries();
    placeEditor();
}

void DwGridView::focusInEvent(QFocusEvent* e)
{
    QTableView::focusInEvent(e);
    if (d_->closing) return;
    // Tab enters the current row at its first item that takes input, Shift+Tab at its last.
    if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason)
        d_->enter(e->reason() == Qt::TabFocusReason);
    d_->openEditor(true);
}

// ---- summary line -----------------------------------------------------

namespace dw {

SummaryRows summaryRows(const Layout& L)
{
    SummaryRows out;
    out.height = L.summaryHeight;
    // Each total's place in the band as it prints: an object that leaves its
    // y or height out sits 4 units in from the band's top and bottom.
    std::vector<std::pair<int, int>> bands; // top and bottom, units
    int lowestTop = INT_MIN, highestBottom = INT_MAX;
    for (const Slot& s : L.summary) {
        const Props& p = s.obj.props;
        const int y = p.has(QStringLiteral("y")) ? s.y : 4;
        const int h = p.has(QStringLiteral("height")) ? s.height : std::max(0, L.summaryUnits - y - 4);
        bands.emplace_back(y, y + std::max(1, h));
        lowestTop = std::max(lowestTop, y);
        highestBottom = std::min(highestBottom, y + std::max(1, h));
    }
    if (lowestTop < highestBottom) {
        // One line: every total centred in the whole line.
        for (const Slot& s : L.summary) out.spans.emplace_back(L.scaleY(s.y), std::max(L.scaleY(s.height), L.summaryHeight));
        return out;
    }
    out.oneLine = false;
    for (size_t i = 0; i < L.summary.size(); ++i) {
        int top = L.scaleY(bands[i].first), height = L.scaleY(bands[i].second) - top;
        // A field shorter than its font would cut its text: it grows about its middle.
        if (const int font = QFontMetrics(L.summary[i].font).height(); height < font) {
            top = std::max(0, top - (font - height) / 2);
            height = font;
        }
        out.spans.emplace_back(top, height);
        out.height = std::max(out.height, top + height);
    }
    return out;
}

} // namespace dw

DwSummaryBar::DwSummaryBar(DataWindow::Impl* d, QWidget* parent) : QWidget(parent), d_(d) { applyLayout(); }

void DwSummaryBar::applyLayout()
{
    const Layout& L = d_->layout;
    const bool show = !L.summary.empty() && L.summaryHeight > 0;
    setFixedHeight(show ? summaryRows(L).height : 0);
    setVisible(show);
}

void DataWindow::Impl::refreshTotals()
{
    // Without a summary band there is nothing to draw or fit: no turn's work.
    if (!summary || layout.summary.empty() || layout.summaryHeight <= 0) return;
    summary->update();
    summary->fitColumnsLater();
}

void DwSummaryBar::fitColumnsLater()
{
    onceLater(this, fitPending_, [this] { fitColumns(); });
}

int DwSummaryBar::columnOf(const Slot& s, bool* toEnd) const
{
    const Layout& L = d_->layout;
    if (!d_->grid) return -1;
    const QHeaderView* h = d_->grid->horizontalHeader();
    // Of the columns over the total, the one it starts nearest to (a wide
    // column may reach over the next one's start).
    int best = -1;
    for (size_t i = 0; i < L.columns.size(); ++i) {
        const Slot& c = L.columns[i];
        if (s.x < c.x - 20 || s.x >= c.x + c.width || h->isSectionHidden(int(i))) continue;
        if (best < 0 || std::abs(s.x - c.x) < std::abs(s.x - L.columns[size_t(best)].x)) best = int(i);
    }
    if (best >= 0 && toEnd) {
        const Slot& c = L.columns[size_t(best)];
        *toEnd = s.x + s.width >= c.x + c.width - 20;
    }
    return best;
}

void DwSummaryBar::fitColumns()
{
    const Layout& L = d_->layout;
    if (!d_->grid || L.summary.empty() || L.summaryHeight <= 0) return;
    const long row = d_->q->RowCount() > 0 ? 1 : 0;
    for (const Slot& s : L.summary) {
        bool toEnd = false;
        const int i = columnOf(s, &toEnd);
        if (i < 0 || !toEnd || !d_->shown(row, s)) continue;
        const QString text = d_->shownText(row, s);
        if (!dw::isNumberText(text)) continue;
        // The total's offset in its column, its text and a cell's margin.
        const int need =
            L.scaleX(std::max(0, s.x - L.columns[size_t(i)].x)) + QFontMetrics(s.font).horizontalAdvance(text) + 6;
        if (d_->grid->columnWidth(i) < need) d_->grid->setColumnWidth(i, need);
    }
}

void DwSummaryBar::paintEvent(QPaintEvent*)
{
    const Layout& L = d_->layout;
    QPainter p(this);
    if (L.summaryColor.isValid()) p.fillRect(rect(), L.summaryColor);
    const int shift = d_->grid ? d_->grid->horizontalScrollBar()->value() - d_->grid->viewport()->x() : 0;
    const long row = d_->q->RowCount() > 0 ? 1 : 0;
    const SummaryRows rows = summaryRows(L);
    for (size_t k = 0; k < L.summary.size(); ++k) {
        const Slot& s = L.summary[k];
        QRect r(L.scaleX(s.x) - shift, rows.spans[k].first, L.scaleX(s.width), rows.spans[k].second);
        // A total under a column follows that column as it is shown: widened
        // to its values, moved by the ones before it, resized by the operator.
        bool toEnd = false;
        if (const int i = columnOf(s, &toEnd); i >= 0) {
            const int left = d_->grid->viewport()->x() + d_->grid->horizontalHeader()->sectionViewportPosition(i);
            const int from = left + L.scaleX(std::max(0, s.x - L.columns[size_t(i)].x));
            const int to = toEnd ? left + d_->grid->horizontalHeader()->sectionSize(i) : from + L.scaleX(s.width);
            r.setLeft(from);
            r.setRight(to - 1);
        }
        const QColor c = d_->rowColor(s.color, row);
        p.setPen(c.isValid() ? c : palette().color(QPalette::WindowText));
        p.setFont(s.font);
        QString text = d_->shownText(row, s);
        // A total too wide for its field shows as #s, never as a cut (different) number.
        if (dw::isNumberText(text) && p.fontMetrics().horizontalAdvance(text) > r.width())
            text = QString(std::max(1, r.width() / std::max(1, p.fontMetrics().horizontalAdvance(QLatin1Char('#')))),
                           QLatin1Char('#'));
        p.drawText(r, int(s.align | Qt::AlignVCenter), text);
    }
}

} // namespace rt
