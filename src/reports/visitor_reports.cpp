#include "reports/visitor_reports.h"

#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/kit/str_printtool.h"
#include "grid/uo_date_sec.h"
#include "grid/wfc_u_dw.h"
#include "reports/member_pickers.h"
#include "runtime/dialogs.h"
#include "runtime/units.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace reports {

const ItemReportSettings& consultantReport()
{
    static const ItemReportSettings s{QStringLiteral("w_fangke_dengji_guwen_search"), QStringLiteral("会籍顾问跟踪客户统计"),
                                      QStringLiteral("访客登记会集顾问查询"), QStringLiteral("d_visitor_consultant"),
                                      QStringLiteral("d_consultant_pick"), QStringLiteral("u_name"),
                                      QStringLiteral("访客登记会集顾问查询"), QStringLiteral("请选择会员卡类型")};
    return s;
}

const ItemReportSettings& bodyTestReport()
{
    static const ItemReportSettings s{QStringLiteral("w_member_check_body_search"), QStringLiteral("健身指数登记对比查询"),
                                      QStringLiteral("健身指数登记对比查询"), QStringLiteral("d_body_test_period"),
                                      QStringLiteral("d_body_test_cards"), QStringLiteral("会员卡号"),
                                      QStringLiteral("会员卡日常操作查询"), QStringLiteral("请选择会员卡号")};
    return s;
}

const ItemReportSettings& trainingPlanReport()
{
    static const ItemReportSettings s{QStringLiteral("w_member_gym_plan_search"), QStringLiteral("训练计划查询"),
                                      QStringLiteral("训练计划查询"), QStringLiteral("d_training_plan_period"),
                                      QStringLiteral("d_training_plan_cards"), QStringLiteral("会员卡号"),
                                      QStringLiteral("会员卡日常操作查询"), QStringLiteral("请选择会员卡号")};
    return s;
}

// ---- visitors of a period ------------------------------------------------

w_fangke_dengji_view_search::w_fangke_dengji_view_search() : w_diglog(QStringLiteral("w_fangke_dengji_view_search"))
{
    kit::registerDefinitions();
    setWindowTitle(QStringLiteral("访客查询"));
    st_3->setText(QStringLiteral("访客情况查询"));
    dw_1->SetDataObject(QStringLiteral("d_visitor_period"));
}

void w_fangke_dengji_view_search::query()
{
    QDateTime start, end;
    if (!of_get_period(start, end)) return;
    retrieveReport(dw_1, {start, end});
}

void w_fangke_dengji_view_search::print() { printReport(dw_1, QStringLiteral("访客情况查询")); }

// ---- reports on one item ----------------------------------------------------

ItemReport::ItemReport(const ItemReportSettings& settings) : w_diglog(settings.className), s_(settings)
{
    kit::registerDefinitions();
    setWindowTitle(s_.title);
    st_3->setText(s_.heading);
    dw_1->SetDataObject(s_.resultObject);
    sle_1 = new QLineEdit(this);
    sle_1->setObjectName(QStringLiteral("sle_1"));
    rt::place(sle_1, 2320, 260, 600, 90);
    pb_1 = new QPushButton(QStringLiteral("…"), this);
    pb_1->setObjectName(QStringLiteral("pb_1"));
    rt::place(pb_1, 2930, 260, 100, 90);
    dw_2 = new grid::wfc_u_dw(this);
    dw_2->setObjectName(QStringLiteral("dw_2"));
    dw_2->SetDataObject(s_.itemObject);
    rt::place(dw_2, 2320, 360, 700, 900);
    dw_2->hide();

    connect(pb_1, &QPushButton::clicked, this, [this] { dw_2->setVisible(!dw_2->isVisible()); });
    connect(sle_1, &QLineEdit::textEdited, this, [this](const QString& t) { typeAhead(t); });
    connect(sle_1, &QLineEdit::returnPressed, this, [this] { takeCurrent(); });
    sle_1->installEventFilter(this);
    dw_2->onClicked = [this](int, int, long row, const QString&) {
        if (row < 1) return 0;
        dw_2->SelectRow(0, false);
        dw_2->SelectRow(row, true);
        dw_2->SetRow(row);
        sle_1->setText(dw_2->GetItemString(row, s_.itemColumn));
        dw_2->hide();
        return 0;
    };
}

void ItemReport::open()
{
    w_diglog::open();
    if (kit::retrieveGrid(dw_2) > 0) {
        dw_2->SetRow(1);
        dw_2->SelectRow(1, true);
    }
}

void ItemReport::typeAhead(const QString& typed)
{
    dw_2->SelectRow(0, false);
    if (typed.size() == 1) dw_2->show();
    // Compared here, as typed: the text never becomes part of an expression.
    // An empty text begins every item.
    const long row = findTyped(dw_2, s_.itemColumn, typed, false);
    if (row > 0) {
        dw_2->ScrollToRow(row);
        dw_2->SelectRow(row, true);
    } else if (dw_2->RowCount() > 0) {
        dw_2->ScrollToRow(1);
    }
}

void ItemReport::moveInList(int key)
{
    switch (key) {
    case Qt::Key_PageDown: dw_2->ScrollNextPage(); break;
    case Qt::Key_PageUp: dw_2->ScrollPriorPage(); break;
    case Qt::Key_Down:
    case Qt::Key_Up: {
        const long row = dw_2->GetRow() + (key == Qt::Key_Down ? 1 : -1);
        if (row < 1 || row > dw_2->RowCount()) break;
        dw_2->ScrollToRow(row);
        dw_2->SelectRow(0, false);
        dw_2->SelectRow(row, true);
        break;
    }
    default: break;
    }
}

bool ItemReport::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != sle_1) return w_diglog::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_PageDown && key != Qt::Key_PageUp && key != Qt::Key_Down && key != Qt::Key_Up) break;
        moveInList(key);
        return true;
    }
    case QEvent::FocusIn:
        sle_1->selectAll();
        dw_2->show();
        break;
    case QEvent::FocusOut: {
        if (sle_1->isModified()) {
            sle_1->setModified(false);
            takeCurrent();
        }
        // A click into the list keeps it open for the click to take a row.
        QWidget* to = QApplication::focusWidget();
        if (to != dw_2 && !dw_2->isAncestorOf(to)) dw_2->hide();
        break;
    }
    default: break;
    }
    return w_diglog::eventFilter(watched, e);
}

void ItemReport::takeCurrent()
{
    const long row = dw_2->GetRow();
    // The highlighted row is taken: one that a type-ahead found, the keys
    // moved to or a click chose. A text that matched nothing is kept.
    if (row >= 1 && dw_2->IsSelected(row)) sle_1->setText(dw_2->GetItemString(row, s_.itemColumn));
    dw_2->hide();
}

void ItemReport::query()
{
    dw_2->hide();
    if (sle_1->text().trimmed().isEmpty()) {
        rt::MessageBox(QStringLiteral("提示"), s_.prompt);
        sle_1->setFocus();
        return;
    }
    QDateTime start, end;
    if (!of_get_period(start, end)) return;
    retrieveReport(dw_1, {start, end, sle_1->text()});
}

void ItemReport::print()
{
    dw_2->hide();
    printReport(dw_1, s_.printTitle);
}

} // namespace reports
