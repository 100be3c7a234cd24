/*
 * Loads the grid definitions under :/dw into the runtime's registry by name, after installing the
 * club's check for amounts typed into grids.
 */
#include "grid/kit/definitions.h"

#include "club/amounts.h"
#include "runtime/dw/def.h"
#include "runtime/dw/typed_amount.h"
#include "runtime/files.h"

#include <QDir>

namespace kit {

QStringList registerDefinitions()
{
    static QStringList names;
    // Only a non-empty list counts as done; with no definitions found, the next call scans again.
    if (!names.isEmpty()) return names;
    // An amount typed into a grid is taken as the desks take one.
    rt::setTypedAmountCheck([](const QString& typed) -> std::optional<rt::TypedRefusal> {
        if (club::parseTypedAmount(typed)) return std::nullopt;
        return rt::TypedRefusal{club::kRangeTitle, club::typedAmountRefusal(typed)};
    });
    const QDir dir(QStringLiteral(":/dw"));
    for (const QString& file : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QByteArray syntax;
        if (!rt::readFileBytes(dir.filePath(file), &syntax)) continue;
        // Drops the five characters of ".json": d_list.json registers as d_list.
        const QString name = file.chopped(5);
        rt::dw::registerDefinition(name, syntax);
        names << name;
    }
    return names;
}

} // namespace kit
