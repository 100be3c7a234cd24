/*
 * Ties names to code: class names to factories that build a new instance on each call, and
 * function names to lambdas that unpack a positional QVariantList. Registration itself creates and
 * runs nothing. The helpers turn an argument into a typed pointer, or null when it is missing or
 * of another type, so each lambda decides what a null means before it calls the typed function.
 */
#include "shell/common/register_common.h"

#include "runtime/dw/datawindow.h"
#include "runtime/object.h"
#include "shell/common/centring.h"
#include "shell/common/column_totals.h"
#include "shell/common/export_file.h"
#include "shell/common/nvo_public_function.h"
#include "shell/common/pfc_n_cst_resize.h"
#include "shell/common/small_helpers.h"
#include "shell/common/spreadsheet_export.h"
#include "shell/common/w_set_zoom.h"

#include <QWidget>

namespace shell {

namespace {

QWidget* widgetArg(const QVariantList& args, int i)
{
    // The bounds check comes first because callers may leave out trailing arguments; a QObject
    // that is not a widget also ends as null.
    return i < args.size() ? qobject_cast<QWidget*>(args[i].value<QObject*>()) : nullptr;
}

QObject* objectArg(const QVariantList& args, int i) { return i < args.size() ? args[i].value<QObject*>() : nullptr; }

// A grid argument: a DataWindow control or a DataStore.
rt::DataCore* gridArg(const QVariantList& args, int i) { return dynamic_cast<rt::DataCore*>(objectArg(args, i)); }

} // namespace

void registerCommonServices(rt::ClassRegistry& registry)
{
    registry.addObject(QStringLiteral("pfc_n_cst_resize"), [] { return new pfc_n_cst_resize; });
    registry.addObject(QStringLiteral("nvo_public_function"), [] { return new nvo_public_function; });
    registry.addWindow(QStringLiteral("w_set_zoom"), [] { return new w_set_zoom; });

    registry.addFunction(QStringLiteral("gf_set_dw_zoom"), [](const QVariantList& args) -> QVariant {
        gf_set_dw_zoom(qobject_cast<rt::DataWindow*>(objectArg(args, 0)));
        return {};
    });
    registry.addFunction(QStringLiteral("f_outputtoexcel"), [](const QVariantList& args) -> QVariant {
        const rt::DataCore* grid = gridArg(args, 0);
        // Without a grid the answer is 0, the same as for a failed export, but no failure box
        // appears.
        return grid ? f_outputtoexcel(*grid) : 0;
    });
    registry.addFunction(QStringLiteral("gf_export_data4"), [](const QVariantList& args) -> QVariant {
        const rt::DataCore* grid = gridArg(args, 0);
        return grid ? gf_export_data4(*grid) : false;
    });
    for (const bool xsh : {false, true}) {
        // xsh is captured by value, since the lambda runs long after the loop variable is gone.
        registry.addFunction(
            xsh ? QStringLiteral("countrow_xsh") : QStringLiteral("countrow"), [xsh](const QVariantList& args) -> QVariant {
                const rt::DataCore* grid = gridArg(args, 0);
                if (!grid) return {};
                (xsh ? countrow_xsh : countrow)(*grid, objectArg(args, 1), objectArg(args, 2), objectArg(args, 3));
                return {};
            });
    }

    registry.addFunction(QStringLiteral("f_strip"), [](const QVariantList& args) -> QVariant {
        // A null typed as QString, so the caller still receives a string value rather than an
        // invalid QVariant.
        if (args.isEmpty() || args[0].isNull()) return QVariant(QMetaType::fromType<QString>());
        return f_strip(args[0].toString());
    });
    registry.addFunction(QStringLiteral("bitor"), [](const QVariantList& args) -> QVariant {
        QList<qint32> values;
        // Values may come singly or as one list: (1, 4) and ([1, 4]) both give 5. A lone number
        // stays a one-value list, which bitor_ refuses with its box and -1.
        const QVariantList list =
            args.size() == 1 && args[0].metaType().id() == QMetaType::QVariantList ? args[0].toList() : args;
        for (const QVariant& v : list) values << v.toInt();
        return bitor_(values);
    });
    registry.addFunction(QStringLiteral("f_autocenter"), [](const QVariantList& args) -> QVariant {
        std::optional<int> mode;
        // A missing or null mode stays nullopt, which keeps it distinct from an explicit 0.
        if (args.size() > 2 && !args[2].isNull()) mode = args[2].toInt();
        f_autocenter(widgetArg(args, 0), widgetArg(args, 1), mode);
        return {};
    });
}

} // namespace shell
