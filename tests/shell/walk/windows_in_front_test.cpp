// The window with the keyboard is the one in front: a sheet opened from the
// menu or the toolbar while the desks are open comes in front of them with
// the keyboard, the desks stepping aside until it closes; a read never
// reaches a window that another covers.
#include "desks_fixture.h"

#include "runtime/stacking.h"
#include "ui/statusbar.h"
#include "ui/toolbar.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>

namespace {

// The windows that open inside the frame, by their command.
const struct SheetCommand {
    const char* command; // of the menu, or (toolbar) the button's text
    bool toolbar;
    const char* cls;
} kSheets[] = {
    {"访客登记（X）", false, "w_fangke_dengji_view"},  {"会员卡发卡（Ｐ）", false, "w_member_make_card_view"},
    {"发新卡（Ｐ）", true, "w_member_make_card_view"}, {"健身指数登记对比录入（Ｙ）", false, "w_member_check_body"},
    {"训练计划制定（X）", false, "w_member_gym_plan"}, {"商品资料（Ａ）", false, "w_goods_basic"},
};

class WindowsInFront : public Scans {
protected:
    // The sheet its command opened (null: none opened).
    rt::Window* openSheet(const SheetCommand& s)
    {
        if (s.toolbar)
            clickToolbar(QString::fromUtf8(s.command));
        else
            choose(frame, QString::fromUtf8(s.command));
        shell_testing::pump();
        rt::Window* sheet = rt::findWindow(QString::fromLatin1(s.cls));
        return sheet && sheet->isSheet() ? sheet : nullptr;
    }
    // Where the sheet lies on the screen.
    static QRect areaOf(const rt::Window* sheet)
    {
        const QMdiSubWindow* sw = sheet->subWindow();
        return {sw->mapToGlobal(QPoint(0, 0)), sw->size()};
    }
    static long rowOf(rt::DataWindow* dw, const QString& column, const QString& value)
    {
        for (long r = 1; r <= dw->RowCount(); ++r)
            if (dw->GetItemString(r, column) == value) return r;
        return 0;
    }
    void clickToolbar(const QString& text)
    {
        ui::uo_toolbar_button* button = nullptr;
        for (ui::uo_toolbar_button* b : frame->toolbar()->buttons())
            if (b->text() == text) button = b;
        ASSERT_NE(button, nullptr) << text.toStdString();
        testing_support::operatorAction(QStringLiteral("the button ") + text, [button] { button->click(); });
        shell_testing::pump();
    }
    void activateFrame()
    {
        frame->activateWindow();
        for (int i = 0; i < 50 && QApplication::activeWindow() != frame; ++i) shell_testing::pump();
        ASSERT_EQ(QApplication::activeWindow(), frame.data());
    }
    // Whether a window of its own is shown over the point of the screen.
    static bool underAWindowOfItsOwn(QPoint at)
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && qobject_cast<rt::Window*>(w) && !qobject_cast<rt::FrameWindow*>(w)
                && w->frameGeometry().contains(at))
                return true;
        return false;
    }
    // A point of the screen where a cell of column shows beside every
    // window of its own, and its line (0: no cell shows).
    static std::pair<long, QPoint> shownCell(rt::DataWindow* dw, const QString& column)
    {
        for (long r = 1; r <= dw->RowCount(); ++r) {
            const QRect cell = dw->itemRect(r, column);
            for (int x = cell.left() + 2; x < cell.right() - 1; x += 4)
                if (const QPoint at = dw->mapToGlobal(QPoint(x, cell.center().y())); !underAWindowOfItsOwn(at))
                    return {r, at};
        }
        return {0, {}};
    }
    // The operator's press and release at the point of the screen, on what
    // the frame draws there.
    void clickTheFrameAt(QPoint global)
    {
        QWidget* target = frame->childAt(frame->mapFromGlobal(global));
        ASSERT_TRUE(target);
        testing_support::operatorAction(QStringLiteral("a click on the frame"), [target, global] {
            const QPointF local(target->mapFromGlobal(global));
            QMouseEvent press(QEvent::MouseButtonPress, local, QPointF(global), Qt::LeftButton, Qt::LeftButton, {});
            QApplication::sendEvent(target, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, local, QPointF(global), Qt::LeftButton, {}, {});
            QApplication::sendEvent(target, &release);
        });
        shell_testing::pump();
    }
};

} // namespace

