/*
 * Sounds the system beep; an installed hook that answers true takes it instead of the speaker.
 */
#include "platform/Beep.h"

#include <QApplication>

#include "platform/QtRuntime.h"
#include "platform/SystemHooks.h"

namespace platform {

void Beep() {
    if (const auto& hook = SystemHooks::Installed().beep) {
        if (hook()) return;
    }
    EnsureQtApplication();
    QApplication::beep();
}

}  // namespace platform
