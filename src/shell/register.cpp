#include "shell/shell.h"

#include "runtime/object.h"

namespace shell {

void registerShell(rt::ClassRegistry& registry)
{
    (void)registry;
}

} // namespace shell
