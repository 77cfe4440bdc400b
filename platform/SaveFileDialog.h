#pragma once
// The save-file dialog: asks the user where to save a file, offering a
// default name in the Documents folder.
#include <optional>
#include <string>

namespace platform {

class SaveFileDialog {
public:
    // The chosen file's path, or nothing when the user cancels. fileType
    // "????" (or empty) accepts any kind of file.
    static std::optional<std::string> Show(const std::string& fileType,
                                           const std::string& defaultName);

    // Test seam: the next Show shows nothing and answers this path, or
    // cancels.
    static void SetNextAnswer(const std::string& path);
    static void SetNextAnswerCancel();
    // How many dialogs were answered through the seam, and the default name
    // the last one offered.
    static int AnsweredCount();
    static std::string LastDefaultName();
};

}  // namespace platform
