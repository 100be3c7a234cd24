#pragma once
// The bytes the heap has handed out and not yet taken back, for tests that
// work done again and again leaves the heap where it was.
#include <cstddef>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
#define CLUBMAIN_SANITIZER_OWNS_THE_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CLUBMAIN_SANITIZER_OWNS_THE_HEAP 1
#endif
#endif

namespace testing_support {

// AddressSanitizer replaces malloc: mallinfo2 reads 0 there whatever is
// held, so a heap measured by it never grows. The build without it measures
// the heap; leaks in the sanitized build are LeakSanitizer's to find.
#ifdef CLUBMAIN_SANITIZER_OWNS_THE_HEAP
constexpr bool kHeapMeasurable = false;
#else
constexpr bool kHeapMeasurable = true;
#endif

inline std::size_t heapInUse() { return mallinfo2().uordblks; }

// The heap's growth per run of work, the least over a few batches of runs:
// a leak grows every batch alike, while a cache the toolkit fills once (a
// font's glyphs, a pool) lands in one batch only and does not fail the test.
template <class Work> double leastGrowthPerRun(int batches, int runs, Work work)
{
    double least = 0;
    for (int b = 0; b < batches; ++b) {
        const std::size_t before = heapInUse();
        for (int i = 0; i < runs; ++i) work();
        const double perRun = (double(heapInUse()) - double(before)) / runs;
        if (b == 0 || perRun < least) least = perRun;
    }
    return least;
}

} // namespace testing_support

// In a test body: skips the test where the heap cannot be measured.
#define SKIP_WHERE_THE_HEAP_IS_NOT_MEASURABLE()                                                                         \
    if (!testing_support::kHeapMeasurable)                                                                              \
    GTEST_SKIP() << "AddressSanitizer owns the heap here (mallinfo2 reads 0): the build without it measures the heap, " \
                    "LeakSanitizer finds leaks"
