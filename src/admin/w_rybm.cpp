#include "admin/w_rybm.h"

#include "admin/rights.h"
#include "grid/kit/setting_columns.h"
#include "grid/wfc_u_dw.h"
#include "runtime/dialogs.h"
#include "runtime/core/globals.h"
#include "runtime/object.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"
#include "runtime/units.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <algorithm>

namespace admin {

namespace {
const QString kUid = QStringLiteral("u_id");
// 可用: 1 lets the operator log in, 0 keeps him out; the login takes no
// other value.
const std::vector<kit::SettingColumn> kSwitch{
    {QStringLiteral("qx"), QStringLiteral("可用"), club::NumberRule{0, 0, 1}, true}};
} // namespace

w_rybm::w_rybm() : grid::w_jbxx(QStringLiteral("w_rybm"), QStringLiteral("d_operator_list"))
{
    setWindowTitle(QStringLiteral("用户设置"));
    st_1->setText(QStringLiteral("用户设置"));
    // The menu's commands, shown as a toolbar: new, modify, delete, exit.
    uo_menu = new QToolBar(this);
    uo_menu->setObjectName(QStringLiteral("uo_menu"));
    // Captions beside small icons: the toolbar fits above the list whole.
    uo_menu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    uo_menu->setIconSize(QSize(16, 16));
    const struct {
        const char* name;
        const char* text;
        QStyle::StandardPixmap icon;
        const char* event;
    } commands[] = {
        {"m_新增", "新增", QStyle::SP_FileIcon, "ue_insert"},
        {"m_修改", "修改", QStyle::SP_FileDialogDetailedView, "ue_modify"},
        {"m_删除", "删除", QStyle::SP_TrashIcon, "ue_delete"},
    };
    for (const auto& c : commands) {
        QAction* a = uo_menu->addAction(style()->standardIcon(c.icon), QString::fromUtf8(c.text));
        a->setObjectName(QString::fromUtf8(c.name));
        const QByteArray event(c.event);
        connect(a, &QAction::triggered, this, [this, event] { rt::triggerEvent(this, event.constData()); });
    }
    uo_menu->addSeparator();
    QAction* exit = uo_menu->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("退出"));
    exit->setObjectName(QStringLiteral("m_退出"));
    connect(exit, &QAction::triggered, this, [this] { closeWindow(); });
    // As wide and high as its captions need, its right edge on the list's.
    const QSize need = uo_menu->sizeHint();
    const int right = rt::unitsToPixelsX(2760), bottom = rt::unitsToPixelsY(140);
    uo_menu->setGeometry(right - need.width(), std::max(0, bottom - need.height()), need.width(), need.height());

    kit::refuseSettingsTyped(dw_1, kSwitch);
    connect(cb_3, &QPushButton::clicked, this, [this] { saveList(); });
    connect(cb_1, &QPushButton::clicked, this, [this] { ue_insert(); });
    connect(cb_2, &QPushButton::clicked, this, [this] { ue_delete(); });
}

void w_rybm::ue_insert()
{
    rt::openResponse(QStringLiteral("w_user_manage"), QStringLiteral("new"), this);
    // The new operators join the list unless edits are pending in it.
    dw_1->AcceptText();
    if (dw_1->ModifiedCount() == 0 && dw_1->DeletedCount() == 0) open();
}

bool w_rybm::switchesAdmissible() { return dw_1->AcceptText() == 1 && kit::refuseChangedSettings(dw_1, kSwitch) == 0; }

bool w_rybm::ue_save() { return switchesAdmissible() && grid::w_jbxx::ue_save(); }

void w_rybm::saveList()
{
    if (!switchesAdmissible()) return;
    rt::UnitOfWork unit;
    QString refusal;
    const UpdateResult updated = updateRows(refusal);
    if (updated == UpdateResult::Refused) {
        refuseSave(unit, refusal);
        return;
    }
    if (updated != UpdateResult::Updated || unit.commit() != 0) {
        unit.rollback();
        rt::MessageBox(QStringLiteral("数据"), QStringLiteral("数据保存失败！"));
        return;
    }
    dw_1->ResetUpdate();
    rt::MessageBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
}

w_rybm::UpdateResult w_rybm::updateRows(QString& refusal)
{
    // The grid may switch off (qx) every operator who can still set the
    // rights; nobody could then log in to switch one on again.
    RightsHolderGuard holders(rt::sqlca());
    if (dw_1->Update(true, false) != 1) return UpdateResult::Failed;
    switch (holders.check()) {
    case RightsHolderGuard::Outcome::LastHolder: refusal = kLastRightsHolderRefusal; return UpdateResult::Refused;
    case RightsHolderGuard::Outcome::Failed: return UpdateResult::Failed;
    case RightsHolderGuard::Outcome::Kept: break;
    }
    return UpdateResult::Updated;
}

void w_rybm::ue_delete()
{
    const long row = dw_1->GetRow();
    if (row < 1 || row > dw_1->RowCount()) return;
    const QString uid = dw_1->GetItemString(row, kUid);
    if (rt::MessageBox(QStringLiteral("提示"), QStringLiteral("此操作将直接执行，不需再按保存按钮！\r\n确定删除此用户吗？"),
                       rt::Icon::Question, rt::Buttons::YesNo, 1)
        != 1)
        return;
    const OperatorDeleteResult r = deleteOperator(uid, rt::app().current_operator_name);
    switch (r.outcome) {
    case OperatorDelete::Self: rt::MessageBox(QStringLiteral("警告"), QStringLiteral("不能删除当前登录的用户！")); return;
    case OperatorDelete::LastAdministrator:
        rt::MessageBox(QStringLiteral("警告"), QStringLiteral("不能删除最后一个可以设置权限的用户！"));
        return;
    case OperatorDelete::NotFound:
        rt::MessageBox(QStringLiteral("警告"), QStringLiteral("删除用户时发生错误，用户没有删除。"));
        return;
    // Rolled back as a whole: the operator keeps his row, rights and switches.
    case OperatorDelete::RightsFailed:
        rt::MessageBox(QStringLiteral("警告"), QStringLiteral("删除权限表时发生错误，请重新登陆后重试！"),
                       rt::Icon::Information);
        return;
    case OperatorDelete::Failed: rt::MessageBox(QStringLiteral("数据"), QStringLiteral("数据保存失败！")); return;
    case OperatorDelete::Deleted: break;
    }
    // Gone from the database already: the row leaves the list without a
    // pending removal, and the other edits stay pending.
    dw_1->RowsDiscard(row, row, rt::Buffer::Primary);
    rt::MessageBox(QStringLiteral("数据"), QStringLiteral("数据保存成功！"));
}

} // namespace admin
