#pragma once
// Private to platform/: makes sure a Qt application object exists before any
// widget, picture or font is made. The real Application uses the same one,
// and what Qt prints on standard error goes through its message handler.
#include <string>

namespace platform {

// Creates the process's QApplication on first call (argc/argv of the real
// program when Application registered them, else a bare name).
void EnsureQtApplication();

// Remembers the process's command line for EnsureQtApplication.
void SetCommandLine(int argc, char** argv);

// While one lives, a warning that Qt gives on this thread with exactly this
// text (UTF-8) is not printed: Qt's word on something that the program
// tells the user itself, or that is no fault. Every other message, and this
// text at any other time, is printed as Qt would.
class QuietQtWarning {
public:
    explicit QuietQtWarning(std::string text);
    ~QuietQtWarning();
    QuietQtWarning(const QuietQtWarning&) = delete;
    QuietQtWarning& operator=(const QuietQtWarning&) = delete;

    // Whether a warning of this text is quietened on this thread now.
    static bool Quietens(const std::string& text);

private:
    std::string mText;
    QuietQtWarning* mOuter;
};

}  // namespace platform
