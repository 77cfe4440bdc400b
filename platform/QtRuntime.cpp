#include "platform/QtRuntime.h"

#include <QApplication>

namespace platform {

namespace {
int gArgc = 1;
char gName[] = "tarvo";
char* gDefaultArgv[] = {gName, nullptr};
char** gArgv = gDefaultArgv;
}  // namespace

void SetCommandLine(int argc, char** argv) {
    if (argc > 0 && argv) {
        gArgc = argc;
        gArgv = argv;
    }
}

void EnsureQtApplication() {
    if (QCoreApplication::instance()) return;
    // QApplication keeps references to argc and argv for its lifetime; both
    // live in static storage here or in main's frame.
    new QApplication(gArgc, gArgv);
}

}  // namespace platform
