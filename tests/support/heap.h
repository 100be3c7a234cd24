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

} // namespace testing_support

// In a test body: skips the test where the heap cannot be measured.
#define SKIP_WHERE_THE_HEAP_IS_NOT_MEASURABLE()                                                                         \
    if (!testing_support::kHeapMeasurable)                                                                              \
    GTEST_SKIP() << "AddressSanitizer owns the heap here (mallinfo2 reads 0): the build without it measures the heap, " \
                    "LeakSanitizer finds leaks"
