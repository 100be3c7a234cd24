#include "runtime/dw/datastore.h"
#include "runtime/dw/saveas.h"
#include "runtime/progress.h"
#include "runtime/core/transaction.h"
#include "support/child.h"
#include "support/testenv.h"
#include "support/zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <map>

using testing_support::AppTest;
using testing_support::unzip;

namespace {

// Drawing order differs from x order; visits and note are not drawn, secret
// is hidden, bonus is a computed field between the columns, total lives in
// the summary band.
const char* kExport = R"json({
  "name": "d_export",
  "datawindow": {"processing": "grid"},
  "table": {"columns": [
    {"name": "card_no", "type": "char(10)"},
    {"name": "name", "type": "char(20)"},
    {"name": "type_id", "type": "long"},
    {"name": "balance", "type": "money"},
    {"name": "opened", "type": "date"},
    {"name": "visits", "type": "long"},
    {"name": "note", "type": "char(40)"},
    {"name": "secret", "type": "char(10)"}
  ]},
  "objects": [
    {"type": "text", "name": "card_no_t", "band": "header", "x": "9", "text": "卡号"},
    {"type": "text", "name": "name_t", "band": "header", "x": "100", "text": "姓名"},
    {"type": "text", "name": "bonus_t", "band": "header", "x": "200", "text": "积分"},
    {"type": "text", "name": "balance_t", "band": "header", "x": "400", "text": "余额<元>"},
    {"type": "text", "name": "opened_t", "band": "header", "x": "500", "text": "开卡日期"},
    {"type": "column", "name": "balance", "band": "detail", "x": "400", "format": "#,##0.00"},
    {"type": "column", "name": "opened", "band": "detail", "x": "500", "format": "yyyy年mm月dd日"},
    {"type": "column", "name": "type_id", "band": "detail", "x": "300", "edit.style": "ddlb",
     "values": "储值卡\t1/计次卡\t2/"},
    {"type": "column", "name": "card_no", "band": "detail", "x": "9"},
    {"type": "compute", "name": "bonus", "band": "detail", "x": "200", "expression": "visits * 10"},
    {"type": "column", "name": "name", "band": "detail", "x": "100"},
    {"type": "column", "name": "secret", "band": "detail", "x": "50", "visible": "0"},
    {"type": "compute", "name": "total", "band": "summary", "x": "400", "expression": "sum(balance for all)"}
  ]
})json";

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QStringList listing(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// ---- the cells of the first worksheet as a spreadsheet program sees them

struct Cell {
    QVariant value; // QString or double
    QString format; // number format code, "" for General
    bool bold = false;
};

// The support reader's cells, with numbers as numbers.
std::map<QString, Cell> readCells(const std::map<QString, QByteArray>& zip)
{
    std::map<QString, Cell> cells;
    for (const auto& [ref, w] : testing_support::workbookCells(zip))
        cells[ref] = Cell{w.isString ? QVariant(w.text) : QVariant(w.text.toDouble()), w.format, w.bold};
    return cells;
}

class SaveAsTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_EQ(ds.Create(kExport), 1);
        ds.InsertRow(0);
        ds.SetItem(1, "card_no", "A01");
        ds.SetItem(1, "name", "张三");
        ds.SetItem(1, "type_id", 1);
        ds.SetItem(1, "balance", rt::Money::fromFen(123450));
        ds.SetItem(1, "opened", QDate(2026, 1, 5));
        ds.SetItem(1, "visits", 7);
        ds.SetItem(1, "note", "不写出");
        ds.SetItem(1, "secret", "隐藏");
        ds.InsertRow(0);
        ds.SetItem(2, "card_no", "A,\"2\"");
        ds.SetItem(2, "name", "李\t四\r\n<&>");
        ds.SetItem(2, "type_id", 2);
        ds.SetItem(2, "balance", rt::Money::fromFen(-5));
        ds.SetItemNull(2, "opened");
        ds.SetItemNull(2, "visits");
    }
    rt::DataStore ds;
};

} // namespace

// The text number format on an HTML table's text cells.
const QString kText = QStringLiteral(" sdnum=\"2052;0;@\" style=\"mso-number-format:\\@\"");
// Money's format on an HTML table's money cells.
const QString kMoney = QStringLiteral(" sdnum=\"2052;0;0.00\" style=\"mso-number-format:0\\.00\"");
// A day's and a moment's on its date cells.
const QString kDate = QStringLiteral(" sdnum=\"2052;0;YYYY-MM-DD\" style=\"mso-number-format:yyyy\\-mm\\-dd\"");
const QString kMoment = QStringLiteral(" sdnum=\"2052;0;YYYY-MM-DD HH:MM:SS\" "
                                       "style=\"mso-number-format:yyyy\\-mm\\-dd\\ hh\\:mm\\:ss\"");

