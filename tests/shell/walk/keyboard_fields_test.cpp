// What the operator types into the period picker's fields of parts and the
// code tables' drop-down cells, in the windows their commands open.
#include "walk_fixture.h"

#include "grid/kit/scan_reader.h"
#include "grid/uo_date_sec.h"
#include "runtime/dw/datawindow.h"
#include "support/grid.h"
#include "support/keys.h"
#include "support/scripted_dialogs.h"
#include "ui/uo_comctl_datetime.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>

using testing_support::keyFromWindowSystem;
using testing_support::press;

namespace {

class KeyboardFields : public shell_testing::FrameWalkTest {
protected:
    // A report's period picker, its period 自定义.
    grid::uo_date_sec* customPeriod()
    {
        rt::Window* w = command(QStringLiteral("散客购买商品查询（Ｏ）"), QStringLiteral("w_customer_goods_xiaofei_search"));
        if (!w || !testing_support::activate(w)) return nullptr;
        auto* period = w->findChild<grid::uo_date_sec*>(QStringLiteral("uo_1"));
        if (period) period->ddlb_section->setCurrentText(grid::kCustomSection);
        return period;
    }
};

// Digits at a person's pace, and the wait a reader's burst rule holds the
// last key of a field that is no edit for.
void typeDigits(const char* digits)
{
    testing_support::textByHand(QString::fromLatin1(digits));
    testing_support::runFor(kit::kScanHoldMs + 20);
}

} // namespace

// A click in a part of the time selects it: the two digits typed replace
// that part and keep the others. Home and six digits type the whole time.
TEST_F(KeyboardFields, AClickInTheTimeSelectsThePartItLandsIn)
{
    grid::uo_date_sec* period = customPeriod();
    ASSERT_TRUE(period);
    period->uo_end->of_set_date(QDate(2026, 12, 28));
    const struct {
        int position; // of the cursor where the click lands
        const char* typed;
        const char* time;
    } cases[] = {
        {0, "13", "13:59:59"}, {1, "13", "13:59:59"}, {2, "13", "13:59:59"}, {3, "13", "23:13:59"},
        {4, "07", "23:07:59"}, {6, "13", "23:59:13"}, {7, "05", "23:59:05"}, {8, "13", "23:59:13"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.position << " typed " << c.typed);
        period->em_2->setText(QStringLiteral("23:59:59"));
        ASSERT_TRUE(testing_support::clickAtPosition(period->em_2, c.position));
        testing_support::textByHand(QString::fromLatin1(c.typed));
        EXPECT_EQ(period->em_2->text(), QString::fromLatin1(c.time));
        QDateTime start, end;
        period->of_get_range(start, end);
        EXPECT_EQ(end, QDateTime(QDate(2026, 12, 28), QTime::fromString(QString::fromLatin1(c.time), "HH:mm:ss")));
    }
    period->em_2->setText(QStringLiteral("23:59:59"));
    ASSERT_TRUE(testing_support::clickAtPosition(period->em_2, 4));
    testing_support::keyOnFocus(Qt::Key_Home);
    testing_support::textByHand(QStringLiteral("081530"));
    EXPECT_EQ(period->em_2->text(), "08:15:30");
    // A drag keeps what it selected; a click again in a selected part selects it.
    period->em_1->setText(QStringLiteral("10:20:30"));
    ASSERT_TRUE(testing_support::dragAcross(period->em_1, 0, 5));
    EXPECT_TRUE(period->em_1->selectedText().startsWith("10:20")) << period->em_1->selectedText().toStdString();
    ASSERT_TRUE(testing_support::clickAtPosition(period->em_1, 7));
    ASSERT_TRUE(testing_support::clickAtPosition(period->em_1, 7));
    EXPECT_EQ(period->em_1->selectedText(), "30");

    // The dates are fields of parts too: a click in the day, two digits.
    auto* day = period->uo_end->findChild<QLineEdit*>();
    ASSERT_TRUE(day);
    ASSERT_TRUE(testing_support::clickAtPosition(day, 9));
    typeDigits("15");
    EXPECT_EQ(period->uo_end->of_get_date(), QDate(2026, 12, 15));
    ASSERT_TRUE(testing_support::clickAtPosition(day, 6));
    typeDigits("03");
    EXPECT_EQ(period->uo_end->of_get_date(), QDate(2026, 3, 15));
}

// A closed drop-down cell opens from the keyboard, as every combo box does;
// the arrows and Enter choose, and the choice is saved.
TEST_F(KeyboardFields, AClosedDropDownCellOpensByAltDownAndByF4)
{
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        int tabs;        // from the type's name to the cell
        const char* row; // as stored: name, entry kind, check-out kind
    } cases[] = {
        {"年卡", Qt::Key_Down, Qt::AltModifier, 5, "年卡-折扣卡"},
        {"月卡", Qt::Key_F4, Qt::NoModifier, 5, "月卡-折扣卡"},
        {"次卡", Qt::Key_F4, Qt::NoModifier, 4, "次卡记时储值卡"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rt::Window* w = fromCardForm("cb_卡类型", "w_card_type_weihu");
        ASSERT_TRUE(w);
        auto* dw = testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"));
        press(w, QStringLiteral("cb_1"));
        shell_testing::pump();
        testing_support::textByHand(QString::fromUtf8(c.name));
        for (int i = 0; i < c.tabs; ++i) keyFromWindowSystem(Qt::Key_Tab);
        auto* cell = dw->findChild<QComboBox*>(dw->GetColumnName());
        ASSERT_TRUE(cell) << dw->GetColumnName().toStdString();
        ASSERT_FALSE(cell->view()->isVisible());
        keyFromWindowSystem(c.key, c.modifiers);
        ASSERT_TRUE(cell->view()->isVisible());
        keyFromWindowSystem(Qt::Key_Down);
        keyFromWindowSystem(Qt::Key_Return);
        EXPECT_FALSE(cell->view()->isVisible());
        dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
        press(w, QStringLiteral("cb_4"));
        EXPECT_EQ(one(QStringLiteral("SELECT type_name || ifnull(card_kind, '-') || pay_kind FROM card_type "
                                     "WHERE type_name = ?"),
                      {QString::fromUtf8(c.name)}),
                  QString::fromUtf8(c.row));
        w->closeWindow();
        shell_testing::pump();
    }
}
