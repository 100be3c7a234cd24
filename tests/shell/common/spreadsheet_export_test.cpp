/*
 * Exports grids to a workbook and reads the file back to prove which cells were written. The
 * fixture builds a grid from a JSON definition, points the temporary folder at the test's own and
 * puts a recorder in place of the program that would open the workbook. A test adds rows, runs the
 * export, takes the recorded path and compares the unzipped sheet with the expected cells. The
 * recorder's answer can be turned to failure, which drives the error path.
 */
#include "runtime/dw/datastore.h"
#include "shell/common/spreadsheet_export.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

#include <map>
#include "support/zip.h"

using testing_support::AppTest;

namespace {

// Object list order differs from x order; secret is hidden; asd, the summary
// total and the header texts are never exported; note has no label; the
// computed field's expression holds quotes.
const char* kMembers = R"json({
  "name": "d_members",
  "datawindow": {"processing": "grid"},
  "table": {"columns": [
    {"name": "card_no", "type": "char(10)"},
    {"name": "type_id", "type": "long"},
    {"name": "balance", "type": "money"},
    {"name": "secret", "type": "char(10)"},
    {"name": "note", "type": "char(20)"},
    {"name": "asd", "type": "char(10)"}
  ]},
  "objects": [
    {"type": "text", "name": "card_no_t", "band": "header", "x": "9", "text": "卡号"},
    {"type": "text", "name": "type_id_t", "band": "header", "x": "300", "text": "卡类"},
    {"type": "text", "name": "balance_t", "band": "header", "x": "600", "text": "余额"},
    {"type": "text", "name": "secret_t", "band": "header", "x": "50", "text": "密码"},
    {"type": "text", "name": "label_t", "band": "header", "x": "700", "text": "称呼"},
    {"type": "column", "name": "balance", "band": "detail", "x": "600", "format": "#,##0.00"},
    {"type": "column", "name": "card_no", "band": "detail", "x": "9"},
    {"type": "column", "name": "type_id", "band": "detail", "x": "300", "edit.style": "ddlb",
     "values": "储值卡\t1/计次卡\t2/"},
    {"type": "column", "name": "secret", "band": "detail", "x": "50", "visible": "0"},
    {"type": "compute", "name": "label", "band": "detail", "x": "700", "expression": "card_no + '号'"},
    {"type": "column", "name": "note", "band": "detail", "x": "800"},
    {"type": "column", "name": "asd", "band": "detail", "x": "900"},
    {"type": "text", "name": "hint", "band": "detail", "x": "950", "text": "备注"},
    {"type": "compute", "name": "total", "band": "summary", "x": "600", "expression": "sum(balance for all)"}
  ]
})json";

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One entry of a zip archive; empty when missing.
QByteArray zipEntry(const QByteArray& z, const QString& wanted)
{
    const auto entries = testing_support::unzip(z);
    const auto it = entries.find(wanted);
    return it == entries.end() ? QByteArray() : it->second;
}

// The first sheet's cells by reference ("A1"): shared strings as text,
// numbers prefixed with '#' so a number never passes for a text.
std::map<QString, QString> sheetCells(const QString& file)
{
    const QByteArray z = readAll(file);
    // Kept in file order, because a text cell holds only an index into this list. One entry is
    // added per t element, so the indexes match as long as no shared string is split into several
    // runs.
    QStringList shared;
    QXmlStreamReader s(zipEntry(z, "xl/sharedStrings.xml"));
    while (!s.atEnd()) {
        s.readNext();
        if (s.isStartElement() && s.name() == QLatin1String("t")) shared << s.readElementText();
    }
    std::map<QString, QString> cells;
    QXmlStreamReader x(zipEntry(z, "xl/worksheets/sheet1.xml"));
    QString ref, type;
    // A c element starts before the v inside it, so ref and type still belong to the right cell
    // when the value is read. A cell without a v leaves no entry in the map.
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement()) continue;
        if (x.name() == QLatin1String("c")) {
            ref = x.attributes().value("r").toString();
            type = x.attributes().value("t").toString();
        } else if (x.name() == QLatin1String("v")) {
            const QString v = x.readElementText();
            cells[ref] = type == QLatin1String("s") ? shared.value(v.toInt()) : QLatin1Char('#') + v;
        }
    }
    return cells;
}

