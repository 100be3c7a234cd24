/*
 * Declares the shell's registration entry point, needing only a forward-declared registry.
 */
#pragma once
namespace rt {
class ClassRegistry;
}

namespace shell {
void registerShell(rt::ClassRegistry& registry);
}
