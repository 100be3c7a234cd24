/*
 * Turns a click on a grid header into a sort and marks that header with a triangle. clicked passes
 * the press to ue_lbuttondown, which sinks the header and remembers its column; the event filter
 * catches the release and passes the object under the pointer to ue_lbuttonup, which sorts only
 * when that is still the pressed header. is_pressed and is_pressed_column carry the press over to
 * the release, so the two calls must come in that order.
 */
#include "grid/uo_gridsort.h"

#include "grid/wfc_n_cst_dwsrv_sort.h"

#include <QEvent>
#include <QMouseEvent>

namespace grid {

namespace {

const QString kMarker = QStringLiteral("_lag");

QString headerOf(QString object)
{
    // The triangle lies over its header, so a click on name_t_lag has to count as one on name_t.
    if (object.endsWith(kMarker)) object.chop(kMarker.size());
    return object;
}

} // namespace

uo_gridsort::uo_gridsort(QWidget* parent) : rt::DataWindow(parent)
{
    sort_ = new wfc_n_cst_dwsrv_sort(this);
    sort_->of_set_grid(this);
    sort_->of_set_click_sort(true);
}

uo_gridsort::~uo_gridsort() = default;

long uo_gridsort::ue_lbuttondown(const QString& band, const QString& object)
{
    if (band.section(QLatin1Char('\t'), 0, 0) != QLatin1String("header")) return 0;
    const QString header = headerOf(object.section(QLatin1Char('\t'), 0, 0));
    if (header.isEmpty()) return 0;
    // Headers are named after their column plus _t: name_t gives name. A name without such a
    // column describes as "!" and is not pressed.
    const QString column = header.left(header.size() - 2);
    if (Describe(column + QStringLiteral(".band")) == QLatin1String("!")) return 0;
    is_pressed_column = column;
    Modify(header + QStringLiteral(".border='5'"));
    is_pressed = QStringLiteral("1");
    return 0;
}

long uo_gridsort::ue_lbuttonup(const QString& object)
{
    const QString header = is_pressed_column + QStringLiteral("_t");
    const QString over = headerOf(object.section(QLatin1Char('\t'), 0, 0));
    if (is_pressed == QLatin1String("1") && !over.isEmpty() && over == header
        && sort_->of_header_click(0, 0, 0, header) == 1) {
        const QString order = sort_->direction().trimmed();
        Modify(QStringLiteral("destroy ") + is_marker_name);
        is_marker_name = header + kMarker;
        // An up or down triangle in the header's own font: no symbol font needed.
        Modify(QStringLiteral("create text(band=header alignment=\"0\" text=\"%1\" border=\"0\" color=\"16711680\" "
                              "x=\"%2\" y=\"%3\" height=\"%4\" width=\"40\" name=%5 visible=\"1\" "
                              "background.mode=\"1\" background.color=\"553648127\")")
                   .arg(order == QLatin1String("D") ? QStringLiteral("▼") : QStringLiteral("▲"))
                   .arg(Describe(header + QStringLiteral(".x")).toLong())
                   .arg(Describe(header + QStringLiteral(".y")).toLong())
                   .arg(Describe(header + QStringLiteral(".height")).toLong())
                   .arg(is_marker_name));
        rowFocusChanged(GetRow());
        is_sort_column = is_pressed_column;
        // The header name was built from this at the top, so the border below is still restored.
        is_pressed_column.clear();
        is_sort_order = order;
    }
    Modify(header + QStringLiteral(".border='6'"));
    is_pressed = QStringLiteral("0");
    return 0;
}

int uo_gridsort::clicked(int xpos, int ypos, long row, const QString& objectName)
{
    // The press: the grid names what is under the pointer.
    if (row == 0 && !objectName.isEmpty()) ue_lbuttondown(Describe(objectName + QStringLiteral(".band")), objectName);
    return rt::DataWindow::clicked(xpos, ypos, row, objectName);
}

void uo_gridsort::showEvent(QShowEvent* e)
{
    // Installing the same filter again on a later show only moves it, so repeated shows do not
    // double the handling.
    rt::DataWindow::showEvent(e);
    // The release reaches whichever part of the view took the press.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
}

bool uo_gridsort::eventFilter(QObject* watched, QEvent* event)
{
    // ue_lbuttonup sets is_pressed back to 0, so one release is handled once even if several
    // watched widgets see it.
    if (event->type() == QEvent::MouseButtonRelease && is_pressed == QLatin1String("1")
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        auto* w = qobject_cast<QWidget*>(watched);
        const QPoint at = w ? w->mapTo(this, static_cast<QMouseEvent*>(event)->position().toPoint()) : QPoint();
        ue_lbuttonup(objectAt(at));
    }
    return rt::DataWindow::eventFilter(watched, event);
}

} // namespace grid
