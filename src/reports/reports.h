#pragma once
// Reminder lists, visitors, body tests and training plans.
namespace rt {
class ClassRegistry;
}

namespace reports {
void registerReports(rt::ClassRegistry& registry);
}
