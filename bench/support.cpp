#include "support.h"

#include <QtGlobal>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <malloc.h>
#include <unistd.h>

namespace bench {

namespace {
double scale()
{
    static const double s = [] {
        bool ok = false;
        const double v = qEnvironmentVariable("CLUBMAIN_BENCH_SCALE").toDouble(&ok);
        return ok && v > 0 ? v : 1.0;
    }();
    return s;
}
} // namespace

int scaled(int n) { return std::max(1, int(std::lround(n * scale()))); }

bool fullScale() { return scale() >= 1.0; }

double median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

long privateResident()
{
    malloc_trim(0);
    // statm: size, resident, shared (file-backed) ... in pages.
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0, shared = 0;
    statm >> size >> resident >> shared;
    return (resident - shared) * sysconf(_SC_PAGESIZE);
}

long residentWithFiles()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

namespace {
// Without giving anything back first: what a sampler may read while the
// work goes on.
long privateNow()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0, shared = 0;
    statm >> size >> resident >> shared;
    return (resident - shared) * sysconf(_SC_PAGESIZE);
}
} // namespace

PeakGrowth::PeakGrowth() : base_(privateResident()), peak_(base_)
{
    sampler_ = std::thread([this] {
        while (!done_.load()) {
            const long now = privateNow();
            if (now > peak_.load()) peak_.store(now);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
}

PeakGrowth::~PeakGrowth()
{
    if (sampler_.joinable()) stop();
}

long PeakGrowth::stop()
{
    done_.store(true);
    sampler_.join();
    return std::max(peak_.load(), privateNow()) - base_;
}

void againstRaw(benchmark::internal::Benchmark* b)
{
    // Any warm-up time at all runs one iteration before the first run.
    b->MinWarmUpTime(1e-9)->Repetitions(kRepetitions)->ReportAggregatesOnly(true);
}

void Interleaved::report()
{
    if (layer_.empty() || raw_.empty()) return;
    // Medians: one flush that waited on the disk says nothing of the rest.
    const double layer = median(layer_), raw = median(raw_);
    state_.counters[names_[0]] = benchmark::Counter(layer * 1e3);
    state_.counters[names_[1]] = benchmark::Counter(raw * 1e3);
    if (raw > 0) state_.counters["ratio"] = benchmark::Counter(layer / raw);
}

} // namespace bench
