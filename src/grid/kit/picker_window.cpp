/*
 * Builds a modal list and turns one of its rows into the window's return value. The constructor
 * wires the list, open() fills it and highlights the current row, and Enter and a double-click
 * both end in pick(), which closes the window. returnColumn and centred are no constructor
 * arguments: a derived class sets them before pick() and open() read them.
 */
#include "grid/kit/picker_window.h"

#include "ui/uf_center.h"

#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/wfc_u_dw.h"
#include "runtime/units.h"

#include <QApplication>
#include <QKeyEvent>

namespace kit {

namespace {

// Esc closes the picker with nothing chosen, wherever the focus is.
class EscCloses : public QObject {
public:
    // Installed on the application, so it sees keys sent to whichever child has the focus; owned
    // by w, so it goes when the window does.
    explicit EscCloses(rt::Window* w) : QObject(w), w_(w) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(e)->key() != Qt::Key_Escape) return false;
        auto* widget = qobject_cast<QWidget*>(o);
        // Keys of other windows pass through, a dialog standing over the picker included.
        if (!widget || widget->window() != w_) return false;
        w_->closeWindow();
        return true;
    }

private:
    rt::Window* w_;
};

} // namespace

PickerWindow::PickerWindow(const QString& className, const QString& title, const QString& dataObject) :
    rt::Window(className, rt::WindowType::Response)
{
    setWindowTitle(title);
    setUnitsSize(2200, 1600);
    registerDefinitions();
    dw_1 = new grid::wfc_u_dw(this);
    dw_1->setObjectName(QStringLiteral("dw_1"));
    dw_1->SetDataObject(dataObject);
    rt::place(dw_1, 20, 20, 2140, 1500);
    dw_1->onRowFocusChanged = [this](long row) {
        if (row < 1) return;
        // Row 0 stands for all rows: the old highlight goes before the new one is set.
        dw_1->SelectRow(0, false);
        dw_1->SelectRow(row, true);
    };
    dw_1->onProcessEnter = [this] {
        pick(dw_1->GetRow());
        return 1;
    };
    dw_1->onDoubleClicked = [this](int, int, long row, const QString&) {
        pick(row);
        return 0;
    };
    new EscCloses(this);
}

void PickerWindow::open()
{
    if (centred) ui::uf_center(1, this);
    retrieveGrid(dw_1);
    if (dw_1->RowCount() > 0) dw_1->SelectRow(dw_1->GetRow(), true);
}

bool PickerWindow::pick(long row)
{
    // Rows count from 1: with 5 rows, 0 and 6 are refused and the window stays open.
    if (row < 1 || row > dw_1->RowCount()) return false;
    closeWithReturn(dw_1->GetItem(row, returnColumn));
    return true;
}

} // namespace kit