class SpreadsheetExport : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // The workbook goes to the temporary folder: this test's folder.
        oldTmp_ = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(dir()));
        // opens is read at the time of the call, so a test may change it after the set-up. The
        // lambda holds this, so TearDown must put the old opener back before the fixture dies.
        old_ = shell::setSpreadsheetOpener([this](const QString& f) {
            opened << f;
            return opens;
        });
        ASSERT_EQ(grid.Create(kMembers), 1);
    }
    void TearDown() override
    {
        shell::setSpreadsheetOpener(old_);
        qputenv("TMPDIR", oldTmp_);
        AppTest::TearDown();
    }
    // balance must be a readable amount, as the parse result is dereferenced at once. A null note
    // leaves that column unset, and the sheet then has no cell for it.
    void addRow(const char* card, int type, const char* balance, const char* note)
    {
        const long r = grid.InsertRow(0);
        grid.SetItem(r, "card_no", card);
        grid.SetItem(r, "type_id", type);
        grid.SetItem(r, "balance", *rt::Money::parse(QString::fromLatin1(balance)));
        grid.SetItem(r, "secret", "x");
        if (note) grid.SetItem(r, "note", QString::fromUtf8(note));
        grid.SetItem(r, "asd", "never");
    }
    rt::DataStore grid;
    QStringList opened;
    bool opens = true;

private:
    shell::SpreadsheetOpener old_;
    QByteArray oldTmp_;
};

TEST_F(SpreadsheetExport, WritesWhatTheGridShowsInObjectListOrder)
{
    addRow("007", 2, "1234.50", "VIP");
    addRow("A02", 1, "0", nullptr);
    ASSERT_EQ(shell::f_outputtoexcel(grid), 1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(".xlsx"));

    // Columns follow the detail objects as listed, so balance comes first although its x is 600.
    // The hidden secret is written too, in column D. Code 2 appears as its list text, and F3 is
    // absent because the second row has no note. The maps must be equal, so an extra cell for asd,
    // hint or total would fail as well.
    const std::map<QString, QString> expected = {
        {"A1", "余额"},    {"B1", "卡号"}, {"C1", "卡类"},   {"D1", "密码"}, {"E1", "称呼"},  {"F1", "!"},
        {"A2", "#1234.5"}, {"B2", "007"},  {"C2", "计次卡"}, {"D2", "x"},    {"E2", "007号"}, {"F2", "VIP"},
        {"A3", "#0"},      {"B3", "A02"},  {"C3", "储值卡"}, {"D3", "x"},    {"E3", "A02号"},
    };
    EXPECT_EQ(sheetCells(opened[0]), expected);
}

TEST_F(SpreadsheetExport, EmptyGridsGiveHeadingsOrNothing)
{
    ASSERT_EQ(shell::f_outputtoexcel(grid), 1);
    // Without rows the six headings A1 to F1 are still written.
    EXPECT_EQ(sheetCells(opened.last()).size(), 6u);
    EXPECT_EQ(sheetCells(opened.last()).at("F1"), "!");

    // The only object stands in the header band, so even with a row there is neither a heading nor
    // a value.
    rt::DataStore bare;
    ASSERT_EQ(bare.Create(R"json({"table": {"columns": [{"name": "a", "type": "char(5)"}]},
        "objects": [{"type": "column", "name": "a", "band": "header"}]})json"),
              1);
    bare.SetItem(bare.InsertRow(0), "a", "x");
    ASSERT_EQ(shell::f_outputtoexcel(bare), 1);
    EXPECT_TRUE(sheetCells(opened.last()).empty());
}

TEST_F(SpreadsheetExport, NoProgramToShowItIsReported)
{
    addRow("A01", 1, "5", nullptr);
    // The recorder notes the path before it answers, so opened still names the file and its
    // deletion can be checked.
    opens = false;
    dialogs().expectBox("OLE错误", "OLE无法连接!错误号：-2");
    EXPECT_EQ(shell::f_outputtoexcel(grid), 0);
    EXPECT_EQ(dialogs().shown().back().icon, rt::Icon::Information);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_FALSE(QFile::exists(opened[0])); // nothing left behind
}

} // namespace