// Each window that opens inside the frame, opened over 会员入场出场 and
// 会员消费 or over 商品外卖, is the frame's active sheet with the keyboard,
// and no desk lies over it; the desks are still open, and once the sheet is
// closed they are back as they were, the keyboard in the one it left.
TEST_F(WindowsInFront, ASheetOpenedOverTheDesksComesInFrontWithTheKeyboard)
{
    const struct {
        const char* name;
        std::function<QList<rt::Window*>()> open; // the desks, the one with the keyboard last
    } desks[] = {
        {"会员入场出场 and 会员消费",
         [this]() -> QList<rt::Window*> {
             rt::Window* out = openConsumption(kZhang);
             return {rt::findWindow(QStringLiteral("w_member_login_out")), out};
         }},
        {"商品外卖", [this]() -> QList<rt::Window*> { return {openSale()}; }},
    };
    for (const auto& d : desks) {
        const QList<rt::Window*> open = d.open();
        for (rt::Window* desk : open) ASSERT_TRUE(desk) << d.name;
        const QList<QPointer<rt::Window>> opened(open.begin(), open.end());
        for (const auto& s : kSheets) {
            SCOPED_TRACE(std::string(d.name) + " / " + s.command);
            ASSERT_TRUE(testing_support::activate(open.last()));
            rt::Window* sheet = openSheet(s);
            ASSERT_TRUE(sheet);
            EXPECT_EQ(frame->mdiArea()->activeSubWindow(), sheet->subWindow());
            EXPECT_EQ(QApplication::activeWindow(), frame.data());
            QWidget* keyboard = QApplication::focusWidget();
            ASSERT_TRUE(keyboard && sheet->isAncestorOf(keyboard));
            EXPECT_EQ(rt::coveredWindow(keyboard), nullptr);
            bool steppedAside = false;
            for (const QPointer<rt::Window>& desk : opened) {
                ASSERT_TRUE(desk);
                EXPECT_EQ(rt::findWindow(desk->className()), desk.data()) << "still open";
                EXPECT_FALSE(desk->isVisible() && desk->frameGeometry().intersects(areaOf(sheet)));
                steppedAside = steppedAside || !desk->isVisible();
            }
            // The desks lay over the sheet, or this would show nothing.
            EXPECT_TRUE(steppedAside);

            sheet->closeWithoutQuestion();
            ASSERT_TRUE(sheet->closeWindow());
            shell_testing::pump();
            for (const QPointer<rt::Window>& desk : opened) EXPECT_TRUE(desk && desk->isVisible()) << "back";
            EXPECT_EQ(QApplication::activeWindow(), opened.last().data());
        }
        for (const QPointer<rt::Window>& desk : opened)
            if (desk) {
                desk->closeWithoutQuestion();
                desk->closeWindow();
            }
        shell_testing::pump();
    }
}

