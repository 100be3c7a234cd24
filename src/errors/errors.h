/*
 * Adds the error window and the error functions to a registry.
 */
#pragma once
namespace rt {
class ClassRegistry;
}

namespace errors {
void registerErrors(rt::ClassRegistry& registry);
}
