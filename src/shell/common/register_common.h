#pragma once
namespace rt {
class ClassRegistry;
}

namespace shell {
// The common services used by windows of every module (resize, zoom,
// exports, centring …), registered with the shell.
void registerCommonServices(rt::ClassRegistry& registry);
} // namespace shell