TEST_F(SaveAsTest, TextFormatsWriteDisplayOrderAndEscapeValues)
{
    const QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n"
                                        "<table border=\"1\">\n");
    const struct {
        rt::SaveAsType type;
        QByteArray prefix;
        QString heading, body, suffix;
    } cases[] = {
        {rt::SaveAsType::Text, "", "卡号\t姓名\t积分\ttype_id\t余额<元>\t开卡日期\n",
         "A01\t张三\t70\t储值卡\t1234.50\t2026-01-05\n"
         "A,\"2\"\t李 四 <&>\t\t计次卡\t-0.05\t\n",
         ""},
        {rt::SaveAsType::CSV, "\xEF\xBB\xBF", "卡号,姓名,积分,type_id,余额<元>,开卡日期\r\n",
         "A01,张三,70,储值卡,1234.50,2026-01-05\r\n"
         "\"A,\"\"2\"\"\",\"李\t四\r\n<&>\",,计次卡,-0.05,\r\n",
         ""},
        {rt::SaveAsType::HTMLTable, "",
         html
             + QString("<tr><th#>卡号</th><th#>姓名</th><th#>积分</th><th#>type_id</th>"
                       "<th#>余额&lt;元&gt;</th><th#>开卡日期</th></tr>\n")
                   .replace("#", kText),
         QString("<tr><td#>A01</td><td#>张三</td><td>70</td><td#>储值卡</td><td$>1234.50</td><td%>2026-01-05</td></tr>\n"
                 "<tr><td#>A,&quot;2&quot;</td><td#>李\t四\r\n&lt;&amp;&gt;</td><td></td><td#>计次卡</td><td$>-0.05</td>"
                 "<td></td></tr>\n")
             .replace("#", kText)
             .replace("$", kMoney)
             .replace("%", kDate),
         "</table>\n</body>\n</html>\n"},
    };
    for (const auto& c : cases) {
        for (const bool headings : {true, false}) {
            SCOPED_TRACE(testing::Message() << int(c.type) << " headings " << headings);
            ASSERT_EQ(ds.SaveAs("out.txt", c.type, headings), 1);
            QString expected = c.heading + c.body + c.suffix;
            if (!headings && c.type == rt::SaveAsType::HTMLTable)
                expected = html + c.body + c.suffix;
            else if (!headings)
                expected = c.body;
            EXPECT_EQ(QString::fromUtf8(readAll(path("out.txt"))), QString::fromUtf8(c.prefix + expected.toUtf8()));
        }
    }
}

TEST_F(SaveAsTest, WithoutDrawnColumnsEveryColumnInDefinitionOrderThenComputedFields)
{
    rt::DataStore plain;
    ASSERT_EQ(plain.Create(R"json({"name": "d_plain",
      "table": {"columns": [{"name": "a", "type": "char(5)"}, {"name": "b", "type": "long"}]},
      "objects": [
        {"type": "text", "name": "a_t", "band": "header", "text": "甲"},
        {"type": "compute", "name": "c", "band": "detail", "x": "0", "expression": "b + 1"}
      ]})json"),
              1);
    plain.InsertRow(0);
    plain.SetItem(1, "a", "x");
    plain.SetItem(1, "b", 1);
    ASSERT_EQ(plain.SaveAs("plain.txt", rt::SaveAsType::Text, true), 1);
    EXPECT_EQ(readAll(path("plain.txt")), QString("甲\tb\tc\nx\t1\t2\n").toUtf8());
}

