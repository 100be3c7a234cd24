/*
 * Makes the report window and the error functions reachable by name. Each lambda unpacks a
 * QVariantList, supplies defaults for absent arguments and calls the typed function.
 */
#include "errors/errors.h"

#include "errors/dberror_messages.h"
#include "errors/error_entry.h"
#include "errors/w_error_trap.h"
#include "runtime/object.h"
#include "runtime/core/transaction.h"

namespace errors {

namespace {

// A status argument passed by name: a rt::Transaction* or a status map
// (DbStatus::fromVariant); missing means the shared transaction.
DbStatus statusArg(const QVariantList& args, int i)
{
    // An argument that is present but holds neither form, or a null transaction pointer, also
    // falls through to the shared transaction.
    if (i < args.size())
        if (std::optional<DbStatus> s = DbStatus::fromVariant(args[i])) return *s;
    return DbStatus::of(rt::sqlca());
}

} // namespace

void registerErrors(rt::ClassRegistry& registry)
{
    registry.addWindow(QStringLiteral("w_error_trap"), [] { return new w_error_trap; });

    // uf_error(message [, status]): a grid passes its own error as status.
    registry.addFunction(QStringLiteral("uf_error"), [](const QVariantList& args) -> QVariant {
        const QString message = args.isEmpty() || args[0].isNull() ? QString() : args[0].toString();
        uf_error(message, statusArg(args, 1));
        return {};
    });
    registry.addFunction(QStringLiteral("f_error_trap"),
                         [](const QVariantList& args) -> QVariant { return f_error_trap(statusArg(args, 0)); });
    // f_dw_dberror(code, grid, row)
    registry.addFunction(QStringLiteral("f_dw_dberror"), [](const QVariantList& args) -> QVariant {
        std::optional<long> code;
        // A missing or null code stays empty instead of becoming 0, so f_dw_dberror can tell it
        // from a number.
        if (!args.isEmpty() && !args[0].isNull()) code = long(args[0].toLongLong());
        // Null when the argument holds no object; f_dw_dberror then shows its message without
        // moving a grid.
        QObject* grid = args.size() > 1 ? args[1].value<QObject*>() : nullptr;
        const long row = args.size() > 2 ? long(args[2].toLongLong()) : 0;
        return f_dw_dberror(code, grid, row);
    });
    registry.addFunction(QStringLiteral("f_pipeline_error"), [](const QVariantList& args) -> QVariant {
        std::optional<int> code;
        // Without the null check a missing code would turn into 0 and raise a message, as only an
        // empty code or 1 is silent.
        if (!args.isEmpty() && !args[0].isNull()) code = args[0].toInt();
        f_pipeline_error(code);
        return {};
    });
}

} // namespace errors
