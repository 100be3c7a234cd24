#pragma once
// The application object: creates the shared objects, and its open event is
// the start-up road (skin, driver, registry, connection, first window).
#include <QString>
#include <functional>

namespace shell {

class ApplicationToolbar {
public:
    ApplicationToolbar();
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
};

} // namespace shell
