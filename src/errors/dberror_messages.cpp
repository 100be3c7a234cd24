/*
 * Turns known error codes into message boxes for the operator. The grid function also moves the
 * grid to the row concerned and returns whether it knew the code, while the pipeline function only
 * shows text. Grids are driven through rt::triggerEvent by method name, so no grid class is needed
 * here and a null grid still gets its message.
 */
#include "errors/dberror_messages.h"

#include "runtime/dialogs.h"
#include "runtime/object.h"
#include "runtime/core/engine_text.h"
#include "runtime/core/transaction.h"

#include <sqlite3.h>

#include <QWidget>

namespace errors {

namespace {

// Drops the result of the call, so a grid without the method is not noticed here; SetFocus below
// is called directly because its result matters.
void call(QObject* grid, const char* method, const QVariantList& args = {})
{
    if (grid) rt::triggerEvent(grid, method, args);
}

// Puts the engine's own wording for an SQLite result code before the notice that the data was not
// saved.
void notSaved(int engineCode)
{
    rt::MessageBox(QStringLiteral("提示!"), rt::engineText(engineCode) + QStringLiteral("，数据没有保存!"),
                   rt::Icon::StopSign);
}

} // namespace

int f_dw_dberror(std::optional<long> code, QObject* grid, long row)
{
    // No code means nothing to explain: 0, as for an unknown code.
    if (!code) return 0;
    // A plain long is ambiguous among QVariant's constructors, hence the conversion.
    const QVariant r = qlonglong(row);
    switch (*code) {
    case rt::dberr::DuplicateKey:
        rt::MessageBox(QStringLiteral("警告!"), QStringLiteral("对不起，编码重复，请重新录入!"), rt::Icon::StopSign);
        // The deselecting call goes first, so that the last call decides the selection of the row.
        call(grid, "SelectRow", {0, false});
        call(grid, "ScrollToRow", {r});
        call(grid, "SelectRow", {r, true});
        return 1;
    case rt::dberr::ConnectFailed: rt::MessageBox(QStringLiteral("提示!"), QStringLiteral("数据库连接失败!")); return 1;
    case rt::dberr::MissingValue:
        rt::MessageBox(QStringLiteral("提示:Primary!"), QStringLiteral("第 %1 行缺少编码!").arg(row));
        // Without a SetFocus of its own, the grid takes the focus as a QWidget; an object that is
        // no widget goes without.
        if (grid && !rt::triggerEvent(grid, "SetFocus"))
            if (auto* w = qobject_cast<QWidget*>(grid)) w->setFocus();
        call(grid, "SetRow", {r});
        return 1;
    case rt::dberr::NetworkFailure:
        rt::MessageBox(QStringLiteral("提示!"), QStringLiteral("网络故障，请与数据库管理员联系!"));
        return 1;
    // The file's own faults, in the words every other failure uses.
    case rt::dberr::DiskFull: notSaved(SQLITE_FULL); return 1;
    case rt::dberr::IoError: notSaved(SQLITE_IOERR); return 1;
    case rt::dberr::ReadOnly: notSaved(SQLITE_READONLY); return 1;
    case rt::dberr::Corrupt: notSaved(SQLITE_CORRUPT); return 1;
    case rt::dberr::RowInUse:
        rt::MessageBox(QStringLiteral("提示!"), QStringLiteral("此表中的数据已被用，不能被删除!"));
        return 1;
    // Nothing was shown, so the caller can still report the error in its own way.
    default: return 0;
    }
}

void f_pipeline_error(std::optional<int> code)
{
    if (!code || *code == 1) return;
    QString text;
    switch (*code) {
    case -1: text = QStringLiteral("数据管道打开失败!"); break;
    case -2: text = QStringLiteral("列太多!"); break;
    case -3: text = QStringLiteral("目标表已经存在!"); break;
    case -4: text = QStringLiteral("源表不存在!"); break;
    case -5: text = QStringLiteral("连接错误!"); break;
    case -6: text = QStringLiteral("错误的检索变元!"); break;
    case -7: text = QStringLiteral("列不匹配!"); break;
    case -8: text = QStringLiteral("源数据库中有致命的SQL错误!"); break;
    case -9: text = QStringLiteral("目数据库标中有致命的SQL错误!"); break;
    case -10: text = QStringLiteral("超出了最大的错误数!"); break;
    case -12: text = QStringLiteral("表语法错!"); break;
    case -13: text = QStringLiteral("没有提供必需的键标!"); break;
    case -15: text = QStringLiteral("管道操作已经进行!"); break;
    case -16: text = QStringLiteral("源数据库中有错误!"); break;
    case -17: text = QStringLiteral("目标数据库中有错误!"); break;
    case -18: text = QStringLiteral("目标数据库是只读的!"); break;
    // Codes without a text, such as 0, -11 or -14, are still reported below by their number alone.
    default: break;
    }
    // For -3 the message reads "目标表已经存在!  错误号: -3 .".
    rt::MessageBox(QStringLiteral("数据管道错误"),
                   text + QStringLiteral("  错误号: ") + QString::number(*code) + QStringLiteral(" ."));
}

} // namespace errors
