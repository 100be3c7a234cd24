/*
 * Drives a list window's Excel export from button press to saved file. Each test registers the
 * card definition, builds a window on it, inserts one row, scripts the answers to the file dialog
 * and message boxes, and then presses the export button. The scripting has to come before the
 * press, because the dialogs appear while the press is being handled. Results are read back from
 * disk and compared as unzipped cells, as raw bytes or as a folder listing.
 */
#include "grid/kit/record_list_window.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dw/def.h"
#include "runtime/core/money.h"
#include "support/testenv.h"
#include "support/ui.h"
#include "support/zip.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The columns are declared and placed in the same order, at x 9, 300, 600 and 900, and the tests
// address them as workbook columns A to D. Reordering them breaks the cell references.
const char* kCards = R"json({
  "name": "d_test_card_export",
  "datawindow": {"processing": "grid"},
  "table": {"columns": [
    {"name": "card_no", "type": "char(20)"}, {"name": "note", "type": "char(40)"},
    {"name": "balance", "type": "money"}, {"name": "opened", "type": "date"}]},
  "objects": [
    {"type": "text", "name": "card_no_t", "band": "header", "text": "会员卡号"},
    {"type": "text", "name": "note_t", "band": "header", "text": "备注"},
    {"type": "text", "name": "balance_t", "band": "header", "text": "余额"},
    {"type": "text", "name": "opened_t", "band": "header", "text": "开卡日期"},
    {"type": "column", "name": "card_no", "band": "detail", "x": "9"},
    {"type": "column", "name": "note", "band": "detail", "x": "300"},
    {"type": "column", "name": "balance", "band": "detail", "x": "600"},
    {"type": "column", "name": "opened", "band": "detail", "x": "900"}]
})json";

// The using lines make dw_1 and exportHeadings public, so a test can fill the grid directly and
// switch the heading row off.
class CardListWindow : public kit::RecordListWindow {
public:
    CardListWindow() :
        RecordListWindow(QStringLiteral("w_test_card_list"), QStringLiteral("卡列表"), QStringLiteral("d_test_card_export"))
    { }
    using RecordListWindow::dw_1;
    using RecordListWindow::exportHeadings;
};

// A file that cannot be opened reads as empty bytes, so a missing export shows up as a failed
// comparison later on.
QByteArray readAll(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class RecordListExport : public testing_support::AppTest { };

// The list's "导出Excel" writes a workbook whose cells keep what the grid shows:
// codes as text with their zeros, formula-like text as text, money and dates typed.
TEST_F(RecordListExport, WritesAWorkbookOfTypedCells)
{
    rt::dw::registerDefinition("d_test_card_export", kCards);
    CardListWindow w;
    const long row = w.dw_1->InsertRow(0);
    w.dw_1->SetItem(row, "card_no", QStringLiteral("00012345678901234"));
    w.dw_1->SetItem(row, "note", QStringLiteral("=1+2"));
    // 123450 fen is 1234.50, which cell C2 must hold as the number 1234.5.
    w.dw_1->SetItem(row, "balance", rt::Money::fromFen(123450));
    w.dw_1->SetItem(row, "opened", QDate(2026, 1, 5));

    // A name typed without an ending is the workbook's.
    dialogs().expectSaveFile(path("cards"));
    dialogs().expectBox(QStringLiteral("成功"), QStringLiteral("存储文件成功!"));
    testing_support::press(&w, QStringLiteral("cb_导入excel"));
    const auto zip = testing_support::unzip(readAll(path("cards.xlsx")));
    const auto cells = testing_support::workbookCells(zip);
    ASSERT_FALSE(cells.empty());
    // In sheet XML a formula is an element starting with "<f", so its absence shows that the note
    // "=1+2" was not stored as something to calculate.
    EXPECT_FALSE(zip.at("xl/worksheets/sheet1.xml").contains("<f"));

    // Row 1 holds the headings and row 2 the inserted record. Dates are stored as day counts:
    // 2026-01-01 is 46023, so 2026-01-05 is 46027, and only the yyyy-mm-dd format makes it
    // readable as a date.
    const struct {
        const char* ref;
        bool isString;
        QString text;
        QString format;
    } want[] = {
        {"A1", true, "会员卡号", ""},    {"A2", true, "00012345678901234", ""}, {"B2", true, "=1+2", ""},
        {"C2", false, "1234.5", "0.00"}, {"D2", false, "46027", "yyyy-mm-dd"},
    };
    for (const auto& c : want) {
        SCOPED_TRACE(c.ref);
        // Stops here when the cell is absent, since the at() calls below need the key to exist.
        ASSERT_TRUE(cells.count(c.ref));
        EXPECT_EQ(cells.at(c.ref).isString, c.isString);
        // Numbers are compared by value, so 1234.5 and 1234.50 would both pass; text has to match
        // exactly.
        if (c.isString) {
            EXPECT_EQ(cells.at(c.ref).text, c.text);
        } else
            EXPECT_DOUBLE_EQ(cells.at(c.ref).text.toDouble(), c.text.toDouble());
        EXPECT_EQ(cells.at(c.ref).format, c.format);
    }

    // An ".xls" name typed by the operator becomes the workbook it is, named
    // so, and he is told; without headings the rows start at the top.
    w.exportHeadings = false;
    dialogs().expectSaveFile(path("bare.xls"));
    dialogs().expectBox(QStringLiteral("保存"),
                        QStringLiteral("不能保存为 .xls 文件，将保存为 Excel 工作簿：") + path("bare.xlsx"));
    dialogs().expectBox(QStringLiteral("成功"), QStringLiteral("存储文件成功!"));
    testing_support::press(&w, QStringLiteral("cb_导入excel"));
    EXPECT_FALSE(QFile::exists(path("bare.xls")));
    const auto bare = testing_support::workbookCells(testing_support::unzip(readAll(path("bare.xlsx"))));
    ASSERT_TRUE(bare.count("A1"));
    EXPECT_EQ(bare.at("A1").text, "00012345678901234");
    EXPECT_TRUE(bare.at("A1").isString);

    // A typed ending of another format writes that format: a CSV another
    // program can read as one. Replacing a file is asked, 否 by default.
    dialogs().expectSaveFile(path("members.csv"));
    dialogs().expectBox(QStringLiteral("成功"), QStringLiteral("存储文件成功!"));
    testing_support::press(&w, QStringLiteral("cb_导入excel"));
    const QByteArray csv = readAll(path("members.csv"));
    // The file opens with the UTF-8 byte order mark. With the CSV quoting undone, the first field
    // is ="00012345678901234", a form that lets a spreadsheet keep the leading zeros.
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF\"=\"\"00012345678901234\"\"\",")) << csv.toStdString();
    dialogs().expectSaveFile(path("members.csv"));
    // The 2 is the scripted answer, which declines the overwrite; no success box is scripted after
    // it.
    dialogs().expectBox(QStringLiteral("保存"),
                        QStringLiteral("文件") + path("members.csv") + QStringLiteral("已经存在，是否要覆盖?"), 2);
    testing_support::press(&w, QStringLiteral("cb_导入excel"));
    EXPECT_EQ(dialogs().shown().back().defaultButton, 2);
    // The first export was already shown to have content, so equality here means the declined
    // overwrite left the file alone.
    EXPECT_EQ(readAll(path("members.csv")), csv);
    dialogs().verify();
}

