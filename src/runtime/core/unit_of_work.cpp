#include "runtime/core/unit_of_work.h"

#include "runtime/core/transaction.h"

namespace rt {

UnitOfWork::UnitOfWork(Transaction& t) : t_(t) { }
UnitOfWork::UnitOfWork() : t_(sqlca()) { }

UnitOfWork::~UnitOfWork()
{
    if (!finished_) rollback();
}

int UnitOfWork::commit()
{
    if (finished_) return -1;
    if (t_.commit() == 0) {
        finished_ = true;
        return 0;
    }
    error_ = t_.SQLErrText;
    rollback();
    return -1;
}

void UnitOfWork::rollback()
{
    if (finished_) return;
    finished_ = true;
    // The status of the statement that failed stays readable after the
    // rollback; the rollback's own status says nothing the caller needs.
    const long code = t_.SQLCode, dbCode = t_.SQLDBCode, rows = t_.SQLNRows;
    const QString text = t_.SQLErrText;
    if (error_.isEmpty() && code < 0) error_ = text;
    if (!t_.isConnected()) return;
    t_.rollback();
    t_.SQLCode = code;
    t_.SQLDBCode = dbCode;
    t_.SQLErrText = text;
    t_.SQLNRows = rows;
}

QString UnitOfWork::error() const
{
    if (!error_.isEmpty()) return error_;
    return t_.SQLCode < 0 ? t_.SQLErrText : QString();
}

} // namespace rt
