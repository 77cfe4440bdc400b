#pragma once
// Private to platform/: makes sure a Qt application object exists before any
// widget, picture or font is made. The real Application uses the same one.
namespace platform {

// Creates the process's QApplication on first call (argc/argv of the real
// program when Application registered them, else a bare name).
void EnsureQtApplication();

// Remembers the process's command line for EnsureQtApplication.
void SetCommandLine(int argc, char** argv);

}  // namespace platform
