/*
 * Declares one function taking a class registry by reference, so a forward declaration suffices.
 */
#pragma once
namespace rt {
class ClassRegistry;
}

namespace admin {
void registerAdmin(rt::ClassRegistry& registry);
}
