#include "runtime/object.h"

namespace shell {

// Common services used by windows of every module.
void registerCommonServices(rt::ClassRegistry& registry)
{
    (void)registry;
}

} // namespace shell
