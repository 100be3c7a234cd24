#include "grid/kit/definitions.h"

#include "runtime/dw/def.h"

#include <QDir>
#include <QFile>

namespace kit {

QStringList registerDefinitions()
{
    static QStringList names;
    if (!names.isEmpty()) return names;
    const QDir dir(QStringLiteral(":/dw"));
    for (const QString& file : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(file));
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString name = file.chopped(5);
        rt::dw::registerDefinition(name, f.readAll());
        names << name;
    }
    return names;
}

} // namespace kit
