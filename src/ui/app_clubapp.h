#pragma once
// The calendar library's own application object, for running the library on
// its own: it names the application, reads the skin name and opens the
// calendar. The program's host starts the toolbar application, never this.
namespace ui {

class ApplicationClubapp {
public:
    void create();
    // False when the start window could not be opened.
    bool open();
    void destroy() { }
};

} // namespace ui
