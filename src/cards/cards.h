/*
 * Declares the call that enters the cards module's classes in the registry, which is only
 * forward-declared here.
 */
#pragma once
namespace rt {
class ClassRegistry;
}

namespace cards {
void registerCards(rt::ClassRegistry& registry);
}
