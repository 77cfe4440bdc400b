#pragma once
// The view framework's application class, between the platform's
// Application and the program's App.
//
// Every platform application event reaches the subclass's Event_ method
// unchanged (a subclass that handles none of the Boolean events answers
// false). Before each of the launch events Open, NewDocument and
// OpenDocument reaches the subclass, standardKorvelSetup runs; it installs
// the default theme once per process. The class also searches the open
// windows that host views, for the view framework's target lookup.
#include <memory>
#include <string>

#include "platform/Application.h"

class KV2View;

class KV2Application : public platform::Application {
public:
    // The focused view of the first window (front to back) that hosts
    // views and has one; nullptr when none does.
    virtual std::shared_ptr<KV2View> focusView();
    // The view of that name in the first hosting window that has one.
    virtual std::shared_ptr<KV2View> findViewByName(const std::string& name, bool flag1,
                                                    bool flag2);

    // Whether the set-up has run in this process.
    static bool DidSetupKorvelSetup() { return sDidSetupKorvelSetup; }

protected:
    // Installs the view framework's default theme, once per process.
    virtual void standardKorvelSetup();
    void PrepareLaunchEvent() override { standardKorvelSetup(); }

private:
    static bool sDidSetupKorvelSetup;
};
