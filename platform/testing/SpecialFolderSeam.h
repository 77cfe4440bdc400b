#pragma once
// Test-only: another folder in place of the application's (the executable's
// folder), for tests of what the program reads beside itself. The reset
// between tests returns to the executable's folder.
#include <string>

#include "platform/SystemHooks.h"

namespace platform {

class SpecialFolderSeam {
public:
    // Makes SpecialFolder::ApplicationFolder answer with this path; empty
    // restores the executable's folder.
    static void SetApplicationFolder(const std::string& path);
    static void Reset();

    // TestSeams::Install's use.
    static void InstallInto(SystemHooks::Hooks& hooks);
};

}  // namespace platform
