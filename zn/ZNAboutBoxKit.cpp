#include "zn/ZNAboutBoxKit.h"

#include "zn/AboutWindow.h"

namespace ZNAboutBoxKit {

std::shared_ptr<AboutWindow> ZNAboutBoxWindow;

void ZNAboutShowStandardAbout(const std::shared_ptr<platform::Picture>& picture,
                              const std::string& name, const std::string& copyright) {
    if (ZNAboutBoxWindow) {
        ZNAboutBoxWindow->Show();
        return;
    }
    auto window = platform::Window::make<AboutWindow>();
    ZNAboutBoxWindow = window;
    window->Setup(picture, name, copyright);
    window->Show();
}

void ZNAboutWindowDidClose() {
    // Runs inside the window's own Close event. Dropping the kit's reference
    // cannot destroy the window here: the framework's window list holds it
    // until its close has finished.
    ZNAboutBoxWindow = nullptr;
}

}  // namespace ZNAboutBoxKit
