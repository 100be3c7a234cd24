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
    return QStringLiteral("另一个程序正在进行较长的数据库操作，等它完成后再")
        + (toWrite ? QStringLiteral("继续…") : QStringLiteral("打开…"));
}

} // namespace rt
