// The goods windows: code-and-name saves, the add dialog, stock bookings.
#include "club/amounts.h"
#include "club/discount.h"
#include "goods_fixture.h"
#include "runtime/core/transaction.h"

#include "runtime/dw/datawindow.h"
#include "runtime/window.h"
#include "support/grid.h"
#include "support/keys.h"

#include <QScopeGuard>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

using testing_support::press;

namespace {

class GoodsWindows : public goods_testing::GoodsTest {
protected:
    static rt::DataWindow* grid(rt::Window* w)
    {
        return testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"));
    }
    static long rowOf(rt::DataWindow* dw, const QString& column, const QString& value)
    {
        for (long i = 1; i <= dw->RowCount(); ++i)
            if (dw->GetItemString(i, column) == value) return i;
        return 0;
    }
    // The catalogue and the add dialog its 添加 button opens.
    static std::pair<rt::Window*, rt::Window*> openCatalogueAndAdd()
    {
        rt::Window* list = rt::openWindow(QStringLiteral("w_goods_basic"));
        if (!list) return {};
        press(list, QStringLiteral("cb_插入"));
        return {list, rt::findWindow(QStringLiteral("w_goods_basic_add"))};
    }
    void addTypes()
    {
        exec(QStringLiteral("INSERT INTO goods_type (编号, 分类名称) VALUES ('01', '饮料'), ('02', '器材')"));
    }
};

// The category table's save: every new or changed row is checked, a stored
// row's own copy does not count against it.
TEST_F(GoodsWindows, CategorySaveChecksEveryChangedRowAgainstOtherRows)
{
    struct Case {
        const char* what;
        std::function<void(rt::DataWindow*)> edit;
        const char* message; // nullptr: saved
        const char* stored;
    };
    const auto set = [](rt::DataWindow* dw, const char* code, const char* column, const char* value) {
        dw->SetItem(rowOf(dw, QStringLiteral("编号"), QString::fromUtf8(code)), QString::fromUtf8(column),
                    QString::fromUtf8(value));
    };
    const auto add = [](rt::DataWindow* dw, const char* code, const char* name) {
        const long row = dw->InsertRow(0);
        dw->SetItem(row, QStringLiteral("编号"), QString::fromUtf8(code));
        dw->SetItem(row, QStringLiteral("分类名称"), QString::fromUtf8(name));
    };
    const Case cases[] = {
        {"a stored row renamed keeps its own code", [&](rt::DataWindow* dw) { set(dw, "01", "分类名称", "茶水"); }, nullptr,
         "01茶水,02器材"},
        {"a stored row recoded keeps its own name", [&](rt::DataWindow* dw) { set(dw, "01", "编号", "09"); }, nullptr,
         "02器材,09饮料"},
        {"a stored row taking another's code", [&](rt::DataWindow* dw) { set(dw, "01", "编号", "02"); },
         "<编号 >数据重复，请重新输入!.....", "01饮料,02器材"},
        {"a new row with a stored name", [&](rt::DataWindow* dw) { add(dw, "03", "器材"); },
         "请不要输入相同的分类名称!.....", "01饮料,02器材"},
        {"a new row without a code", [&](rt::DataWindow* dw) { add(dw, "", "毛巾"); },
         "编号不能为空，请填写<编号>再保存!.....", "01饮料,02器材"},
        {"a new row without a name", [&](rt::DataWindow* dw) { add(dw, "03", ""); },
         "分类名称不能为空，请填写<Is_分类名称>再保存!.....", "01饮料,02器材"},
        {"a row that is not current",
         [&](rt::DataWindow* dw) {
             add(dw, "01", "毛巾");
             add(dw, "04", "护具");
         },
         "<编号 >数据重复，请重新输入!.....", "01饮料,02器材"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        exec(QStringLiteral("DELETE FROM goods_type"));
        addTypes();
        rt::Window* w = rt::openWindow(QStringLiteral("w_goods_basic_type"));
        ASSERT_TRUE(w);
        rt::DataWindow* dw = grid(w);
        c.edit(dw);
        dialogs().expectBox(c.message ? QStringLiteral("提示") : QStringLiteral("数据"),
                            c.message ? QString::fromUtf8(c.message) : QStringLiteral("数据保存成功！"));
        press(w, QStringLiteral("cb_4"));
        EXPECT_EQ(
            one(QStringLiteral("SELECT group_concat(编号 || 分类名称, ',') FROM (SELECT * FROM goods_type ORDER BY 1)")),
            QString::fromUtf8(c.stored));
        if (c.message) {
            // The grid stands on the row the message is about.
            EXPECT_EQ(dw->GetItemStatus(dw->GetRow(), QString()) != rt::ItemStatus::NotModified, true);
            // Still pending: closing drops them unasked.
        }
        w->closeWindow();
    }
    // Nothing changed: no message, nothing written.
    rt::Window* w = rt::openWindow(QStringLiteral("w_goods_basic_type"));
    press(w, QStringLiteral("cb_4"));
}

// The catalogue saves an edited stored goods row with its own code and
// name; the delete asks, writes and reads the list again.
TEST_F(GoodsWindows, CatalogueSavesAnEditedStoredRowAndDeletes)
{
    addGoods(QStringLiteral("A1"), QStringLiteral("毛巾"), 4);
    addGoods(QStringLiteral("B2"), QStringLiteral("矿泉水"), 9);
    rt::Window* w = rt::openWindow(QStringLiteral("w_goods_basic"));
    ASSERT_TRUE(w);
    rt::DataWindow* dw = grid(w);
    ASSERT_EQ(dw->RowCount(), 2);
    const long a1 = rowOf(dw, QStringLiteral("商品编号"), QStringLiteral("A1"));
    dw->SetRow(a1);
    dw->SetItem(a1, QStringLiteral("预售价"), rt::Money::fromFen(1250));
    // Stock moves only through its bookings: a changed quantity in the list is not written.
    dw->SetItem(a1, QStringLiteral("商品数量"), qlonglong(999));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_保存"));
    EXPECT_EQ(one(QStringLiteral("SELECT 预售价 || '/' || 商品数量 FROM goods WHERE 商品编号 = 'A1'")), "1250/4");

    dw->SetItem(a1, QStringLiteral("商品名称"), QStringLiteral("矿泉水"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("请不要输入相同的商品名称!....."));
    press(w, QStringLiteral("cb_保存"));
    EXPECT_EQ(one(QStringLiteral("SELECT 商品名称 FROM goods WHERE 商品编号 = 'A1'")), "毛巾");

    dw->SetRow(rowOf(dw, QStringLiteral("商品编号"), QStringLiteral("B2")));
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("是否真的删除当前行数据？"), 2);
    press(w, QStringLiteral("cb_删除"));
    EXPECT_EQ(dw->RowCount(), 2);
    EXPECT_EQ(dw->GetItemString(a1, QStringLiteral("商品名称")), QStringLiteral("毛巾")); // read again
    dw->SetRow(rowOf(dw, QStringLiteral("商品编号"), QStringLiteral("B2")));
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("是否真的删除当前行数据？"), 1);
    press(w, QStringLiteral("cb_删除"));
    EXPECT_EQ(one(QStringLiteral("SELECT group_concat(商品编号) FROM goods")), "A1");
}

// The add dialog requires code and name, refuses taken ones, offers a fresh
// row after each save (its id claimed when it is written), and the
// catalogue reads the new goods when it closes.
TEST_F(GoodsWindows, AddDialogSavesOneGoodsAfterAnother)
{
    addGoods(QStringLiteral("A1"), QStringLiteral("毛巾"));
    const auto [list, w] = openCatalogueAndAdd();
    ASSERT_TRUE(list && w);
    EXPECT_EQ(testing_support::textOf(w, QStringLiteral("st_3")), QStringLiteral("商品基本资料添加"));
    rt::DataWindow* dw = grid(w);
    EXPECT_TRUE(dw->GetItemString(1, QStringLiteral("id")).isEmpty());

    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("商品编号不能为空，请填写<商品编号>再登记!....."));
    press(w, QStringLiteral("cb_1"));
    dw->SetItem(1, QStringLiteral("商品编号"), QStringLiteral("C3"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("商品名称不能为空，请填写<商品名称>再登记!....."));
    press(w, QStringLiteral("cb_1"));
    dw->SetItem(1, QStringLiteral("商品名称"), QStringLiteral("毛巾"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("请不要输入相同的商品名称!....."));
    press(w, QStringLiteral("cb_1"));
    dw->SetItem(1, QStringLiteral("商品名称"), QStringLiteral("护腕"));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_1"));
    ASSERT_EQ(dw->RowCount(), 1);
    EXPECT_TRUE(dw->GetItemString(1, QStringLiteral("id")).isEmpty());
    EXPECT_TRUE(dw->GetItemString(1, QStringLiteral("商品编号")).isEmpty());
    EXPECT_EQ(one(QStringLiteral("SELECT length(id) || '/' || 商品数量 FROM goods WHERE 商品编号 = 'C3'")), "14/0");

    EXPECT_EQ(grid(list)->RowCount(), 1);
    press(w, QStringLiteral("cb_插入"));
    EXPECT_EQ(grid(list)->RowCount(), 2);
}

// Values a club could never mean are refused where they are typed, with a
// box naming them, and nothing stored: a negative price, a stock or a
// receipt beyond the stock range.
TEST_F(GoodsWindows, ImpossibleValuesAreRefusedWhereTyped)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_goods_basic_add"));
    ASSERT_TRUE(w);
    rt::DataWindow* dw = grid(w);
    dw->SetItem(1, QStringLiteral("商品编号"), QStringLiteral("C3"));
    dw->SetItem(1, QStringLiteral("商品名称"), QStringLiteral("护腕"));
    dw->SetItem(1, QStringLiteral("预售价"), QStringLiteral("-5"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("预售价“-5.00”不能为负，请重新输入"));
    press(w, QStringLiteral("cb_1"));
    dw->SetItem(1, QStringLiteral("预售价"), QStringLiteral("5"));
    dw->SetItem(1, QStringLiteral("商品数量"), qlonglong(99'999'999'999));
    dialogs().expectBoxPrefix(QStringLiteral("提示"), QStringLiteral("数量“99999999999”不正确"));
    press(w, QStringLiteral("cb_1"));
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM goods")).toInt(), 0);
    w->closeWindow();

    addGoods(QStringLiteral("B2"), QStringLiteral("矿泉水"), 9);
    rt::Window* list = rt::openWindow(QStringLiteral("w_goods_basic_login"));
    ASSERT_TRUE(list);
    press(list, QStringLiteral("cb_1"));
    rt::Window* entry = rt::findWindow(QStringLiteral("w_goods_basic_login_add"));
    ASSERT_TRUE(entry);
    grid(entry)->SetItem(1, QStringLiteral("shu"), qlonglong(99'999'999'999));
    dialogs().expectBoxPrefix(entry->windowTitle(), QStringLiteral("数量“99999999999”不正确"));
    press(entry, QStringLiteral("cb_1"));
    EXPECT_EQ(stock(QStringLiteral("B2")), 9);
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM stock_movement")).toInt(), 0);
}

// A discount is a percentage above 0 and at most 100, with at most two
// decimals: anything else is refused where it is typed as a discount, in the
// catalogue and in the add dialog, in a box that names it; a row that holds
// one anyway is not saved, and one taken is stored as hundredths of a percent.
TEST_F(GoodsWindows, ADiscountOutsideAPercentageIsRefused)
{
    addGoods(QStringLiteral("A1"), QStringLiteral("毛巾"));
    const auto [list, add] = openCatalogueAndAdd();
    ASSERT_TRUE(list && add);
    // Refused as every typed percent is, in its words.
    const auto refusal = [](const QString& typed) {
        return club::typedSettingRefusal(QStringLiteral("折扣(%)"), typed, club::kPercent);
    };
    for (rt::Window* w : {list, add}) {
        rt::DataWindow* dw = grid(w);
        for (const char* refused : {"150", "101", "0", "-5", "-1", "inf", "85.555", "八五", "1e2", "１２３．５"}) {
            const QString typed = QString::fromUtf8(refused);
            SCOPED_TRACE((w->className() + QLatin1Char(' ') + typed).toStdString());
            dialogs().expectBox(club::kRangeTitle, refusal(typed));
            EXPECT_NE(testing_support::typeInto(*dw, 1, QStringLiteral("折扣"), typed), 1);
            dialogs().verify();
            EXPECT_EQ(dw->GetItemDecimal(1, QStringLiteral("折扣")), rt::Money::fromYuan(100));
        }
        EXPECT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("折扣"), QStringLiteral("85.5")), 1);
        EXPECT_EQ(dw->GetItemDecimal(1, QStringLiteral("折扣")), rt::Money::fromFen(8550));
    }
    add->closeWindow();

    rt::DataWindow* dw = grid(list);
    dw->SetItem(1, QStringLiteral("折扣"), rt::Money::fromYuan(500));
    dialogs().expectBox(club::kRangeTitle, refusal(QStringLiteral("500.00")));
    press(list, QStringLiteral("cb_保存"));
    EXPECT_EQ(one(QStringLiteral("SELECT 折扣 FROM goods")), "10000");
    EXPECT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("折扣"), QStringLiteral("85.5")), 1);
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(list, QStringLiteral("cb_保存"));
    EXPECT_EQ(one(QStringLiteral("SELECT 折扣 FROM goods")), "8550");
}

// The receipt dialog books for the list's current goods; its kind follows
// the last radio button; the list shows the new stock on the booked goods.
TEST_F(GoodsWindows, ReceiptDialogBooksForTheListsCurrentGoods)
{
    addGoods(QStringLiteral("A1"), QStringLiteral("毛巾"), 4);
    addGoods(QStringLiteral("B2"), QStringLiteral("矿泉水"), 9);
    rt::Window* list = rt::openWindow(QStringLiteral("w_goods_basic_login"));
    ASSERT_TRUE(list);
    rt::DataWindow* goodsList = grid(list);
    goodsList->SetRow(rowOf(goodsList, QStringLiteral("商品编号"), QStringLiteral("B2")));

    struct Case {
        bool clickReturn;
        qint64 quantity;
        const char* io;
        qint64 stock;
    };
    const Case cases[] = {{false, 6, "进货", 15}, {true, 20, "退货", -5}};
    // The movement's day is the database's, the one clock.
    rt::serverClock() = [] { return QDateTime(QDate(2031, 7, 9), QTime(23, 58)); };
    const auto resetClock = qScopeGuard([] { rt::serverClock() = nullptr; });
    for (const Case& c : cases) {
        press(list, QStringLiteral("cb_1"));
        rt::Window* w = rt::findWindow(QStringLiteral("w_goods_basic_login_add"));
        ASSERT_TRUE(w);
        EXPECT_EQ(testing_support::textOf(w, QStringLiteral("st_3")), QStringLiteral("产品进货状态..."));
        rt::DataWindow* dw = grid(w);
        EXPECT_EQ(dw->GetItemString(1, QStringLiteral("bianhao")), QStringLiteral("B2"));
        EXPECT_EQ(dw->GetItemString(1, QStringLiteral("name")), QStringLiteral("矿泉水"));
        dialogs().expectBox(w->windowTitle(), QStringLiteral("请填写进退货数量 ..."));
        press(w, QStringLiteral("cb_1"));
        if (c.clickReturn) {
            press(w, QStringLiteral("rb_2"));
            EXPECT_EQ(testing_support::textOf(w, QStringLiteral("st_3")), QStringLiteral("产品退货状态"));
        }
        dw->SetItem(1, QStringLiteral("shu"), qlonglong(c.quantity));
        press(w, QStringLiteral("cb_1"));
        EXPECT_FALSE(rt::findWindow(QStringLiteral("w_goods_basic_login_add")));
        EXPECT_EQ(stock(QStringLiteral("B2")), c.stock);
        EXPECT_EQ(one(QStringLiteral("SELECT io || shu || riqi FROM stock_movement ORDER BY rowid DESC LIMIT 1")),
                  QString::fromUtf8(c.io) + QString::number(c.quantity) + QStringLiteral("2031-07-09"));
        const long row = goodsList->GetRow();
        EXPECT_EQ(goodsList->GetItemString(row, QStringLiteral("商品编号")), QStringLiteral("B2"));
        EXPECT_EQ(goodsList->GetItemNumber(row, QStringLiteral("商品数量")), double(c.stock));
    }
    EXPECT_EQ(stock(QStringLiteral("A1")), 4);
}

// The return dialog offers no receipt and always lowers the stock; a code
// that no longer matches any goods is refused with a box, nothing booked.
TEST_F(GoodsWindows, ReturnDialogLowersAndRefusesAnUnknownCode)
{
    addGoods(QStringLiteral("A1"), QStringLiteral("毛巾"), 4);
    rt::Window* list = rt::openWindow(QStringLiteral("w_goods_basic_out"));
    ASSERT_TRUE(list);
    grid(list)->SetRow(1);
    press(list, QStringLiteral("cb_1"));
    rt::Window* w = rt::findWindow(QStringLiteral("w_goods_basic_out_add"));
    ASSERT_TRUE(w);
    EXPECT_FALSE(testing_support::control<QRadioButton>(w, QStringLiteral("rb_1"))->isVisibleTo(w));
    EXPECT_EQ(grid(w)->GetItemString(1, QStringLiteral("io")), QStringLiteral("退货"));
    grid(w)->SetItem(1, QStringLiteral("shu"), 3);
    press(w, QStringLiteral("cb_1"));
    EXPECT_EQ(stock(QStringLiteral("A1")), 1);

    press(list, QStringLiteral("cb_1"));
    w = rt::findWindow(QStringLiteral("w_goods_basic_out_add"));
    ASSERT_TRUE(w);
    exec(QStringLiteral("UPDATE goods SET 商品编号 = 'A9'"));
    grid(w)->SetItem(1, QStringLiteral("shu"), 2);
    dialogs().expectBox(w->windowTitle(), QStringLiteral("商品资料中没有编号为A1的商品，请修改 ..."));
    press(w, QStringLiteral("cb_1"));
    EXPECT_TRUE(rt::findWindow(QStringLiteral("w_goods_basic_out_add")));
    EXPECT_EQ(movements(), 1);
    EXPECT_EQ(stock(QStringLiteral("A9")), 1);
}

} // namespace

namespace {

// Redeemable goods are added in the grid with their id taken at once, and
// saved under the same code-and-name rules.
TEST_F(GoodsWindows, RedeemableGoodsAddedInTheGrid)
{
    rt::Window* w = rt::openWindow(QStringLiteral("w_goods_basic_duihuan"));
    ASSERT_TRUE(w);
    rt::DataWindow* dw = grid(w);
    press(w, QStringLiteral("cb_插入"));
    press(w, QStringLiteral("cb_插入"));
    ASSERT_EQ(dw->RowCount(), 2);
    EXPECT_EQ(dw->GetColumnName(), QStringLiteral("bianhao"));
    for (long row : {1L, 2L}) {
        dw->SetItem(row, QStringLiteral("bianhao"), QStringLiteral("D%1").arg(row));
        dw->SetItem(row, QStringLiteral("points_needed"), rt::Money::fromYuan(row));
    }
    dw->SetItem(1, QStringLiteral("name"), QStringLiteral("水杯"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("名称不能为空，请填写<名称>再保存!....."));
    press(w, QStringLiteral("cb_保存"));
    EXPECT_EQ(dw->GetRow(), 2);
    dw->SetItem(2, QStringLiteral("name"), QStringLiteral("水杯"));
    // The two rows clash with each other only: the save finds it before
    // anything is written.
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("请不要输入相同的名称!....."));
    press(w, QStringLiteral("cb_保存"));
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM redeemable_goods")), "0");
    dw->SetItem(2, QStringLiteral("name"), QStringLiteral("毛巾"));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_保存"));
    EXPECT_EQ(
        one(QStringLiteral("SELECT group_concat(bianhao || name, ',') FROM (SELECT * FROM redeemable_goods ORDER BY 1)")),
        one(QStringLiteral("SELECT 'D1水杯,D2毛巾'")));
    // Each row's id was claimed as it was written: the ids the grid holds.
    EXPECT_EQ(one(QStringLiteral("SELECT count(DISTINCT id) || '/' || min(length(id)) FROM redeemable_goods")), "2/14");
    EXPECT_EQ(one(QStringLiteral("SELECT id FROM redeemable_goods WHERE bianhao = 'D2'")),
              dw->GetItemString(2, QStringLiteral("id")));

    // The stock that redemptions lower is shown and filled here.
    const long cup = rowOf(dw, QStringLiteral("name"), QStringLiteral("水杯"));
    ASSERT_GT(cup, 0);
    EXPECT_EQ(dw->GetItemNumber(cup, QStringLiteral("stock")), 0);
    dw->SetItem(cup, QStringLiteral("stock"), -1);
    dialogs().expectBoxPrefix(QStringLiteral("提示"), QStringLiteral("数量“-1”不正确"));
    press(w, QStringLiteral("cb_保存"));
    dw->SetItem(cup, QStringLiteral("stock"), 20);
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_保存"));
    EXPECT_EQ(one(QStringLiteral("SELECT stock FROM redeemable_goods WHERE name = '水杯'")), "20");

    // An item needing no points, or fewer than none, would be given away:
    // refused at the save, with nothing written, the row kept for a fix.
    for (qint64 fen : {0, -100}) {
        dw->SetItem(cup, QStringLiteral("points_needed"), rt::Money::fromFen(fen));
        dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("所需积分必须大于零，请重新输入"));
        press(w, QStringLiteral("cb_保存"));
        EXPECT_EQ(one(QStringLiteral("SELECT points_needed FROM redeemable_goods WHERE name = '水杯'")), "100");
        EXPECT_EQ(dw->GetRow(), cup);
        EXPECT_EQ(dw->GetColumnName(), QStringLiteral("points_needed"));
    }
    dw->SetItem(cup, QStringLiteral("points_needed"), rt::Money::fromFen(1));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_保存"));
    EXPECT_EQ(one(QStringLiteral("SELECT points_needed FROM redeemable_goods WHERE name = '水杯'")), "1");
}

// A refused stock write keeps the stored stock the redemptions lower; the
// edit stays in the grid and is saved by the next try.
TEST_F(GoodsWindows, ARefusedRedeemableStockKeepsTheStoredOne)
{
    exec(QStringLiteral("INSERT INTO redeemable_goods (id, bianhao, name, points_needed, stock) "
                        "VALUES ('r1', 'D1', '水杯', 100, 5)"));
    rt::Window* w = rt::openWindow(QStringLiteral("w_goods_basic_duihuan"));
    ASSERT_TRUE(w);
    rt::DataWindow* dw = grid(w);
    ASSERT_EQ(dw->RowCount(), 1);
    ASSERT_EQ(testing_support::typeInto(*dw, 1, QStringLiteral("stock"), QStringLiteral("20")), 1);
    refuse("UPDATE", "redeemable_goods");
    dialogs().expectBoxPrefix(QStringLiteral("数据储存错误"), QString());
    press(w, QStringLiteral("cb_保存"));
    EXPECT_EQ(one(QStringLiteral("SELECT stock FROM redeemable_goods")), "5");
    EXPECT_EQ(testing_support::openTransaction(), QString());
    EXPECT_EQ(dw->GetItemNumber(1, QStringLiteral("stock")), 20);

    allowAll();
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_保存"));
    EXPECT_EQ(one(QStringLiteral("SELECT stock FROM redeemable_goods")), "20");
}

// The discount table opens on its last row and refuses a stored rate.
TEST_F(GoodsWindows, DiscountTableOpensOnTheLastRowAndRefusesAStoredRate)
{
    exec(QStringLiteral("INSERT INTO goods_discount VALUES ('01', '95'), ('02', '90'), ('03', '85')"));
    rt::Window* w = rt::openWindow(QStringLiteral("w_goods_sales_zhekou"));
    ASSERT_TRUE(w);
    rt::DataWindow* dw = grid(w);
    EXPECT_EQ(dw->GetRow(), 3);
    press(w, QStringLiteral("cb_1"));
    dw->SetItem(4, QStringLiteral("商品折扣编号"), QStringLiteral("04"));
    dw->SetItem(4, QStringLiteral("商品折扣率"), QStringLiteral("90"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("请不要输入相同的商品折扣率!....."));
    press(w, QStringLiteral("cb_4"));
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM goods_discount")), "3");
}

// A rate is a percentage of the price, as every typed discount: one no
// sale could apply is refused where it is typed, and one typed in
// full-width digits is stored as its number.
TEST_F(GoodsWindows, TheDiscountTableKeepsARateAsItsNumber)
{
    exec(QStringLiteral("INSERT INTO goods_discount VALUES ('01', '95')"));
    rt::Window* w = rt::openWindow(QStringLiteral("w_goods_sales_zhekou"));
    ASSERT_TRUE(w);
    rt::DataWindow* dw = grid(w);
    const QString rate = QStringLiteral("商品折扣率");
    press(w, QStringLiteral("cb_1"));
    const long row = dw->RowCount();
    ASSERT_EQ(testing_support::typeInto(*dw, row, QStringLiteral("商品折扣编号"), QStringLiteral("02")), 1);
    for (const char* typed : {"150", "0", "八五", "85.555"}) {
        SCOPED_TRACE(typed);
        dialogs().expectBox(club::kRangeTitle, club::typedSettingRefusal(rate, QString::fromUtf8(typed), {2, 1, 10000}));
        EXPECT_EQ(testing_support::typeInto(*dw, row, rate, QString::fromUtf8(typed)), -1);
        dialogs().verify();
    }
    ASSERT_EQ(testing_support::typeInto(*dw, row, rate, QStringLiteral("８５．５")), 1);
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_4"));
    EXPECT_EQ(one(QStringLiteral("SELECT 商品折扣率 FROM goods_discount WHERE 商品折扣编号 = '02'")), "85.5");
}

} // namespace
