#pragma once
// Private to platform/: the locale in which the user reads and writes dates
// and numbers. It is the system's unless a hook names another
// (platform/SystemHooks.h).
#include <QLocale>

namespace platform {

QLocale UserLocale();

}  // namespace platform
