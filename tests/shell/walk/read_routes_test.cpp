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
#include <QPushButton>
#include <QRadioButton>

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
    dialogs().expectBox(kit::kReadRefusedTitle,
                        kit::readRefusal(QStringLiteral("0101"), kit::route::Read::StoredGoods, kit::ReadsGo::CardField));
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

    // The edit mode: the first read as the form opens, and one from 会员姓名,
    // each refused as a number that cannot be changed here.
    rt::Window* edit = rt::openWindow(QStringLiteral("w_member_make_card_start"), kLi, frame);
    ASSERT_TRUE(edit && testing_support::activate(edit));
    for (const bool inName : {false, true}) {
        SCOPED_TRACE(inName ? "from 会员姓名" : "as the form opens");
        if (inName) testing_support::clickItem(*grid(edit), 1, QStringLiteral("会员姓名"));
        for (const auto& [no, what] : {std::pair{QStringLiteral("20000003"), kit::route::Read::Other},
                                       std::pair{kZhang, kit::route::Read::StoredCard}}) {
            dialogs().expectBox(kit::kReadRefusedTitle, kit::readRefusal(no, what, kit::ReadsGo::FixedCard));
            read(no);
            dialogs().verify();
            EXPECT_EQ(cardNo(edit), kLi);
        }
    }
}

// A new card read while the person types elsewhere in the form fills
// 会员卡号 and leaves the keyboard, the cursor and the selection where they
// were: the next keys go on in the name or the password. Read with the
// keyboard in 会员卡号 itself, its Enter moves on to 会员姓名.
TEST_F(ReadRoutes, ANewCardsReadLeavesThePersonsTypingWhereItWas)
{
    rt::Window* w = newCardForm();
    ASSERT_TRUE(w);
    QLineEdit* password = control<QLineEdit>(w, QStringLiteral("sle_password"));
    testing_support::clickItem(*grid(w), 1, QStringLiteral("会员姓名"));
    person(QStringLiteral("Zhou"));
    password->setFocus();
    person(QStringLiteral("12"));
    read(QStringLiteral("20000001"));
    person(QStringLiteral("3"));
    EXPECT_EQ(QApplication::focusWidget(), password);
    EXPECT_EQ(password->text(), "123");
    EXPECT_EQ(cardNo(w), "20000001");
    EXPECT_EQ(cell(w, "会员姓名"), "Zhou");

    // In the name: typed, read, typed on.
    grid(w)->SetItem(1, QStringLiteral("会员姓名"), QString());
    testing_support::clickItem(*grid(w), 1, QStringLiteral("会员姓名"));
    person(QStringLiteral("ab"));
    read(QStringLiteral("20000002"));
    person(QStringLiteral("cd"));
    grid(w)->AcceptText();
    EXPECT_EQ(cell(w, "会员姓名"), "abcd");
    EXPECT_EQ(cardNo(w), "20000002");
    EXPECT_EQ(password->text(), "123");

    // Part of the name selected: the next keys replace that part.
    testing_support::clickItem(*grid(w), 1, QStringLiteral("会员姓名"));
    auto* name = qobject_cast<QLineEdit*>(grid(w)->editWidget());
    ASSERT_TRUE(name);
    name->setSelection(1, 2);
    read(QStringLiteral("20000003"));
    person(QStringLiteral("X"));
    grid(w)->AcceptText();
    EXPECT_EQ(cell(w, "会员姓名"), "aXd");
    EXPECT_EQ(cardNo(w), "20000003");

    // The number current in the grid, the person in 卡密码: the number takes
    // the read, the password goes on.
    testing_support::clickItem(*grid(w), 1, QStringLiteral("会员卡号"));
    password->setFocus();
    read(QStringLiteral("20000005"));
    person(QStringLiteral("4"));
    grid(w)->AcceptText();
    EXPECT_EQ(cardNo(w), "20000005");
    EXPECT_EQ(password->text(), "1234");

    // In the number: the read's Enter is the person's, and moves on.
    testing_support::clickItem(*grid(w), 1, QStringLiteral("会员卡号"));
    read(QStringLiteral("20000004"));
    EXPECT_EQ(cardNo(w), "20000004");
    EXPECT_EQ(grid(w)->GetColumnName(), QStringLiteral("会员姓名"));
}

