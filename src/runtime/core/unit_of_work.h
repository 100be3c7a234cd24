#pragma once
// One operator action's writes as a whole. Open a unit before the first
// statement of an action that writes; commit() makes the writes permanent,
// and a unit left without a successful commit is rolled back, so nothing
// stays pending in the shared transaction when control returns to the
// operator, and a failure never leaves half an action behind.
//
//     rt::UnitOfWork unit;
//     if (t.exec(...) != 0 || !logRow(...)) return fail(unit.error());
//     if (unit.commit() != 0) return fail(unit.error());
//
// Units do not nest: there is one shared transaction, and an inner commit
// would end the outer unit.
#include <QString>

namespace rt {

class Transaction;

class UnitOfWork {
public:
    explicit UnitOfWork(Transaction& t);
    UnitOfWork(); // on the shared transaction
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork&) = delete;
    UnitOfWork& operator=(const UnitOfWork&) = delete;

    Transaction& transaction() const { return t_; }
    // 0 when the writes are permanent; otherwise -1, the unit is rolled back
    // and error() tells why.
    int commit();
    // Ends the unit now, keeping nothing of it.
    void rollback();
    bool finished() const { return finished_; }
    // The database's text of the last failure (a failed statement or commit);
    // it survives the rollback that follows it.
    QString error() const;

private:
    Transaction& t_;
    bool finished_ = false;
    QString error_;
};

} // namespace rt
