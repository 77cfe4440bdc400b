/*
 * Joins the platform application to the Korvel view framework: it installs the default theme once
 * per process, passes Korvel messages on to Event_HandleMessage, and answers the engine's view
 * searches by walking the platform's window list front to back. Only windows that are KV2Surfaces
 * are searched. InstallKorvelHooks gives the engine its application and window list, and Startup
 * calls it before the App is made.
 */
#include "app/KV2Application.h"

#include "korvel/core/Korvel2Engine.h"
#include "korvel/views/KV2DefaultTheme.h"
#include "korvel/views/KV2Surface.h"
#include "korvel/views/KV2View.h"
#include "korvel/views/Korvel2Theme.h"
#include "platform/Window.h"

// Static, so it is shared by every instance: a later launch event in the same process finds it
// true and leaves the theme as it is.
bool KV2Application::sDidSetupKorvelSetup = false;

void KV2Application::standardKorvelSetup() {
    if (sDidSetupKorvelSetup) return;
    auto theme = std::make_shared<KV2DefaultTheme>();
    Korvel2Theme::KV2Theme_ChangeTheme(theme);
    // This is set only after the theme change returns, so a change that throws leaves it false and
    // the next launch event tries again.
    sDidSetupKorvelSetup = true;
}

void KV2Application::KV2Object_Action(const std::shared_ptr<KV2Object>& sender,
                                      const std::shared_ptr<KV2Message>& message) {
    Event_HandleMessage(sender, message);
}

std::shared_ptr<KV2View> KV2Application::focusView() {
    for (int i = 0; i < WindowCount(); ++i) {
        // Plain platform windows fail the cast and are skipped; the search goes on to the next
        // window.
        auto surface = std::dynamic_pointer_cast<KV2Surface>(Window(i));
        if (!surface) continue;
        // The first window with a focus object answers; a focus object that
        // is not a view gives nil (a checked conversion, never a blind cast).
        if (auto focus = surface->focusObject()) return std::dynamic_pointer_cast<KV2View>(focus);
    }
    return nullptr;
}

std::shared_ptr<KV2View> KV2Application::findViewByName(const std::string& name, bool flag1,
                                                        bool flag2) {
    for (int i = 0; i < WindowCount(); ++i) {
        auto surface = std::dynamic_pointer_cast<KV2Surface>(Window(i));
        if (!surface) continue;
        if (auto view = surface->viewNamed(name, flag1, flag2)) return view;
    }
    return nullptr;
}

void KV2Application::InstallKorvelHooks() {
    // Both hooks read the platform state at each call, so the engine always sees the application
    // and windows current at that moment, not a snapshot from install time.
    Korvel2Engine::SetApplicationProvider([] {
        return std::dynamic_pointer_cast<KV2Object>(platform::Application::CurrentShared());
    });
    Korvel2Engine::SetWindowListProvider(
        [] { return platform::Application::WindowCount(); },
        [](int index) {
            return std::dynamic_pointer_cast<KV2Surface>(platform::Application::Window(index));
        });
}
