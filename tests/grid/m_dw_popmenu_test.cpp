#include "grid/m_dw_popmenu.h"
#include "grid_fixture.h"

#include <QAction>
#include <QMenu>

using grid_testing::GridTest;

namespace {

// A host that does the grid work the menu asks for; events it lacks
// (ue_filter …) are simply not there.
class GridHost : public QObject {
    Q_OBJECT
public:
    explicit GridHost(grid::wfc_u_dw* dw) : dw_(dw) { }
    Q_INVOKABLE void ue_addrow() { dw_->InsertRow(0); }
    Q_INVOKABLE void ue_delrow() { dw_->DeleteRow(dw_->GetRow()); }
    Q_INVOKABLE void ue_sort()
    {
        dw_->SetSort(QStringLiteral("name A"));
        dw_->Sort();
    }
    Q_INVOKABLE void ue_statistic() { events << QStringLiteral("ue_statistic"); }
    Q_INVOKABLE void ue_print_setup() { events << QStringLiteral("ue_print_setup"); }
    QStringList events;

private:
    grid::wfc_u_dw* dw_;
};

} // namespace

TEST_F(GridTest, PopMenuForwardsItsCommandsToTheTargetGrid)
{
    grid::m_dw_popmenu menu;
    QStringList shown;
    for (QAction* a : menu.m_item()->actions()) shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(shown,
              (QStringList{"增加行", "删除行", "-", "综合排序", "条件过滤", "字符查找", "字符替换", "统计指标", "字段显示",
                           "-", "打印预览", "打印设置"}));
    EXPECT_EQ(menu.m_item()->title(), "m_1");

    // No target yet: nothing happens.
    EXPECT_TRUE(menu.choose(QStringLiteral("m_addrow")));
    EXPECT_EQ(dw->RowCount(), 3);

    GridHost host(dw.get());
    menu.ipo_target = &host;
    menu.choose(QStringLiteral("m_addrow"));
    menu.choose(QStringLiteral("m_addrow"));
    EXPECT_EQ(dw->RowCount(), 5);
    dw->SetRow(1);
    menu.choose(QStringLiteral("m_delrow"));
    EXPECT_EQ(dw->RowCount(), 4);
    menu.choose(QStringLiteral("m_sort"));
    // The first row ("c") went; the two new rows are empty.
    EXPECT_EQ(column(QStringLiteral("name")), (QStringList{"", "", "a", "b"}));
    // Names that are not their events; separators and missing events do nothing.
    for (const char* item : {"m_count", "m_print", "m_1", "m_2", "m_filter", "m_preview"})
        menu.choose(QString::fromLatin1(item));
    EXPECT_EQ(host.events, (QStringList{"ue_statistic", "ue_print_setup"}));
    EXPECT_FALSE(menu.choose(QStringLiteral("m_nothing")));

    // A new target takes the next command; a target that goes away leaves none.
    GridHost* other = new GridHost(dw.get());
    menu.ipo_target = other;
    menu.choose(QStringLiteral("m_count"));
    EXPECT_EQ(other->events, QStringList{"ue_statistic"});
    EXPECT_EQ(host.events.size(), 2);
    delete other;
    menu.choose(QStringLiteral("m_addrow"));
    EXPECT_EQ(dw->RowCount(), 4);
}

#include "m_dw_popmenu_test.moc"