TEST_F(SaveAsTest, WorkbookHoldsTypedCellsAndBoldHeadings)
{
    ASSERT_EQ(ds.SaveAs("out.xlsx", rt::SaveAsType::XLSX, true), 1);
    const auto zip = unzip(readAll(path("out.xlsx")));
    ASSERT_TRUE(zip.count("xl/worksheets/sheet1.xml") && zip.count("xl/sharedStrings.xml") && zip.count("xl/styles.xml"));
    const auto cells = readCells(zip);

    const struct {
        const char* ref;
        QVariant value;
        QString format;
        bool bold;
    } want[] = {
        {"A1", "卡号", "", true},     {"B1", "姓名", "", true},           {"C1", "积分", "", true},
        {"D1", "type_id", "", true},  {"E1", "余额<元>", "", true},       {"F1", "开卡日期", "", true},
        {"A2", "A01", "", false},     {"B2", "张三", "", false},          {"C2", 70.0, "", false},
        {"D2", "储值卡", "", false},  {"E2", 1234.5, "0.00", false},      {"F2", 46027.0, "yyyy-mm-dd", false},
        {"A3", "A,\"2\"", "", false}, {"B3", "李\t四\r\n<&>", "", false}, {"D3", "计次卡", "", false},
        {"E3", -0.05, "0.00", false},
    };
    for (const auto& w : want) {
        SCOPED_TRACE(w.ref);
        ASSERT_TRUE(cells.count(w.ref));
        const Cell& c = cells.at(w.ref);
        EXPECT_EQ(c.value.typeId(), w.value.typeId());
        EXPECT_EQ(c.value, w.value);
        EXPECT_EQ(c.format, w.format);
        EXPECT_EQ(c.bold, w.bold);
    }
    // Null items and undrawn columns leave no cell.
    EXPECT_EQ(cells.size(), std::size(want));

    ASSERT_EQ(ds.SaveAs("out.xlsx", rt::SaveAsType::XLSX, false), 1);
    const auto bare = readCells(unzip(readAll(path("out.xlsx"))));
    ASSERT_TRUE(bare.count("A1"));
    EXPECT_EQ(bare.at("A1").value, QVariant("A01"));
    EXPECT_FALSE(bare.at("A1").bold);
}

TEST_F(SaveAsTest, OverwriteReplacesTheWholeFile)
{
    const QByteArray junk(200000, 'J');
    for (auto type : {rt::SaveAsType::Text, rt::SaveAsType::CSV, rt::SaveAsType::HTMLTable, rt::SaveAsType::XLSX}) {
        SCOPED_TRACE(int(type));
        ASSERT_EQ(ds.SaveAs("fresh.out", type, true), 1);
        ASSERT_TRUE(writeAll(path("old.out"), junk));
        const QStringList before = listing(dir());
        ASSERT_EQ(ds.SaveAs("old.out", type, true), 1);
        const QByteArray now = readAll(path("old.out"));
        EXPECT_FALSE(now.contains("JJJJ"));
        if (type == rt::SaveAsType::XLSX) {
            EXPECT_FALSE(unzip(now).empty());
        } else
            EXPECT_EQ(now, readAll(path("fresh.out")));
        EXPECT_EQ(listing(dir()), before); // no temporary file left behind
    }
}

TEST_F(SaveAsTest, AFullDiskKeepsTheOldFile)
{
    for (auto type : {rt::SaveAsType::Text, rt::SaveAsType::CSV, rt::SaveAsType::HTMLTable, rt::SaveAsType::XLSX}) {
        SCOPED_TRACE(int(type));
        ASSERT_TRUE(writeAll(path("old.out"), "old"));
        const QStringList before = listing(dir());
        // A file size limit in a child process plays the full disk.
        EXPECT_EQ(testing_support::runInChild(
                      [&] {
                          if (ds.SaveAs("old.out", type, true) != -1) return 1;
                          // Said in the same words whatever the format.
                          return rt::lastSaveAsFailure().why == QStringLiteral("磁盘空间不足") ? 0 : 2;
                      },
                      64),
                  0);
        EXPECT_EQ(readAll(path("old.out")), "old");
        EXPECT_EQ(listing(dir()), before);
    }
}

TEST_F(SaveAsTest, FailedWritesLeaveTheFolderAsItWas)
{
    ASSERT_TRUE(writeAll(path("plainfile"), "x"));
    ASSERT_TRUE(QDir().mkpath(path("busy")));
    ASSERT_TRUE(writeAll(path("busy/inside"), "keep"));
    const QStringList before = listing(dir());
    for (auto type : {rt::SaveAsType::Text, rt::SaveAsType::CSV, rt::SaveAsType::HTMLTable, rt::SaveAsType::XLSX}) {
        SCOPED_TRACE(int(type));
        EXPECT_EQ(ds.SaveAs("nosuch/out.x", type, true), -1);
        EXPECT_EQ(ds.SaveAs("plainfile/out.x", type, true), -1);
        EXPECT_EQ(ds.SaveAs("busy", type, true), -1); // a folder is not replaced
        EXPECT_EQ(ds.SaveAs("", type, true), -1);
        EXPECT_EQ(listing(dir()), before);
        EXPECT_EQ(listing(path("busy")), QStringList{"inside"});
    }

    // The workbook library refuses a string longer than a cell holds: the old file stays.
    ASSERT_TRUE(writeAll(path("old.xlsx"), "old content"));
    const QStringList withOld = listing(dir());
    ds.SetItem(1, "name", QString(40000, QLatin1Char('x')));
    EXPECT_EQ(ds.SaveAs("old.xlsx", rt::SaveAsType::XLSX, true), -1);
    EXPECT_EQ(readAll(path("old.xlsx")), "old content");
    EXPECT_EQ(listing(dir()), withOld);
}

