/*
 * Shows the club's stored settings in pop-up windows and writes them back. In the points and
 * reminder windows open() fills the controls and shown_ keeps that state; a save gathers the raw
 * texts, has them judged, writes them and keeps the new state, so unsaved edits show up by
 * comparison. The goods page holds no pending edits: a button writes the current goods at once and
 * reads both lists again. The receipt window leaves its edits in the grid until a save writes and
 * commits them in one unit.
 */
#include "cards/w_club_settings.h"

#include "cards/club_settings.h"
#include "club/amounts.h"
#include "club/points.h"
#include "club/redemption.h"
#include "grid/kit/controls.h"
#include "grid/kit/definitions.h"
#include "grid/kit/forms.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/core/transaction.h"
#include "runtime/units.h"
#include "runtime/core/unit_of_work.h"
#include "ui/nvo_tab.h"
#include "ui/uo_commandbutton.h"

#include <QCheckBox>
#include <QFrame>
#include <algorithm>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace cards {

namespace {
const QString kOn = QStringLiteral("t");

// The boxes of a settings save.
bool report(bool saved, bool reportSuccess)
{
    // A failure is reported whatever the caller asks; reportSuccess governs the success box alone.
    // The result passes through, so callers can return it directly.
    if (!saved)
        rt::MessageBox(QStringLiteral("警告"), QStringLiteral("设置失败，请重新设置！"), rt::Icon::StopSign);
    else if (reportSuccess)
        rt::MessageBox(QStringLiteral("提示"), QStringLiteral("设置成功！"));
    return saved;
}
// A save refused for one of edits: its box, then the keyboard in that edit
// with its text selected, so the next keys replace it.
bool refuseIn(std::initializer_list<QLineEdit*> edits, const SettingRefusal& refusal)
{
    // refusal.edit is an index into the list, so callers must pass the edits in the order of the
    // values they had checked: on the points page 1 picks em_2, the source of value2.
    kit::refuse(edits.begin()[refusal.edit], {QStringLiteral("提示"), refusal.text});
    return false;
}
} // namespace

// ---- the points rules ------------------------------------------------------

PointsRulesPage::PointsRulesPage(QWidget* parent) : QWidget(parent)
{
    KIT_CREATE_CONTROLS(POINTS_RULES_CONTROLS);
    gb_1->lower();
}

void PointsRulesPage::wf_show_points_settings()
{
    f_b_jf_setup(QStringLiteral("select"));
    const ClubSettings& s = clubSettings();
    cbx_1->setChecked(s.points_switch_1 == kOn);
    cbx_2->setChecked(s.points_switch_2 == kOn);
    if (s.points_basis == QStringLiteral("储值"))
        rb_1->setChecked(true);
    else
        rb_2->setChecked(true);
    em_1->setText(settingText(s.points_value_1));
    em_2->setText(settingText(s.points_value_2));
    em_3->setText(settingText(s.points_value_3));
    // Kept after the last control is filled; earlier, the filling itself would count as an edit.
    shown_.keep();
}

bool PointsRulesPage::save(bool reportSuccess)
{
    PointsEdits e;
    e.switch1 = cbx_1->isChecked();
    e.switch2 = cbx_2->isChecked();
    e.value1 = em_1->text();
    e.value2 = em_2->text();
    e.value3 = em_3->text();
    e.storedValueBasis = rb_1->isChecked();
    // An amount is refused where it is typed, never rounded, stored below
    // zero or left so that no card earns a point.
    if (const auto refusal = pointsRefusal(e)) return refuseIn({em_1, em_2, em_3}, *refusal);
    // A failed write returns before keep(), so the page still counts as changed and leaving the
    // program still asks.
    if (!report(savePointsSettings(e), reportSuccess)) return false;
    shown_.keep();
    return true;
}

w_card_jifen_setup::w_card_jifen_setup() :
    grid::w_autosize_other(QStringLiteral("w_card_jifen_setup"), rt::WindowType::Popup)
{
    setWindowTitle(QStringLiteral("积分设置"));
    // 关闭 drops unsaved edits unasked.
    closeWithoutQuestion();
    setUnitsSize(2200, 1400);
    KIT_CREATE_CONTROLS(W_CARD_JIFEN_SETUP_CONTROLS);
    connect(cb_save, &QPushButton::clicked, this, [this] { saveSettings(); });
    connect(cb_2, &QPushButton::clicked, this, [this] { closeWindow(); });
    connect(cb_more, &QPushButton::clicked, this, [this] { openFullSettings(); });
}

