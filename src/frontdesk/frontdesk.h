/*
 * Declares the function that takes the class registry for frontdesk's registrations.
 */
#pragma once
namespace rt {
class ClassRegistry;
}

namespace frontdesk {
void registerFrontdesk(rt::ClassRegistry& registry);
}
