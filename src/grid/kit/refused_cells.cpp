#include "grid/kit/refused_cells.h"

#include "grid/kit/forms.h"
#include "runtime/dialogs.h"
#include "runtime/dw/datawindow.h"
#include "runtime/window.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace kit {

namespace {

// The grid item the keyboard last left for another control of its window,
// and that control.
struct Left {
    QPointer<rt::DataWindow> grid;
    long row = 0;
    QString column;
    QPointer<QWidget> to;
};

Left& left()
{
    static Left l;
    return l;
}

rt::Window* windowOf(QWidget* w)
{
    for (; w; w = w->parentWidget())
        if (auto* window = qobject_cast<rt::Window*>(w)) return window;
    return nullptr;
}

// The grid whose item editor holds w, if any.
rt::DataWindow* gridEditing(QWidget* w)
{
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
        auto* grid = qobject_cast<rt::DataWindow*>(p);
        if (!grid) continue;
        QWidget* cell = grid->editWidget();
        return cell && (cell == w || cell->isAncestorOf(w)) ? grid : nullptr;
    }
    return nullptr;
}

void noteFocus(QWidget* old, QWidget* now)
{
    // A box taking the keyboard, or none: what was left stays noted.
    if (!now || qobject_cast<QMessageBox*>(now->window())) return;
    // Only for a button: an edit the keyboard went to is the field its own
    // refusals are about.
    rt::DataWindow* grid = gridEditing(old);
    if (grid && qobject_cast<QAbstractButton*>(now) && !grid->isAncestorOf(now) && windowOf(now)
        && windowOf(now) == windowOf(grid)) {
        left() = {grid, grid->GetRow(), grid->columnName(grid->GetColumn()), now};
        return;
    }
    if (now != left().to) left() = {};
}

void backToTheItem(QWidget* keyboardBefore)
{
    const Left l = left();
    if (!l.grid || !l.to || keyboardBefore != l.to) return;
    // The action moved the keyboard itself, or closed its window.
    QWidget* now = QApplication::focusWidget();
    if (now && now != l.to) return;
    if (!l.grid->isVisible() || l.row < 1 || l.row > l.grid->RowCount() || l.column.isEmpty()) return;
    left() = {};
    refusedIn(l.grid, l.row, l.column);
}

} // namespace

void returnKeyboardToGridAfterBoxes()
{
    static const bool installed = [] {
        rt::addAfterBoxStep(backToTheItem);
        QObject::connect(qApp, &QApplication::focusChanged, qApp, noteFocus);
        return true;
    }();
    (void)installed;
}

} // namespace kit