TEST_F(SaveAsTest, ReadOnlyTargetsStayAsTheyAre)
{
    ASSERT_TRUE(writeAll(path("kept.out"), "old"));
    ASSERT_TRUE(QFile::setPermissions(path("kept.out"), QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup));
    const QStringList before = listing(dir());
    for (auto type : {rt::SaveAsType::Text, rt::SaveAsType::CSV, rt::SaveAsType::HTMLTable, rt::SaveAsType::XLSX}) {
        SCOPED_TRACE(int(type));
        EXPECT_EQ(ds.SaveAs("kept.out", type, true), -1);
        EXPECT_EQ(readAll(path("kept.out")), "old");
        EXPECT_EQ(listing(dir()), before);
    }
}

// Text that a spreadsheet would evaluate or read as a number: a formula,
// what Excel takes for one, card numbers with leading zeros or of 17 digits.
void setFormulaLikeText(rt::DataStore& ds)
{
    ds.SetItem(1, "name", "=1+2");
    ds.SetItem(1, "card_no", "@SUM(A1)");
    ds.SetItem(2, "card_no", "+86 10");
    ds.SetItem(2, "name", "-x");
    ds.InsertRow(0);
    ds.SetItem(3, "card_no", "00123");
    ds.SetItem(3, "name", "=HYPERLINK(\"http://x\",\"看\")");
    ds.InsertRow(0);
    ds.SetItem(4, "card_no", "12345678901234567");
    ds.SetItem(4, "name", "3号柜");
    // What a spreadsheet's detection of special numbers would make a date,
    // a time or a truth value.
    ds.InsertRow(0);
    ds.SetItem(5, "card_no", "1/2");
    ds.SetItem(5, "name", "TRUE");
    ds.InsertRow(0);
    ds.SetItem(6, "card_no", "2026-01-02");
    ds.SetItem(6, "name", "12:30");
}

TEST_F(SaveAsTest, FormulaLikeTextStaysText)
{
    setFormulaLikeText(ds);
    // Plain text holds the values as the grid shows them.
    const QString shown = "@SUM(A1)|=1+2|70|储值卡|1234.50|2026-01-05\n"
                          "+86 10|-x||计次卡|-0.05|\n"
                          "00123|=HYPERLINK(\"http://x\",\"看\")||||\n"
                          "12345678901234567|3号柜||||\n"
                          "1/2|TRUE||||\n"
                          "2026-01-02|12:30||||\n";
    ASSERT_EQ(ds.SaveAs("out.txt", rt::SaveAsType::Text, false), 1);
    EXPECT_EQ(readAll(path("out.txt")), QString(shown).replace('|', '\t').toUtf8());
    // A CSV goes straight into a spreadsheet: such text is written as a
    // formula giving the text itself; numbers, negative ones too, and text a
    // spreadsheet keeps as it is stay as they are.
    const QString rows = "=\"@SUM(A1)\"|=\"=1+2\"|70|储值卡|1234.50|2026-01-05\n"
                         "=\"+86 10\"|=\"-x\"||计次卡|-0.05|\n"
                         "=\"00123\"|=\"=HYPERLINK(\"\"http://x\"\",\"\"看\"\")\"||||\n"
                         "=\"12345678901234567\"|3号柜||||\n"
                         "=\"1/2\"|=\"TRUE\"||||\n"
                         "=\"2026-01-02\"|=\"12:30\"||||\n";
    ASSERT_EQ(ds.SaveAs("out.csv", rt::SaveAsType::CSV, false), 1);
    QString csv;
    for (const QString& line : rows.split('\n', Qt::SkipEmptyParts)) {
        QStringList fields;
        for (QString f : line.split('|'))
            fields << (f.contains('"') || f.contains(',') ? "\"" + f.replace("\"", "\"\"") + "\"" : f);
        csv += fields.join(',') + "\r\n";
    }
    EXPECT_EQ(readAll(path("out.csv")), "\xEF\xBB\xBF" + csv.toUtf8());

    // An HTML table marks its text cells as text.
    ASSERT_EQ(ds.SaveAs("out.htm", rt::SaveAsType::HTMLTable, false), 1);
    const QString htm = QString::fromUtf8(readAll(path("out.htm")));
    EXPECT_TRUE(
        htm.contains("<tr><td" + kText + ">00123</td><td" + kText + ">=HYPERLINK(&quot;http://x&quot;,&quot;看&quot;)</td>"))
        << htm.toStdString();

    // A workbook keeps such text in string cells, which are never formulas.
    ASSERT_EQ(ds.SaveAs("out.xlsx", rt::SaveAsType::XLSX, false), 1);
    const auto zip = unzip(readAll(path("out.xlsx")));
    const auto cells = readCells(zip);
    EXPECT_EQ(cells.at("A1").value, QVariant("@SUM(A1)"));
    EXPECT_EQ(cells.at("B1").value, QVariant("=1+2"));
    EXPECT_EQ(cells.at("A3").value, QVariant("00123"));
    EXPECT_FALSE(zip.at("xl/worksheets/sheet1.xml").contains("<f>"));
}

