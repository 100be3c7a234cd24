#include "runtime/object.h"

namespace shell {

// Start-up road, login, frame and menu.
void registerFrame(rt::ClassRegistry& registry)
{
    (void)registry;
}

} // namespace shell
