/*
 * Looks up typed text in a result grid and returns the chosen row's key and text to the edit box.
 * Confirming an edit stores the text in the grid, queues showend and shows the grid; showend reads
 * the matching rows, and moving to a row or double-clicking it hands it back through of_pick_row.
 * The pop-up menu does not search: it sets the grid's search column and row limit, which later
 * reads use. The menu copies idw_result when it is made, so the grid has to be set before that.
 */
#include "grid/uo_editfind.h"

#include "grid/query_conditions.h"
#include "grid/wfc_n_cst_dwsrv_sort.h"
#include "runtime/dw/def.h"
#include "runtime/object.h"
#include "runtime/queued_calls.h"
#include "runtime/core/transaction.h"
#include "runtime/units.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <cmath>

namespace grid {

namespace {

// x1, y1, x2, y2 offsets from x (y absolute), colour: 0 black, 1 white.
constexpr int kAscending[3][5] = {{0, 24, -50, 24, 0}, {5, 24, -27, 52, 1}, {-50, 24, -23, 48, 0}};
constexpr int kDescending[3][5] = {{0, 24, -32, 52, 0}, {0, 24, 32, 52, 1}, {27, 48, -27, 48, 1}};
// Name i belongs to row i of the tables above, so the second line drawn is l_arrowLine_3 and the
// third l_arrowLine_2.
const char* const kArrowNames[3] = {"l_arrowLine_1", "l_arrowLine_3", "l_arrowLine_2"};

} // namespace

// ---- the result grid ---------------------------------------------------

uo_editfind_dw::uo_editfind_dw(QWidget* parent) : rt::DataWindow(parent)
{
    setVisible(false);
    SetTransObject(rt::sqlca());
    sort_ = new wfc_n_cst_dwsrv_sort(this);
    sort_->of_set_grid(this);
    sort_->of_set_click_sort(true);
    installEventFilter(this);
}

uo_editfind_dw::~uo_editfind_dw() = default;

QString uo_editfind_dw::sortedColumn() const { return sort_->lastColumn(); }
QString uo_editfind_dw::sortedOrder() const { return sort_->direction().trimmed(); }

void uo_editfind_dw::showend()
{
    const int column = columnNumber(is_find_column);
    if (column == 0) return; // only a column of the grid's own list is searched
    const rt::dw::Column& c = definition()->columns[size_t(column - 1)];
    // Dates, times and numbers are searched by their text as stored.
    const QString quoted = QLatin1Char('"') + columnName(column) + QLatin1Char('"');
    // LIKE compares text, so a column of another type is cast first: a date column d is tested as
    // CAST("d" AS TEXT).
    const QString tested = c.type == rt::dw::ColType::Text ? quoted : QStringLiteral("CAST(%1 AS TEXT)").arg(quoted);
    SetTransObject(rt::sqlca());
    // The text travels as a parameter and the % is added after the escaping, so it alone is the
    // wildcard: ab becomes ab% and finds values that begin with ab.
    RetrieveWhere(tested + QStringLiteral(" LIKE ? ESCAPE '\\'"), {likeEscaped(is_find_text) + QLatin1Char('%')});
    // A read leaves nothing open in the shared transaction.
    rt::sqlca().commit();
}

int uo_editfind_dw::retrieveRow(long row)
{
    if (il_max_rows != 0 && row == il_max_rows) return 1;
    return rt::DataWindow::retrieveRow(row);
}

void uo_editfind_dw::of_pick_row(long row)
{
    if (!iuo_edit || row < 1 || row > RowCount()) return;
    if (columnNumber(is_key_column) == 0 || columnNumber(is_show_column) == 0) return;
    // The key is cut to a whole number, 12.9 to 12. setText does not emit textEdited, so filling
    // the box does not mark it as edited and starts no new search.
    iuo_edit->il_key = qint64(std::trunc(GetItemNumber(row, is_key_column)));
    iuo_edit->setText(GetItemString(row, is_show_column));
}

void uo_editfind_dw::rowFocusChanged(long currentRow)
{
    rt::DataWindow::rowFocusChanged(currentRow);
    if (ib_enter_pressed) {
        ib_enter_pressed = false;
        return;
    }
    if (currentRow > 0) of_pick_row(currentRow);
}

long uo_editfind_dw::ue_key(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The flag goes up before keyDown passes the key to the base class, so a row move that
        // Enter causes there does not replace the row already picked; rowFocusChanged spends it.
        ib_enter_pressed = true;
        setVisible(false);
        if (iuo_edit) iuo_edit->setFocus();
    }
    return 0;
}

