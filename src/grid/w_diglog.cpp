#include "grid/w_diglog.h"
#include "runtime/focus.h"

#include "grid/kit/dialog_frame.h"
#include "grid/kit/forms.h"
#include "grid/kit/picture.h"
#include "grid/report_notes.h"
#include "grid/uo_date_sec.h"
#include "grid/wfc_u_dw.h"
#include "runtime/core/transaction.h"
#include "runtime/dialogs.h"
#include "runtime/dw/def.h"
#include "runtime/units.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace grid {

namespace {
// The result grid: after its own click handling the report selects the row.
class ResultGrid : public wfc_u_dw {
public:
    using wfc_u_dw::wfc_u_dw;
    std::function<void(long)> rowClicked;
    int clicked(int xpos, int ypos, long row, const QString& objectName) override
    {
        const int r = wfc_u_dw::clicked(xpos, ypos, row, objectName);
        if (rowClicked) rowClicked(row);
        return r;
    }
};
} // namespace

w_diglog::w_diglog(const QString& className, QWidget* parent) : rt::Window(className, rt::WindowType::Popup, parent)
{
    setUnitsSize(3200, 1900);
    KIT_CREATE_CONTROLS(W_DIGLOG_CONTROLS);
    r_1->setStyleSheet(QStringLiteral("QFrame#r_1 { background: %1; }").arg(kit::systemBlue()));
    kit::showBandEnd(p_1);
    st_3->setStyleSheet(QStringLiteral("QLabel#st_3 { color: white; font-size: 15pt; font-weight: bold; }"));
    auto* grid = new ResultGrid(this);
    grid->setObjectName(QStringLiteral("dw_1"));
    grid->rowClicked = [this](long row) { gridClicked(row); };
    dw_1 = grid;
    rt::place(dw_1, 40, 470, 3120, 1180);
    st_unplaced = new NotesLabel(this);
    rt::place(st_unplaced, 40, 1690, 1820, 120);
    rt::setTabOrder({uo_1, dw_1});
    r_1->lower();

    connect(uo_cb_1, &QPushButton::clicked, this, [this] { queryClicked(); });
    connect(uo_cb_3, &QPushButton::clicked, this, [this] { print(); });
    connect(uo_cb_2, &QPushButton::clicked, this, [this] { closeWindow(); });
}

void w_diglog::open()
{
    // F4 queries wherever the focus is: a period box or date edit with the
    // focus would otherwise take it to open its list.
    for (QWidget* c : findChildren<QWidget*>()) c->installEventFilter(this);
    of_set_resize(true);
    // The base is what the controls span: up to the grid's right edge and
    // 20 units below the query button.
    base_ = QSize(dw_1->geometry().right() + 1, uo_cb_1->geometry().bottom() + 1 + rt::unitsToPixelsY(20));
    grid_ = dw_1->geometry();
    buttons_[0] = uo_cb_1->geometry();
    buttons_[1] = uo_cb_2->geometry();
    buttons_[2] = uo_cb_3->geometry();
    unplaced_ = st_unplaced->geometry();
    onResize(workSpaceWidth(), workSpaceHeight());
    // The report opens in its period, the first stop of its Tab order.
    if (const QList<QWidget*> stops = rt::tabStops(uo_1); !stops.isEmpty()) stops.first()->setFocus();
}

int w_diglog::of_set_resize(bool on)
{
    if (on == resizing_) return 0;
    resizing_ = on;
    return 1;
}

void w_diglog::onClose() { of_set_resize(false); }

void w_diglog::onResize(int, int)
{
    const int w = rt::unitWidth(this);
    rt::place(p_1, w - rt::unitWidth(p_1), rt::unitY(p_1), rt::unitWidth(p_1), rt::unitHeight(p_1));
    rt::place(r_1, rt::unitX(r_1), rt::unitY(r_1), w - rt::unitWidth(p_1) + 100, rt::unitHeight(r_1));
    rt::place(gb_2, rt::unitX(gb_2), rt::unitY(gb_2), w, rt::unitHeight(gb_2));
    placeBody();
}

void w_diglog::placeBody()
{
    if (!resizing_ || base_.isEmpty()) return;
    const int dx = width() - base_.width(), dy = height() - base_.height();
    QPushButton* buttons[] = {uo_cb_1, uo_cb_2, uo_cb_3};
    for (int i = 0; i < 3; ++i) buttons[i]->setGeometry(buttons_[i].translated(dx, dy));
    // The notes beside the buttons, down to their foot; lines beyond that
    // room come out of the grid.
    st_unplaced->placeUnder(dw_1, grid_.adjusted(0, 0, dx, dy), unplaced_.width() + dx, unplaced_.bottom() + dy);
}

bool w_diglog::of_get_period(QDateTime& start, QDateTime& end)
{
    if (!uo_1->of_check_times()) return false;
    uo_1->of_get_range(start, end);
    if (start.isValid() && end.isValid() && start > end) {
        rt::MessageBox(QStringLiteral("提示"), QStringLiteral("开始时间大于结束时间!"));
        return false;
    }
    return true;
}

namespace {
// The period a query of dw takes: its arguments period_start and period_end.
QString periodOf(const rt::DataCore& dw, const QVariantList& args)
{
    const rt::dw::Definition* def = dw.definition();
    if (!def) return {};
    int start = -1, end = -1;
    for (int i = 0; i < int(def->arguments.size()) && i < args.size(); ++i) {
        if (def->arguments[size_t(i)].name == QLatin1String("period_start")) start = i;
        if (def->arguments[size_t(i)].name == QLatin1String("period_end")) end = i;
    }
    if (start < 0 || end < 0) return {};
    const QString fmt = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    return args[start].toDateTime().toString(fmt) + QStringLiteral(" 至 ") + args[end].toDateTime().toString(fmt);
}
} // namespace

bool w_diglog::retrieveReport(const QVariantList& args)
{
    periodLine_ = periodOf(*dw_1, args);
    QPointer<rt::Window> progress = rt::openWindow(QStringLiteral("w_message"), QStringLiteral("正在统计数据..."));
    const long rows = kit::retrieveGrid(dw_1, args);
    if (progress) progress->closeWindow();
    // What the period leaves out of this report's rows is said, whatever it found.
    st_unplaced->setNotes(reportNotes(*dw_1, args));
    placeBody();
    if (rows >= 1) return true;
    // A read that failed or was refused has left the rows of the query
    // before: they are not this one's, and would show and print as if they were.
    dw_1->Reset();
    rt::MessageBox(QStringLiteral("提示信息"), QStringLiteral("无此范围统计数据！"));
    return false;
}

QString w_diglog::notes() const { return st_unplaced->text(); }

void w_diglog::queryClicked()
{
    uo_1->refreshSection();
    query();
}

void w_diglog::gridClicked(long row)
{
    if (row <= 0) return;
    dw_1->SelectRow(0, false);
    dw_1->SelectRow(row, true);
    dw_1->SetRow(row);
}

bool w_diglog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F4) {
        uo_cb_1->click();
        return true;
    }
    return rt::Window::eventFilter(watched, event);
}

void w_diglog::keyPressEvent(QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Escape: uo_cb_2->click(); return;
    case Qt::Key_F4: uo_cb_1->click(); return;
    case Qt::Key_F5: uo_cb_3->click(); return;
    case Qt::Key_PageDown: dw_1->ScrollNextPage(); return;
    case Qt::Key_PageUp: dw_1->ScrollPriorPage(); return;
    case Qt::Key_Return:
    case Qt::Key_Enter: focusNextChild(); return;
    default: rt::Window::keyPressEvent(e);
    }
}

} // namespace grid
