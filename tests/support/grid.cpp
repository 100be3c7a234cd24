/*
 * Reads what a DataWindow shows from its Qt widgets and drives it with mouse and key events made
 * here. With a QTableView inside, a cell is read from the view's model by object name; without
 * one, from the child widget of that name, for the current row only. Clicks are worked out as
 * points in the DataWindow's coordinates and end in mouse(); keys go straight to an edit or to
 * what focusTarget() finds. What cannot be found is reported with ADD_FAILURE, which does not stop
 * the test, so callers still get an empty value or -1.
 */
#include "support/grid.h"

#include "runtime/dw/datawindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace testing_support {

namespace {

// headerData roles of the grid's model: the object's name.
constexpr int kNameRole = Qt::UserRole;

// Null for a free-form window, which is how the functions here tell the two kinds apart.
QTableView* table(rt::DataWindow& dw) { return dw.findChild<QTableView*>(); }

// The model's column for an object name, whatever its case; -1 without a table or a match. Hidden
// columns are found too, so a result here does not mean the column is shown.
int section(rt::DataWindow& dw, const QString& name)
{
    QTableView* v = table(dw);
    if (!v) return -1;
    QAbstractItemModel* m = v->model();
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal, kNameRole).toString().compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

QVariant cellData(rt::DataWindow& dw, long row, const QString& name, int role)
{
    QTableView* v = table(dw);
    const int c = section(dw, name);
    if (!v || c < 0) {
        ADD_FAILURE() << "the grid shows no column " << name.toStdString();
        return {};
    }
    // Rows count from 1 as in the DataWindow, the model's from 0: row 3 is model row 2.
    const QModelIndex idx = v->model()->index(int(row - 1), c);
    if (!idx.isValid()) {
        ADD_FAILURE() << "the grid shows no row " << row;
        return {};
    }
    return idx.data(role);
}

QString widgetText(QWidget* w)
{
    if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* b = qobject_cast<QCheckBox*>(w))
        return (b->isChecked() ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + b->text();
    // A group of radio buttons has no text of its own: it reads as the label of its checked
    // button, or empty when none is checked.
    for (QRadioButton* r : w->findChildren<QRadioButton*>())
        if (r->isChecked()) return r->text();
    return QString();
}

// Clicks at a point given in dw's coordinates; a double click is press, release, double click,
// release, the third event standing for the second press.
void mouse(rt::DataWindow& dw, const QPoint& at, bool twice)
{
    if (!dw.childAt(at)) {
        ADD_FAILURE() << "nothing drawn at " << at.x() << "," << at.y();
        return;
    }
    // Each event goes to what is drawn there by then, as the window system
    // sends it: the second press of a double click lands on the edit the
    // first one opened.
    auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QWidget* target = dw.childAt(at);
        // An earlier event may have left nothing at this point; the rest of the click is then
        // dropped.
        if (!target) return;
        const QPoint local = target->mapFrom(&dw, at);
        QMouseEvent e(type, QPointF(local), QPointF(target->mapToGlobal(local)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    if (twice) {
        send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
    }
}

void clickAt(rt::DataWindow& dw, long row, const QString& name, bool twice)
{
    // Scrolling comes before the rectangle is asked for, since it moves the cells. Row 0 has no
    // model row to scroll to.
    if (QTableView* v = table(dw); v && row > 0) {
        const int c = section(dw, name);
        if (c >= 0) v->scrollTo(v->model()->index(int(row - 1), c));
    }
    const QRect r = dw.itemRect(row, name);
    if (r.isEmpty()) {
        ADD_FAILURE() << "row " << row << " item " << name.toStdString() << " is not drawn";
        return;
    }
    mouse(dw, r.center(), twice);
}

QString firstColumn(rt::DataWindow& dw)
{
    const QStringList cols = shownColumns(dw);
    return cols.isEmpty() ? QString() : cols.front();
}

// Both events are delivered before this returns, and the release goes to the same widget even if
// the press moved the focus.
void key(QWidget* target, int k, Qt::KeyboardModifiers mods, const QString& text = QString())
{
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    QApplication::sendEvent(target, &release);
}

// Qt's key codes for ASCII letters and digits are their upper-case character codes: 'a' gives
// 0x41, Qt::Key_A. Other characters, such as 商, have no such code and travel only in the event's
// text.
int keyOf(QChar ch) { return ch.unicode() < 128 ? ch.toUpper().unicode() : int(Qt::Key_unknown); }

// Where a key would go: the focus widget if it is dw or lies inside it, else the open edit, the
// table, and last dw's focus proxy or dw. The fallbacks serve when no widget in dw has the focus,
// as in a window that is not active.
QWidget* focusTarget(rt::DataWindow& dw)
{
    QWidget* f = QApplication::focusWidget();
    for (QWidget* w = f; w; w = w->parentWidget())
        if (w == &dw) return f;
    if (QWidget* e = dw.editWidget()) {
        if (auto* c = qobject_cast<QComboBox*>(e); c && c->lineEdit()) return c->lineEdit();
        return e;
    }
    if (QTableView* v = table(dw)) return v;
    return dw.focusProxy() ? dw.focusProxy() : &dw;
}

} // namespace

QString cell(rt::DataWindow& dw, long row, const QString& name)
{
    if (!table(dw)) {
        if (row != dw.GetRow()) {
            ADD_FAILURE() << "a free-form grid shows row " << dw.GetRow() << ", not " << row;
            return QString();
        }
        QWidget* w = dw.findChild<QWidget*>(name);
        if (!w) ADD_FAILURE() << "no item " << name.toStdString();
        return w ? widgetText(w) : QString();
    }
    const QVariant check = cellData(dw, row, name, Qt::CheckStateRole);
    const QString text = cellData(dw, row, name, Qt::DisplayRole).toString();
    // Only cells with a check box answer the check state role; the others are their plain text.
    if (!check.isValid()) return text;
    return (check.toInt() == Qt::Checked ? QStringLiteral("[x] ") : QStringLiteral("[ ] ")) + text;
}

QColor cellBackground(rt::DataWindow& dw, long row, const QString& name)
{
    return cellData(dw, row, name, Qt::BackgroundRole).value<QBrush>().color();
}

QColor cellForeground(rt::DataWindow& dw, long row, const QString& name)
{
    const QVariant v = cellData(dw, row, name, Qt::ForegroundRole);
    // A default QBrush is black, which is a valid colour, so a cell without a foreground is caught
    // before the conversion.
    return v.isValid() ? v.value<QBrush>().color() : QColor();
}

QStringList shownColumns(rt::DataWindow& dw)
{
    QStringList out;
    if (QTableView* v = table(dw)) {
        for (int c = 0; c < v->model()->columnCount(); ++c)
            if (!v->isColumnHidden(c)) out << v->model()->headerData(c, Qt::Horizontal, kNameRole).toString();
    }
    return out;
}

QStringList headings(rt::DataWindow& dw)
{
    QStringList out;
    if (QTableView* v = table(dw)) {
        for (int c = 0; c < v->model()->columnCount(); ++c)
            if (!v->isColumnHidden(c)) out << v->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    return out;
}

void clickItem(rt::DataWindow& dw, long row, const QString& name) { clickAt(dw, row, name, false); }
void doubleClickItem(rt::DataWindow& dw, long row, const QString& name) { clickAt(dw, row, name, true); }
void clickRow(rt::DataWindow& dw, long row) { clickAt(dw, row, firstColumn(dw), false); }
void doubleClickRow(rt::DataWindow& dw, long row) { clickAt(dw, row, firstColumn(dw), true); }

void clickHeader(rt::DataWindow& dw, const QString& column)
{
    QTableView* v = table(dw);
    const int c = section(dw, column);
    if (!v || c < 0 || v->horizontalHeader()->isHidden()) {
        ADD_FAILURE() << "no heading over " << column.toStdString();
        return;
    }
    QHeaderView* h = v->horizontalHeader();
    // Section positions count from the header's viewport, so the middle is mapped to dw from
    // there: a section at 100 that is 80 wide is clicked at x 140.
    const QPoint mid(h->sectionViewportPosition(c) + h->sectionSize(c) / 2, h->height() / 2);
    mouse(dw, h->viewport()->mapTo(&dw, mid), false);
}

void clickBelowRows(rt::DataWindow& dw)
{
    QTableView* v = table(dw);
    if (!v) {
        ADD_FAILURE() << "not a grid";
        return;
    }
    const int rows = v->model()->rowCount();
    // Two pixels under the last row: one starting at 40 and 20 high gives 62. Without rows, the
    // top of the viewport will do.
    const int y = rows == 0 ? 1 : v->rowViewportPosition(rows - 1) + v->rowHeight(rows - 1) + 2;
    if (y >= v->viewport()->height()) {
        ADD_FAILURE() << "the rows fill the grid";
        return;
    }
    mouse(dw, v->viewport()->mapTo(&dw, QPoint(2, y)), false);
}

int typeInto(rt::DataWindow& dw, long row, const QString& column, const QString& text)
{
    // A click on the current item's open list would drop it down.
    if (!(dw.GetRow() == row && dw.GetColumnName().compare(column, Qt::CaseInsensitive) == 0 && dw.editWidget()))
        clickItem(dw, row, column);
    QWidget* w = dw.editWidget();
    // The click may have opened no edit or left another column's open; typing on would change the
    // wrong item.
    if (!w || w->objectName().compare(column, Qt::CaseInsensitive) != 0) {
        ADD_FAILURE() << "row " << row << " column " << column.toStdString() << " takes no input";
        return -1;
    }
    auto* combo = qobject_cast<QComboBox*>(w);
    QLineEdit* line = combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(w);
    if (line) {
        // With everything selected the first key replaces the old text. Empty text sends no
        // character, so Backspace deletes the selection instead.
        line->selectAll();
        if (text.isEmpty()) key(line, Qt::Key_Backspace, Qt::NoModifier);
        for (const QChar ch : text) key(line, keyOf(ch), Qt::NoModifier, QString(ch));
    } else if (combo) {
        const int i = combo->findText(text);
        if (i < 0) {
            ADD_FAILURE() << column.toStdString() << " lists no " << text.toStdString();
            return -1;
        }
        // Setting the index in code does not emit activated, which Qt sends only for a user's
        // choice, so it is emitted by hand.
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
        // A click only toggles, so the box is left alone when it already has the value wanted.
        if (dw.GetText() != text) box->click();
    } else {
        QRadioButton* pick = nullptr;
        for (QRadioButton* r : w->findChildren<QRadioButton*>())
            if (r->text() == text) pick = r;
        if (!pick) {
            ADD_FAILURE() << column.toStdString() << " has no button " << text.toStdString();
            return -1;
        }
        pick->click();
    }
    return dw.AcceptText();
}

void pressKey(rt::DataWindow& dw, int k, Qt::KeyboardModifiers modifiers) { key(focusTarget(dw), k, modifiers); }

void typeKeys(rt::DataWindow& dw, const QString& text)
{
    // The target is looked up again for each character, since a key may open an edit or move the
    // focus.
    for (const QChar ch : text) key(focusTarget(dw), keyOf(ch), Qt::NoModifier, QString(ch));
}

} // namespace testing_support