void w_card_jifen_setup::openFullSettings() { rt::openWindow(QStringLiteral("w_b_jf_setup")); }

void w_card_jifen_setup::open()
{
    w_autosize_other::open();
    rules->wf_show_points_settings();
}

bool w_card_jifen_setup::saveSettings() { return rules->save(true); }

w_b_jf_setup::w_b_jf_setup() : grid::w_autosize_other(QStringLiteral("w_b_jf_setup"), rt::WindowType::Popup)
{
    // Not the title of the short window that opens it.
    setWindowTitle(QStringLiteral("积分完整设置"));
    // 关闭 drops unsaved edits unasked.
    closeWithoutQuestion();
    setUnitsSize(2400, 1600);
    // A plain tab widget draws the tabs; the pages are all this window adds.
    tab_1 = new QTabWidget(this);
    tab_1->setObjectName(QStringLiteral("tab_1"));
    rt::place(tab_1, 60, 160, 2260, 1080);
    rules = new PointsRulesPage(tab_1);
    rules->setObjectName(QStringLiteral("tabpage_1"));
    tab_1->addTab(rules, QStringLiteral("积分规则"));
    goods = new GoodsPointsPage(tab_1);
    goods->setObjectName(QStringLiteral("tabpage_2"));
    tab_1->addTab(goods, QStringLiteral("商品积分"));
    KIT_CREATE_CONTROLS(W_B_JF_SETUP_CONTROLS);
    gb_op->lower();
    gb_op_2->lower();
    ln_1->setFrameShape(QFrame::HLine);
    connect(cb_save, &QPushButton::clicked, this, [this] { saveSettings(); });
    connect(cb_close, &QPushButton::clicked, this, [this] { closeWindow(); });
    kit::bindKey(this, Qt::Key_Escape, cb_close);
    // Connected after the pages are added: adding the first page makes it current and emits
    // currentChanged, which would otherwise read the settings during construction. open() does
    // that first reading.
    connect(tab_1, &QTabWidget::currentChanged, this, [this](int index) { pageChanged(index); });
    (new ui::nvo_tab(this))->of_register_tab(tab_1);
}

void w_b_jf_setup::open()
{
    w_autosize_other::open();
    // Margins are taken after the base has opened. In a work space of 2400 by 1600 units they are
    // 2400 - 60 - 2260 = 80 on the right and 1600 - 160 - 1080 = 360 below.
    tabRightMargin_ = workSpaceWidth() - rt::unitX(tab_1) - rt::unitWidth(tab_1);
    tabBottomMargin_ = workSpaceHeight() - rt::unitY(tab_1) - rt::unitHeight(tab_1);
    // At their creation sizes the grids leave 1080 - 780 = 300 units of the tab's height and 2260
    // - 1040 - 1040 = 180 of its width.
    gridsBelowTab_ = rt::unitHeight(tab_1) - rt::unitHeight(goods->dw_2);
    gridsBesideTab_ = rt::unitWidth(tab_1) - rt::unitWidth(goods->dw_2) - rt::unitWidth(goods->dw_3);
    measured_ = true;
    rules->wf_show_points_settings();
}

void w_b_jf_setup::onResize(int newWidth, int newHeight)
{
    w_autosize_other::onResize(newWidth, newHeight);
    // Before open() has measured, the margins are still zero and would stretch the tab to the
    // window's edges.
    if (!measured_) return;
    // Sizes stop at zero when the window is smaller than the fixed parts. With margins of 80 and
    // 360, a work space of 2600 by 1800 gives a tab of 2460 by 1280.
    const int tabWidth = std::max(0, newWidth - rt::unitX(tab_1) - tabRightMargin_);
    const int tabHeight = std::max(0, newHeight - rt::unitY(tab_1) - tabBottomMargin_);
    rt::place(tab_1, rt::unitX(tab_1), rt::unitY(tab_1), tabWidth, tabHeight);
    // The frame round the tab ends just below it.
    rt::place(gb_op_2, rt::unitX(gb_op_2), rt::unitY(gb_op_2), rt::unitWidth(gb_op_2),
              std::max(0, newHeight - rt::unitY(gb_op_2) - tabBottomMargin_ + 5));
    grid::wfc_u_dw *dw_2 = goods->dw_2, *dw_3 = goods->dw_3;
    // Both grids share the height, but dw_3 alone takes up the change in width: in a tab of 2460
    // by 1280 they are 980 high, and dw_3 is 2460 - 1040 - 180 = 1240 wide.
    const int gridHeight = std::max(0, tabHeight - gridsBelowTab_);
    rt::place(dw_2, rt::unitX(dw_2), rt::unitY(dw_2), rt::unitWidth(dw_2), gridHeight);
    rt::place(dw_3, rt::unitX(dw_3), rt::unitY(dw_3), std::max(0, tabWidth - rt::unitWidth(dw_2) - gridsBesideTab_),
              gridHeight);
}

