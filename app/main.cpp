// Process entry: hands the command line to the platform and runs the
// application's start-up step inside its event loop.
#include "platform/QtRuntime.h"

int main(int argc, char** argv) {
    platform::SetCommandLine(argc, argv);
    platform::EnsureQtApplication();
    return 0;
}
