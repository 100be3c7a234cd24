#include "runtime/files.h"
#include "shell/common/export_file.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

} // namespace
