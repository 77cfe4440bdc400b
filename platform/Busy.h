#pragma once
// Shows the user that the program is working while it does long work on the
// main thread, where no event runs until the work is done (the update of a
// large document at launch):
//     platform::Busy working("Updating the document\u2026");
//     ... the long work ...
// From the object's making until its end the busy cursor is shown over the
// program's windows; once the work has gone on for a second, a small modal
// window with the message comes up too, and stays until the end. It has no
// Cancel: work that stopped half way could leave a half-made file.
//
// The window and the cursor are kept up from inside the work: SQLite calls
// back every so many steps of a statement, and the framework's long file
// copies do too; there the window system's own events are handled (drawing,
// the desktop asking whether the program still answers), never the user's
// input, timers or sockets, so no command of the program runs in the middle
// of the work. An alert or dialog shown meanwhile is shown with the normal
// cursor and without the window; the work's time does not count while it
// waits for the user.
//
// Busy objects nest: the outermost one's message is shown, and all ends
// with the last. Main thread only.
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
    // How long the work runs before the window comes up, in microseconds.
    static constexpr double kWindowDelay = 1000000;
};

}  // namespace platform
