#pragma once
// Private to platform/: a path handed to Qt. A path is bytes; Qt holds
// paths as text, and a byte that is not UTF-8 comes back from Qt as U+FFFD,
// which names another file. So a path goes to Qt only when it comes back
// unchanged; everything else keeps the bytes (FolderItem, system calls).
#include <QString>

#include <optional>
#include <string>

namespace platform {

// The path as Qt's text, or nothing when Qt cannot carry it unchanged.
std::optional<QString> PathAsText(const std::string& path);

}  // namespace platform
