// Where a read goes in the windows whose rule is their own: the new card's
// form, a code field, a picker, a window over a desk, a list, a calendar
// or a menu popped up.
#include "desks_fixture.h"

#include "grid/kit/scan_reader.h"
#include "grid/kit/typed_fields.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QMenu>
#include <QCalendarWidget>
#include <QMenuBar>

namespace {

using testing_support::keysAtPace;
using testing_support::runFor;

class ReadRoutes : public MemberScans {
protected:
    // A card reader's read at 1 ms a key, then the pause before the next.
    static void read(const QString& no)
    {
        keysAtPace(no + QLatin1Char('\r'), 1);
        runFor(kit::kScanHoldMs + 20);
    }
    rt::Window* newCardForm()
    {
        rt::Window* list = command(QStringLiteral("会员卡发卡（Ｐ）"), QStringLiteral("w_member_make_card_view"));
        if (!list) return nullptr;
        press(list, QStringLiteral("cb_1"));
        shell_testing::pump();
        rt::Window* w = rt::findWindow(QStringLiteral("w_member_make_card_start"));
        return w && testing_support::activate(w) ? w : nullptr;
    }
    static QString cell(rt::Window* w, const char* column) { return grid(w)->GetItemString(1, QString::fromUtf8(column)); }
    static QString cardNo(rt::Window* w) { return cell(w, "会员卡号"); }
};

} // namespace

// In a new card's form any read is the card being issued, from whichever
// field has the keyboard, replacing what the number held; goods are never
// a card's number, and the edit mode keeps the card it shows.
TEST_F(ReadRoutes, ANewCardsFormTakesAnyReadAsItsNumber)
{
    rt::Window* w = newCardForm();
    ASSERT_TRUE(w);
    testing_support::clickItem(*grid(w), 1, QStringLiteral("会员姓名"));
    read(QStringLiteral("20000001"));
    EXPECT_EQ(cardNo(w), "20000001");
    control<QLineEdit>(w, QStringLiteral("sle_password"))->setFocus();
    read(QStringLiteral("20000002"));
    EXPECT_EQ(cardNo(w), "20000002");
    EXPECT_EQ(control<QLineEdit>(w, QStringLiteral("sle_password"))->text(), "");
    // A stored card's number is taken too: 保存 refuses it as a duplicate.
    testing_support::clickItem(*grid(w), 1, QStringLiteral("会员姓名"));
    read(kZhang);
    EXPECT_EQ(cardNo(w), kZhang);
    testing_support::clickItem(*grid(w), 1, QStringLiteral("会员姓名"));
    dialogs().expectBox(kit::kReadRefusedTitle, kit::readRefusal(QStringLiteral("0101"), kit::FieldKind::CardText));
    read(QStringLiteral("0101"));
    dialogs().verify();
    EXPECT_EQ(cardNo(w), kZhang);
    // 保存 refuses the stored card's number as it refuses one typed.
    grid(w)->SetItem(1, QStringLiteral("会员姓名"), QStringLiteral("王五"));
    grid(w)->SetItem(1, QStringLiteral("卡类型"), QStringLiteral("储值卡"));
    grid(w)->SetItem(1, QStringLiteral("卡状态"), QStringLiteral("启用"));
    for (const char* password : {"sle_password", "sle_password_again"})
        testing_support::type(w, QString::fromLatin1(password), QStringLiteral("123"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("<会员卡号 >数据重复，请重新输入!....."));
    press(w, QStringLiteral("cb_3"));
    dialogs().verify();
    EXPECT_EQ(one(QStringLiteral("SELECT 会员姓名 FROM member_card WHERE 会员卡号 = ?"), {kZhang}), "张三");
    w->closeWithoutQuestion();
    w->closeWindow();

    rt::Window* edit = rt::openWindow(QStringLiteral("w_member_make_card_start"), kLi, frame);
    ASSERT_TRUE(edit && testing_support::activate(edit));
    testing_support::clickItem(*grid(edit), 1, QStringLiteral("会员姓名"));
    dialogs().expectBox(kit::kReadRefusedTitle, kit::readRefusal(QStringLiteral("20000003"), kit::FieldKind::CardText));
    read(QStringLiteral("20000003"));
    dialogs().verify();
    EXPECT_EQ(cardNo(edit), kLi);
}

// A stored card's number read into a goods code cell is refused and the
// cell keeps its code; a code no card has is the cell's text.
TEST_F(ReadRoutes, ACardsNumberIsNeverAGoodsCode)
{
    const struct {
        const char* command;
        const char* cls;
        const char* column;
    } windows[] = {
        {"兑换商品设置（Ｂ）", "w_goods_basic_duihuan", "bianhao"},
        {"商品资料（Ａ）", "w_goods_basic", "商品编号"},
    };
    for (const auto& at : windows) {
        SCOPED_TRACE(at.cls);
        rt::Window* w = command(QString::fromUtf8(at.command), QString::fromLatin1(at.cls));
        ASSERT_TRUE(w && testing_support::activate(w));
        rt::DataWindow* lines = grid(w);
        if (lines->RowCount() < 1) lines->InsertRow(0);
        const QString column = QString::fromUtf8(at.column);
        const QString before = lines->GetItemString(1, column);
        testing_support::clickItem(*lines, 1, column);
        dialogs().expectBox(kit::kReadRefusedTitle, kit::readRefusal(kLi, kit::FieldKind::Code));
        read(kLi);
        dialogs().verify();
        lines->AcceptText();
        EXPECT_EQ(lines->GetItemString(1, column), before);
        testing_support::clickItem(*lines, 1, column);
        read(QStringLiteral("6901"));
        lines->AcceptText();
        EXPECT_EQ(lines->GetItemString(1, column), "6901");
        w->closeWithoutQuestion();
        w->closeWindow();
    }
}

// A field for a goods code (单品销售汇总统计's goods) or a card's number
// handed on (the card asked for before a top-up's edit) takes a read as
// its whole text, unasked.
TEST_F(ReadRoutes, ACodeOrACardFieldTakesAReadWhole)
{
    const struct {
        const char* cls;
        QString read;
    } fields[] = {{"w_xshz_sp_date", QStringLiteral("1010")}, {"w_member_card_count_search", kLi}};
    for (const auto& f : fields) {
        SCOPED_TRACE(f.cls);
        rt::Window* w = rt::openWindow(QString::fromLatin1(f.cls), {}, frame);
        ASSERT_TRUE(w && testing_support::activate(w));
        QLineEdit* field = control<QLineEdit>(w, QStringLiteral("sle_1"));
        field->setFocus();
        read(f.read);
        // The goods' field names the goods found by it.
        EXPECT_TRUE(field->text().startsWith(f.read)) << field->text().toStdString();
        w->closeWindow();
    }
}

// 选择会员, opened from 健身指数登记's entry, takes a card read in its 卡号
// and finds that card.
TEST_F(ReadRoutes, TheMemberPickerTakesACardReadInItsNumber)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_member_check_body_add"), {}, frame);
    ASSERT_TRUE(w && testing_support::activate(w));
    bool picked = false;
    onResponse([&picked](rt::Window* picker) {
        ASSERT_TRUE(testing_support::activate(picker));
        QLineEdit* number = control<QLineEdit>(picker, QStringLiteral("sle_1"));
        number->setFocus();
        read(kLi);
        EXPECT_EQ(number->text(), kLi);
        EXPECT_EQ(grid(picker)->RowCount(), 1);
        picked = true;
        picker->closeWindow();
    });
    press(w, QStringLiteral("pb_1"));
    EXPECT_TRUE(picked);
}

