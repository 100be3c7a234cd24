#pragma once
// Grid definitions as resources: each d_….json beside its window is
// compiled into its module's resources as :/dw/<name>.json
// (clubmain_add_definitions in the module's CMakeLists.txt).
#include <QStringList>

namespace kit {

// Registers every definition in the program's resources under its file
// name without ".json", and the club's rule for the amounts typed into
// their money columns; answers their names. Cheap after the first call.
QStringList registerDefinitions();

} // namespace kit
