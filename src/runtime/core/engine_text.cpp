#include "runtime/core/engine_text.h"

#include "runtime/core/files.h"

#include <cerrno>
#include <sqlite3.h>

namespace rt {

QString engineText(int rc, const QString& detail)
{
    QString words;
    switch (rc & 0xff) {
    case SQLITE_FULL: words = fileErrorText(ENOSPC); break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PROTOCOL: words = QStringLiteral("数据库正被这台电脑上的其他程序使用，请稍后再试"); break;
    case SQLITE_CORRUPT: words = damagedFileText(); break;
    case SQLITE_NOTADB: words = QStringLiteral("不是数据库文件"); break;
    case SQLITE_CONSTRAINT:
        switch (rc) {
        case SQLITE_CONSTRAINT_UNIQUE:
        case SQLITE_CONSTRAINT_PRIMARYKEY:
        case SQLITE_CONSTRAINT_ROWID: words = QStringLiteral("有重复的关键字"); break;
        case SQLITE_CONSTRAINT_NOTNULL: words = QStringLiteral("缺少必须填写的值"); break;
        case SQLITE_CONSTRAINT_FOREIGNKEY: words = QStringLiteral("数据仍被其他记录使用"); break;
        case SQLITE_CONSTRAINT_CHECK: words = QStringLiteral("有不符合数据规则的值"); break;
        default: words = QStringLiteral("数据不符合数据库的规则"); break;
        }
        break;
    case SQLITE_IOERR: words = QStringLiteral("读写数据库文件时出错（磁盘故障，或文件被其他程序改动）"); break;
    case SQLITE_READONLY: words = QStringLiteral("数据库文件只读，不能写入"); break;
    case SQLITE_CANTOPEN: words = QStringLiteral("数据库文件打不开"); break;
    case SQLITE_PERM:
    case SQLITE_AUTH: words = QStringLiteral("没有访问数据库文件的权限"); break;
    case SQLITE_NOMEM: words = QStringLiteral("内存不足"); break;
    case SQLITE_INTERRUPT: words = QStringLiteral("数据库操作被中断"); break;
    case SQLITE_TOOBIG: words = QStringLiteral("数据太大"); break;
    case SQLITE_NOLFS: words = QStringLiteral("文件太大，磁盘不支持"); break;
    case SQLITE_SCHEMA: words = QStringLiteral("数据库结构已改变，请重试"); break;
    case SQLITE_MISMATCH: words = QStringLiteral("数据类型不符"); break;
    default: words = QStringLiteral("数据库操作出错"); break;
    }
    // The engine's generic text for the code adds nothing to the words.
    const QString trimmed = detail.trimmed();
    if (!trimmed.isEmpty() && trimmed != QString::fromUtf8(sqlite3_errstr(rc & 0xff)))
        words += QStringLiteral("（数据库引擎：%1）").arg(trimmed);
    return words;
}

StepFault stepFault(int rc, int systemErrno, bool foundDamage)
{
    switch (rc & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: break;
    case SQLITE_FULL: return StepFault::DiskFull;
    case SQLITE_IOERR:
        // The system's refusal for want of room comes up as an I/O error.
        if (isDiskFull(systemErrno)) return StepFault::DiskFull;
        return rc == SQLITE_IOERR_NOMEM ? StepFault::NoMemory : StepFault::IoError;
    case SQLITE_NOMEM: return StepFault::NoMemory;
    case SQLITE_CANTOPEN: return isDiskFull(systemErrno) ? StepFault::DiskFull : StepFault::CannotOpen;
    case SQLITE_PERM: return StepFault::CannotOpen;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PROTOCOL: return StepFault::Busy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return StepFault::Damage;
    case SQLITE_CONSTRAINT:
        // A rebuild that meets a unique key twice: the file's own index said
        // it was once.
        return rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY || rc == SQLITE_CONSTRAINT_ROWID
            ? StepFault::Damage
            : StepFault::Other;
    default: return StepFault::Other;
    }
    // A step outside the engine: what the system said.
    if (isDiskFull(systemErrno)) return StepFault::DiskFull;
    switch (systemErrno) {
    case 0: return foundDamage ? StepFault::Damage : StepFault::None;
    case EIO: return StepFault::IoError;
    case ENOMEM: return StepFault::NoMemory;
    case ENOENT:
    case EACCES:
    case EPERM:
    case EROFS: return StepFault::CannotOpen;
    case EBUSY:
    case EAGAIN: return StepFault::Busy;
    default: return StepFault::Other;
    }
}

StepFault stepFault(sqlite3* db)
{
    if (!db) return StepFault::NoMemory;
    // The system's errno is kept from the last call that failed, which may
    // be long past: it explains only a failure the engine says came from it.
    const int rc = sqlite3_extended_errcode(db);
    const bool fromSystem = (rc & 0xff) == SQLITE_IOERR || (rc & 0xff) == SQLITE_CANTOPEN;
    return stepFault(rc, fromSystem ? sqlite3_system_errno(db) : 0);
}

QString faultText(StepFault fault)
{
    switch (fault) {
    case StepFault::None: return {};
    case StepFault::Damage: return damagedFileText();
    case StepFault::DiskFull: return engineText(SQLITE_FULL);
    case StepFault::IoError: return engineText(SQLITE_IOERR);
    case StepFault::NoMemory: return engineText(SQLITE_NOMEM);
    case StepFault::CannotOpen: return engineText(SQLITE_CANTOPEN);
    case StepFault::Busy: return engineText(SQLITE_BUSY);
    case StepFault::Other: break;
    }
    return engineText(SQLITE_ERROR);
}

QString damagedFileText() { return QStringLiteral("数据库文件已损坏"); }

QString notConnectedText() { return QStringLiteral("数据库未连接"); }

QString engineText(sqlite3* db)
{
    if (!db) return engineText(SQLITE_NOMEM);
    const int rc = sqlite3_extended_errcode(db);
    // A write the system refused for want of room (a full disk, a quota, a
    // file size limit) is a full disk to the operator.
    if ((rc & 0xff) == SQLITE_IOERR && stepFault(db) == StepFault::DiskFull) return engineText(SQLITE_FULL);
    return engineText(rc, QString::fromUtf8(sqlite3_errmsg(db)));
}

} // namespace rt
