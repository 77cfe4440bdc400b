// The application object as Korvel sees it: the one theme-change
// notification of the launch, messages addressed to it, and its searches
// over real open windows that host views.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "support/KorvelFakes.h"
#include "korvel/core/KV2FourCC.h"
#include "korvel/core/KV2NotificationCenter.h"
#include "korvel/core/Korvel2Engine.h"
#include "korvel/views/KV2DefaultTheme.h"
#include "korvel/views/Korvel2Theme.h"
#include "platform/FolderItem.h"
#include "platform/Window.h"
#include "support/AppFixture.h"

namespace {

// A real window that hosts views: a name table and a focus object.
class HostWindow : public platform::Window, public NamedViewsSurface {
public:
    std::shared_ptr<KV2Object> focus;
    std::vector<std::string> asked;  // "name:flags" of every viewNamed call

    std::shared_ptr<KV2View> viewNamed(const std::string& name, bool flag1, bool flag2) override {
        asked.push_back(name + ":" + (flag1 ? "T" : "F") + (flag2 ? "T" : "F"));
        return NamedViewsSurface::viewNamed(name, flag1, flag2);
    }
    std::shared_ptr<KV2Object> focusObject() override { return focus; }
};

class KV2ApplicationTest : public testsupport::AppFixture {};

}  // namespace

TEST_F(KV2ApplicationTest, LaunchInstallsTheDefaultThemeWithOneNotificationBeforeOpen) {
    class Probe : public App {
    public:
        std::size_t deliveredBeforeOpen = 99;
        DeliveryLog* log = nullptr;
        void Event_Open() override { deliveredBeforeOpen = log->size(); }
        void Event_NewDocument() override {}
        std::shared_ptr<platform::FolderItem> opened;
        void Event_OpenDocument(const std::shared_ptr<platform::FolderItem>& item) override { opened = item; }
    };
    DeliveryLog log;
    auto watcher = std::make_shared<Recorder>("watcher", &log);
    Korvel2Engine::KV2DefaultNotificationCenter()->addObserver(watcher, "", 0);

    // The set-up runs once per process; an earlier test in this process may
    // have run it already, and then no launch event posts anything.
    const std::size_t expected = KV2Application::DidSetupKorvelSetup() ? 0 : 1;
    auto probe = std::make_shared<Probe>();
    probe->log = &log;
    platform::Application::Register(probe);
    probe->RaiseOpen();
    probe->RaiseNewDocument();
    // A document opened later in the run: no second set-up.
    auto item = platform::FolderItem::FromShellPath("/tmp/trip.tarvo");
    probe->RaiseOpenDocument(item);
    EXPECT_EQ(probe->opened, item);
    EXPECT_EQ(probe->deliveredBeforeOpen, expected);
    ASSERT_EQ(log.size(), expected);
    if (expected == 1) {
        EXPECT_EQ(log[0].message->category, "kv2theme");
        EXPECT_EQ(log[0].message->selector, KV2Code("thcg"));
        EXPECT_EQ(log[0].sender, nullptr);
    }
    EXPECT_NE(std::dynamic_pointer_cast<KV2DefaultTheme>(Korvel2Theme::KV2CurrentTheme()), nullptr);
    EXPECT_TRUE(KV2Application::DidSetupKorvelSetup());
    Korvel2Engine::KV2DefaultNotificationCenter()->removeObserver(watcher, "", 0);
}

TEST_F(KV2ApplicationTest, ShutdownLetsGoOfTheThemeWithoutAnnouncingIt) {
    App()->RaiseOpen();
    auto theme = Korvel2Theme::KV2CurrentTheme();
    ASSERT_NE(theme, nullptr);
    DeliveryLog log;
    auto watcher = std::make_shared<Recorder>("watcher", &log);
    Korvel2Engine::KV2DefaultNotificationCenter()->addObserver(watcher, "", 0);
    Shutdown();
    EXPECT_TRUE(log.empty());  // the launch's notification is the run's only one
    EXPECT_EQ(Korvel2Theme::KV2CurrentTheme(), nullptr);
    // Later tests of this process expect the launched state back.
    Korvel2Theme::KV2Theme_ChangeTheme(theme);
}

TEST_F(KV2ApplicationTest, MessagesToTheApplicationComeBackUnchanged) {
    std::shared_ptr<KV2Object> app = Korvel2Engine::KV2FindTargetObject(KV2Codes::app, "", nullptr);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<class App>(app), App());
    auto message = std::make_shared<KV2Message>();
    message->category = "kv2view";
    message->selector = KV2Codes::eanb;
    Korvel2Engine::KV2SendMessage(nullptr, app, message);
    EXPECT_EQ(message->result, Korvel2Engine::Unhandled);
    EXPECT_TRUE(message->reply.IsNil());
    EXPECT_EQ(message->params->Count(), 0);
}

TEST_F(KV2ApplicationTest, SearchesWalkTheHostWindowsFrontToBack) {
    // No window hosts views: nothing is found.
    auto plain = platform::Window::make<platform::Window>();
    EXPECT_EQ(App()->focusView(), nullptr);
    EXPECT_EQ(App()->findViewByName("button", true, false), nullptr);

    auto back = platform::Window::make<HostWindow>();
    auto front = platform::Window::make<HostWindow>();
    ASSERT_EQ(platform::Application::Window(0), front);
    auto inBack = std::make_shared<FakeView>("button");
    auto inFront = std::make_shared<FakeView>("button");
    back->views = {{"button", inBack}};
    back->focus = inBack;

    // The front host has no focus: the search goes on to the back one, as
    // the 'fapp' target does for a KV2Application.
    EXPECT_EQ(App()->focusView(), inBack);
    EXPECT_EQ(Korvel2Engine::KV2FindTargetObject(KV2Codes::fapp, "", nullptr), inBack);
    // The first focus object found answers, even when it is not a view.
    front->focus = std::make_shared<Recorder>("not a view", nullptr);
    EXPECT_EQ(App()->focusView(), nullptr);
    front->focus = inFront;
    EXPECT_EQ(App()->focusView(), inFront);

    // By name: the flags pass through unchanged and the front window wins.
    EXPECT_EQ(App()->findViewByName("button", false, true), inBack);
    EXPECT_EQ(front->asked, (std::vector<std::string>{"button:FT"}));
    front->views = {{"button", inFront}};
    EXPECT_EQ(Korvel2Engine::KV2FindTargetObject(KV2Codes::inap, "button", nullptr), inFront);
    EXPECT_EQ(front->asked.back(), "button:TF");
    EXPECT_EQ(App()->findViewByName("missing", true, false), nullptr);
    plain->Close();
}
