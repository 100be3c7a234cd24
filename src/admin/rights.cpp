/*
 * Reads and writes operators, their menu rights and their four switches, and keeps a change from
 * removing the last operator who could open the rights window. Each write runs in one unit of work
 * and commits as its last step, so an early return leaves the change uncommitted. Saving rights
 * and deleting an operator also follow a fixed order: make a RightsHolderGuard, change the rows,
 * call check(), then commit. The guard compares the number of holders before and after on the same
 * transaction, so it sees the changes not yet committed.
 */
#include "admin/rights.h"

#include "runtime/object.h"
#include "runtime/core/secrets.h"
#include "runtime/core/transaction.h"
#include "runtime/core/unit_of_work.h"

#include <QObject>
#include <memory>

namespace admin {

namespace {

const QString kAdmin = QStringLiteral("admin");

// The items a holder needs enabled to reach the rights window: the command
// and the groups above it, as the main menu nests them.
QStringList rightsWindowPath()
{
    QStringList path{kRightsCommand};
    // The menu is built only to read its nesting and is destroyed on return. Without it the path
    // is the command alone, which makes the holder test less strict.
    std::unique_ptr<QObject> menu(rt::classes().createObject(kMenuName));
    if (!menu) return path;
    QObject* item = menu->findChild<QObject*>(kRightsCommand);
    // The walk stops below the menu itself, whose name is not an item. A command inside group g
    // gives the path {kRightsCommand, g}.
    for (QObject* p = item ? item->parent() : nullptr; p && p != menu.get(); p = p->parent()) path << p->objectName();
    return path;
}

// How many operators could open the rights window: "sys", whose commands
// are all enabled, or one whose rows enable the whole path; either must be
// allowed to log in. -1 when the count failed.
int rightsHolders(rt::Transaction& t)
{
    const QStringList path = rightsWindowPath();
    // The 1 = 1 lets every path item be added with a leading AND.
    QString sql = QStringLiteral("SELECT count(*) FROM operator o WHERE o.qx = '1' AND (o.u_id = 'sys' OR (1 = 1");
    rt::Binds binds;
    for (const QString& item : path) {
        // Each item adds one placeholder and one bind, so the two must stay in step.
        sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM operator_right r WHERE r.u_id = o.u_id AND r.item_name = ? "
                              "AND r.abled = '1')");
        binds.push_back(item);
    }
    sql += QStringLiteral("))");
    rt::Row r;
    return t.selectInto(sql, binds, r) == 0 ? int(r.i64(0)) : -1;
}

} // namespace

// Must be made before the first change to the rows, since before_ is the count that check()
// compares with. The write is begun first, so that count and changes belong to one transaction.
RightsHolderGuard::RightsHolderGuard(rt::Transaction& t) : t_(t)
{
    if (t_.beginWrite() == 0) before_ = rightsHolders(t_);
}

RightsHolderGuard::Outcome RightsHolderGuard::check()
{
    if (before_ < 0) return Outcome::Failed;
    const int after = rightsHolders(t_);
    if (after < 0) return Outcome::Failed;
    // Only a drop to zero is refused: 1 before and 0 after is LastHolder, while 0 before and 0
    // after is Kept, so a database that had no holder can still be edited.
    return before_ > 0 && after == 0 ? Outcome::LastHolder : Outcome::Kept;
}

QHash<QString, QString> loadRights(const QString& uid)
{
    QHash<QString, QString> out;
    rt::UnitOfWork unit; // reads only
    // insert() replaces an earlier value for the same item, so the order by rowid settles which
    // row counts. A null abled becomes an empty string.
    rt::Cursor c = unit.transaction().declare(
        QStringLiteral("SELECT item_name, abled FROM operator_right WHERE u_id = ? ORDER BY rowid"), {uid});
    if (c.open() != 0) return out;
    rt::Row r;
    while (c.fetch(r) == 0) out.insert(r.str(0), r.isNull(1) ? QString() : r.str(1));
    c.close();
    return out;
}

// Switch numbers 1 to 4 in the table are indexes 0 to 3 here. A missing row, a null or a value
// other than "1" leaves the switch off.
Switches loadSwitches(const QString& uid)
{
    Switches on{false, false, false, false};
    rt::UnitOfWork unit;
    for (int i = 0; i < 4; ++i) {
        rt::Row r;
        if (unit.transaction().selectInto(
                QStringLiteral("SELECT value FROM operator_option WHERE u_id = ? AND switch_no = ?"), {uid, i + 1}, r)
            == 0)
            on[size_t(i)] = !r.isNull(0) && r.str(0) == QLatin1String("1");
    }
    return on;
}