bool w_b_jf_setup::saveSettings()
{
    if (tab_1->currentWidget() != rules) return false;
    return rules->save(false);
}

// Goes past the page test in saveSettings(), because rules edited earlier may wait behind the
// goods page.
bool w_b_jf_setup::saveUnsavedWork() { return rules->save(false); }

void w_b_jf_setup::pageChanged(int index)
{
    if (tab_1->widget(index) == rules) rules->wf_show_points_settings();
    if (tab_1->widget(index) == goods) {
        goods->readLists();
        goods->em_4->setFocus();
    }
}

// ---- the goods' points ------------------------------------------------------

GoodsPointsPage::GoodsPointsPage(QWidget* parent) : QWidget(parent)
{
    kit::registerDefinitions();
    KIT_CREATE_CONTROLS(GOODS_POINTS_CONTROLS);
    // rb_3 is checked before its signal is connected, so useKind() is called by hand and no list
    // is read yet.
    rb_3->setChecked(true);
    useKind();
    gb_2->lower();
    gb_3->lower();
    // The grids are read when the page is turned to, not before.
    kit::enterActsAsTab(dw_2, [] { return 1000; });
    connect(cb_1, &QPushButton::clicked, this, [this] { setPoints(); });
    connect(cb_2, &QPushButton::clicked, this, [this] { releasePoints(); });
    // One connection serves both kinds: the buttons exclude one another, so choosing rb_4 unchecks
    // rb_3 and toggles it too. The data object must be changed before the lists are read.
    connect(rb_3, &QRadioButton::toggled, this, [this] {
        useKind();
        readLists();
    });
}

void GoodsPointsPage::useKind()
{
    const QString list = rb_3->isChecked() ? QStringLiteral("d_goods_item_points") : QStringLiteral("d_goods_points");
    for (grid::wfc_u_dw* dw : {dw_2, dw_3}) {
        dw->SetDataObject(list);
        dw->Modify(QStringLiteral("DataWindow.ReadOnly=Yes"));
    }
}

void GoodsPointsPage::readLists()
{
    // The argument picks the half: 0 for goods without points, 1 for those with.
    kit::retrieveGrid(dw_2, {0});
    kit::retrieveGrid(dw_3, {1});
}

bool GoodsPointsPage::writePoints(grid::wfc_u_dw* list, std::optional<rt::Money> points)
{
    const long row = list->GetRow();
    // No goods listed: nothing to write.
    if (row < 1) return false;
    // Taken before readLists(), which reloads the rows and may leave another one current.
    const QString id = list->GetItemString(row, QStringLiteral("id"));
    if (rb_3->isChecked()) {
        // Here an absent points value takes the points away. The lists are read again after a
        // failure too, before its box appears.
        const bool ok = club::setPerItemPoints(id, points);
        readLists();
        return report(ok, false);
    }
    // A redeemable item always takes points: the club refuses to take them
    // away, as the redeemable goods window refuses it.
    switch (club::setPointsNeeded(id, points.value_or(rt::Money()))) {
    // Set and Failed lead to a fresh reading of the lists; the refusal leaves them as they are. A
    // request to take points away reaches the club as the default amount, through value_or.
    case club::PointsNeeded::Set: readLists(); return true;
    case club::PointsNeeded::NotAboveZero: rt::MessageBox(QStringLiteral("提示"), club::kPointsNeededRefusal); return false;
    case club::PointsNeeded::Failed: break;
    }
    readLists();
    return report(false, false);
}

