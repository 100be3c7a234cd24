/*
 * Ties names to code, so that windows can be created and functions called by a string through the
 * class registry. A window entry is a factory that makes a new object on each call. A function
 * entry unpacks its arguments from a QVariantList by position and wraps the result in a QVariant.
 * The names are the keys callers use, so changing one here breaks each caller that still has the
 * old string.
 */
#include "admin/admin.h"

#include "runtime/database_work.h"
#include "admin/f_window_center.h"
#include "admin/operator_records.h"
#include "admin/restore_command.h"
#include "admin/w_about.h"
#include "admin/w_data_backup.h"
#include "admin/w_data_backup_asa.h"
#include "admin/w_data_dele_all.h"
#include "admin/w_data_w_restore_asa.h"
#include "admin/w_member_print_setup.h"
#include "admin/w_see_howdo.h"
#include "admin/w_change_password.h"
#include "admin/w_splash.h"
#include "admin/w_system_locked.h"
#include "admin/w_rybm.h"
#include "admin/w_user_manage.h"
#include "admin/w_user_manage_qx.h"
#include "admin/w_xitong_zhiwu_weihu.h"
#include "runtime/object.h"
#include "runtime/core/transaction.h"

#include <QWidget>

namespace admin {

void registerAdmin(rt::ClassRegistry& registry)
{
    registry.addWindow(QStringLiteral("w_splash"), [] { return new w_splash; });
    registry.addWindow(QStringLiteral("w_about"), [] { return new w_about; });
    registry.addWindow(QStringLiteral("w_change_password"), [] { return new w_change_password; });
    registry.addWindow(QStringLiteral("w_system_locked"), [] { return new w_system_locked; });
    registry.addWindow(QStringLiteral("w_user_manage_qx"), [] { return new w_user_manage_qx; });
    registry.addWindow(QStringLiteral("w_user_manage"), [] { return new w_user_manage; });
    registry.addWindow(QStringLiteral("w_rybm"), [] { return new w_rybm; });
    registry.addWindow(QStringLiteral("w_xitong_zhiwu_weihu"), [] { return new w_xitong_zhiwu_weihu; });
    registry.addWindow(QStringLiteral("w_data_backup"), [] { return new w_data_backup; });
    registry.addWindow(QStringLiteral("w_data_backup_asa"), [] { return new w_data_backup_asa; });
    registry.addWindow(QStringLiteral("w_data_w_restore_asa"), [] { return new w_data_w_restore_asa; });
    registry.addWindow(QStringLiteral("w_data_dele_all"), [] { return new w_data_dele_all; });
    registry.addWindow(QStringLiteral("w_data_dele_all_asa"), [] { return new w_data_dele_all_asa; });
    registry.addWindow(QStringLiteral("w_member_print_setup"), [] { return new w_member_print_setup; });
    registry.addWindow(QStringLiteral("w_see_howdo"), [] { return new w_see_howdo; });
    // With no argument, or one that is not a window, the cast gives null; runRestore() then spares
    // no calling window, only the frames. An empty QVariant is returned because the restore tells
    // the operator its outcome itself.
    registry.addFunction(QStringLiteral("f_restore_database"), [](const QVariantList& a) {
        runRestore(qobject_cast<rt::Window*>(a.value(0).value<QObject*>()));
        return QVariant();
    });
    // Takes no arguments: it works on the shared transaction and hands over showInProgressWindow
    // as a function, not its result.
    registry.addFunction(QStringLiteral("f_database_schema_difference"), [](const QVariantList&) {
        return QVariant(rt::liveSchemaDifference(rt::sqlca(), rt::showInProgressWindow));
    });
    // Arguments are the operator id, then the item name; value() turns a missing one into an empty
    // string instead of failing.
    registry.addFunction(QStringLiteral("uf_get_qx"), [](const QVariantList& a) {
        return QVariant(uf_get_qx(a.value(0).toString(), a.value(1).toString()));
    });
    registry.addFunction(QStringLiteral("f_window_center"), [](const QVariantList& a) {
        return QVariant(f_window_center(qobject_cast<QWidget*>(a.value(0).value<QObject*>())));
    });
}

} // namespace admin
