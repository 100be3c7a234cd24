#include "admin/w_data_backup_asa.h"

#include "admin/restore_command.h"

#include "runtime/database_work.h"
#include "club/operators.h"
#include "runtime/dialogs.h"
#include "runtime/core/globals.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"
#include "runtime/files.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace admin {

w_data_backup_asa::w_data_backup_asa() :
    MaintenanceDialog(QStringLiteral("w_data_backup_asa"), QStringLiteral("数据备份"), QStringLiteral("备份"), 2200, 1000)
{
    KIT_CREATE_CONTROLS(W_DATA_BACKUP_ASA_CONTROLS);
    cb_1->hide();
    mle_1->setReadOnly(true);
    gb_3->lower();
    connect(cb_4, &QPushButton::clicked, this, [this] { browse(); });
}

QString w_data_backup_asa::backupNamePart() { return QDate::currentDate().toString(QStringLiteral("yyyyMMdd")); }

void w_data_backup_asa::browse()
{
    const QString proposed = QStringLiteral("Korvan会员管理系统数据库备份") + backupNamePart() + QStringLiteral(".bak");
    const QString path =
        rt::dialogs().saveFile(QStringLiteral("请输入备份文件名"), proposed, QStringLiteral("备份文件 (*.BAK)"));
    if (!path.isEmpty()) sle_filename->setText(path);
}

void w_data_backup_asa::action()
{
    if (sle_filename->text().isEmpty()) {
        rt::MessageBox(QStringLiteral("提示"), QStringLiteral("请输入备份数据库名称!"));
        return;
    }
    // The program's own files (an ini file) are refused by the name typed,
    // before any ending is offered for them; the live database by the check
    // of every backup's target.
    const QString typed = rt::tidyFileName(sle_filename->text());
    QString target = typed;
    rt::FileOutcome r{false, true, {}};
    if (rt::isProgramFile(typed) && !rt::isLiveDatabaseFile(typed)) {
        r.reason = rt::programFileRefusal(typed);
    } else {
        // A backup has an ending the restore lists, as every save has its kind's.
        target = rt::chosenSaveFile(sle_filename->text(), QStringLiteral("数据备份"),
                                    {QStringLiteral("bak"), QStringLiteral("db")}, QStringLiteral("bak"),
                                    QStringLiteral("备份文件"));
        if (target.isEmpty()) return;
        sle_filename->setText(target);
        // A name that cannot take a backup (the live database through a link)
        // is refused before the question about replacing it.
        r.reason = rt::backupTargetProblem(target);
    }
    rt::Transaction& t = rt::sqlca();
    if (r.reason.isEmpty()) {
        // A file already there may be anything (notes, an earlier backup, an
        // ini file): it goes only when the operator says so.
        const QFileInfo existing(target);
        if (existing.isFile()
            && rt::MessageBox(QStringLiteral("数据备份"),
                              QStringLiteral("文件") + QDir::toNativeSeparators(existing.absoluteFilePath())
                                  + QStringLiteral("已经存在，是否要覆盖?"),
                              rt::Icon::Question, rt::Buttons::YesNo, 2)
                != 1)
            return;
        r = rt::backupDatabase(t, target, rt::copyWorkOnScreen());
    }
    {
        rt::UnitOfWork unit(t);
        // A failure by its cause: damage found, or what the copy met on the way.
        club::writeLogRow(rt::app().current_operator_name,
                          r.ok ? QStringLiteral("数据备份成功：%1").arg(QFileInfo(target).absoluteFilePath())
                              : !r.liveDamage.isEmpty() ? QStringLiteral("数据备份未成功：正在使用的数据库已损坏")
                              : !r.cause.isEmpty() ? QStringLiteral("数据备份未成功：%1").arg(r.cause)
                                                   : QStringLiteral("数据备份未成功"));
        unit.commit();
    }
    // What the backup found in its copy is the live database's own.
    const QString live = QStringLiteral("正在使用的数据库");
    QString rebuilt = indexesRebuiltText(r.liveMended, live,
                                         r.ok ? QStringLiteral("已按表中的数据重建（表中的行都在），备份的是重建后的数据。")
                                              : QStringLiteral("已按表中的数据重建（表中的行都在）。"));
    if (!r.liveNotMended.isEmpty())
        rebuilt += indexesRebuiltText(r.rebuilt, live,
                                      QStringLiteral("没能按表中的数据重建（%1），请稍后再备份一次。").arg(r.liveNotMended));
    if (r.ok && !r.notice.isEmpty())
        rt::MessageBox(QStringLiteral("提示"),
                       QStringLiteral("数据库备份成功，但本程序不能用这个备份文件恢复数据：%1").arg(r.notice) + rebuilt,
                       rt::Icon::Exclamation);
    else if (r.ok)
        rt::MessageBox(QStringLiteral("提示"), QStringLiteral("数据库备份成功。") + rebuilt,
                       rebuilt.isEmpty() ? rt::Icon::Information : rt::Icon::Exclamation);
    else
        rt::MessageBox(QStringLiteral("提示"), r.reason + rebuilt, rt::Icon::StopSign);
}

} // namespace admin