// What a spreadsheet's detection of special numbers still makes a number
// or a date of is guarded as well; text it keeps as it is stays plain.
TEST_F(SaveAsTest, CsvGuardsWhatSpecialNumberDetectionConverts)
{
    const struct {
        const char* text;
        bool guarded;
    } cases[] = {
        {"(123)", true}, // a negative number
        {"(1234.50)", true},
        {"5-", true},                                 // a negative number, sign behind
        {"3月4日", true},                             // a date
        {"2026年3月4日", true},                       // a date
        {"2026年3月", true},                          // a month
        {"１２３", true},                             // full-width digits: a number
        {"１２３４５６７８９０１２３４５６７", true}, // a card number in full-width digits
        {"（１２３）", true},                         // full-width brackets
        {"－５", true},                               // full-width minus
        {"３月４日", true},
        {"3号柜", false},
        {"5-3号", false},
        {"(备注)", false},
        {"月卡", false},
        {"3月卡", false},
        {"Ａ座", false},
    };
    ds.Reset();
    for (const auto& c : cases) ds.SetItem(ds.InsertRow(0), "name", QString::fromUtf8(c.text));
    ASSERT_EQ(ds.SaveAs("guard.csv", rt::SaveAsType::CSV, false), 1);
    const QStringList lines = QString::fromUtf8(readAll(path("guard.csv")).mid(3)).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), qsizetype(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QString text = QString::fromUtf8(cases[i].text);
        const QString name = lines[qsizetype(i)].section(',', 1, 1);
        EXPECT_EQ(name, cases[i].guarded ? "\"=\"\"" + text + "\"\"\"" : text) << cases[i].text;
    }
}

