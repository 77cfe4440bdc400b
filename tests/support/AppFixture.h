#pragma once
// A test of the running application: started as the program starts it (the
// App object, its menu bar, its document folder provider), and after the
// test its windows closed, the App dropped and the folder provider cleared.
// StartedApp alone serves a fixture that is otherwise a document fixture.
#include <gtest/gtest.h>

#include "app/App.h"
#include "platform/Application.h"
#include "platform/testing/MsgBoxSeam.h"
#include "support/DocumentFixture.h"
#include "support/WindowTeardown.h"

namespace testsupport {

// The application started for the life of the fixture that holds it: made
// with the fixture, before its SetUp (so the fixture's own document folder
// replaces the one Startup installs), and dropped after its TearDown.
class StartedApp {
public:
    StartedApp() { Startup(); }
    ~StartedApp() {
        platform::Application::Register(nullptr);
        platform::Application::ResetQuit();
    }
    StartedApp(const StartedApp&) = delete;
    StartedApp& operator=(const StartedApp&) = delete;
};

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override { platform::MsgBoxSeam::Reset(); }
    void TearDown() override { CloseAllWindows(); }

    StartedApp app;
    DocumentsFolderScope documentsFolder;
};

}  // namespace testsupport