// A desk brought forward by its own command comes back over the sheet that
// made it step aside, with the keyboard; a read while the frame has the
// keyboard in the sheet under it is refused in words and changes nothing
// there; the window list brings the sheet in front again, and 保存 stores
// the goods as they were.
TEST_F(WindowsInFront, AReadNeverReachesACoveredWindow)
{
    rt::Window* sale = openSale();
    ASSERT_TRUE(sale && testing_support::activate(sale));
    rt::Window* goods = command(QStringLiteral("商品资料（Ａ）"), QStringLiteral("w_goods_basic"));
    ASSERT_TRUE(goods && goods->isSheet());
    ASSERT_FALSE(sale->isVisible());

    EXPECT_EQ(command(QStringLiteral("商品外卖（Ｙ）"), QStringLiteral("w_sales_pos")), sale);
    EXPECT_TRUE(sale->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), sale);

    // The window system gives the frame the keyboard (no click: a click
    // would bring 商品资料 in front), in 商品资料's code under the desk.
    rt::DataWindow* lines = grid(goods);
    const long saleLines = grid(sale)->RowCount();
    const long g1 = rowOf(lines, QStringLiteral("商品编号"), QStringLiteral("G1"));
    ASSERT_GE(g1, 1);
    lines->SetRow(g1);
    lines->SetColumn(QStringLiteral("商品编号"));
    lines->SetFocus();
    activateFrame();
    ASSERT_TRUE(rt::coveredWindow(QApplication::focusWidget()) == goods) << "the desk lies over 商品资料";
    for (const QString& code : {QStringLiteral("G2"), kLi, QStringLiteral("6900000000017")}) {
        SCOPED_TRACE(code.toStdString());
        dialogs().expectBoxPrefix(kit::kReadRefusedTitle,
                                  QStringLiteral("读卡器或扫描枪读到“%1”，没有读入：有键盘的窗口“%2”被其他窗口遮住")
                                      .arg(code, goods->windowTitle()));
        scan(code);
        dialogs().verify();
        lines->AcceptText();
        EXPECT_EQ(lines->GetItemString(g1, QStringLiteral("商品编号")), "G1");
    }
    EXPECT_EQ(grid(sale)->RowCount(), saleLines) << "nor is it sold at the desk over it";

    // The window list under ［健身测试］ brings it in front as its command does.
    QMenu* list = action(frame, QStringLiteral("［健身测试］"))->menu();
    ASSERT_TRUE(list);
    emit list->aboutToShow();
    QAction* item = nullptr;
    for (QAction* a : list->actions())
        if (a->text().endsWith(QStringLiteral(" 商品资料"))) item = a;
    ASSERT_TRUE(item);
    testing_support::operatorAction(QStringLiteral("the window list's 商品资料"), [item] { item->trigger(); });
    shell_testing::pump();
    EXPECT_FALSE(sale->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), frame.data());
    EXPECT_EQ(frame->mdiArea()->activeSubWindow(), goods->subWindow());
    EXPECT_EQ(rt::coveredWindow(QApplication::focusWidget()), nullptr);
    press(goods, QStringLiteral("cb_保存"));
    dialogs().verify();
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(商品编号, ',') FROM (SELECT 商品编号 FROM goods ORDER BY 商品编号)")),
              "0101,101,1010,G1,G2");
}

// A click on what shows of a covered sheet brings it in front as its
// command does: the desks over it step aside, the keyboard is where the
// click put it and what is typed lands there. A click on the frame beside
// the desks brings nothing in front, and the desk keeps the keyboard.
TEST_F(WindowsInFront, AClickOnACoveredSheetBringsItInFront)
{
    rt::Window* sale = openSale();
    ASSERT_TRUE(sale && testing_support::activate(sale));
    rt::Window* goods = command(QStringLiteral("商品资料（Ａ）"), QStringLiteral("w_goods_basic"));
    ASSERT_TRUE(goods && goods->isSheet());
    rt::DataWindow* lines = grid(goods);
    const QString code = QStringLiteral("商品编号");

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "the frame active first" : "from the desk");
        ASSERT_EQ(command(QStringLiteral("商品外卖（Ｙ）"), QStringLiteral("w_sales_pos")), sale);
        ASSERT_TRUE(sale->isVisible());
        ASSERT_TRUE(areaOf(goods).intersects(sale->frameGeometry())) << "the desk lies over 商品资料";
        if (round == 0) activateFrame();
        const auto [row, at] = shownCell(lines, code);
        ASSERT_GE(row, 1) << "a goods code of 商品资料 shows beside the desk";
        clickTheFrameAt(at);
        EXPECT_FALSE(sale->isVisible());
        EXPECT_EQ(rt::findWindow(QStringLiteral("w_sales_pos")), sale) << "still open";
        EXPECT_EQ(QApplication::activeWindow(), frame.data());
        EXPECT_EQ(frame->mdiArea()->activeSubWindow(), goods->subWindow());
        ASSERT_TRUE(focus() && goods->isAncestorOf(focus()));
        EXPECT_EQ(rt::coveredWindow(focus()), nullptr);
        EXPECT_EQ(lines->GetRow(), row);
        EXPECT_EQ(lines->GetColumnName(), code);
    }
    // What is typed goes into the cell clicked, in the window in front.
    const long row = lines->GetRow();
    const QString before = lines->GetItemString(row, code);
    byHand(QStringLiteral("G9"));
    lines->AcceptText();
    EXPECT_EQ(lines->GetItemString(row, code), QStringLiteral("G9") + before) << "typed where the click left the cursor";

    // The desk back by its command; the frame clicked beside it (its
    // status bar, where neither the desk nor a sheet lies).
    ASSERT_EQ(command(QStringLiteral("商品外卖（Ｙ）"), QStringLiteral("w_sales_pos")), sale);
    activateFrame();
    QWidget* bar = frame->findChild<ui::uo_pfc_statusbar*>();
    ASSERT_TRUE(bar);
    QPoint beside;
    for (int x = 2; x < bar->width() && beside.isNull(); x += 8)
        if (const QPoint p = bar->mapToGlobal(QPoint(x, bar->height() / 2)); !underAWindowOfItsOwn(p)) beside = p;
    ASSERT_FALSE(beside.isNull());
    clickTheFrameAt(beside);
    EXPECT_TRUE(sale->isVisible());
    EXPECT_EQ(QApplication::activeWindow(), sale);
    EXPECT_EQ(rt::coveredWindow(goods), goods) << "nothing brought in front";
}

