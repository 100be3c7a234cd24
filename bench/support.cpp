#include "support.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace bench {

int scaled(int n)
{
    static const double scale = [] {
        bool ok = false;
        const double s = qEnvironmentVariable("CLUBMAIN_BENCH_SCALE").toDouble(&ok);
        return ok && s > 0 ? s : 1.0;
    }();
    return std::max(1, int(std::lround(n * scale)));
}

void Interleaved::report()
{
    if (done_ == 0 || raw_ <= 0) return;
    const double ops = double(done_);
    state_.counters["layer_ms"] = benchmark::Counter(layer_ * 1e3 / ops);
    state_.counters["raw_ms"] = benchmark::Counter(raw_ * 1e3 / ops);
    state_.counters["ratio"] = benchmark::Counter(layer_ / raw_);
}

} // namespace bench
