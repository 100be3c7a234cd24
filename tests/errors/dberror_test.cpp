#include "errors/dberror_messages.h"
#include "runtime/transaction.h"
#include "support/testenv.h"

#include <QObject>
#include <QStringList>

using testing_support::AppTest;

namespace {

// Stands for a grid: records what the messages ask of it.
class FakeGrid : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE int SelectRow(long row, bool select)
    {
        calls << QStringLiteral("SelectRow %1 %2").arg(row).arg(select ? "true" : "false");
        return 1;
    }
    Q_INVOKABLE int ScrollToRow(long row)
    {
        calls << QStringLiteral("ScrollToRow %1").arg(row);
        return 1;
    }
    Q_INVOKABLE int SetRow(long row)
    {
        calls << QStringLiteral("SetRow %1").arg(row);
        return 1;
    }
    Q_INVOKABLE int SetFocus()
    {
        calls << QStringLiteral("SetFocus");
        return 1;
    }
    QStringList calls;
};

class DbErrorMessages : public AppTest {};

TEST_F(DbErrorMessages, KnownCodesShowTheirMessageAndPointTheGrid)
{
    struct Case {
        long code;
        long row;
        const char* title;
        const char* text;
        rt::Icon icon;
        QStringList calls;
    };
    const Case cases[] = {
        {2627, 5, "警告!", "对不起，编码重复，请重新录入!", rt::Icon::StopSign,
         {"SelectRow 0 false", "ScrollToRow 5", "SelectRow 5 true"}},
        {10005, 5, "提示!", "数据库连接失败!", rt::Icon::Information, {}},
        {515, 7, "提示:Primary!", "第 7 行缺少编码!", rt::Icon::Information, {"SetFocus", "SetRow 7"}},
        {10025, 5, "提示!", "网络故障，请与数据库管理员联系!", rt::Icon::Information, {}},
        {547, 5, "提示!", "此表中的数据已被用，不能被删除!", rt::Icon::Information, {}},
        // The file's own faults are told as what they are, not as a network's.
        {rt::dberr::DiskFull, 5, "提示!", "磁盘已满，数据没有保存。请腾出磁盘空间后再试!", rt::Icon::StopSign, {}},
        {rt::dberr::IoError, 5, "提示!", "读写数据库文件出错，数据没有保存。请检查磁盘后再试!", rt::Icon::StopSign, {}},
        {rt::dberr::ReadOnly, 5, "提示!", "数据库文件只读，数据没有保存!", rt::Icon::StopSign, {}},
    };
    for (const Case& c : cases) {
        FakeGrid grid;
        dialogs().expectBox(QString::fromUtf8(c.title), QString::fromUtf8(c.text));
        EXPECT_EQ(errors::f_dw_dberror(c.code, &grid, c.row), 1) << c.code;
        EXPECT_EQ(grid.calls, c.calls) << c.code;
        EXPECT_EQ(dialogs().shown().back().icon, c.icon) << c.code;
    }
}

TEST_F(DbErrorMessages, OtherCodesAreLeftToTheCaller)
{
    FakeGrid grid;
    for (long code : {0L, -1L, 1L, 2601L, 99999L}) EXPECT_EQ(errors::f_dw_dberror(code, &grid, 3), 0) << code;
    EXPECT_EQ(errors::f_dw_dberror(std::nullopt, &grid, 3), 0);
    EXPECT_TRUE(grid.calls.isEmpty());
    EXPECT_TRUE(dialogs().shown().empty());

    dialogs().expectBox(QStringLiteral("提示:Primary!"), QStringLiteral("第 2 行缺少编码!"));
    EXPECT_EQ(errors::f_dw_dberror(515, nullptr, 2), 1);   // no grid at hand: the message alone
}

TEST_F(DbErrorMessages, PipelineResults)
{
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {-1, "数据管道打开失败!  错误号: -1 ."},
        {-2, "列太多!  错误号: -2 ."},
        {-9, "目数据库标中有致命的SQL错误!  错误号: -9 ."},
        {-13, "没有提供必需的键标!  错误号: -13 ."},
        {-18, "目标数据库是只读的!  错误号: -18 ."},
        {0, "  错误号: 0 ."},
        {-11, "  错误号: -11 ."},
        {-14, "  错误号: -14 ."},
        {2, "  错误号: 2 ."},
        {-19, "  错误号: -19 ."},
    };
    for (const Case& c : cases) {
        dialogs().expectBox(QStringLiteral("数据管道错误"), QString::fromUtf8(c.text));
        errors::f_pipeline_error(c.code);
    }
    errors::f_pipeline_error(1);
    errors::f_pipeline_error(std::nullopt);
    EXPECT_EQ(dialogs().shown().size(), std::size(cases));
}

} // namespace

#include "dberror_test.moc"