// A wrong password half-typed at 会员入场出场 is checked only when the person
// leaves the field for another control of the desk: a window opened over the
// desk from the menu or the toolbar, or the desk closed, shows no box and
// enters nobody; back at the desk, the password still pending, Tab out of it
// refuses it as before.
TEST_F(WindowsInFront, AWrongPasswordIsRefusedOnlyWhenThePersonLeavesItsField)
{
    const auto visits = [] { return one(QStringLiteral("SELECT count(*) FROM entry_log")); };
    const auto wrongPasswordAtTheDesk = [this]() -> rt::Window* {
        rt::Window* entry = command(QStringLiteral("会员进场（Z）"), QStringLiteral("w_member_login_out"));
        if (!entry) return nullptr;
        keysInto(entry, "sle_1", kZhang);
        if (!focusIn(entry, "sle_2")) return nullptr;
        byHand(QStringLiteral("12"));
        return entry;
    };
    rt::Window* entry = wrongPasswordAtTheDesk();
    ASSERT_TRUE(entry);
    QLineEdit* password = control<QLineEdit>(entry, QStringLiteral("sle_2"));
    for (const auto& s : kSheets) {
        SCOPED_TRACE(s.command);
        ASSERT_TRUE(testing_support::activate(entry));
        ASSERT_EQ(focus(), password);
        rt::Window* sheet = openSheet(s);
        ASSERT_TRUE(sheet);
        EXPECT_TRUE(dialogs().shown().empty()) << dialogs().shown().front().text.toStdString();
        sheet->closeWithoutQuestion();
        ASSERT_TRUE(sheet->closeWindow());
        shell_testing::pump();
        EXPECT_TRUE(entry->isVisible());
        EXPECT_EQ(password->text(), "12");
    }
    EXPECT_TRUE(dialogs().shown().empty());

    // The person moves on: the change waiting since is checked now, once.
    ASSERT_TRUE(testing_support::activate(entry));
    ASSERT_EQ(focus(), password);
    dialogs().expectBox(QStringLiteral("警告"), club::kWrongCardPassword);
    keyOnFocus(Qt::Key_Tab);
    shell_testing::pump();
    dialogs().verify();
    EXPECT_EQ(dialogs().shown().size(), 1u);

    // Typed wrong again and the desk closed, by its close command or by the
    // window system's close (the title bar): nothing said, nobody entered.
    for (const bool titleBar : {false, true}) {
        SCOPED_TRACE(titleBar ? "the title bar" : "the close command");
        if (titleBar) entry = wrongPasswordAtTheDesk();
        ASSERT_TRUE(entry && testing_support::activate(entry));
        password = control<QLineEdit>(entry, QStringLiteral("sle_2"));
        password->setFocus();
        password->selectAll();
        byHand(QStringLiteral("45"));
        ASSERT_EQ(password->text(), "45");
        if (titleBar)
            entry->close();
        else
            entry->closeWindow();
        shell_testing::pump();
        EXPECT_EQ(rt::findWindow(QStringLiteral("w_member_login_out")), nullptr);
        EXPECT_EQ(dialogs().shown().size(), 1u);
    }
    EXPECT_EQ(visits(), "0");
}