// The name typed is the workbook's as the operator sees it; the ending of
// another kind of file is replaced only when he agrees.
TEST_F(RecordListExport, TheWorkbookIsNamedAsTyped)
{
    rt::dw::registerDefinition("d_test_card_export", kCards);
    CardListWindow w;
    w.dw_1->SetItem(w.dw_1->InsertRow(0), "card_no", QStringLiteral("00000001"));
    // Trailing spaces and dots are dropped, so "t1." becomes "t1.xlsx". An ending such as ".v2" is
    // kept as part of the name and ".xlsx" is added, while ".pdf" brings up the notice. Names with
    // nothing left before the ending are refused.
    const struct {
        const char* typed;
        int notice;          // the answer to the notice; 0: none shown, -1: the name refused
        const char* written; // nullptr: nothing
    } cases[] = {
        {"名单.xlsx ", 0, "名单.xlsx"},
        {"t1.", 0, "t1.xlsx"},
        {"报表.v2", 0, "报表.v2.xlsx"},
        {"名单.pdf", 2, nullptr},
        {"名单.pdf", 1, "名单.xlsx"},
        {".", -1, nullptr},
        {" ", -1, nullptr},
        {".xlsx", -1, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + std::to_string(c.notice));
        // The case's index names its folder, giving f0, f1 and so on. With a folder of its own, no
        // case sees a file written by an earlier one, which matters for the two "名单.pdf" rows.
        const QString folder = path(QStringLiteral("f%1").arg(&c - cases));
        ASSERT_TRUE(QDir().mkpath(folder));
        dialogs().expectSaveFile(folder + QLatin1Char('/') + QString::fromUtf8(c.typed));
        if (c.notice < 0)
            dialogs().expectBox(QStringLiteral("保存"),
                                QStringLiteral("文件名“%1”不能使用：文件名不能只有空格和点，请重新输入。").arg(c.typed));
        if (c.notice > 0)
            dialogs().expectBox(QStringLiteral("保存"),
                                QStringLiteral("不能保存为 .pdf 文件，将保存为 Excel 工作簿：") + folder
                                    + QStringLiteral("/名单.xlsx"),
                                c.notice);
        if (c.written) dialogs().expectBox(QStringLiteral("成功"), QStringLiteral("存储文件成功!"));
        testing_support::press(&w, QStringLiteral("cb_导入excel"));
        dialogs().verify();
        // Comparing the whole listing also catches a stray file under the wrong name, not just a
        // missing one.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files),
                  c.written ? QStringList{QString::fromUtf8(c.written)} : QStringList{});
    }
}

// A workbook that cannot be written says which file and why.
TEST_F(RecordListExport, AFailedExportSaysSo)
{
    rt::dw::registerDefinition("d_test_card_export", kCards);
    CardListWindow w;
    w.dw_1->SetItem(w.dw_1->InsertRow(0), "card_no", QStringLiteral("00000001"));
    // The folder is deliberately not created, so the save fails after the name has been accepted.
    const QString file = path("no-such-folder/cards.xlsx");
    dialogs().expectSaveFile(file);
    dialogs().expectBox(QStringLiteral("保存"), QStringLiteral("文件 %1 无法保存：文件夹不存在").arg(file));
    testing_support::press(&w, QStringLiteral("cb_导入excel"));
    EXPECT_EQ(dialogs().shown().back().icon, rt::Icon::StopSign);
    // A failed export must not create the missing folder as a side effect.
    EXPECT_FALSE(QFileInfo::exists(path("no-such-folder")));
}

} // namespace
