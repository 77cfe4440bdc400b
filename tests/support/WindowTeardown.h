#pragma once
// The end of a test that opened windows: every window still open is closed,
// front first, and Qt finishes their closing, so the next test (in the same
// process too) starts with none.
#include "platform/Application.h"
#include "platform/Window.h"

namespace testsupport {

inline void CloseAllWindows() {
    while (platform::Application::WindowCount() > 0) platform::Application::Window(0)->Close();
    platform::Application::DoEvents();
}

}  // namespace testsupport
