#include "grid/w_diglog.h"

#include "grid/kit/picture.h"
#include "grid/uo_date_sec.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/units.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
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
    const auto named = [](QWidget* w, const char* name) { w->setObjectName(QString::fromLatin1(name)); };
    r_1 = new QFrame(this);
    named(r_1, "r_1");
    r_1->setStyleSheet(QStringLiteral("QFrame#r_1 { background: %1; }").arg(kit::systemBlue()));
    p_1 = new QLabel(this);
    named(p_1, "p_1");
    gb_2 = new QGroupBox(this);
    named(gb_2, "gb_2");
    uo_cb_2 = new QPushButton(QStringLiteral("关闭(Esc)"), this);
    named(uo_cb_2, "uo_cb_2");
    uo_cb_3 = new QPushButton(QStringLiteral("打印(F5)"), this);
    named(uo_cb_3, "uo_cb_3");
    uo_cb_1 = new QPushButton(QStringLiteral("查询(F4)"), this);
    named(uo_cb_1, "uo_cb_1");
    uo_1 = new uo_date_sec(this);
    named(uo_1, "uo_1");
    auto* grid = new ResultGrid(this);
    grid->rowClicked = [this](long row) { gridClicked(row); };
    dw_1 = grid;
    named(dw_1, "dw_1");
    st_3 = new QLabel(this);
    named(st_3, "st_3");
    st_3->setStyleSheet(QStringLiteral("QLabel#st_3 { color: white; font-size: 15pt; font-weight: bold; }"));

    rt::place(r_1, 0, 0, 2800, 180);
    rt::place(p_1, 2700, 0, 500, 180);
    rt::place(st_3, 60, 40, 1800, 100);
    rt::place(gb_2, 0, 180, 3200, 16);
    rt::place(uo_1, 40, 220, 2240, 220);
    rt::place(dw_1, 40, 470, 3120, 1180);
    rt::place(uo_cb_1, 1900, 1700, 360, 110);
    rt::place(uo_cb_3, 2320, 1700, 360, 110);
    rt::place(uo_cb_2, 2740, 1700, 360, 110);
    r_1->lower();

    connect(uo_cb_1, &QPushButton::clicked, this, [this] { queryClicked(); });
    connect(uo_cb_3, &QPushButton::clicked, this, [this] { print(); });
    connect(uo_cb_2, &QPushButton::clicked, this, [this] { closeWindow(); });
}

void w_diglog::open()
{
    of_set_resize(true);
    // The base is what the controls span: up to the grid's right edge and
    // 20 units below the query button.
    base_ = QSize(dw_1->geometry().right() + 1, uo_cb_1->geometry().bottom() + 1 + rt::unitsToPixelsY(20));
    grid_ = dw_1->geometry();
    buttons_[0] = uo_cb_1->geometry();
    buttons_[1] = uo_cb_2->geometry();
    buttons_[2] = uo_cb_3->geometry();
    onResize(workSpaceWidth(), workSpaceHeight());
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
    if (!resizing_ || base_.isEmpty()) return;
    const int dx = width() - base_.width(), dy = height() - base_.height();
    dw_1->setGeometry(grid_.adjusted(0, 0, dx, dy));
    QPushButton* buttons[] = {uo_cb_1, uo_cb_2, uo_cb_3};
    for (int i = 0; i < 3; ++i) buttons[i]->setGeometry(buttons_[i].translated(dx, dy));
}

bool w_diglog::of_get_period(QDateTime& start, QDateTime& end)
{
    uo_1->of_get_range(start, end);
    if (start.isValid() && end.isValid() && start > end) {
        rt::MessageBox(QStringLiteral("提示"), QStringLiteral("开始时间大于结束时间!"));
        return false;
    }
    return true;
}

void w_diglog::queryClicked()
{
    uo_1->refreshEnd();
    query();
}

void w_diglog::gridClicked(long row)
{
    if (row <= 0) return;
    dw_1->SelectRow(0, false);
    dw_1->SelectRow(row, true);
    dw_1->SetRow(row);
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
