#pragma once
// Registers the windows of the user-interface library by class name.
namespace rt {
class ClassRegistry;
}

namespace ui {

void registerUi(rt::ClassRegistry& registry);

} // namespace ui