// 商品查找 over a desk that sells reads for itself: a code read on its
// list or a button is its search, a card's number there is refused, and
// the desk sells nothing of either.
TEST_F(ReadRoutes, TheGoodsLookupOverADeskReadsForItself)
{
    rt::Window* sale = walkInSale();
    ASSERT_TRUE(sale);
    const long lines = grid(sale)->RowCount();
    bool looked = false;
    onResponse([&](rt::Window* lookup) {
        ASSERT_TRUE(testing_support::activate(lookup));
        QLineEdit* search = control<QLineEdit>(lookup, QStringLiteral("sle_1"));
        for (QWidget* at : {static_cast<QWidget*>(grid(lookup)), static_cast<QWidget*>(search)}) {
            at->setFocus();
            read(QStringLiteral("1010"));
            EXPECT_EQ(search->text(), "1010");
            search->clear();
        }
        grid(lookup)->setFocus();
        dialogs().expectBox(kit::kReadRefusedTitle, kit::readRefusal(kLi, kit::FieldKind::Code));
        read(kLi);
        dialogs().verify();
        looked = true;
        lookup->closeWindow();
    });
    ASSERT_TRUE(windowFocusIn(sale, "dw_1"));
    keysIn(sale, {}, Qt::Key_Return);
    shell_testing::pump();
    runFor(100);
    EXPECT_TRUE(looked);
    EXPECT_EQ(grid(sale)->RowCount(), lines);
    EXPECT_EQ(grid(sale)->GetItemString(lines, QStringLiteral("bianhao")), "");
}

