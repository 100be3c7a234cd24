// The accident register list: an entry grid over the register.
#include "cards_fixture.h"

#include "runtime/dw/datawindow.h"
#include "runtime/window.h"
#include "support/zip.h"

#include <QApplication>
#include <QFile>

using testing_support::press;

namespace {

class AccidentList : public cards_testing::CardsTest {
protected:
    void SetUp() override
    {
        CardsTest::SetUp();
        exec(QStringLiteral("INSERT INTO accident_register (reg_id, 事故编号, 车辆牌号, 事故日期) "
                            "VALUES ('a', 'SG001', '京A1', '2024-01-01')"));
        w = rt::openWindow(QStringLiteral("w_shigu_dengji_view"));
        ASSERT_TRUE(w);
        dw = testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"));
    }
    // All stored plates in sorted order as one text, so a single comparison shows both missing and
    // surplus rows.
    static QString plates()
    {
        return one(QStringLiteral("SELECT group_concat(车辆牌号, ',') FROM "
                                  "(SELECT 车辆牌号 FROM accident_register ORDER BY 车辆牌号)"));
    }
    // Counts only entry forms that are still open: a closed window can remain among the top-level
    // widgets until it is destroyed.
    static int entryForms()
    {
        int n = 0;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* win = qobject_cast<rt::Window*>(t); win && win->className() == "w_shigu_dengji" && !win->isClosed())
                ++n;
        return n;
    }
    rt::Window* w = nullptr;
    rt::DataWindow* dw = nullptr;
};

TEST_F(AccidentList, SavesOnlyTheRowsTypedIn)
{
    ASSERT_EQ(dw->RowCount(), 1); // one blank row, nothing stored shown
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    // The blank row was never typed in. The save reports success all the same and adds nothing.
    press(w, QStringLiteral("cb_保存"));
    EXPECT_EQ(plates(), "京A1");

    press(w, QStringLiteral("cb_插入"));
    press(w, QStringLiteral("cb_插入"));
    ASSERT_EQ(dw->RowCount(), 3);
    // Only the middle one of three rows gets a value; the blank rows before and after it must not
    // reach the table.
    dw->SetItem(2, QStringLiteral("车辆牌号"), QStringLiteral("京B2"));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_保存"));
    EXPECT_EQ(plates(), "京A1,京B2");
    // The register id was not typed either; the save supplies one of 14 characters.
    EXPECT_EQ(one(QStringLiteral("SELECT length(reg_id) FROM accident_register WHERE 车辆牌号 = '京B2'")), "14");
    // An empty text means that no transaction was left open behind the save.
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

TEST_F(AccidentList, TheDeleteWritesWhatIsPendingOnYesAndDropsItOnNo)
{
    // Typed but not saved, so the row exists in the grid only when the delete is pressed.
    dw->SetItem(1, QStringLiteral("车辆牌号"), QStringLiteral("京C3"));
    // Answer 2 is no. The stored row stays, and the grid is filled from the table, which drops the
    // typed row.
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("是否真的删除当前行数据？"), 2);
    press(w, QStringLiteral("cb_删除"));
    EXPECT_EQ(plates(), "京A1");
    ASSERT_EQ(dw->RowCount(), 1); // every stored row, the typed one gone
    EXPECT_EQ(dw->GetItemString(1, QStringLiteral("车辆牌号")), "京A1");

    press(w, QStringLiteral("cb_插入"));
    dw->SetItem(2, QStringLiteral("车辆牌号"), QStringLiteral("京D4"));
    // Moves the current row back to the stored one; otherwise the delete would take the row just
    // typed.
    dw->SetRow(1);
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("是否真的删除当前行数据？"), 1);
    press(w, QStringLiteral("cb_删除"));
    // One yes did two things: the stored plate 京A1 is gone and the pending 京D4 has been written.
    EXPECT_EQ(plates(), "京D4");
    EXPECT_EQ(dw->RowCount(), 1);
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

