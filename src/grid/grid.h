/*
 * Declares registerGrid, which works on the caller's class registry by reference.
 */
#pragma once
namespace rt {
class ClassRegistry;
}

namespace grid {
void registerGrid(rt::ClassRegistry& registry);
}
