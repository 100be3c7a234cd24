// The card level and goods unit tables: code and name required and unique,
// a stored row editable and saved again.
#include "cards_fixture.h"

#include "runtime/dw/datawindow.h"
#include "runtime/window.h"

using testing_support::press;

namespace {

// Both tests drive a maintenance window through its buttons: cb_1 adds a row, cb_4 saves and cb_5
// deletes. They then read the table itself, so a change that reached only the grid does not pass.
class CodeNameTables : public cards_testing::CardsTest {
protected:
    rt::DataWindow* grid(rt::Window* w) { return testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1")); }
    // The whole table as one text in the order of its first column, such as 01=金卡,02=银卡, so one
    // comparison catches a changed code, a changed name and an extra row alike.
    static QString levels()
    {
        return one(
            QStringLiteral("SELECT group_concat(卡编号 || '=' || 卡名称, ',') FROM (SELECT * FROM card_level ORDER BY 1)"));
    }
};

TEST_F(CodeNameTables, TheSaveChecksTheCurrentRowAgainstTheOtherRowsOnly)
{
    exec(QStringLiteral("INSERT INTO card_level (卡编号, 卡名称) VALUES ('01', '金卡'), ('02', '银卡')"));
    rt::Window* w = rt::openWindow(QStringLiteral("w_card_level_weihu"));
    ASSERT_TRUE(w);
    rt::DataWindow* dw = grid(w);
    // The window opens on the last of the two rows, so the edit of row 2 below is an edit of the
    // current row.
    ASSERT_EQ(dw->GetRow(), 2);

    // A stored row edited keeps its own code and saves.
    dw->SetItem(2, QStringLiteral("卡名称"), QStringLiteral("白银卡"));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_4"));
    EXPECT_EQ(levels(), "01=金卡,02=白银卡");

    struct Case {
        const char* code;
        const char* name;
        const char* text;
    };
    // Each case breaks one rule. In the third, 01 belongs to 金卡 while the name 铜卡 is free; in the
    // fourth, 03 is free but the name 金卡 is taken.
    const Case cases[] = {
        {"", "铜卡", "卡编号不能为空，请填写<卡编号>再保存!....."},
        {"03", "", "卡名称不能为空，请填写<Is_卡名称>再保存!....."},
        {"01", "铜卡", "<卡编号 >数据重复，请重新输入!....."},
        {"03", "金卡", "请不要输入相同的卡名称!....."},
    };
    press(w, QStringLiteral("cb_1"));
    // A refused save leaves the new row in the grid, so one row number serves all the cases, and
    // both fields are set anew each time.
    const long row = dw->GetRow();
    for (const Case& c : cases) {
        dw->SetItem(row, QStringLiteral("卡编号"), QString::fromUtf8(c.code));
        dw->SetItem(row, QStringLiteral("卡名称"), QString::fromUtf8(c.name));
        dialogs().expectBox(QStringLiteral("提示"), QString::fromUtf8(c.text));
        press(w, QStringLiteral("cb_4"));
        EXPECT_EQ(levels(), "01=金卡,02=白银卡") << c.code << c.name;
    }
    // A stored row renamed to another's code is still refused.
    dw->SetItem(row, QStringLiteral("卡编号"), QStringLiteral("03"));
    dw->SetItem(row, QStringLiteral("卡名称"), QStringLiteral("铜卡"));
    // 03 and 铜卡 are both free, so the row refused until now is stored and becomes the third.
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_4"));
    // Makes the stored row 01 current before it is given the code 03, which the row just saved now
    // holds.
    dw->ScrollToRow(1);
    dw->SetItem(1, QStringLiteral("卡编号"), QStringLiteral("03"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("<卡编号 >数据重复，请重新输入!....."));
    press(w, QStringLiteral("cb_4"));
    EXPECT_EQ(levels(), "01=金卡,02=白银卡,03=铜卡");

    // Every changed row is checked, not only the current one.
    dw->SetItem(1, QStringLiteral("卡编号"), QStringLiteral("02"));
    // Row 1 clashes with the stored 02 and is left pending while the new row becomes current. The
    // new row, 04 with 铁卡, clashes with nothing, so the refusal can only come from row 1.
    press(w, QStringLiteral("cb_1"));
    dw->SetItem(dw->GetRow(), QStringLiteral("卡编号"), QStringLiteral("04"));
    dw->SetItem(dw->GetRow(), QStringLiteral("卡名称"), QStringLiteral("铁卡"));
    dialogs().expectBox(QStringLiteral("提示"), QStringLiteral("<卡编号 >数据重复，请重新输入!....."));
    press(w, QStringLiteral("cb_4"));
    // The valid new row is not written either: one bad row holds back the whole save.
    EXPECT_EQ(levels(), "01=金卡,02=白银卡,03=铜卡");
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

TEST_F(CodeNameTables, DeleteAsksStoresAndListsAgain)
{
    exec(QStringLiteral("INSERT INTO goods_unit (产品单位编号, 产品单位名称) VALUES ('01', '个')"));
    rt::Window* w = rt::openWindow(QStringLiteral("w_goods_unit"));
    ASSERT_TRUE(w);
    // The answer 2 declines the question, so the row must still be in the table after the press.
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("是否真的删除当前行数据？"), 2);
    press(w, QStringLiteral("cb_5"));
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM goods_unit")), "1");
    // The last row may go.
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("是否真的删除当前行数据？"));
    press(w, QStringLiteral("cb_5"));
    EXPECT_EQ(one(QStringLiteral("SELECT count(*) FROM goods_unit")), "0");
    EXPECT_EQ(grid(w)->RowCount(), 0);
}

} // namespace