// What LibreOffice's own import shows of each text format: the grid's text,
// nothing evaluated, no number made of a card number, no quote shown.
// LibreOffice is large and not needed to build: skipped where it is absent,
// and where it breaks down twice (a crash, as on a loaded machine, or no
// end in time), which says nothing of the export; a wrong import fails.
class LibreOfficeImport : public SaveAsTest {
protected:
    // The columns (the first two unless told) as LibreOffice shows them,
    // through its import filter (with the separator and UTF-8 for text) and
    // back to text, are expected.
    void expectShown(const QString& file, rt::SaveAsType type, const QString& filter, const QStringList& expected,
                     const QList<int>& columns = {0, 1}, bool formulaLike = true, rt::DataStore* store = nullptr)
    {
        if (formulaLike) setFormulaLikeText(ds);
        ASSERT_EQ((store ? *store : ds).SaveAs(file, type, false), 1);
        QString crash = convert(file, filter, 1);
        if (!crash.isEmpty()) crash = convert(file, filter, 2);
        if (!crash.isEmpty()) GTEST_SKIP() << "LibreOffice broke down twice, " << crash.toStdString();
        QFile out(path("lo/" + QFileInfo(file).completeBaseName() + ".csv"));
        ASSERT_TRUE(out.open(QIODevice::ReadOnly))
            << "LibreOffice wrote nothing of " << file.toStdString() << ": " << stderrText.toStdString();
        QStringList cells;
        for (const QString& line : QString::fromUtf8(out.readAll()).split('\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split('\t');
            for (int i : columns) {
                if (i >= f.size()) continue;
                QString v = f[i];
                // The export quotes a field with quotes in it.
                if (v.startsWith('"') && v.endsWith('"')) v = v.mid(1, v.size() - 2).replace("\"\"", "\"");
                cells << v;
            }
        }
        EXPECT_EQ(cells, expected);
    }
    // One conversion, in a profile of its own: empty when LibreOffice came to
    // its end, else how it broke down (killed by a signal, its own crash
    // report, no end in four minutes).
    QString convert(const QString& file, const QString& filter, int run)
    {
        QDir(path("lo")).removeRecursively();
        QProcess lo;
        lo.setWorkingDirectory(dir());
        lo.start(soffice,
                 {"--headless", "--norestore",
                  "-env:UserInstallation=file://" + path(QStringLiteral("lo-profile-%1").arg(run)), "--infilter=" + filter,
                  "--convert-to", "csv:Text - txt - csv (StarCalc):9,34,76", "--outdir", path("lo"), path(file)});
        if (!lo.waitForFinished(240000)) {
            lo.kill();
            lo.waitForFinished(5000);
            return QStringLiteral("did not finish in four minutes");
        }
        stderrText = QString::fromLocal8Bit(lo.readAllStandardError()).trimmed();
        if (lo.exitStatus() == QProcess::CrashExit) return QStringLiteral("killed by a signal: ") + stderrText;
        // The shell's way to tell a signal: 128 and its number.
        if (lo.exitCode() > 128 || stderrText.contains(QStringLiteral("Unspecified Application Error"))
            || stderrText.contains(QStringLiteral("Fatal exception")))
            return QStringLiteral("exit code %1: %2").arg(lo.exitCode()).arg(stderrText);
        return {};
    }
    void SetUp() override
    {
        SaveAsTest::SetUp();
        soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty()) GTEST_SKIP() << "LibreOffice is not installed";
    }
    QString soffice;
    QString stderrText;
    const QStringList expected{
        "@SUM(A1)",          "=1+2",  "+86 10", "-x",   "00123",      "=HYPERLINK(\"http://x\",\"看\")",
        "12345678901234567", "3号柜", "1/2",    "TRUE", "2026-01-02", "12:30"};
};

// With the detection of special numbers on, as an operator may have it.
TEST_F(LibreOfficeImport, Csv)
{
    expectShown("grid.csv", rt::SaveAsType::CSV, "Text - txt - csv (StarCalc):44,34,76,1,,2052,false,true", expected);
}

TEST_F(LibreOfficeImport, HtmlTable) { expectShown("grid.htm", rt::SaveAsType::HTMLTable, "HTML (StarCalc)", expected); }

// Money keeps its two decimals and text its spaces.
TEST_F(LibreOfficeImport, HtmlKeepsMoneyFormatAndSpaces)
{
    ds.SetItem(1, "card_no", "  A01  ");
    ds.SetItem(1, "name", "张  三 ");
    ds.SetItem(1, "balance", rt::Money::fromFen(0));
    ds.SetItem(2, "balance", rt::Money::fromFen(5000000000));
    expectShown("money.htm", rt::SaveAsType::HTMLTable, "HTML (StarCalc)",
                {"  A01  ", "张  三 ", "0.00", "A,\"2\"", "李 四 <&>", "50000000.00"}, {0, 1, 4}, false);
}

namespace {

// A report's rows as its query reads them: a visit saved without its time
// (its day alone), a moment whose column shows its day, a code with
// leading zeros and money.
const char* kVisits = R"json({
  "name": "d_export_visits",
  "datawindow": {"processing": "grid"},
  "table": {"select": "SELECT code, visited, booked, paid FROM export_visits ORDER BY code",
    "columns": [
      {"name": "code", "type": "char(10)"},
      {"name": "visited", "type": "datetime"},
      {"name": "booked", "type": "datetime"},
      {"name": "paid", "type": "money"}
  ]},
  "objects": [
    {"type": "text", "name": "code_t", "band": "header", "text": "编号"},
    {"type": "text", "name": "visited_t", "band": "header", "text": "来访时间"},
    {"type": "text", "name": "booked_t", "band": "header", "text": "日期"},
    {"type": "text", "name": "paid_t", "band": "header", "text": "金额"},
    {"type": "column", "name": "code", "band": "detail", "x": "9"},
    {"type": "column", "name": "visited", "band": "detail", "x": "100", "format": "yyyy-mm-dd hh:mm"},
    {"type": "column", "name": "booked", "band": "detail", "x": "200", "format": "yyyy-mm-dd"},
    {"type": "column", "name": "paid", "band": "detail", "x": "300", "format": "#,##0.00"}
  ]
})json";

