/*
 * Runs the export of a table from the name typed into the save dialog to what ends up on disk. The
 * dialogs are scripted: answers are set up before the call, in the order the export will ask. The
 * last test exports a real DataStore through the class registry and reads back the workbook and
 * the HTML. The others pass a small writer made by grid(), which notes the paths it gets in saved,
 * so they can tell whether writing was tried at all.
 */
#include "runtime/dw/datastore.h"
#include "runtime/files.h"
#include "runtime/core/money.h"
#include "runtime/object.h"
#include "shell/common/export_file.h"
#include "shell/common/register_common.h"
#include "support/testenv.h"
#include "support/zip.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using testing_support::AppTest;

namespace {

const QString kTitle = QStringLiteral("提示信息");
const QString kAsk = QStringLiteral("原文件已经存在, 是否覆盖 ?");

class ExportFile : public AppTest {
protected:
    // Stands for the grid's save as an HTML table: writes the new file whole, or not at all.
    std::function<bool(const QString&, QString*)> grid(bool works = true)
    {
        // The lambda holds the fixture's this and notes the path before it can fail, so saved also
        // lists failed tries. A failure puts its reason in why, which the export shows to the
        // operator.
        return [this, works](const QString& p, QString* why) {
            saved << p;
            if (!works) *why = QStringLiteral("磁盘空间不足");
            return works && rt::writeFileAtomic(p, "<table><tr><th>卡号</th></tr></table>");
        };
    }
    static QByteArray read(const QString& p)
    {
        QFile f(p);
        // A file that cannot be opened gives a marker, so it is not taken for an empty one.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void existing(const QString& p, const QByteArray& content)
    {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QStringList saved;
};

TEST_F(ExportFile, WritesTheChosenFile)
{
    dialogs().expectSaveFile(path("members.doc"));
    dialogs().expectBox(kTitle, QStringLiteral("数据导出成功 !"));
    ASSERT_TRUE(shell::exportTableFile(grid()));
    EXPECT_EQ(saved, QStringList{path("members.doc")}); // a document name gets the same table

    dialogs().expectSaveFile(path("plain"));
    dialogs().expectBox(kTitle, QStringLiteral("数据导出成功 !"));
    ASSERT_TRUE(shell::exportTableFile(grid()));
    EXPECT_EQ(saved.last(), path("plain.xlsx")); // no extension: the workbook's
    EXPECT_EQ(dialogs().shown().back().icon, rt::Icon::Exclamation);
}

// What the file is called is what the operator sees: the blanks and dots
// after a name are dropped, and a name whose dotted part is its own gets
// the workbook's ending; a typed ending the export writes stays.
TEST_F(ExportFile, TheFileTakesTheNameTheOperatorSees)
{
    // The dotted part counts as an ending only if the export writes it: "报表.v2" keeps ".v2" as
    // part of the name and gets ".xlsx" added, while "会员.DOC" stays as typed, capitals included.
    const struct {
        const char *chosen, *written;
    } cases[] = {
        {"名单.xlsx ", "名单.xlsx"},    {"花名册.", "花名册.xlsx"},
        {"报表.v2", "报表.v2.xlsx"},    {"报表.2026年12月", "报表.2026年12月.xlsx"},
        {"report.xlsx", "report.xlsx"}, {"会员.DOC", "会员.DOC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen);
        // The written names all differ, so no case runs into the overwrite question, for which no
        // answer is set up here.
        dialogs().expectSaveFile(path(c.chosen));
        dialogs().expectBox(kTitle, QStringLiteral("数据导出成功 !"));
        ASSERT_TRUE(shell::exportTableFile(grid()));
        EXPECT_EQ(saved.last(), path(c.written));
        EXPECT_TRUE(QFileInfo::exists(path(c.written)));
    }
}

// A name of blanks and dots names no file; a notice cancelled writes none.
TEST_F(ExportFile, ANameOfBlanksAndDotsOrACancelledNoticeWritesNothing)
{
    // ".xlsx" and "..doc" are refused too, since nothing but blanks and dots is left once the
    // ending is taken off. The box quotes the name as it was typed.
    for (const char* name : {".", " ", ".xlsx", "..doc"}) {
        SCOPED_TRACE(name);
        dialogs().expectSaveFile(path(name));
        dialogs().expectBox(kTitle, QStringLiteral("文件名“%1”不能使用：文件名不能只有空格和点，请重新输入。").arg(name));
        EXPECT_FALSE(shell::exportTableFile(grid()));
    }
    dialogs().expectSaveFile(path("名单.pdf"));
    // The 2 is the button pressed, here the one that cancels; the export then returns false before
    // the writer is called.
    dialogs().expectBox(kTitle, QStringLiteral("不能保存为 .pdf 文件，将保存为 Excel 工作簿：") + path("名单.xlsx"), 2);
    EXPECT_FALSE(shell::exportTableFile(grid()));
    EXPECT_TRUE(saved.isEmpty());
    dialogs().verify();
}

TEST_F(ExportFile, CancelAsksNothing)
{
    // An empty path is the save dialog's cancel. No box is scripted, so the export has to end
    // silently.
    dialogs().expectSaveFile(QString());
    EXPECT_FALSE(shell::exportTableFile(grid()));
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(ExportFile, AnExistingFileIsKeptUnlessReplacedByTheNewOne)
{
    const QString p = path("report.xlsx");
    existing(p, "OLD");

    dialogs().expectSaveFile(p);
    dialogs().expectBox(kTitle, kAsk, 2);
    EXPECT_FALSE(shell::exportTableFile(grid()));
    EXPECT_EQ(read(p), "OLD");
    EXPECT_TRUE(saved.isEmpty());

    // The write fails after the operator agreed: the old file is still there.
    dialogs().expectSaveFile(p);
    dialogs().expectBox(kTitle, kAsk, 1);
    // The writer's reason follows the path in the error box. grid(false) writes nothing, so "OLD"
    // below shows that the export did not remove the old file beforehand.
    dialogs().expectBox(kTitle, QStringLiteral("导出数据出错. 不能写入文件 !\n文件 %1 无法保存：磁盘空间不足").arg(p));
    EXPECT_FALSE(shell::exportTableFile(grid(false)));
    EXPECT_EQ(read(p), "OLD");

    dialogs().expectSaveFile(p);
    dialogs().expectBox(kTitle, kAsk, 1);
    dialogs().expectBox(kTitle, QStringLiteral("数据导出成功 !"));
    EXPECT_TRUE(shell::exportTableFile(grid()));
    EXPECT_TRUE(read(p).startsWith("<table>"));

    // The success box is the last one shown, so the overwrite question is second from the end.
    const auto& shown = dialogs().shown();
    EXPECT_EQ(shown[shown.size() - 2].buttons, rt::Buttons::YesNo);
    EXPECT_EQ(shown[shown.size() - 2].icon, rt::Icon::Question);
}

TEST_F(ExportFile, AFolderInTheWayCannotBeReplaced)
{
    // The overwrite question comes up for a folder as well. Agreeing does not help: the folder is
    // not removed, and the export stops before the writer runs.
    QDir().mkpath(path("taken.xlsx"));
    dialogs().expectSaveFile(path("taken.xlsx"));
    dialogs().expectBox(kTitle, kAsk, 1);
    dialogs().expectBox(kTitle, QStringLiteral("删除原文件失败, 该文件可能正在被使用 !"));
    EXPECT_FALSE(shell::exportTableFile(grid()));
    EXPECT_TRUE(QFileInfo(path("taken.xlsx")).isDir());
    EXPECT_TRUE(saved.isEmpty());
}

// The grid's own save: a workbook of typed cells, or for Word one HTML table;
// the heading row first, display values.
TEST_F(ExportFile, TheGridIsSavedAsAWorkbookOrForWordAsOneTable)
{
    // type_id has a code table in its values, so a stored 2 is displayed as 计次卡. The header texts
    // supply the heading row.
    rt::DataStore grid;
    ASSERT_EQ(grid.Create(R"json({"table": {"columns": [
        {"name": "card_no", "type": "char(20)"}, {"name": "type_id", "type": "long"},
        {"name": "note", "type": "char(40)"}, {"name": "balance", "type": "money"},
        {"name": "opened", "type": "date"}]},
      "objects": [
        {"type": "text", "name": "card_no_t", "band": "header", "x": "9", "text": "卡号"},
        {"type": "text", "name": "type_id_t", "band": "header", "x": "300", "text": "卡类"},
        {"type": "text", "name": "note_t", "band": "header", "x": "600", "text": "备注"},
        {"type": "text", "name": "balance_t", "band": "header", "x": "900", "text": "余额"},
        {"type": "text", "name": "opened_t", "band": "header", "x": "1200", "text": "开卡日期"},
        {"type": "column", "name": "card_no", "band": "detail", "x": "9"},
        {"type": "column", "name": "type_id", "band": "detail", "x": "300", "edit.style": "ddlb",
         "values": "储值卡\t1/计次卡\t2/"},
        {"type": "column", "name": "note", "band": "detail", "x": "600"},
        {"type": "column", "name": "balance", "band": "detail", "x": "900"},
        {"type": "column", "name": "opened", "band": "detail", "x": "1200"}]})json"),
              1);
    shell::registerCommonServices(rt::classes());
    // Fits only names that are accepted without a notice, as it scripts just the save dialog and
    // the success box.
    auto exportFile = [this, &grid](const QString& file) {
        dialogs().expectSaveFile(file);
        dialogs().expectBox(kTitle, QStringLiteral("数据导出成功 !"));
        return rt::classes().call("gf_export_data4", {QVariant::fromValue<QObject*>(&grid)}).toBool();
    };
    // The card numbers have leading zeros or 20 digits, which a numeric cell would lose, and the
    // notes start with an equals sign as a formula would. Amounts are in fen: 123450 is 1234.50
    // yuan.
    const struct {
        const char* card;
        const char* note;
        qint64 fen;
    } rows[] = {
        {"00012345678901234", "=1+2", 123450},
        {"12345678901234567890", "=HYPERLINK(\"http://x\",\"<b>&amp;</b>\")", -5},
    };
    for (const auto& r : rows) {
        const long row = grid.InsertRow(0);
        grid.SetItem(row, "card_no", QString::fromUtf8(r.card));
        grid.SetItem(row, "type_id", 2);
        grid.SetItem(row, "note", QString::fromUtf8(r.note));
        grid.SetItem(row, "balance", rt::Money::fromFen(r.fen));
        grid.SetItem(row, "opened", QDate(2026, 1, 5));
    }

    ASSERT_TRUE(exportFile(path("cards")));
    const auto zip = testing_support::unzip(read(path("cards.xlsx")));
    const auto cells = testing_support::workbookCells(zip);
    ASSERT_FALSE(cells.empty());
    // Nothing the program would evaluate, in any cell.
    EXPECT_FALSE(zip.at("xl/worksheets/sheet1.xml").contains("<f>"));
    EXPECT_FALSE(zip.at("xl/worksheets/sheet1.xml").contains("<f "));
    // Row 1 is the heading, so the data begin at row 2. E2 holds the date as a day number, 46027
    // for 5 January 2026, and only its format makes it look like a date. D3 comes from -5 fen.
    const struct {
        const char* ref;
        bool isString;
        QString text;
        QString format;
    } want[] = {
        {"A1", true, "卡号", ""},
        {"E1", true, "开卡日期", ""},
        {"A2", true, "00012345678901234", ""},
        {"B2", true, "计次卡", ""},
        {"C2", true, "=1+2", ""},
        {"D2", false, "1234.5", "0.00"},
        {"E2", false, "46027", "yyyy-mm-dd"},
        {"A3", true, "12345678901234567890", ""},
        {"C3", true, rows[1].note, ""},
        {"D3", false, "-0.05", "0.00"},
    };
    for (const auto& w : want) {
        SCOPED_TRACE(w.ref);
        ASSERT_TRUE(cells.count(w.ref));
        const auto& c = cells.at(w.ref);
        EXPECT_EQ(c.isString, w.isString);
        // Numbers are compared by value, so 1234.5 and 1234.50 would count as equal; texts have to
        // match exactly.
        if (w.isString) {
            EXPECT_EQ(c.text, w.text);
        } else
            EXPECT_DOUBLE_EQ(c.text.toDouble(), w.text.toDouble());
        EXPECT_EQ(c.format, w.format);
    }

    // An ".xls" name is said, as every save says an ending it does not
    // write, and the workbook gets its own ending.
    dialogs().expectSaveFile(path("book.xls"));
    // Unlike the .pdf case no cancel is scripted here, so the export goes on after the notice.
    dialogs().expectBox(kTitle, QStringLiteral("不能保存为 .xls 文件，将保存为 Excel 工作簿：") + path("book.xlsx"));
    dialogs().expectBox(kTitle, QStringLiteral("数据导出成功 !"));
    ASSERT_TRUE(rt::classes().call("gf_export_data4", {QVariant::fromValue<QObject*>(&grid)}).toBool());
    // A workbook is a ZIP archive, and those begin with "PK".
    EXPECT_EQ(read(path("book.xlsx")).left(2), "PK");
    EXPECT_FALSE(QFileInfo::exists(path("book.xls")));

    // Word gets the HTML table, its texts escaped as HTML.
    ASSERT_TRUE(exportFile(path("cards.doc")));
    const QString html = QString::fromUtf8(read(path("cards.doc")));
    EXPECT_EQ(html.count("<table"), 1);
    // Text cells in the text number format: Word and spreadsheets keep them as they stand.
    const QString text = QStringLiteral(" sdnum=\"2052;0;@\" style=\"mso-number-format:\\@\">");
    EXPECT_TRUE(html.contains("<th" + text + "卡号</th><th" + text + "卡类</th>"));
    EXPECT_TRUE(html.contains("<td" + text + "00012345678901234</td><td" + text + "计次卡</td><td" + text + "=1+2</td>"));
    // The ampersand of an entity already in the note is escaped too, so Word shows the characters
    // as they were entered and not a decoded ampersand.
    EXPECT_TRUE(html.contains("=HYPERLINK(&quot;http://x&quot;,&quot;&lt;b&gt;&amp;amp;&lt;/b&gt;&quot;)"));
    EXPECT_FALSE(html.contains("<b>"));
}

} // namespace