bool GoodsPointsPage::setPoints()
{
    // Points to the hundredth; a text that is not a number counts as none.
    const std::optional<rt::Money> typed = club::parseTypedAmount(em_4->text());
    // Points travel as rt::Money, so fromYuan(1) stands for one point: 0.99 is refused, 1 and 1.25
    // pass. The test for an absent value comes first because *typed needs one.
    if (!typed || *typed < rt::Money::fromYuan(1)) {
        kit::refuse(em_4, {QStringLiteral("提示："), QStringLiteral("请录入积分 ...")});
        return false;
    }
    return writePoints(dw_2, *typed);
}

bool GoodsPointsPage::releasePoints() { return writePoints(dw_3, std::nullopt); }

// ---- reminders -------------------------------------------------------------

w_b_tx_setup::w_b_tx_setup() : grid::w_autosize_other(QStringLiteral("w_b_tx_setup"), rt::WindowType::Popup)
{
    setWindowTitle(QStringLiteral("提醒设置"));
    // 关闭 drops unsaved edits unasked.
    closeWithoutQuestion();
    setUnitsSize(1800, 1200);
    KIT_CREATE_CONTROLS(W_B_TX_SETUP_CONTROLS);
    gb_1->lower();
    connect(cb_3, &QPushButton::clicked, this, [this] { saveSettings(); });
    connect(cb_2, &QPushButton::clicked, this, [this] { closeWindow(); });
}

void w_b_tx_setup::open()
{
    w_autosize_other::open();
    f_b_tx(QStringLiteral("select"));
    const ClubSettings& s = clubSettings();
    QCheckBox* const boxes[] = {cbx_1, cbx_2, cbx_3, cbx_4, cbx_5};
    QLineEdit* const edits[] = {em_1, em_2, em_3, em_4, em_5};
    for (size_t i = 0; i < 5; ++i) {
        boxes[i]->setChecked(s.reminder_switch[i]);
        if (i != 3) edits[i]->setText(settingText(s.reminder_threshold[i]));
    }
    shown_.keep();
}

bool w_b_tx_setup::saveSettings()
{
    ReminderEdits e;
    const QCheckBox* const boxes[] = {cbx_1, cbx_2, cbx_3, cbx_4, cbx_5};
    // The same order as the thresholds and as the list given to refuseIn(), so that a refused
    // threshold leads to its own edit.
    const QLineEdit* const edits[] = {em_1, em_2, em_3, em_4, em_5};
    for (size_t i = 0; i < 5; ++i) {
        e.switches[i] = boxes[i]->isChecked();
        e.thresholds[i] = edits[i]->text();
    }
    if (const auto refusal = reminderRefusal(e)) return refuseIn({em_1, em_2, em_3, em_4, em_5}, *refusal);
    if (!report(saveReminderSettings(e), true)) return false;
    shown_.keep();
    return true;
}

// ---- receipt headings ------------------------------------------------------

w_b_print_setup::w_b_print_setup() : grid::w_autosize_other(QStringLiteral("w_b_print_setup"), rt::WindowType::Popup)
{
    setWindowTitle(QStringLiteral("小票打印设置"));
    // 关闭 drops unsaved edits unasked.
    closeWithoutQuestion();
    setUnitsSize(2500, 1250);
    kit::registerDefinitions();
    KIT_CREATE_CONTROLS(W_B_PRINT_SETUP_CONTROLS);
    dw_1->SetDataObject(QStringLiteral("d_receipt_print_setting"));
    gb_1->lower();
    connect(cb_save, &QPushButton::clicked, this, [this] { saveSettings(); });
    connect(cb_close, &QPushButton::clicked, this, [this] { closeWindow(); });
}

void w_b_print_setup::open()
{
    w_autosize_other::open();
    kit::retrieveGrid(dw_1);
}

bool w_b_print_setup::hasUnsavedWork() { return kit::gridHasChanges(dw_1); }

bool w_b_print_setup::saveSettings()
{
    // Moves the text of the cell still being edited into the grid's buffer; without it Update()
    // would miss that last entry. A rejected entry ends the save with the window open.
    if (dw_1->AcceptText() != 1) return false;
    rt::UnitOfWork unit;
    // The grid reports a failed write itself; its changes stay for another try.
    if (dw_1->Update() != 1) return false;
    // Update() has sent the rows, but they count once the unit commits. A commit that fails comes
    // after the grid's own reporting, so it gets its box here.
    if (unit.commit() != 0) return report(false, false);
    closeWindow();
    return true;
}

} // namespace cards