// The grid of kVisits retrieved over these rows of its table.
long retrieveVisits(rt::DataStore& grid, const char* rows)
{
    rt::Transaction& t = rt::sqlca();
    if (t.exec("CREATE TABLE export_visits (code TEXT, visited TEXT, booked TEXT, paid INTEGER)") != 0
        || t.exec(QStringLiteral("INSERT INTO export_visits VALUES ") + QString::fromUtf8(rows)) != 0
        || grid.Create(kVisits) != 1)
        return -1;
    t.commit();
    grid.SetTransObject(t);
    const long found = grid.Retrieve();
    t.commit();
    return found;
}

class DayExport : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        connectDatabase();
        ASSERT_EQ(retrieveVisits(grid,
                                 "('007', '2026-03-04', '2026-03-05 14:30:00', 123450), "
                                 "('010', '2026-03-04 09:15:00', '2026-03-06 00:00:00', 5)"),
                  2);
    }
    rt::DataStore grid;
};

// Days since the spreadsheet's epoch.
double serial(const QDate& d) { return double(QDate(1899, 12, 30).daysTo(d)); }

} // namespace

// Each type holds what the grid shows: a day as its day, never as a
// midnight nobody booked; codes as text; money with its two decimals.
TEST_F(DayExport, ADayShownAloneIsSavedAsItsDayInEveryType)
{
    ASSERT_EQ(grid.displayText(1, 2), "2026-03-04");
    ASSERT_EQ(grid.displayText(2, 3), "2026-03-06");
    const QString html = QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n</head>\n<body>\n"
                                        "<table border=\"1\">\n");
    const struct {
        rt::SaveAsType type;
        const char* file;
        QString written;
    } cases[] = {
        {rt::SaveAsType::Text, "visits.txt",
         "编号\t来访时间\t日期\t金额\n007\t2026-03-04\t2026-03-05\t1234.50\n010\t2026-03-04 09:15:00\t2026-03-06\t0.05\n"},
        {rt::SaveAsType::CSV, "visits.csv",
         "\xEF\xBB\xBF编号,来访时间,日期,金额\r\n"
         "\"=\"\"007\"\"\",2026-03-04,2026-03-05,1234.50\r\n"
         "\"=\"\"010\"\"\",2026-03-04 09:15:00,2026-03-06,0.05\r\n"},
        {rt::SaveAsType::HTMLTable, "visits.htm",
         html
             + QString("<tr><th#>编号</th><th#>来访时间</th><th#>日期</th><th#>金额</th></tr>\n"
                       "<tr><td#>007</td><td%>2026-03-04</td><td%>2026-03-05</td><td$>1234.50</td></tr>\n"
                       "<tr><td#>010</td><td&>2026-03-04 09:15:00</td><td%>2026-03-06</td><td$>0.05</td></tr>\n")
                   .replace("#", kText)
                   .replace("$", kMoney)
                   .replace("%", kDate)
                   .replace("&", kMoment)
             + "</table>\n</body>\n</html>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(grid.SaveAs(c.file, c.type, true), 1);
        EXPECT_EQ(QString::fromUtf8(readAll(path(c.file))), c.written);
    }

    // A workbook keeps typed cells: the days as dates in a day's format.
    ASSERT_EQ(grid.SaveAs("visits.xlsx", rt::SaveAsType::XLSX, true), 1);
    const auto cells = readCells(unzip(readAll(path("visits.xlsx"))));
    const struct {
        const char* ref;
        QVariant value;
        QString format;
    } want[] = {
        {"A2", "007", ""},
        {"B2", serial(QDate(2026, 3, 4)), "yyyy-mm-dd"},
        {"C2", serial(QDate(2026, 3, 5)), "yyyy-mm-dd"},
        {"D2", 1234.5, "0.00"},
        {"A3", "010", ""},
        {"B3", serial(QDate(2026, 3, 4)) + (9 * 60 + 15) / 1440.0, "yyyy-mm-dd hh:mm:ss"},
        {"C3", serial(QDate(2026, 3, 6)), "yyyy-mm-dd"},
        {"D3", 0.05, "0.00"},
    };
    for (const auto& w : want) {
        SCOPED_TRACE(w.ref);
        ASSERT_TRUE(cells.count(w.ref));
        EXPECT_EQ(cells.at(w.ref).value.typeId(), w.value.typeId());
        if (w.value.typeId() == QMetaType::Double)
            EXPECT_NEAR(cells.at(w.ref).value.toDouble(), w.value.toDouble(), 1e-9);
        else
            EXPECT_EQ(cells.at(w.ref).value, w.value);
        EXPECT_EQ(cells.at(w.ref).format, w.format);
    }
}