// A list, a calendar or a menu popped up is part of the window under it: a
// read closes it with nothing chosen or run, and goes where that window
// sends it.
TEST_F(ReadRoutes, APopupIsPartOfTheWindowUnderIt)
{
    // The form's drop-down: the read is the new card's number.
    rt::Window* form = newCardForm();
    ASSERT_TRUE(form);
    testing_support::clickItem(*grid(form), 1, QStringLiteral("卡类型"));
    auto* type = qobject_cast<QComboBox*>(grid(form)->editWidget());
    ASSERT_TRUE(type);
    type->showPopup();
    read(kLi);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    grid(form)->AcceptText();
    EXPECT_EQ(cell(form, "卡类型"), "");
    EXPECT_EQ(cardNo(form), kLi);
    form->closeWithoutQuestion();
    form->closeWindow();

    // A grid cell's list: nothing chosen, the read refused.
    rt::Window* types = rt::openWindow(QStringLiteral("w_card_type_weihu"), {}, frame);
    ASSERT_TRUE(types && testing_support::activate(types));
    if (grid(types)->RowCount() < 1) grid(types)->InsertRow(0);
    const QString kind = grid(types)->GetItemString(1, QStringLiteral("card_kind"));
    testing_support::clickItem(*grid(types), 1, QStringLiteral("card_kind"));
    auto* kinds = qobject_cast<QComboBox*>(grid(types)->editWidget());
    ASSERT_TRUE(kinds);
    kinds->showPopup();
    dialogs().expectBox(kit::kReadRefusedTitle, kit::readRefusal(kZhang, kit::FieldKind::None));
    read(kZhang);
    dialogs().verify();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    grid(types)->AcceptText();
    EXPECT_EQ(grid(types)->GetItemString(1, QStringLiteral("card_kind")), kind);
    types->closeWithoutQuestion();
    types->closeWindow();

    // A report's calendar: the date stays, the read is refused.
    rt::Window* report = command(QStringLiteral("商品销售利润查询（Ａ）"), QStringLiteral("w_goods_sales_lirui_search"));
    ASSERT_TRUE(report && testing_support::activate(report));
    QDateTimeEdit* from = nullptr;
    for (QDateTimeEdit* d : report->findChildren<QDateTimeEdit*>())
        if (d->isVisible() && d->calendarPopup() && !from) from = d;
    ASSERT_TRUE(from);
    from->setFocus();
    const QDate date = from->date();
    // Its calendar shown, as its arrow shows it.
    ASSERT_TRUE(from->calendarWidget());
    from->calendarWidget()->window()->show();
    ASSERT_TRUE(QApplication::activePopupWidget());
    dialogs().expectBox(kit::kReadRefusedTitle, kit::readRefusal(QStringLiteral("6789"), kit::FieldKind::None));
    read(QStringLiteral("6789"));
    dialogs().verify();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(from->date(), date);
    report->closeWindow();

    // A menu of the menu bar: nothing runs.
    QMenuBar* bar = frame->findChild<QMenuBar*>();
    ASSERT_TRUE(bar);
    QMenu* tools = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == QStringLiteral("［常用工具］")) tools = a->menu();
    ASSERT_TRUE(tools);
    const int open = int(rt::openWindows().size());
    bar->setActiveAction(tools->menuAction());
    ASSERT_TRUE(shell_testing::waitFor([] { return QApplication::activePopupWidget() != nullptr; }, 500));
    tools->setActiveAction(tools->actions().value(0));
    for (int i = 0; i < 2; ++i) {
        if (!QApplication::activePopupWidget()) {
            bar->setActiveAction(tools->menuAction());
            ASSERT_TRUE(shell_testing::waitFor([] { return QApplication::activePopupWidget() != nullptr; }, 500));
        }
        // The frame takes no reads.
        dialogs().expectBox(kit::kReadRefusedTitle, kit::readRefusal(QStringLiteral("0101"), kit::FieldKind::None));
        read(QStringLiteral("0101"));
        dialogs().verify();
        runFor(50);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(int(rt::openWindows().size()), open);
    }

    // A context menu of no widget's (a grid's): its highlighted command
    // does not run.
    ASSERT_TRUE(testing_support::activate(frame));
    QMenu context;
    bool ran = false;
    QAction* command = context.addAction(QStringLiteral("复制"), [&ran] { ran = true; });
    context.popup(frame->mapToGlobal(QPoint(200, 200)));
    ASSERT_TRUE(shell_testing::waitFor([] { return QApplication::activePopupWidget() != nullptr; }, 500));
    context.setActiveAction(command);
    dialogs().expectBox(kit::kReadRefusedTitle, kit::readRefusal(QStringLiteral("0101"), kit::FieldKind::None));
    read(QStringLiteral("0101"));
    dialogs().verify();
    EXPECT_FALSE(context.isVisible());
    EXPECT_FALSE(ran);
}
