#include "runtime/core/log_keeper.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace rt {

LogState putLogBack(sqlite3* db, bool blocking)
{
    sqlite3_exec(db, "PRAGMA synchronous=FULL; SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    int log = -1, done = -1;
    int rc = sqlite3_wal_checkpoint_v2(db, nullptr, blocking ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE, &log,
                                       &done);
    // Every frame back in the file: the log can be emptied now without a wait.
    if (!blocking && rc == SQLITE_OK && log == done && log > 0)
        rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &log, &done);
    if (rc == SQLITE_OK && log == done && log <= 0) return LogState::InFile;
    return rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? LogState::Held : LogState::Failed;
}

namespace {

// The logs left for later. Never destroyed: the program may end while it
// works, as it may end in the engine's checkpoint of any connection.
class LogKeeper {
public:
    static LogKeeper& instance()
    {
        static LogKeeper* const keeper = new LogKeeper;
        return *keeper;
    }
    void keep(const QString& file)
    {
        const std::lock_guard lock(mutex_);
        const std::string name = QFile::encodeName(file).toStdString();
        if (std::find(files_.begin(), files_.end(), name) == files_.end()) files_.push_back(name);
        // A child of a fork has none of its parent's threads.
        if (running_ && owner_ == ::getpid()) return;
        running_ = true;
        owner_ = ::getpid();
        std::thread([this] { run(); }).detach();
    }

private:
    LogKeeper() = default;
    // One try at file's log, true when nothing is left to do for it.
    static bool settled(const std::string& file)
    {
        sqlite3* db = nullptr;
        // A file that is gone has no log left to keep.
        bool done = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_CANTOPEN;
        if (!done && db) done = putLogBack(db, false) == LogState::InFile;
        sqlite3_close(db);
        return done;
    }
    void run()
    {
        // Every try that leaves a log waits longer, up to a few seconds.
        for (std::chrono::milliseconds pause(500);; pause = std::min(pause * 2, std::chrono::milliseconds(8000))) {
            std::this_thread::sleep_for(pause);
            std::vector<std::string> files;
            {
                const std::lock_guard lock(mutex_);
                if (files_.empty()) {
                    running_ = false;
                    return;
                }
                files = files_;
            }
            for (const std::string& file : files) {
                if (!settled(file)) continue;
                const std::lock_guard lock(mutex_);
                files_.erase(std::remove(files_.begin(), files_.end(), file), files_.end());
            }
        }
    }
    std::mutex mutex_;
    std::vector<std::string> files_;
    bool running_ = false;
    pid_t owner_ = 0;
};

} // namespace

void keepLog(const QString& file) { LogKeeper::instance().keep(file); }

} // namespace rt