TEST(ExportFormats, AFormatShowsATimeOfDayByItsHoursOrSeconds)
{
    const struct {
        const char* format;
        bool showsTime;
    } cases[] = {
        {"", true},
        {"[general]", true},
        {"yyyy-mm-dd hh:mm:ss", true},
        {"yyyy-mm-dd hh:mm", true},
        {"hh:mm", true},
        {"mm:ss", true},
        {"yyyy-mm-dd", false},
        {"yyyy年mm月dd日", false},
        {"mm/dd/yyyy", false},
        {"\"时\" yyyy-mm-dd", false},
        {"[shortdate]", false},
        {"[time]", true},
    };
    for (const auto& c : cases) EXPECT_EQ(rt::formatShowsTimeOfDay(QString::fromUtf8(c.format)), c.showsTime) << c.format;
}

// 另存为 offers first the type that keeps the leading zeros of codes and
// card numbers; a name typed without an ending is saved as that type.
TEST_F(DayExport, SaveAsOffersAWorkbookFirst)
{
    dialogs().expectSaveFile(path("名单"));
    ASSERT_EQ(grid.SaveAs(), 1);
    EXPECT_TRUE(dialogs().offeredFilter().startsWith(QStringLiteral("Excel 工作簿 (*.xlsx);;")))
        << dialogs().offeredFilter().toStdString();
    const auto cells = readCells(unzip(readAll(path("名单.xlsx"))));
    ASSERT_TRUE(cells.count("A2"));
    EXPECT_EQ(cells.at("A2").value, QVariant("007"));
}

// Codes keep their leading zeros and a day shows without a midnight, in
// every type the save offers before plain text.
TEST_F(LibreOfficeImport, CodesAndDaysAsTheGridShowsThem)
{
    connectDatabase();
    rt::DataStore visits;
    ASSERT_EQ(retrieveVisits(visits, "('007', '2026-03-04', '2026-03-05 14:30:00', 123450)"), 1);
    const struct {
        const char* file;
        rt::SaveAsType type;
        const char* filter;
    } cases[] = {
        {"visits.xlsx", rt::SaveAsType::XLSX, "Calc MS Excel 2007 XML"},
        {"visits.csv", rt::SaveAsType::CSV, "Text - txt - csv (StarCalc):44,34,76,1,,2052,false,true"},
        {"visits.htm", rt::SaveAsType::HTMLTable, "HTML (StarCalc)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        expectShown(c.file, c.type, QString::fromLatin1(c.filter), {"007"}, {0}, false, &visits);
        QFile out(path("lo/" + QFileInfo(c.file).completeBaseName() + ".csv"));
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        const QStringList fields = QString::fromUtf8(out.readAll()).trimmed().split('\t');
        ASSERT_GE(fields.size(), 3);
        EXPECT_EQ(fields[0], "007");
        for (int i : {1, 2}) {
            EXPECT_FALSE(fields[i].isEmpty());
            EXPECT_FALSE(fields[i].contains("00:00")) << fields[i].toStdString();
        }
    }
}

TEST_F(SaveAsTest, CancelledExportLeavesTheFolderAsItWas)
{
    ASSERT_TRUE(writeAll(path("old.out"), "old"));
    const QStringList before = listing(dir());
    for (auto type : {rt::SaveAsType::CSV, rt::SaveAsType::XLSX}) {
        for (const char* name : {"old.out", "new.out"}) {
            SCOPED_TRACE(testing::Message() << int(type) << " " << name);
            qint64 steps = 0;
            // Cancelled at the last step: for a workbook, while it is being written.
            const rt::ProgressHook previous = rt::setProgressHook([&](const QString&, qint64 done, qint64 total) {
                ++steps;
                EXPECT_EQ(total, type == rt::SaveAsType::XLSX ? 4 : 2);
                return done + 1 < total;
            });
            EXPECT_EQ(ds.SaveAs(name, type, true), -1);
            rt::setProgressHook(previous);
            EXPECT_GT(steps, 0);
            EXPECT_EQ(readAll(path("old.out")), "old");
            EXPECT_EQ(listing(dir()), before);
        }
    }
}
