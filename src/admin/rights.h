#pragma once
// Operators' rights and switches, and the removal of an operator, without
// the windows. A rights row is keyed by the menu item's name (unique within
// the main menu); the frame finds its rows by the same key.
#include <QHash>
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace rt {
class Transaction;
}

namespace admin {

inline const QString kMenuName = QStringLiteral("m_main");
// The main-menu command that opens the rights window.
inline const QString kRightsCommand = QStringLiteral("m_打印设置（x）");

struct RightRow {
    QString itemName;
    QString itemText;
    bool abled = false;
};

using Switches = std::array<bool, 4>;

// The operator's rights rows: "abled" by item name; with two rows for one
// item the later one counts.
QHash<QString, QString> loadRights(const QString& uid);
// The operator's four switches: on exactly where the stored value is "1".
Switches loadSwitches(const QString& uid);

// The refusal of a change that would leave nobody able to set the rights.
inline const QString kLastRightsHolderRefusal = QStringLiteral("不能停用最后一个可以设置权限的用户！");

enum class RightsSave { Saved, AdminRefused, NoOperator, LastHolder, Failed };
struct RightsSaveResult {
    RightsSave outcome = RightsSave::Failed;
    QString error;
};

// Replaces the operator's rights rows by rows (and, when given, his four
// switches) in one unit. The rights of "admin" are not changed here, nor
// those of the last operator who could still open the rights window.
RightsSaveResult saveRights(const QString& uid, const QList<RightRow>& rows,
                            const std::optional<Switches>& switches = std::nullopt);

// The rule every change to the operators keeps: someone must still be able
// to log in and open the rights window afterwards, when someone could
// before. Made before the change's writes in the unit's transaction (it
// takes the write lock, so the two counts see the same database), checked
// after them and before the commit; a refused change is rolled back.
class RightsHolderGuard {
public:
    explicit RightsHolderGuard(rt::Transaction& t);
    enum class Outcome { Kept, LastHolder, Failed };
    Outcome check();

private:
    rt::Transaction& t_;
    int before_ = -1; // -1: the count failed
};

// RightsFailed: his rights or switches could not be removed; Failed: the
// operator row could not. Either way nothing is removed.
enum class OperatorDelete { Deleted, Self, LastAdministrator, NotFound, RightsFailed, Failed };
struct OperatorDeleteResult {
    OperatorDelete outcome = OperatorDelete::Failed;
    QString error;
};

// Removes the operator with his rights rows and switches in one unit.
// Refused for the operator who is logged in (current), and for the last
// operator who could still open the rights window.
OperatorDeleteResult deleteOperator(const QString& uid, const QString& current);

enum class OperatorAdd { Added, NoId, NoPassword, PasswordsDiffer, Duplicate, HashFailed, Failed };
struct OperatorAddResult {
    OperatorAdd outcome = OperatorAdd::Failed;
    QString error;
};

struct NewOperator {
    QString uid, name, yd, mdbh;
    QString password, confirmation;
};

// Stores a new operator who may use the program, with the hash of his
// password (never empty).
OperatorAddResult addOperator(const NewOperator& op);

} // namespace admin
