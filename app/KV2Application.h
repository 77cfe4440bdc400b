#pragma once
// The view framework's application class, between the platform's
// Application and the program's App.
//
// Every platform application event reaches the subclass's Event_ method
// unchanged (a subclass that handles none of the Boolean events answers
// false). Before each of the launch events Open, NewDocument and
// OpenDocument reaches the subclass, standardKorvelSetup runs; it installs
// the default theme once per process. As a KV2Object the application
// receives Korvel messages (raised as Event_HandleMessage); as
// KV2ApplicationSearches it answers the engine's searches over the open
// windows that host views.
#include <memory>
#include <string>

#include "korvel/core/KV2ApplicationSearches.h"
#include "korvel/core/KV2Object.h"
#include "platform/Application.h"

class KV2Message;
class KV2View;

class KV2Application : public platform::Application,
                       public KV2Object,
                       public KV2ApplicationSearches {
public:
    // Raises HandleMessage with the same sender and message.
    void KV2Object_Action(const std::shared_ptr<KV2Object>& sender,
                          const std::shared_ptr<KV2Message>& message) override;
    virtual void Event_HandleMessage(const std::shared_ptr<KV2Object>& sender,
                                     const std::shared_ptr<KV2Message>& message) {
        (void)sender, (void)message;
    }

    // The focus object of the first window (front to back) that hosts
    // views and has one, as a view (nullptr when it is not a view);
    // nullptr when no such window has a focus object.
    std::shared_ptr<KV2View> focusView() override;
    // The view of that name in the first hosting window that has one.
    std::shared_ptr<KV2View> findViewByName(const std::string& name, bool flag1,
                                            bool flag2) override;

    // Whether the set-up has run in this process.
    static bool DidSetupKorvelSetup() { return sDidSetupKorvelSetup; }

    // Installs the engine's hooks: the application object and the window
    // list come from the platform.
    static void InstallKorvelHooks();

protected:
    // Installs the view framework's default theme, once per process.
    virtual void standardKorvelSetup();
    void PrepareLaunchEvent() override { standardKorvelSetup(); }

private:
    static bool sDidSetupKorvelSetup;
};
