#pragma once
// The application object: creates the shared objects, and its open event is
// the start-up road (skin, driver, registry, connection, first window).
#include <QString>
#include <functional>
#include <memory>

class QObject;

namespace rt {
class LiveCheck;
}

namespace shell {

class ApplicationToolbar {
public:
    ApplicationToolbar();
    ~ApplicationToolbar();
    ApplicationToolbar(const ApplicationToolbar&) = delete;
    ApplicationToolbar& operator=(const ApplicationToolbar&) = delete;
    void create();
    void destroy();
    // The start-up. False when it stopped with a message and opened no window.
    bool open();

    // What the start-up checks for a database driver; tests replace it.
    std::function<bool()> driverAvailable;

    // The composed values, for the registry writes.
    static QString driverFile();
    static QString engineStartLine();
    static QString databaseFile(const QString& folder);

    // Whether the reading of the live database's indexes begun by open()
    // has said what it found (nothing, or its box).
    bool liveCheckSaid() const;

private:
    // The reading of file's indexes behind the operator's work, its box
    // shown when it ends; one reading before it is stopped first.
    void checkLiveDatabase(const QString& file);

    std::unique_ptr<QObject> liveCheckContext_;
    std::unique_ptr<rt::LiveCheck> liveCheck_;
    bool liveCheckSaid_ = false;
    int liveChecks_ = 0; // readings begun or stopped, the latest the one said
};

} // namespace shell
