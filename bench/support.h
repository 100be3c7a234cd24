#pragma once
// What the benchmark programs share: the size of their fixtures and the
// clocks of the benchmarks that set the layer against the raw baseline.
#include <QString>
#include <benchmark/benchmark.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace bench {

// n scaled by CLUBMAIN_BENCH_SCALE (a fraction, default 1): the short runs
// of the tests build smaller fixtures through the same code. Never below 1.
int scaled(int n);
// Whether the fixtures are at their full size (no smaller scale set): a
// size that only the full run builds is registered only then.
bool fullScale();

double median(std::vector<double> v); // 0 for none

// The process's resident memory that no file backs (the heap and other
// private pages), in bytes, after the allocator gave back what it holds
// free: what the rows alive now take, the database file's mapped pages not
// counted.
long privateResident();

// The whole resident memory, the mapped pages of files and what the
// allocator holds free included: what a process monitor shows.
long residentWithFiles();

// How much privateResident() grows while what build() returns is alive.
template <class Build> long residentGrowth(Build&& build)
{
    const long before = privateResident();
    const auto held = build();
    return privateResident() - before;
}

// The highest private resident memory over what it was when made, sampled
// every millisecond until stop(), which answers it in bytes.
class PeakGrowth {
public:
    PeakGrowth();
    ~PeakGrowth();
    long stop();

private:
    long base_;
    std::atomic<long> peak_;
    std::atomic<bool> done_{false};
    std::thread sampler_;
};

// The fixture of type F, built on first use and kept; null, with the
// benchmark skipped for the reason in its error, when it could not be built.
template <class F> F* fixture(benchmark::State& state)
{
    static F f;
    if (!f.error.isEmpty()) {
        state.SkipWithError(f.error.toStdString().c_str());
        return nullptr;
    }
    return &f;
}

// Sets up a benchmark with a raw side (->Apply(bench::againstRaw)): one
// iteration first, unreported, to warm the caches, the statements and the
// fixture's pages, then kRepetitions runs, reported by their mean, median
// (the "_median" row: the figure to read) and spread. A slow benchmark runs
// a single iteration a run: without this its one cold run is what it shows.
constexpr int kRepetitions = 5;
void againstRaw(benchmark::internal::Benchmark* b);

// A write benchmark whose every iteration does one layer operation and one
// raw operation, each on its own clock, the order alternating, so that a
// drift of the disk's flush times falls on both alike. Register it with
// UseManualTime(); its counters layer_ms and raw_ms are the medians per
// operation and ratio is the one over the other.
//
//     bench::Interleaved pair(state);
//     for (auto _ : state)
//         if (!pair.run(layerOp, rawOp)) break;
//     pair.report();
//
// Each operation answers an empty QString, or what went wrong: the first
// failure skips the benchmark with it.
class Interleaved {
public:
    explicit Interleaved(benchmark::State& state) : state_(state) { }
    // Two ways of the layer against each other: the counters take these
    // names ("widened_ms", "plain_ms") instead of layer_ms and raw_ms.
    Interleaved(benchmark::State& state, const char* first, const char* second) : state_(state), names_{first, second} { }
    // Runs untimed after each operation: what one side leaves for the
    // engine to finish (a log to empty) is not timed on the other.
    void settleWith(std::function<void()> settle) { settle_ = std::move(settle); }
    template <class Layer, class Raw> bool run(Layer&& layer, Raw&& raw)
    {
        const bool layerFirst = (n_++ % 2) == 0;
        QString error;
        double tl = 0, tr = 0;
        if (layerFirst) {
            error = timed(layer, &tl, "layer");
            if (error.isEmpty()) error = timed(raw, &tr, "raw");
        } else {
            error = timed(raw, &tr, "raw");
            if (error.isEmpty()) error = timed(layer, &tl, "layer");
        }
        if (!error.isEmpty()) {
            state_.SkipWithError(error.toStdString().c_str());
            return false;
        }
        layer_.push_back(tl);
        raw_.push_back(tr);
        state_.SetIterationTime(tl + tr);
        return true;
    }
    void report();

private:
    template <class F> QString timed(F& f, double* seconds, const char* side)
    {
        const auto start = std::chrono::steady_clock::now();
        const QString error = f();
        *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (settle_) settle_();
        return error.isEmpty() ? error : QString::fromLatin1(side) + QStringLiteral(": ") + error;
    }
    benchmark::State& state_;
    long n_ = 0;
    std::vector<double> layer_, raw_;
    const char* names_[2] = {"layer_ms", "raw_ms"};
    std::function<void()> settle_;
};

} // namespace bench
