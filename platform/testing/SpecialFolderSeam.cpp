/*
 * Keeps a replacement application folder path, which the installed hook returns.
 */
#include "platform/testing/SpecialFolderSeam.h"

#include "platform/testing/TestSeams.h"

namespace platform {

namespace {
std::string gApplicationFolder;
}  // namespace

void SpecialFolderSeam::SetApplicationFolder(const std::string& path) {
    TestSeams::Install();
    gApplicationFolder = path;
}

void SpecialFolderSeam::Reset() { gApplicationFolder.clear(); }

void SpecialFolderSeam::InstallInto(SystemHooks::Hooks& hooks) {
    // The lambda reads the variable on each call, so later sets and resets apply without
    // reinstalling.
    hooks.applicationFolder = [] { return gApplicationFolder; };
}

}  // namespace platform
