/*
 * Lists the consumptions of a period on one tab and the lines of the chosen one on the other. The
 * list is retrieved for the dates in the two pickers; its current row leaves an ID in a string
 * shared by all windows of this class, and turning to the second tab retrieves by that ID. Opened
 * for one card, the window fixes the dates, queries first and then lays a card filter over the
 * result, which later filtering keeps.
 */
#include "frontdesk/w_out_ls.h"

#include "club/desk_refusals.h"
#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/report_notes.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/dw/expr.h"
#include "runtime/object.h"
#include "runtime/core/period_sql.h"
#include "runtime/core/transaction.h"
#include "runtime/units.h"
#include "ui/nvo_tab.h"
#include "ui/uo_comctl_datetime.h"
#include "ui/uo_commandbutton.h"

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace frontdesk {

namespace {
QString& chosenId()
{
    // Empty until a list first has a current row to take an ID from.
    static QString id;
    return id;
}
} // namespace

QString w_out_ls::chosenRecordId() { return chosenId(); }

w_out_ls::w_out_ls() : rt::Window(QStringLiteral("w_out_ls"))
{
    setWindowTitle(QStringLiteral("消费记录"));
    setUnitsSize(3100, 1760);
    kit::registerDefinitions();
    KIT_CREATE_CONTROLS(W_OUT_LS_CONTROLS);
    dw_1 = new grid::wfc_u_dw;
    dw_1->setObjectName(QStringLiteral("dw_1"));
    dw_2 = new grid::wfc_u_dw;
    dw_2->setObjectName(QStringLiteral("dw_2"));
    // The order matters: index 0 is the list and index 1 the lines, and the tab handler, query(),
    // filter() and showCard() rely on those numbers.
    tab_1->addTab(dw_1, QStringLiteral("消费记录"));
    tab_1->addTab(dw_2, QStringLiteral("消费明细"));
    st_unplaced = new grid::NotesLabel(this);
    dw_1->SetDataObject(QStringLiteral("d_out_list"));
    dw_2->SetDataObject(QStringLiteral("d_out_lines"));
    const QDate today = rt::serverToday();
    uo_1->of_set_date(QDate(today.year(), today.month(), 1));
    uo_2->of_set_date(today);

    // The record chosen follows the list's current row.
    dw_1->onRowFocusChanged = [this](long row) {
        // Rows count from 1; a focus change to no row leaves the earlier ID in place.
        if (row >= 1 && row <= dw_1->RowCount()) chosenId() = dw_1->GetItemString(row, QStringLiteral("ID"));
    };
    dw_1->onClicked = [this](int, int, long, const QString&) {
        if (dw_1->GetRow() >= 1) chosenId() = dw_1->GetItemString(dw_1->GetRow(), QStringLiteral("ID"));
        return 0;
    };
    // Enter in either grid moves on to the next control.
    for (grid::wfc_u_dw* dw : {dw_1, dw_2})
        dw->onProcessEnter = [this] {
            focusNextChild();
            return 1;
        };
    connect(cb_save, &QPushButton::clicked, this, [this] { query(); });
    connect(cb_1, &QPushButton::clicked, this, [this] { filter(); });
    connect(tab_1, &QTabWidget::currentChanged, this, [this](int index) {
        for (QPushButton* b : {cb_save, cb_1, cb_2}) b->setEnabled(index == 0);
        // Retrieved again at each turn to the tab, since another record may have been chosen
        // meanwhile.
        if (index == 1) showLines();
    });
    (new ui::nvo_tab(this))->of_register_tab(tab_1);
}

w_out_ls::~w_out_ls() = default;

void w_out_ls::open()
{
    // What the tab leaves free is kept as fixed margins: in a work space 3100 wide, a tab at 40
    // and 3000 wide leaves 60 on the right, so at 3500 it gets 3400.
    rightMargin_ = workSpaceWidth() - rt::unitX(tab_1) - rt::unitWidth(tab_1);
    bottomMargin_ = workSpaceHeight() - rt::unitY(tab_1) - rt::unitHeight(tab_1);
    tabAt_ = QPoint(rt::unitX(tab_1), rt::unitY(tab_1));
    marginsMeasured_ = true;
    dw_1->Modify(QStringLiteral("DataWindow.ReadOnly=Yes"));
    dw_2->Modify(QStringLiteral("DataWindow.ReadOnly=Yes"));
}

void w_out_ls::onResize(int, int) { placeBody(); }

void w_out_ls::placeBody()
{
    // A resize before open() has no margins yet; zeros would stretch the tab to the window's
    // edges.
    if (!marginsMeasured_) return;
    const QRect room = rt::unitsToPixels(tabAt_.x(), tabAt_.y(), workSpaceWidth() - tabAt_.x() - rightMargin_,
                                         workSpaceHeight() - tabAt_.y() - bottomMargin_);
    st_unplaced->placeUnder(tab_1, room, room.width(), room.bottom());
}

long w_out_ls::query()
{
    if (tab_1->currentIndex() != 0) return -1;
    // A picker without a date bounds the period at the earliest day.
    const auto day = [](const ui::uo_comctl_datetime* p) {
        const QDate d = p->of_get_date();
        return d.isValid() ? d : QDate(1900, 1, 1);
    };
    const QVariantList period{rt::dayStart(day(uo_1)), rt::dayEnd(day(uo_2))};
    const long rows = kit::retrieveGrid(dw_1, period);
    st_unplaced->setNotes(grid::reportNotes(*dw_1, period));
    // New notes may need a different height, so the tab and notes are laid out again.
    placeBody();
    return rows;
}

long w_out_ls::filter()
{
    if (tab_1->currentIndex() != 0) return -1;
    // The opener's filter text, as it stands at the click. Opened for one
    // card, the list stays that card's: a text that is an expression of
    // its own narrows it, anything else leaves the card's filter alone.
    const QString text = rt::open_parameter().stringParm;
    // SetFilter(text) in the second test is only a trial that the text stands as an expression by
    // itself; either branch replaces it before Filter() runs. The brackets keep an "or" in the
    // text within the card, as "and" binds tighter.
    if (cardFilter_.isEmpty())
        dw_1->SetFilter(text);
    else if (text.trimmed().isEmpty() || dw_1->SetFilter(text) != 1)
        dw_1->SetFilter(cardFilter_);
    else
        dw_1->SetFilter(cardFilter_ + QStringLiteral(" and (") + text + QLatin1Char(')'));
    dw_1->Filter();
    if (dw_1->RowCount() < 1) rt::MessageBox(QStringLiteral("提示："), club::kNoRecordsFound);
    return dw_1->RowCount();
}

bool w_out_ls::showLines()
{
    if (dw_1->RowCount() < 1) {
        rt::MessageBox(QStringLiteral("提示："), club::kChooseConsumptionFirst);
        return false;
    }
    // A record without lines still counts as shown; only a negative result fails.
    return kit::retrieveGrid(dw_2, {chosenId()}) >= 0;
}

void w_out_ls::showCard(const QString& cardNo, const QDate& first, const QDate& last)
{
    uo_1->of_set_date(first);
    uo_2->of_set_date(last);
    uo_1->setEnabled(false);
    uo_2->setEnabled(false);
    // Must come before query(), which returns -1 on the other tab.
    tab_1->setCurrentIndex(0);
    query();
    // The card number is compared as typed, as a literal.
    cardFilter_ = QStringLiteral("bianhao = ") + rt::dw::quoteLiteral(cardNo);
    dw_1->SetFilter(cardFilter_);
    dw_1->Filter();
    st_title->setText(cardNo + QStringLiteral("当月的消费记录"));
}

} // namespace frontdesk