int uo_editfind_dw::keyDown(int key, Qt::KeyboardModifiers modifiers)
{
    ue_key(key);
    return rt::DataWindow::keyDown(key, modifiers);
}

int uo_editfind_dw::doubleClicked(int xpos, int ypos, long row, const QString& objectName)
{
    if (row > 0) of_pick_row(row);
    setVisible(false);
    return rt::DataWindow::doubleClicked(xpos, ypos, row, objectName);
}

int uo_editfind_dw::clicked(int xpos, int ypos, long row, const QString& objectName)
{
    // The arrow hangs from the header's right edge less 20: x 100 and width 400 give 480, and a
    // descending arrow starts another 20 further left, at 460.
    const int x =
        Describe(objectName + QStringLiteral(".x")).toInt() + Describe(objectName + QStringLiteral(".width")).toInt() - 20;
    const bool header = row == 0 && !objectName.isEmpty()
        && Describe(objectName + QStringLiteral(".text")) != QLatin1String("!")
        && Describe(objectName + QStringLiteral(".band")) == QLatin1String("header");
    if (header && sort_->of_header_click(xpos, ypos, row, objectName) == 1) {
        if (sortedOrder() == QLatin1String("D"))
            of_draw_arrow_desc(x - 20);
        else
            of_draw_arrow_asc(x);
    }
    if (row == 0) return 0;
    const Qt::KeyboardModifiers keys = QApplication::keyboardModifiers();
    if (keys & Qt::ShiftModifier) {
        of_select_range(row);
    } else if (IsSelected(row)) {
        // A press on a row already selected leaves the selection whole until the button is
        // released; ue_lbuttonup then drops the row with Ctrl or keeps it alone without.
        il_click_row = row;
        ib_pending_click = true;
    } else if (keys & Qt::ControlModifier) {
        il_click_row = row;
        SelectRow(row, true);
    } else {
        il_click_row = row;
        SelectRow(0, false);
        SelectRow(row, true);
    }
    return 0;
}

long uo_editfind_dw::ue_lbuttonup(int, int, long, const QString&)
{
    if (!ib_pending_click) return 0;
    ib_pending_click = false;
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
        SelectRow(il_click_row, false);
    } else {
        SelectRow(0, false);
        SelectRow(il_click_row, true);
    }
    il_click_row = 0;
    return 0;
}

bool uo_editfind_dw::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        ue_lbuttonup(0, 0, 0, QString());
    return rt::DataWindow::eventFilter(watched, event);
}

int uo_editfind_dw::of_select_range(long row)
{
    SetRedraw(false);
    SelectRow(0, false);
    if (il_click_row != 0) {
        const long step = row >= il_click_row ? 1 : -1;
        // Both ends are included and the step runs towards row, so anchor 7 and row 4 select 7, 6,
        // 5 and 4. The exit test comes after the selection, so an anchor equal to row selects that
        // one row.
        for (long r = il_click_row;; r += step) {
            SelectRow(r, true);
            if (r == row) break;
        }
    }
    SetRedraw(true);
    return 1;
}

void uo_editfind_dw::drawArrow(int x, const int (*lines)[5])
{
    for (const char* name : {"l_arrowLine_1", "l_arrowLine_2", "l_arrowLine_3"})
        Modify(QStringLiteral("destroy ") + QLatin1String(name));
    for (int i = 0; i < 3; ++i) {
        const int* l = lines[i];
        Modify(QStringLiteral("create line(band=Foreground x1='%1' y1='%2' x2='%3' y2='%4' name=%5 pen.color='%6')")
                   .arg(x + l[0])
                   .arg(l[1])
                   .arg(x + l[2])
                   .arg(l[3])
                   .arg(QLatin1String(kArrowNames[i]))
                   .arg(l[4] ? 16777215 : 0));
    }
}

void uo_editfind_dw::of_draw_arrow_asc(int x) { drawArrow(x, kAscending); }
void uo_editfind_dw::of_draw_arrow_desc(int x) { drawArrow(x, kDescending); }

// ---- the pop-up menu ---------------------------------------------------

m_popmenu_find::m_popmenu_find(QWidget* parent) : QMenu(QStringLiteral("m_popmenu_find"), parent)
{
    static const char* const texts[9] = {"编码",         "名称",         "拼音码",       "自定义码", "-",
                                         "前二十条纪录", "前五十条纪录", "前一百条纪录", "所有纪录"};
    for (int i = 0; i < 9; ++i) {
        const QString text = QString::fromUtf8(texts[i]);
        QAction* a = i == 4 ? addSeparator() : addAction(text);
        a->setObjectName(QStringLiteral("m_") + text);
        if (i != 4) {
            a->setCheckable(true);
            connect(a, &QAction::triggered, this, [this, i] { clickItem(i + 1); });
        }
        items_[size_t(i)] = a;
    }
    // The first field and the limit of twenty start marked; the latter agrees with the grid's
    // initial il_max_rows of 20.
    marks_[0] = marks_[5] = true;
    for (int i = 0; i < 9; ++i) items_[size_t(i)]->setChecked(marks_[size_t(i)]);
}

