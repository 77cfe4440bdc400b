#pragma once
// Test-only: answers for SaveFileDialog::Show. The next Show shows nothing
// and answers the path set here, or cancels. In test mode a Show with no
// answer set fails the running test and cancels.
#include <string>

#include "platform/DialogHooks.h"

namespace platform {

class SaveFileDialogSeam {
public:
    static void SetNextAnswer(const std::string& path);
    static void SetNextAnswerCancel();
    // How many dialogs were answered through the seam, and the default name
    // the last one offered.
    static int AnsweredCount();
    static std::string LastDefaultName();
    static void Reset();

    // TestSeams::Install's use.
    static void InstallInto(DialogHooks::Hooks& hooks);
};

}  // namespace platform