// Replaces the operator's rights as a whole: an item not in rows loses its row. Without switches
// the stored options stay as they are.
RightsSaveResult saveRights(const QString& uid, const QList<RightRow>& rows, const std::optional<Switches>& switches)
{
    if (uid.isEmpty()) return {RightsSave::NoOperator, {}};
    if (uid == kAdmin) return {RightsSave::AdminRefused, {}};
    rt::UnitOfWork unit;
    rt::Transaction& t = unit.transaction();
    auto failed = [&unit] { return RightsSaveResult{RightsSave::Failed, unit.error()}; };
    RightsHolderGuard holders(t);
    if (t.exec(QStringLiteral("DELETE FROM operator_right WHERE u_id = ?"), {uid}) != 0) return failed();
    for (const RightRow& row : rows)
        if (t.exec(QStringLiteral("INSERT INTO operator_right (u_id, menu_name, item_name, item_text, abled) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   {uid, kMenuName, row.itemName, row.itemText, row.abled ? "1" : "0"})
            != 0)
            return failed();
    if (switches) {
        if (t.exec(QStringLiteral("DELETE FROM operator_option WHERE u_id = ?"), {uid}) != 0) return failed();
        for (int i = 0; i < 4; ++i)
            if (t.exec(QStringLiteral("INSERT INTO operator_option (u_id, switch_no, value) VALUES (?, ?, ?)"),
                       {uid, i + 1, (*switches)[size_t(i)] ? "1" : "0"})
                != 0)
                return failed();
    }
    // He may take the right from himself only while another keeps it.
    switch (holders.check()) {
    case RightsHolderGuard::Outcome::LastHolder: return {RightsSave::LastHolder, {}};
    case RightsHolderGuard::Outcome::Failed: return failed();
    case RightsHolderGuard::Outcome::Kept: break;
    }
    // Reached only on Kept. If the sole holder drops his own right, the counts are 1 and 0 and the
    // function has returned before this commit.
    if (unit.commit() != 0) return failed();
    return {RightsSave::Saved, {}};
}

OperatorDeleteResult deleteOperator(const QString& uid, const QString& current)
{
    if (uid == current) return {OperatorDelete::Self, {}};
    rt::UnitOfWork unit;
    rt::Transaction& t = unit.transaction();
    auto failed = [&unit] { return OperatorDeleteResult{OperatorDelete::Failed, unit.error()}; };
    RightsHolderGuard holders(t);
    // These deletes have their own result, so the caller can tell them from a failure on the
    // operator's own row.
    if (t.exec(QStringLiteral("DELETE FROM operator_right WHERE u_id = ?"), {uid}) != 0
        || t.exec(QStringLiteral("DELETE FROM operator_option WHERE u_id = ?"), {uid}) != 0)
        return {OperatorDelete::RightsFailed, unit.error()};
    if (t.exec(QStringLiteral("DELETE FROM operator WHERE u_id = ?"), {uid}) != 0) return failed();
    // An unknown uid matches no row and ends here, before the commit.
    if (t.SQLNRows != 1) return {OperatorDelete::NotFound, {}};
    // Someone must still be able to set the rights after him.
    switch (holders.check()) {
    case RightsHolderGuard::Outcome::LastHolder: return {OperatorDelete::LastAdministrator, {}};
    case RightsHolderGuard::Outcome::Failed: return failed();
    case RightsHolderGuard::Outcome::Kept: break;
    }
    if (unit.commit() != 0) return failed();
    return {OperatorDelete::Deleted, {}};
}

// No holder guard is needed, as a new operator cannot lower the count.
OperatorAddResult addOperator(const NewOperator& op)
{
    // An id of blanks alone is refused, but the trimmed text serves this test only; the id is
    // stored as given.
    if (op.uid.trimmed().isEmpty()) return {OperatorAdd::NoId, {}};
    if (op.password.isEmpty()) return {OperatorAdd::NoPassword, {}};
    if (op.password != op.confirmation) return {OperatorAdd::PasswordsDiffer, {}};
    // Hashing comes before the unit is opened, so a failure here has not touched the database.
    const QString hash = rt::hashPassword(op.password);
    if (hash.isEmpty()) return {OperatorAdd::HashFailed, {}};
    rt::UnitOfWork unit;
    rt::Transaction& t = unit.transaction();
    rt::Row r;
    if (t.selectInto(QStringLiteral("SELECT count(*) FROM operator WHERE u_id = ?"), {op.uid}, r) != 0)
        return {OperatorAdd::Failed, unit.error()};
    if (r.i64(0) > 0) return {OperatorAdd::Duplicate, {}};
    auto text = [](const QString& s) { return s.isEmpty() ? rt::Bind() : rt::Bind(s); };
    // qx '1' allows the login, but no operator_right rows are written, so the rights have to be
    // given afterwards. The commit is tried only when the insert succeeded.
    if (t.exec(QStringLiteral("INSERT INTO operator (u_id, u_name, u_yd, u_password, mdbh, qx) VALUES (?, ?, ?, ?, ?, '1')"),
               {op.uid, text(op.name), text(op.yd), hash, text(op.mdbh)})
            != 0
        || unit.commit() != 0)
        return {OperatorAdd::Failed, unit.error()};
    return {OperatorAdd::Added, {}};
}

} // namespace admin
