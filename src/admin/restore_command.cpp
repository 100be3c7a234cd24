#include "admin/restore_command.h"

#include "runtime/database_work.h"
#include "grid/unplaced_dates.h"
#include "runtime/dialogs.h"
#include "runtime/core/table_words.h"
#include "runtime/core/transaction.h"
#include "runtime/window.h"

namespace admin {

namespace {
const QString kTitle = QStringLiteral("Korvan会员管理系统");

// Every window but the frames and from, the frames' sheets among them (a
// minimised sheet is open without showing), closed as a change of operator
// closes them: each with unsaved work asks first; one kept keeps them all.
bool closeWindowsOnTheData(rt::Window* from)
{
    QList<rt::Window*> closing;
    const auto add = [&](rt::Window* w) {
        if (w != from && !closing.contains(w)) closing << w;
    };
    for (rt::Window* w : rt::openWindows()) {
        auto* frame = qobject_cast<rt::FrameWindow*>(w);
        if (!frame) {
            add(w);
            continue;
        }
        for (rt::Window* sheet : frame->sheets()) add(sheet);
    }
    return rt::closeWindows(closing);
}
} // namespace

// The backups 数据备份 writes end in ".bak" (the copies kept before an
// upgrade too); older ones may end in ".db". The chooser never lists the
// database in use.
const QString kBackupFilter = QStringLiteral("Korvan会员管理系统(*.bak *.db);;所有文件 (*)");

QString indexesRebuiltText(const QStringList& tables, const QString& whose, const QString& outcome)
{
    if (tables.isEmpty()) return {};
    return QStringLiteral("\n%1中%2的索引不全或次序不对，%3").arg(whose, rt::tableWordsList(tables), outcome);
}

void runRestore(rt::Window* from)
{
    const QString source = rt::dialogs().openFile(QStringLiteral("打开备份数据库文件"), QString(), kBackupFilter);
    if (source.isEmpty()) return;
    if (rt::MessageBox(kTitle, QStringLiteral("您确定要恢复以前的数据库吗?\r\n这将覆盖掉现在的数据库。"), rt::Icon::Question,
                       rt::Buttons::YesNo, 2)
        != 1)
        return;
    const rt::FileOutcome r =
        rt::restoreDatabase(rt::sqlca(), source, rt::copyWorkOnScreen(), [from] { return closeWindowsOnTheData(from); });
    if (r.cancelled) return;
    if (r.ok) {
        rt::MessageBox(kTitle,
                       QStringLiteral("数据库恢复成功。")
                           + indexesRebuiltText(r.rebuilt, QStringLiteral("备份文件"),
                                                QStringLiteral("已按表中的数据重建（表中的行都在）。")));
        grid::tellUnplacedDates();
        return;
    }
    QString text = QStringLiteral("对不起，数据库恢复未成功。\n") + r.reason;
    if (!r.connected) text += QStringLiteral("\n程序没有连接数据库，请退出后重新启动。");
    rt::MessageBox(kTitle, text, rt::Icon::StopSign);
}

} // namespace admin
