#include "support/child.h"

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

pid_t startChild(const std::function<int()>& body, long fileSizeLimit)
{
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (fileSizeLimit > 0) {
        // Without this the kernel kills the writer instead of failing the write.
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(99);
    }
    const int rc = body();
    // No exit handlers, no destructors of the parent's objects.
    ::_exit(rc);
}

int waitChild(pid_t pid)
{
    if (pid < 0) return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace testing_support
