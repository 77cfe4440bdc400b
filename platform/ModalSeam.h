#pragma once
// Test seam for sheets: a script pushed here runs inside the modal loop of
// the next ShowModalWithin, with the sheet's real controls (type into them,
// push their buttons). The script must leave the sheet closed; a sheet that
// is still open afterwards is closed and reported as a test failure
// (TestSeams::ReportFailure). In test mode a sheet shown with no script
// waiting is reported and closed at once instead of blocking. Scripts run
// in the order pushed, so nested sheets take the next one.
#include <functional>

namespace platform {

class Window;

class ModalSeam {
public:
    using Script = std::function<void(Window& sheet)>;
    static void Push(Script script);
    static bool HasPending();
    static void Clear();
    // Framework use: the next script, or an empty function.
    static Script TakeNext();
};

}  // namespace platform
