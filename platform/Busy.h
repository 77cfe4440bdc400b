#pragma once
// Shows the user that the program is working while it does long work on the
// main thread, where no event runs until the work is done (the launch's check
// and update of the document, and the reading and listing up to the main
// window):
//     platform::Busy working("Opening the document\u2026");
//     ... the long work ...
// From the object's making until its end the busy cursor is shown over the
// program's windows; once the work has gone on for a second, a small modal
// window with the message comes up too, and stays until the end. It has no
// Cancel: work that stopped half way could leave a half-made file.
//
// The window and the cursor are kept up from inside the work: SQLite calls
// back every so many steps of a statement, and its copies of a whole
// database and the framework's long file copies do too. There only the window system's own events are
// handled (drawing, the desktop asking whether the program still answers):
// no input, no posted event or queued call, no timer and no socket runs the
// program's code in the middle of the work, and anything that would call
// into the program then is declined (a window other than the busy one is
// drawn without the program's own drawing, and drawn again once the work is
// done). A later launch of the program that comes meanwhile is taken and
// answered after the work (platform/Application.h). An alert or dialog shown
// meanwhile is shown with the normal cursor and without the window; the
// work's time does not count while it waits for the user.
//
// A wait for another program's lock on a database that lasts longer than a
// moment shows the same (platform/SQLDatabase.h).
//
// Busy objects nest: the outermost one's message is shown, and all ends
// with the last. Main thread only.
#include <functional>
#include <string>

namespace platform {

class Busy {
public:
    explicit Busy(const std::string& message);
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

    // Whether some Busy is alive.
    static bool Active();
    // The work under way is long for certain from here on (an update the
    // user has just agreed to): it tells `message` from now on (the
    // outermost Busy's message), in its window, which comes up at once
    // rather than after a second.
    static void Announce(const std::string& message);
    // How the busy window is titled: asked each time it comes up. The
    // application hands it as it registers (the program's name,
    // platform/Application.h); without one the title is empty.
    static void WindowTitleFrom(std::function<std::string()> title);
    // How long the work runs before the window comes up, in microseconds.
    static constexpr double kWindowDelay = 1000000;
};

}  // namespace platform