// A stored card's number read into a goods code cell is refused and the
// cell keeps its code; a code no card has is the cell's text.
TEST_F(ReadRoutes, ACardsNumberIsNeverAGoodsCode)
{
    const struct {
        const char* command;
        const char* cls;
        const char* column;
        const char* heading; // the column's, where the refusal sends the scan
    } windows[] = {
        {"兑换商品设置（Ｂ）", "w_goods_basic_duihuan", "bianhao", "编号"},
        {"商品资料（Ａ）", "w_goods_basic", "商品编号", "商品编号"},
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
        dialogs().expectBox(
            kit::kReadRefusedTitle,
            kit::readRefusal(kLi, kit::route::Read::StoredCard, kit::ReadsGo::CodeField, QString::fromUtf8(at.heading)));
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

// 单个商品的销售汇总 picks its goods by name: a stored goods' code scanned
// wherever its keyboard is (the field, the list of names, the list's
// button) picks the goods of exactly that code; a card's number is no
// goods, refused.
TEST_F(ReadRoutes, TheOneGoodsSummaryTakesAScanOfAStoredCode)
{
    rt::Window* w = command(QStringLiteral("单个商品销售汇总查询（Z）"), QStringLiteral("w_goods_simple_search_totile"));
    ASSERT_TRUE(w && testing_support::activate(w));
    QLineEdit* goods = control<QLineEdit>(w, QStringLiteral("sle_1"));
    rt::DataWindow* names = grid(w, "dw_2");
    const std::pair<QString, QString> scans[] = {
        {QStringLiteral("101"), QStringLiteral("商品乙")},
        {QStringLiteral("1010"), QStringLiteral("商品丙")},
        {QStringLiteral("0101"), QStringLiteral("商品甲")},
    };
    for (const char* at : {"dw_2", "sle_1", "pb_1"})
        for (const auto& [code, name] : scans) {
            SCOPED_TRACE(std::string(at) + " " + code.toStdString());
            goods->setFocus();
            ASSERT_TRUE(names->isVisible());
            control<QWidget>(w, QString::fromLatin1(at))->setFocus();
            read(code);
            EXPECT_EQ(goods->text(), name);
            EXPECT_EQ(names->GetItemString(names->GetRow(), QStringLiteral("商品名称")), name);
        }
    // A card has no field here; the refusal sends scans to the goods' name
    // it is in, which takes them.
    goods->setFocus();
    dialogs().expectBox(kit::kReadRefusedTitle,
                        QStringLiteral("读卡器或扫描枪读到“%1”，这是会员卡，这里不能输入会员卡号。"
                                       "本窗口不读会员卡，商品条码请在商品名称栏扫入。")
                            .arg(kLi));
    read(kLi);
    dialogs().verify();
    EXPECT_EQ(goods->text(), QStringLiteral("商品甲"));
    w->closeWindow();
}

// The pickers that search cards (选择会员 from 健身指数登记's entry, 会员选择
// from 会员入场出场) take a card read wherever their keyboard is, as they
// open, on the list and on a button, into their search, and find that
// card; the keyboard stays where it was. Goods are no card: refused.
TEST_F(ReadRoutes, APickerOfCardsTakesACardReadWhereverItsKeyboardIs)
{
    const struct {
        const char* opener;
        const char* title;
        const char* button;
    } pickers[] = {{"w_member_check_body_add", nullptr, "pb_1"}, {"w_member_login_out", "会员进场（Z）", "cb_3"}};
    for (const auto& p : pickers) {
        SCOPED_TRACE(p.opener);
        rt::Window* w = p.title ? command(QString::fromUtf8(p.title), QString::fromLatin1(p.opener))
                                : rt::openWindow(QString::fromLatin1(p.opener), {}, frame);
        ASSERT_TRUE(w && testing_support::activate(w));
        bool searched = false;
        onResponse([this, &searched](rt::Window* picker) {
            ASSERT_TRUE(testing_support::activate(picker));
            QLineEdit* search = control<QLineEdit>(picker, QStringLiteral("sle_1"));
            rt::DataWindow* list = grid(picker);
            const auto found = [list](const QString& card) {
                return list->RowCount() >= 1 && list->GetItemString(list->GetRow(), QStringLiteral("会员卡号")) == card;
            };
            // As it opens, wherever that puts the keyboard.
            read(kLi);
            EXPECT_EQ(search->text(), kLi);
            EXPECT_TRUE(found(kLi));
            for (QWidget* at : {static_cast<QWidget*>(list),
                                static_cast<QWidget*>(control<QPushButton>(picker, QStringLiteral("cb_1")))}) {
                at->setFocus();
                QWidget* had = QApplication::focusWidget();
                read(kZhang);
                EXPECT_EQ(search->text(), kZhang);
                EXPECT_TRUE(found(kZhang));
                EXPECT_EQ(QApplication::focusWidget(), had);
                search->clear();
            }
            list->setFocus();
            dialogs().expectBox(
                kit::kReadRefusedTitle,
                kit::readRefusal(QStringLiteral("0101"), kit::route::Read::StoredGoods, kit::ReadsGo::CardSearch));
            read(QStringLiteral("0101"));
            dialogs().verify();
            EXPECT_EQ(search->text(), "");
            searched = true;
            picker->closeWindow();
        });
        press(w, QString::fromLatin1(p.button));
        EXPECT_TRUE(searched);
        testing_support::clearResponses();
        w->closeWindow();
    }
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
        // Searching by name, a scan is still a code searched as a code.
        control<QRadioButton>(lookup, QStringLiteral("rb_2"))->setChecked(true);
        for (QWidget* at : {static_cast<QWidget*>(grid(lookup)), static_cast<QWidget*>(search)}) {
            at->setFocus();
            read(QStringLiteral("1010"));
            EXPECT_EQ(search->text(), "1010");
            EXPECT_EQ(grid(lookup)->RowCount(), 1);
            EXPECT_EQ(grid(lookup)->GetItemString(1, QStringLiteral("商品编号")), "1010");
        }
        grid(lookup)->setFocus();
        dialogs().expectBox(
            kit::kReadRefusedTitle,
            kit::readRefusal(kLi, kit::route::Read::StoredCard, kit::ReadsGo::CodeField, QStringLiteral("查找")));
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
    dialogs().expectBox(kit::kReadRefusedTitle,
                        kit::readRefusal(kZhang, kit::route::Read::StoredCard, kit::ReadsGo::Nowhere));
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
    dialogs().expectBox(kit::kReadRefusedTitle,
                        kit::readRefusal(QStringLiteral("6789"), kit::route::Read::Other, kit::ReadsGo::Nowhere));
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
        dialogs().expectBox(kit::kReadRefusedTitle,
                            kit::readRefusal(QStringLiteral("0101"), kit::route::Read::StoredGoods, kit::ReadsGo::Nowhere));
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
    dialogs().expectBox(kit::kReadRefusedTitle,
                        kit::readRefusal(QStringLiteral("0101"), kit::route::Read::StoredGoods, kit::ReadsGo::Nowhere));
    read(QStringLiteral("0101"));
    dialogs().verify();
    EXPECT_FALSE(context.isVisible());
    EXPECT_FALSE(ran);
}
