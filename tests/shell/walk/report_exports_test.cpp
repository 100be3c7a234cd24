// A report saved to a file from its print layout (另存为), as the operator
// saves it: each type read back as the report showed it.
#include "walk_fixture.h"

#include "grid/uo_date_sec.h"
#include "runtime/dw/datawindow.h"
#include "support/grid.h"
#include "support/scripted_dialogs.h"
#include "support/zip.h"
#include "ui/uo_comctl_datetime.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>

using testing_support::control;
using testing_support::press;

namespace {

const QDate kDay(2026, 12, 28);

class ReportExports : public shell_testing::FrameWalkTest {
protected:
    // 访客查询 over the whole day, its print layout open.
    rt::Window* layoutOfVisits()
    {
        rt::Window* w = command(QStringLiteral("访客查询（Y）"), QStringLiteral("w_fangke_dengji_view_search"));
        if (!w) return nullptr;
        auto* period = w->findChild<grid::uo_date_sec*>(QStringLiteral("uo_1"));
        if (!period) return nullptr;
        period->ddlb_section->setCurrentText(grid::kCustomSection);
        period->uo_start->of_set_date(kDay);
        period->uo_end->of_set_date(kDay);
        period->em_1->setText(QStringLiteral("00:00:00"));
        period->em_2->setText(QStringLiteral("23:59:59"));
        press(w, QStringLiteral("uo_cb_1"));
        shell_testing::pump();
        press(w, QStringLiteral("uo_cb_3"));
        shell_testing::pump();
        return rt::findWindow(QStringLiteral("w_printtool"));
    }
    static QByteArray readAll(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

// A visit saved without its time is shown by its day and saved as its day,
// never as a midnight; a code keeps its leading zeros; the type 另存为
// offers first is a workbook.
TEST_F(ReportExports, AVisitOfADayAloneIsSavedAsItsDay)
{
    exec(QStringLiteral("INSERT INTO visitor (客户编号, 客户姓名, 访问时间) VALUES ('007', '张三', '2026-12-28'), "
                        "('010', '李四', '2026-12-28 09:15:00')"));
    rt::Window* tool = layoutOfVisits();
    ASSERT_TRUE(tool);
    auto* report = control<rt::DataWindow>(tool, QStringLiteral("dw_2"));
    ASSERT_EQ(report->RowCount(), 2);
    ASSERT_EQ(testing_support::cell(*report, 1, QStringLiteral("访问时间")), "2026-12-28");

    dialogs().expectSaveFile(path(QStringLiteral("访客")));
    press(tool, QStringLiteral("cb_5"));
    EXPECT_TRUE(dialogs().offeredFilter().startsWith(QStringLiteral("Excel 工作簿 (*.xlsx)")))
        << dialogs().offeredFilter().toStdString();
    const auto cells = testing_support::workbookCells(testing_support::unzip(readAll(path(QStringLiteral("访客.xlsx")))));
    // The columns by their headings.
    QString code, visited;
    for (const auto& [ref, c] : cells) {
        if (!ref.endsWith(QLatin1String("1")) || ref.size() != 2) continue;
        if (c.text == QStringLiteral("客户编号")) code = ref.left(1);
        if (c.text == QStringLiteral("访问时间")) visited = ref.left(1);
    }
    ASSERT_FALSE(code.isEmpty());
    ASSERT_FALSE(visited.isEmpty());
    ASSERT_TRUE(cells.count(code + "2") && cells.count(visited + "2") && cells.count(visited + "3"));
    EXPECT_TRUE(cells.at(code + "2").isString);
    EXPECT_EQ(cells.at(code + "2").text, "007");
    EXPECT_EQ(cells.at(visited + "2").text.toDouble(), double(QDate(1899, 12, 30).daysTo(kDay)));
    EXPECT_EQ(cells.at(visited + "2").format, "yyyy-mm-dd");
    EXPECT_EQ(cells.at(visited + "3").format, "yyyy-mm-dd hh:mm:ss");

    const struct {
        const char* file;
        const char* day;
    } texts[] = {{"访客.csv", "\n\"=\"\"007\"\"\",张三,,2026-12-28,"}, {"访客.txt", "\n007\t张三\t\t2026-12-28\t"}};
    for (const auto& t : texts) {
        SCOPED_TRACE(t.file);
        dialogs().expectSaveFile(path(QString::fromUtf8(t.file)));
        press(tool, QStringLiteral("cb_5"));
        const QString written = QString::fromUtf8(readAll(path(QString::fromUtf8(t.file))));
        EXPECT_TRUE(written.contains(QString::fromUtf8(t.day))) << written.toStdString();
        EXPECT_FALSE(written.contains(QStringLiteral("2026-12-28 00:00"))) << written.toStdString();
    }
    tool->closeWindow();
}
