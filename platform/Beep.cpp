#include "platform/Beep.h"

#include <QApplication>

#include "platform/QtRuntime.h"
#include "platform/TestSeams.h"

namespace platform {

namespace {
int gBeeps = 0;
const bool gRegistered = (TestSeams::RegisterReset([] { gBeeps = 0; }), true);
}  // namespace

void Beep() {
    ++gBeeps;
    if (TestSeams::TestMode()) return;
    EnsureQtApplication();
    QApplication::beep();
}

int BeepCount() { return gBeeps; }
void ResetBeepCount() { gBeeps = 0; }

}  // namespace platform
