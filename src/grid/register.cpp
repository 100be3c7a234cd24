#include "grid/grid.h"

#include "runtime/object.h"

namespace grid {

void registerGrid(rt::ClassRegistry& registry)
{
    (void)registry;
}

} // namespace grid
