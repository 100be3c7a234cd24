#pragma once
// Runs a piece of a test in a child process (fork), for faults that must not
// touch the test process itself: a file size limit standing for a full disk,
// a second instance of the program on the same database.
#include <functional>
#include <sys/types.h>

namespace testing_support {

// Starts body in a child process and returns its pid; the child exits with
// body's result. fileSizeLimit > 0 caps every file the child writes at that
// many bytes (writes beyond it fail with EFBIG, as on a full disk).
pid_t startChild(const std::function<int()>& body, long fileSizeLimit = 0);
// Waits for a child; its exit code, or -1 when it died of a signal.
int waitChild(pid_t pid);
inline int runInChild(const std::function<int()>& body, long fileSizeLimit = 0)
{
    return waitChild(startChild(body, fileSizeLimit));
}

} // namespace testing_support