void m_popmenu_find::mark(int first, int number)
{
    // The group is the four items from first on: mark(6, 8) clears 6, 7 and 9 and sets 8, leaving
    // the fields 1 to 4 alone.
    for (int i = first; i < first + 4; ++i) marks_[size_t(i - 1)] = i == number;
    for (int i = first; i < first + 4; ++i) items_[size_t(i - 1)]->setChecked(marks_[size_t(i - 1)]);
}

void m_popmenu_find::clickItem(int number)
{
    if (number < 1 || number > 9 || number == 5) return;
    QAction* a = item(number);
    const bool wasMarked = marks_[size_t(number - 1)];
    a->setChecked(wasMarked); // the mark is ours to move, not the click's
    if (number <= 4) {
        const QString tag = a->data().toString();
        if (tag.isEmpty() || wasMarked) return;
        if (idw_result) idw_result->is_find_column = tag;
        mark(1, number);
        return;
    }
    if (wasMarked) return;
    // Number 8 reads limits[2], so 100; number 9 reads 0, which lifts the limit. The grid is not
    // read again here, so the change shows with the next search.
    static const long limits[4] = {20, 50, 100, 0};
    if (idw_result) idw_result->il_max_rows = limits[number - 6];
    mark(6, number);
}

// ---- the edit box ------------------------------------------------------

uo_editfind::uo_editfind(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, [this] { edited_ = true; });
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (!edited_) return;
        // Cleared before modified runs, because moving the focus to the grid there can emit
        // editingFinished again and would search twice.
        edited_ = false;
        modified();
    });
}

uo_editfind::~uo_editfind() { delete im_popmenu.data(); }

void uo_editfind::modified()
{
    // A changed text no longer stands for the picked row, so its key goes even when the text is
    // blank and no search follows.
    il_key.reset();
    const QString typed = text().trimmed();
    if (typed.isEmpty() || !idw_result) return;
    idw_result->is_find_text = typed;
    rt::postEvent(idw_result, "showend");
    idw_result->setVisible(true);
    idw_result->setFocus();
}

void uo_editfind::of_set_fields(const QString& list)
{
    // A replaced menu is no longer used: it goes.
    delete im_popmenu.data();
    im_popmenu = new m_popmenu_find(this);
    im_popmenu->idw_result = idw_result;
    QString rest = list;
    bool first = true;
    int j = 0;
    while (j < 9) {
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        // An entry counts only when a comma closes it: "code,'',py," fills item 1, disables item 2
        // and fills item 3.
        if (comma < 0) break;
        const QString entry = rest.left(comma);
        rest = rest.mid(comma + 1);
        ++j;
        QAction* item = im_popmenu->item(j);
        if (entry.trimmed() == QLatin1String("''")) {
            item->setEnabled(false);
        } else {
            item->setData(entry);
            if (first) {
                // The menu may be replaced while the call waits in the queue; the QPointer copy is
                // null then and the click is dropped.
                rt::callLater(im_popmenu, [m = im_popmenu, j] {
                    if (m) m->clickItem(j);
                });
                first = false;
            }
        }
    }
}

void uo_editfind::rbuttondown(const QPoint& pointer)
{
    if (!im_popmenu) {
        im_popmenu = new m_popmenu_find(this);
        im_popmenu->idw_result = idw_result;
        // The field names are read only when the menu is made here; a later change to them does
        // not reach an existing menu.
        const QString fields[4] = {is_field_code, is_field_name, is_field_pinyin, is_field_custom};
        for (int i = 0; i < 4; ++i) im_popmenu->item(i + 1)->setData(fields[i]);
    }
    // The pointer's place in the edit plus a fixed offset, from the window's corner.
    QWidget* w = window();
    const QPoint at(rt::unitsToPixelsX(rt::pixelsToUnitsX(pointer.x()) + 500),
                    rt::unitsToPixelsY(rt::pixelsToUnitsY(pointer.y()) + 240));
    im_popmenu->popup(w->mapToGlobal(at));
}

void uo_editfind::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton) {
        rbuttondown(e->position().toPoint());
        return;
    }
    QLineEdit::mousePressEvent(e);
}

} // namespace grid
