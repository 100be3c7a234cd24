#include "shell/shell.h"

#include "runtime/object.h"
#include "shell/common/register_common.h"

namespace shell {

// Each part of the shell registers its own classes.
void registerFrame(rt::ClassRegistry& registry);

void registerShell(rt::ClassRegistry& registry)
{
    registerFrame(registry);
    registerCommonServices(registry);
}

} // namespace shell