TEST_F(AccidentList, BothOpenButtonsOpenTheEntryFormAndTheExportHasNoHeadings)
{
    dw->SetItem(1, QStringLiteral("车辆牌号"), QStringLiteral("京E5"));
    for (const char* button : {"cb_1", "cb_查询"}) {
        press(w, QString::fromUtf8(button));
        EXPECT_EQ(entryForms(), 1) << button;
        // Closes the form just opened, so that the count for the second button starts from none
        // again.
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* win = qobject_cast<rt::Window*>(t); win && win->className() == "w_shigu_dengji") win->closeWindow();
    }
    EXPECT_EQ(dw->GetItemString(1, QStringLiteral("车辆牌号")), "京E5"); // the grid keeps its rows

    const QString file = path(QStringLiteral("accidents.xlsx"));
    // The file name and the success box are both answered from what is registered here, so they
    // must be in place before the press.
    dialogs().expectSaveFile(file);
    dialogs().expectBox(QStringLiteral("成功"), QStringLiteral("存储文件成功!"));
    press(w, QStringLiteral("cb_导入excel"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The export is a workbook: its cells' texts, one a line.
    QString text;
    for (const auto& [ref, cell] : testing_support::workbookCells(testing_support::unzip(f.readAll())))
        text += cell.text + QLatin1Char('\n');
    // This plate was never saved, so the export takes its rows from the grid and not from the
    // table.
    EXPECT_TRUE(text.contains(QStringLiteral("京E5")));
    EXPECT_FALSE(text.contains(QStringLiteral("车辆牌号")));
}

} // namespace

namespace {

using ConsumerRegister = cards_testing::CardsTest;

TEST_F(ConsumerRegister, TheSameEntryGridOverTheConsumptionHeaders)
{
    // The amount is stored as the whole number 1234 and shown in the grid as 12.34. Having an
    // amount is what marks this row as paid in the checks below.
    exec(QStringLiteral("INSERT INTO sale_header (id, bianhao, name, riqi, io, jine) VALUES "
                        "('s1', 'C1', '张三', '2026-01-01', 't', 1234)"));
    rt::Window* w = rt::openWindow(QStringLiteral("w_consumer_dengji_list"));
    ASSERT_TRUE(w);
    auto* dw = testing_support::control<rt::DataWindow>(w, QStringLiteral("dw_1"));
    ASSERT_EQ(dw->RowCount(), 1);
    dw->SetItem(1, QStringLiteral("bianhao"), QStringLiteral("C2"));
    dialogs().expectBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
    press(w, QStringLiteral("cb_保存"));
    // A typed arrival gets its id from the clock and today's date; amounts
    // are the check-out's, never typed here.
    EXPECT_EQ(one(QStringLiteral("SELECT length(id) || io || (riqi = date('now', 'localtime')) || ifnull(jine, '-') "
                                 "FROM sale_header WHERE bianhao = 'C2'")),
              "14t1-");
    // A tab sequence of 0 keeps a DataWindow column out of reach for typing.
    EXPECT_EQ(dw->Describe(QStringLiteral("jine.TabSequence")), "0");

    // Declining fills the grid with the stored rows, which brings the paid one and the newly saved
    // one into view.
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("是否真的删除当前行数据？"), 2);
    press(w, QStringLiteral("cb_删除"));
    ASSERT_EQ(dw->RowCount(), 2);
    EXPECT_EQ(dw->GetItemDecimal(1, QStringLiteral("jine")).toString(), "12.34");

    // The paid consumption is neither deleted nor changed here.
    dw->SetRow(1);
    // For a paid row the refusal comes straight away, without the question whether to delete.
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("已结帐的消费记录不能修改或删除"));
    press(w, QStringLiteral("cb_删除"));
    // SetItem changes the value from code, so the edit reaches the save and the save itself has to
    // refuse it.
    dw->SetItem(1, QStringLiteral("bianhao"), QStringLiteral("C9"));
    dialogs().expectBox(QStringLiteral("注意"), QStringLiteral("已结帐的消费记录不能修改或删除"));
    press(w, QStringLiteral("cb_保存"));
    // Number and amount joined: "C1" and "1234", both as they were inserted.
    EXPECT_EQ(one(QStringLiteral("SELECT bianhao || jine FROM sale_header WHERE id = 's1'")), "C11234");
    EXPECT_EQ(testing_support::openTransaction(), QString());
}

} // namespace
