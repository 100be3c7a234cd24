/*
 * Declares the call that enters the printing windows and functions in a class registry.
 */
#pragma once
namespace rt {
class ClassRegistry;
}

namespace printing {
void registerPrinting(rt::ClassRegistry& registry);
}
