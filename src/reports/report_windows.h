#pragma once
// The report query windows, the sales summary and the stock queries.
namespace rt {
class ClassRegistry;
}

namespace reports {
void registerReportWindows(rt::ClassRegistry& registry);
}
