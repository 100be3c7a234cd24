#include "reports/visitor_reports.h"

#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/kit/str_printtool.h"
#include "grid/uo_date_sec.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/units.h"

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

bool retrieveReport(grid::wfc_u_dw* dw, const QVariantList& args)
{
    QPointer<rt::Window> progress = rt::openWindow(QStringLiteral("w_message"), QStringLiteral("正在统计数据..."));
    const long rows = kit::retrieveGrid(dw, args);
    if (progress) progress->closeWindow();
    if (rows >= 1) return true;
    rt::MessageBox(QStringLiteral("提示信息"), QStringLiteral("无此范围统计数据！"));
    return false;
}

void printReport(grid::wfc_u_dw* dw, const QString& title)
{
    if (dw->RowCount() < 1) {
        rt::MessageBox(QStringLiteral("提示"), QStringLiteral("无打印数据"));
        return;
    }
    kit::openPrintTool(kit::reportPrintTool(dw, title));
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
    dw_2->onClicked = [this](int, int, long row, const QString&) {
        if (row < 1) return 0;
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
    dw_2->show();
    if (typed.isEmpty()) return;
    // Compared here, as typed: the text never becomes part of an expression.
    for (long row = 1; row <= dw_2->RowCount(); ++row) {
        if (!dw_2->GetItemString(row, s_.itemColumn).startsWith(typed)) continue;
        dw_2->SelectRow(0, false);
        dw_2->SelectRow(row, true);
        dw_2->SetRow(row);
        dw_2->ScrollToRow(row);
        return;
    }
}

void ItemReport::takeCurrent()
{
    const long row = dw_2->GetRow();
    // Only a name that continues what was typed replaces it.
    if (row >= 1 && dw_2->isVisible()) {
        const QString name = dw_2->GetItemString(row, s_.itemColumn);
        if (name.startsWith(sle_1->text())) sle_1->setText(name);
    }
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
