#include "runtime/dw/datastore.h"
#include "runtime/files.h"
#include "runtime/object.h"
#include "shell/common/export_file.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace shell {
void registerCommonServices(rt::ClassRegistry& registry);
}

using testing_support::AppTest;

namespace {

const QString kTitle = QStringLiteral("提示信息");
const QString kAsk = QStringLiteral("原文件已经存在, 是否覆盖 ?");

class ExportFile : public AppTest {
protected:
    // Stands for the grid's save as an HTML table: writes the new file whole, or not at all.
    std::function<bool(const QString&)> grid(bool works = true)
    {
        return [this, works](const QString& p) {
            saved << p;
            return works && rt::writeFileAtomic(p, "<table><tr><th>卡号</th></tr></table>");
        };
    }
    static QByteArray read(const QString& p)
    {
        QFile f(p);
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
    EXPECT_EQ(saved, QStringList{path("members.doc")});   // a document name gets the same table

    dialogs().expectSaveFile(path("plain"));
    dialogs().expectBox(kTitle, QStringLiteral("数据导出成功 !"));
    ASSERT_TRUE(shell::exportTableFile(grid()));
    EXPECT_EQ(saved.last(), path("plain.xls"));   // no extension: the spreadsheet's
    EXPECT_EQ(dialogs().shown().back().icon, rt::Icon::Exclamation);
}

TEST_F(ExportFile, CancelAsksNothing)
{
    dialogs().expectSaveFile(QString());
    EXPECT_FALSE(shell::exportTableFile(grid()));
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(ExportFile, AnExistingFileIsKeptUnlessReplacedByTheNewOne)
{
    const QString p = path("report.xls");
    existing(p, "OLD");

    dialogs().expectSaveFile(p);
    dialogs().expectBox(kTitle, kAsk, 2);
    EXPECT_FALSE(shell::exportTableFile(grid()));
    EXPECT_EQ(read(p), "OLD");
    EXPECT_TRUE(saved.isEmpty());

    // The write fails after the operator agreed: the old file is still there.
    dialogs().expectSaveFile(p);
    dialogs().expectBox(kTitle, kAsk, 1);
    dialogs().expectBox(kTitle, QStringLiteral("导出数据出错. 不能写入文件 !"));
    EXPECT_FALSE(shell::exportTableFile(grid(false)));
    EXPECT_EQ(read(p), "OLD");

    dialogs().expectSaveFile(p);
    dialogs().expectBox(kTitle, kAsk, 1);
    dialogs().expectBox(kTitle, QStringLiteral("数据导出成功 !"));
    EXPECT_TRUE(shell::exportTableFile(grid()));
    EXPECT_TRUE(read(p).startsWith("<table>"));

    const auto& shown = dialogs().shown();
    EXPECT_EQ(shown[shown.size() - 2].buttons, rt::Buttons::YesNo);
    EXPECT_EQ(shown[shown.size() - 2].icon, rt::Icon::Question);
}

TEST_F(ExportFile, AFolderInTheWayCannotBeReplaced)
{
    QDir().mkpath(path("taken.xls"));
    dialogs().expectSaveFile(path("taken.xls"));
    dialogs().expectBox(kTitle, kAsk, 1);
    dialogs().expectBox(kTitle, QStringLiteral("删除原文件失败, 该文件可能正在被使用 !"));
    EXPECT_FALSE(shell::exportTableFile(grid()));
    EXPECT_TRUE(QFileInfo(path("taken.xls")).isDir());
    EXPECT_TRUE(saved.isEmpty());
}

// The grid's own save: one table, the heading row first, display values.
TEST_F(ExportFile, TheGridIsSavedAsOneTable)
{
    rt::DataStore grid;
    ASSERT_EQ(grid.Create(R"json({"table": {"columns": [
        {"name": "card_no", "type": "char(10)"}, {"name": "type_id", "type": "long"}]},
      "objects": [
        {"type": "text", "name": "card_no_t", "band": "header", "x": "9", "text": "卡号"},
        {"type": "text", "name": "type_id_t", "band": "header", "x": "300", "text": "卡类"},
        {"type": "column", "name": "card_no", "band": "detail", "x": "9"},
        {"type": "column", "name": "type_id", "band": "detail", "x": "300", "edit.style": "ddlb",
         "values": "储值卡\t1/计次卡\t2/"}]})json"),
              1);
    shell::registerCommonServices(rt::classes());
    auto exportFile = [&grid] {
        return rt::classes().call("gf_export_data4", {QVariant::fromValue<QObject*>(&grid)}).toBool();
    };
    // Rows of the table, cells joined by "|", tags dropped.
    auto tableRows = [](const QString& p) {
        const QString html = QString::fromUtf8(read(p));
        EXPECT_EQ(html.count("<table"), 1);
        QStringList rows;
        static const QRegularExpression tr("<tr>(.*?)</tr>"), cell("<t[hd]>(.*?)</t[hd]>");
        for (const auto& m : tr.globalMatch(html)) {
            QStringList cells;
            for (const auto& c : cell.globalMatch(m.captured(1))) cells << c.captured(1);
            rows << cells.join('|');
        }
        return rows;
    };

    dialogs().expectSaveFile(path("empty.doc"));
    dialogs().expectBox(kTitle, QStringLiteral("数据导出成功 !"));
    ASSERT_TRUE(exportFile());
    EXPECT_EQ(tableRows(path("empty.doc")), QStringList{"卡号|卡类"});

    grid.SetItem(grid.InsertRow(0), "card_no", "A01");
    grid.SetItem(1, "type_id", 2);
    dialogs().expectSaveFile(path("cards.xls"));
    dialogs().expectBox(kTitle, QStringLiteral("数据导出成功 !"));
    ASSERT_TRUE(exportFile());
    EXPECT_EQ(tableRows(path("cards.xls")), (QStringList{"卡号|卡类", "A01|计次卡"}));
}

} // namespace
