#pragma once
// The save-file dialog: asks the user where to save a file, offering a
// default name in the Documents folder. A hook may answer in the user's
// place (platform/DialogHooks.h).
#include <optional>
#include <string>

namespace platform {

class SaveFileDialog {
public:
    // The chosen file's path, or nothing when the user cancels. fileType
    // "????" (or empty) accepts any kind of file.
    static std::optional<std::string> Show(const std::string& fileType,
                                           const std::string& defaultName);
};

}  // namespace platform
