/*
 * Runs a grid whose optional behaviours live in separate service objects. The constructor binds
 * the shared transaction and switches sorting on; the other services stay absent until their
 * setter gets true. Mouse, edit and focus events go to the service concerned, if it exists, and
 * then to the rt::DataWindow handler. A database error takes another road: the log function, then
 * the onDbError callback, without the base handler.
 */
#include "grid/wfc_u_dw.h"

#include "grid/f_listdberror.h"
#include "runtime/core/transaction.h"
#include "runtime/queued_calls.h"

#include <QMetaObject>

namespace grid {

namespace {

struct Scheme {
    long defaultColor;
    int even[3];
    int odd[3];
};
// Scheme 1 is entry 0. The bound of 6 in of_set_row_colors must follow the length of this table.
constexpr Scheme kSchemes[] = {
    {12967612, {214, 235, 220}, {199, 227, 191}}, {14667436, {172, 206, 223}, {190, 228, 237}},
    {10789024, {192, 192, 192}, {160, 160, 160}}, {12789024, {255, 255, 255}, {255, 255, 200}},
    {12789024, {255, 255, 255}, {255, 217, 179}}, {12789024, {255, 255, 255}, {255, 217, 179}},
};

QString rgb(const int (&c)[3]) { return QStringLiteral("RGB(%1,%2,%3)").arg(c[0]).arg(c[1]).arg(c[2]); }

// The switch road shared by the four services: create and hand over the
// grid on true, destroy on false; 1 changed, 0 nothing to do, -1 null.
template <class Service>
int switchService(wfc_u_dw* grid, QPointer<Service>& slot, std::optional<bool> on, void (*extra)(Service&) = nullptr)
{
    if (!on) return -1;
    if (*on) {
        if (slot) return 0;
        slot = new Service(grid);
        // The grid is handed over before extra runs, because extra may already work on the grid's
        // columns.
        slot->of_set_grid(QPointer<rt::DataWindow>(grid));
        if (extra) extra(*slot);
        return 1;
    }
    if (!slot) return 0;
    // QPointer turns null by itself when its object is deleted, so a later true creates a new
    // service.
    delete slot.data();
    return 1;
}

} // namespace

wfc_u_dw::wfc_u_dw(QWidget* parent) : rt::DataWindow(parent)
{
    SetTransObject(rt::sqlca());
    of_set_sort(true);
    if (inv_sort) {
        inv_sort->of_set_display_sort(true);
        inv_sort->of_set_click_sort(true);
        inv_sort->of_set_mode(2);
    }
}

wfc_u_dw::~wfc_u_dw()
{
    // The services go here, while the DataWindow base they were given is still whole; false for
    // one that does not exist does nothing.
    of_set_rowselection(false);
    of_set_sort(false);
    of_set_doubleclickedlist(false);
    of_set_dropdownsearch(false);
}

QString wfc_u_dw::rowCountText() const
{
    const QString first = Describe(QStringLiteral("DataWindow.FirstRowOnPage"));
    const QString last = Describe(QStringLiteral("DataWindow.LastRowOnPage"));
    return QStringLiteral("当前行数 ") + first + QStringLiteral(" - ") + last + QStringLiteral("    总行数 ")
        + QString::number(RowCount());
}

void wfc_u_dw::of_show_row_count(QObject* target)
{
    if (!target) return;
    const QString text = rowCountText();
    // invokeMethod returns false when target has no invokable setText taking one string, as with a
    // status bar; showMessage is tried then.
    if (!QMetaObject::invokeMethod(target, "setText", Q_ARG(QString, text)))
        QMetaObject::invokeMethod(target, "showMessage", Q_ARG(QString, text));
}

void wfc_u_dw::of_show_row_count(const std::function<void(const QString&)>& target)
{
    if (target) target(rowCountText());
}

int wfc_u_dw::of_set_doubleclickedlist(std::optional<bool> on) { return switchService(this, inv_doubleclickedlist, on); }

int wfc_u_dw::of_set_dropdownsearch(std::optional<bool> on)
{
    // The template argument is spelled out because a function pointer parameter cannot be deduced
    // from a lambda; once Service is named, the lambda converts.
    return switchService<wfc_n_cst_dwsrv_dropdownsearch>(this, inv_dropdownsearch, on,
                                                         [](wfc_n_cst_dwsrv_dropdownsearch& s) { s.of_register_columns(); });
}

int wfc_u_dw::of_set_rowselection(std::optional<bool> on) { return switchService(this, inv_rowselection, on); }

int wfc_u_dw::of_set_sort(std::optional<bool> on) { return switchService(this, inv_sort, on); }

int wfc_u_dw::of_set_flag(std::optional<bool> on)
{
    if (!on) return -1;
    ib_flag = *on;
    return 1;
}

void wfc_u_dw::of_set_row_colors(int scheme)
{
    if (scheme < 1 || scheme > 6) return;
    const Scheme& s = kSchemes[scheme - 1];
    const long count = Describe(QStringLiteral("DataWindow.Column.Count")).toLong();
    for (long i = 1; i <= count; ++i) {
        // The value is a default colour, a tab and an expression: scheme 1 gives column #1 the
        // text 12967612, a tab, then If(Mod(GetRow(), 2) = 0, RGB(214,235,220), RGB(199,227,191)),
        // so row 4 takes the first triple.
        Modify(QLatin1Char('#') + QString::number(i) + QStringLiteral(".Background.Color = '")
               + QString::number(s.defaultColor) + QStringLiteral("\tIf(Mod(GetRow(), 2) = 0, ") + rgb(s.even)
               + QStringLiteral(", ") + rgb(s.odd) + QStringLiteral(")'"));
    }
}

int wfc_u_dw::clicked(int xpos, int ypos, long row, const QString& objectName)
{
    // Selection runs before the sort, so it sees the row number from before any reordering.
    if (inv_rowselection) inv_rowselection->of_clicked(xpos, ypos, row, objectName);
    if (inv_sort) inv_sort->of_header_click(xpos, ypos, row, objectName);
    return rt::DataWindow::clicked(xpos, ypos, row, objectName);
}

int wfc_u_dw::doubleClicked(int xpos, int ypos, long row, const QString& objectName)
{
    if (inv_doubleclickedlist) inv_doubleclickedlist->of_doubleclicked(xpos, ypos, row, objectName);
    return rt::DataWindow::doubleClicked(xpos, ypos, row, objectName);
}

int wfc_u_dw::editChanged(long row, const QString& column, const QString& text)
{
    if (inv_dropdownsearch) inv_dropdownsearch->of_edit_changed(row, column, text);
    return rt::DataWindow::editChanged(row, column, text);
}

void wfc_u_dw::itemFocusChanged(long row, const QString& column)
{
    SelectText(1, 999);
    // The view opens the new item's edit after this event: select there too.
    rt::callLater(this, [this, row, column] {
        // Focus may have moved on by the time this runs; the check keeps it from selecting text in
        // another item.
        if (GetRow() == row && GetColumnName() == column) SelectText(1, 999);
    });
    if (inv_dropdownsearch) inv_dropdownsearch->of_item_focus_changed(row, column);
    rt::DataWindow::itemFocusChanged(row, column);
}

int wfc_u_dw::dbError(long code, const QString& text, const QString& sql, rt::Buffer buffer, long row)
{
    // The log and its box are the whole report: the runtime shows nothing more.
    const int result = f_listdberror(code, text, row);
    // The callback also gets the SQL and the buffer, and cannot change the result, which
    // f_listdberror has already given.
    if (onDbError) onDbError(code, text, sql, buffer, row);
    return result;
}

int wfc_u_dw::keyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // The hook's return value is not used, so it cannot hold back the default key handling that
    // follows.
    ue_key(key, modifiers);
    return rt::DataWindow::keyDown(key, modifiers);
}

int wfc_u_dw::processEnter()
{
    ue_enter();
    return rt::DataWindow::processEnter();
}

} // namespace grid
