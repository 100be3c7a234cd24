#include "errors/errors.h"

#include "runtime/object.h"

namespace errors {

void registerErrors(rt::ClassRegistry& registry)
{
    (void)registry;
}

} // namespace errors
