// After a grid's refusal the keyboard is back in the item refused, its text
// selected, in every window with an editable grid: a value the item cannot
// hold, refused as the keyboard leaves the grid for a button of the window
// (a click on 保存), and a save's own refusal. What is typed next replaces
// the refused text and is kept.
#include "every_module.h"
#include "app/modules.h"
#include "runtime/dialogs.h"
#include "runtime/dw/datawindow.h"
#include "runtime/dw/def.h"
#include "runtime/object.h"
#include "runtime/window.h"
#include "support/keys.h"
#include "support/testenv.h"
#include "support/ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <gtest/gtest.h>
#include <memory>

namespace {

using testing_support::control;

// Every box answered with its default button, and counted.
class AnsweringDialogs : public rt::DialogService {
public:
    int boxes = 0;
    QStringList said;
    int messageBox(const QString& title, const QString& text, rt::Icon, rt::Buttons, int defaultButton) override
    {
        ++boxes;
        said << title + QStringLiteral(": ") + text;
        return defaultButton;
    }
    QString openFile(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFile(const QString&, const QString&, const QString&, QString*) override { return {}; }
    QString chooseFolder(const QString&, const QString&) override { return {}; }
    QString choosePrinter(const QString&, const QStringList&, const QString&) override { return {}; }
};

void pump()
{
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

QLineEdit* focusedEdit() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

// The first numeric item of the grid's first row that takes typing, with
// the keyboard in its edit; empty when none does.
QString numericItemTaken(rt::DataWindow* grid)
{
    const rt::dw::Definition* def = grid->definition();
    if (!def || !grid->isVisible()) return {};
    if (grid->RowCount() == 0 && grid->InsertRow(0) < 1) return {};
    for (const rt::dw::Column& c : def->columns) {
        if (c.type != rt::dw::ColType::Long && c.type != rt::dw::ColType::Decimal && c.type != rt::dw::ColType::Money)
            continue;
        grid->SetRow(1);
        if (grid->SetColumn(c.name) != 1 || grid->GetColumn() != grid->columnNumber(c.name)) continue;
        grid->setFocus();
        pump();
        auto* edit = qobject_cast<QLineEdit*>(grid->editWidget());
        if (!edit || edit->isReadOnly() || !edit->isEnabled() || !edit->isVisible()) continue;
        edit->setFocus(Qt::OtherFocusReason);
        pump();
        if (QApplication::focusWidget() == edit) return c.name;
    }
    return {};
}

// A button of the window outside the grid that a click gives the keyboard.
QAbstractButton* buttonBeside(rt::Window* w, rt::DataWindow* grid)
{
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (!grid->isAncestorOf(b) && b->isVisible() && b->isEnabled() && (b->focusPolicy() & Qt::ClickFocus)) return b;
    return nullptr;
}

class RefusedCells : public kit_testing::EveryModuleTest { };

// Every window the program registers, made and opened alone: in each of its
// grids the first numeric item that takes typing gets "abc", then a button
// of the window gets the keyboard as a click gives it. The grid refuses the
// text with a box, the keyboard is back in the item with "abc" selected,
// and the 7 typed next is the item's value.
TEST_F(RefusedCells, ARefusedItemHasTheKeyboardBackInEveryWindowWithAnEditableGrid)
{
    auto answering = std::make_unique<AnsweringDialogs>();
    AnsweringDialogs* boxes = answering.get();
    std::unique_ptr<rt::DialogService> scripted = rt::setDialogs(std::move(answering));
    // What a window opens over itself (a picker, a password) is closed.
    rt::setResponseHook([](rt::Window* r) { r->closeWindow(); });

    QStringList walked, faults;
    for (const QString& name : rt::classes().windowNames()) {
        QPointer<rt::Window> w = rt::classes().createWindow(name);
        if (!w) continue;
        if (w->windowType() == rt::WindowType::MDIFrame || !rt::show(w) || !w || w->isClosed()) {
            delete w.data();
            continue;
        }
        pump();
        if (w && testing_support::activate(w)) {
            for (rt::DataWindow* grid : w->findChildren<rt::DataWindow*>()) {
                const QString column = numericItemTaken(grid);
                QAbstractButton* button = column.isEmpty() ? nullptr : buttonBeside(w, grid);
                if (!button) continue;
                const QString where = QStringLiteral("%1 %2.%3").arg(name, grid->objectName(), column);
                walked << where;
                focusedEdit()->selectAll();
                // At a person's pace: a desk's scan reader takes the keys
                // as typing.
                testing_support::textByHand(QStringLiteral("abc"));
                testing_support::runFor(100);
                const int before = boxes->boxes;
                button->setFocus(Qt::MouseFocusReason);
                pump();
                QLineEdit* e = focusedEdit();
                if (boxes->boxes == before)
                    faults << where + QStringLiteral(": no refusal");
                else if (!e || !grid->isAncestorOf(e))
                    faults << where + QStringLiteral(": the keyboard is on ")
                            + (QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                           : QStringLiteral("nothing"));
                else if (e->text() != QLatin1String("abc") || e->selectedText() != QLatin1String("abc"))
                    faults << where
                            + QStringLiteral(": the item shows “%1”, “%2” selected").arg(e->text(), e->selectedText());
                else {
                    testing_support::textByHand(QStringLiteral("7"), Qt::Key_Tab);
                    testing_support::runFor(100);
                    const QString kept = grid->GetItemString(1, column);
                    if (kept != QLatin1String("7") && kept != QLatin1String("7.00"))
                        faults << where + QStringLiteral(": the 7 typed next is “%1”").arg(kept);
                }
                break; // one grid a window: the first refusal may move the window on
            }
        }
        if (w) {
            w->closeWithoutQuestion();
            if (!w->closeWindow()) delete w.data();
        }
        pump();
    }
    rt::setResponseHook(nullptr);
    rt::setDialogs(std::move(scripted));
    EXPECT_EQ(faults.join(QLatin1Char('\n')).toStdString(), "");
    // The windows the desks reported it in are among those walked.
    for (const char* reported : {"w_goods_basic_login_add ", "w_card_level_weihu "})
        EXPECT_TRUE(walked.join(QLatin1Char('\n')).contains(QString::fromLatin1(reported)))
            << walked.join(QLatin1Char('\n')).toStdString();
}

// A click on a button as the window system delivers it: the button takes
// the keyboard as the mouse goes down, and is pressed only when it still
// has it then (a box raised meanwhile takes the mouse's release).
void clickOn(rt::Window* w, const char* name)
{
    auto* b = control<QAbstractButton>(w, QString::fromLatin1(name));
    ASSERT_TRUE(b);
    b->setFocus(Qt::MouseFocusReason);
    pump();
    if (QApplication::focusWidget() == b) testing_support::press(w, QString::fromLatin1(name));
    pump();
}

// The keyboard in the grid's item, its text selected.
::testing::AssertionResult keyboardIn(rt::DataWindow* grid, const QString& column, const QString& text)
{
    QLineEdit* e = focusedEdit();
    if (!e || !grid->isAncestorOf(e))
        return ::testing::AssertionFailure()
            << "the keyboard is on "
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    if (grid->GetColumn() != grid->columnNumber(column))
        return ::testing::AssertionFailure() << "in column " << grid->columnName(grid->GetColumn()).toStdString();
    if (e->text() != text || e->selectedText() != text)
        return ::testing::AssertionFailure()
            << "“" << e->text().toStdString() << "” shown, “" << e->selectedText().toStdString() << "” selected";
    return ::testing::AssertionSuccess();
}

// By a person's keys into whatever has the keyboard.
void typed(const QString& text)
{
    testing_support::textByHand(text);
    testing_support::runFor(100);
}

// 卡等级设置: a discount the column cannot hold, then 保存 clicked: refused,
// the keyboard back in it; the 85 typed there is what 保存 stores.
TEST_F(RefusedCells, ACorrectedItemIsWhatTheSaveStores)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_card_level_weihu"));
    ASSERT_TRUE(w);
    ASSERT_TRUE(testing_support::activate(w));
    auto* dw = control<rt::DataWindow>(w, QStringLiteral("dw_1"));
    testing_support::press(w, QStringLiteral("cb_1")); // a new row
    const long row = dw->GetRow();
    ASSERT_GE(row, 1);
    dw->SetItem(row, QStringLiteral("卡编号"), QStringLiteral("L9"));
    dw->SetItem(row, QStringLiteral("卡名称"), QStringLiteral("银卡"));
    ASSERT_EQ(dw->SetColumn(QStringLiteral("discount")), 1);
    dw->setFocus();
    pump();
    ASSERT_TRUE(dw->editWidget());
    dw->editWidget()->setFocus(Qt::OtherFocusReason);
    focusedEdit()->selectAll();
    typed(QStringLiteral("2.5"));
    dialogs().expectBoxPrefix(QStringLiteral("注意"), QStringLiteral("折扣“2.5”不正确"));
    clickOn(w, "cb_4");
    dialogs().verify();
    EXPECT_TRUE(keyboardIn(dw, QStringLiteral("discount"), QStringLiteral("2.5")));
    typed(QStringLiteral("85"));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    clickOn(w, "cb_4");
    dialogs().verify();
    EXPECT_EQ(one(QStringLiteral("SELECT 卡名称 || '|' || discount FROM card_level WHERE 卡编号 = 'L9'")), "银卡|85");
}

// 商品进货 from the list's 新增, on the list's goods: 2.5 in 数量, 保存
// clicked: refused, the keyboard back in 数量; then 数量 emptied and 保存:
// refused by the save, the keyboard back in 数量; the 3 typed there is booked.
TEST_F(RefusedCells, AStockReceiptsRefusalsLeaveTheKeyboardInItsQuantity)
{
    exec(QStringLiteral("INSERT INTO goods (id, 商品编号, 商品名称, 商品数量, 预售价, 折扣) VALUES "
                        "('g1', 'B2', '矿泉水', 9, 200, 10000)"));
    rt::Window* list = rt::openWindow(QStringLiteral("w_goods_basic_login"));
    ASSERT_TRUE(list);
    testing_support::press(list, QStringLiteral("cb_1"));
    const QPointer<rt::Window> w = rt::findWindow(QStringLiteral("w_goods_basic_login_add"));
    ASSERT_TRUE(w);
    ASSERT_TRUE(testing_support::activate(w));
    auto* dw = control<rt::DataWindow>(w, QStringLiteral("dw_1"));
    ASSERT_EQ(dw->GetItemString(1, QStringLiteral("bianhao")), "B2");
    // It opens with the keyboard in 数量.
    ASSERT_TRUE(keyboardIn(dw, QStringLiteral("shu"), QString()));
    typed(QStringLiteral("2.5"));
    dialogs().expectBoxPrefix(QStringLiteral("数据类型不匹配"), QString());
    clickOn(w, "cb_1");
    dialogs().verify();
    EXPECT_TRUE(keyboardIn(dw, QStringLiteral("shu"), QStringLiteral("2.5")));
    testing_support::keyOnFocus(Qt::Key_Delete);
    dialogs().expectBox(w->windowTitle(), QStringLiteral("请填写进退货数量 ..."));
    clickOn(w, "cb_1");
    dialogs().verify();
    EXPECT_TRUE(keyboardIn(dw, QStringLiteral("shu"), QString()));
    typed(QStringLiteral("3"));
    clickOn(w, "cb_1");
    dialogs().verify();
    EXPECT_TRUE(!w || w->isClosed());
    EXPECT_EQ(one(QStringLiteral("SELECT 商品数量 FROM goods WHERE 商品编号 = 'B2'")), "12");
}

} // namespace
