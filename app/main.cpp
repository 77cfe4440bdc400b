// Process entry: the start-up step, the event loop, then the release of the
// module-level objects; the exit code is the application's.
//
// The same file also builds tarvo_test, the program the tests and the launch
// benchmark run: with TARVO_LAUNCH_SEAM defined it installs the switches of
// platform/testing/LaunchSeam.h, which the shipped program neither links nor reads.
#include "app/App.h"
#include "platform/QtRuntime.h"
#ifdef TARVO_LAUNCH_SEAM
#include "platform/testing/LaunchSeam.h"
#endif

int main(int argc, char** argv) {
    platform::SetCommandLine(argc, argv);
    platform::EnsureQtApplication();
#ifdef TARVO_LAUNCH_SEAM
    platform::LaunchSeam::Install();
#endif
    Startup();
    const int exitCode = App()->Run();
    Shutdown();
    return exitCode;
}
