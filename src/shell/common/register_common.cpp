#include "runtime/object.h"
#include "shell/common/centring.h"
#include "shell/common/nvo_public_function.h"
#include "shell/common/pfc_n_cst_resize.h"
#include "shell/common/small_helpers.h"

#include <QWidget>

namespace shell {

namespace {

QWidget* widgetArg(const QVariantList& args, int i)
{
    return i < args.size() ? qobject_cast<QWidget*>(args[i].value<QObject*>()) : nullptr;
}

} // namespace

// Common services used by windows of every module.
void registerCommonServices(rt::ClassRegistry& registry)
{
    registry.addObject(QStringLiteral("pfc_n_cst_resize"), [] { return new pfc_n_cst_resize; });
    registry.addObject(QStringLiteral("nvo_public_function"), [] { return new nvo_public_function; });

    registry.addFunction(QStringLiteral("f_strip"), [](const QVariantList& args) -> QVariant {
        if (args.isEmpty() || args[0].isNull()) return QVariant(QMetaType::fromType<QString>());
        return f_strip(args[0].toString());
    });
    registry.addFunction(QStringLiteral("bitor"), [](const QVariantList& args) -> QVariant {
        QList<qint32> values;
        const QVariantList list = args.size() == 1 && args[0].metaType().id() == QMetaType::QVariantList ? args[0].toList() : args;
        for (const QVariant& v : list) values << v.toInt();
        return bitor_(values);
    });
    registry.addFunction(QStringLiteral("f_autocenter"), [](const QVariantList& args) -> QVariant {
        std::optional<int> mode;
        if (args.size() > 2 && !args[2].isNull()) mode = args[2].toInt();
        f_autocenter(widgetArg(args, 0), widgetArg(args, 1), mode);
        return {};
    });
}

} // namespace shell
