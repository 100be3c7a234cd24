#include "runtime/core/work_shown.h"

#include <chrono>
#include <future>
#include <thread>

namespace rt {

bool onWorkerThread(WorkShown* shown, const std::function<bool()>& work)
{
    std::packaged_task<bool()> task(work);
    std::future<bool> done = task.get_future();
    std::thread worker(std::move(task));
    if (shown) shown->tick();
    while (done.wait_for(std::chrono::milliseconds(25)) != std::future_status::ready)
        if (shown) shown->tick();
    worker.join();
    return done.get();
}

QString otherWorkWaitTitle(bool toWrite)
{
    // A write may wait on this program's own work (the reading behind the
    // start, a mend, a backup) as well as on another desk's: the words name
    // neither. A start has no work of its own yet.
    return toWrite ? QStringLiteral("数据库正在进行较长的操作，等它完成后再继续…")
                   : QStringLiteral("另一个程序正在进行较长的数据库操作，等它完成后再打开…");
}

} // namespace rt
