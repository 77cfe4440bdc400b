// Process entry: the start-up step, the event loop, then the release of the
// module-level objects; the exit code is the application's.
#include "app/App.h"
#include "platform/QtRuntime.h"

int main(int argc, char** argv) {
    platform::SetCommandLine(argc, argv);
    platform::EnsureQtApplication();
    Startup();
    const int exitCode = App()->Run();
    Shutdown();
    return exitCode;
}
