#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/App.h"
#include "app/MainMenu.h"
#include "app/MainWindow.h"
#include "docstore/TarvoDocument.h"
#include "platform/FolderItem.h"
#include "platform/MsgBox.h"
#include "platform/Picture.h"
#include "platform/SpecialFolder.h"
#include "platform/URL.h"
#include "platform/testing/MsgBoxSeam.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/SpecialFolderSeam.h"
#include "platform/testing/DesktopSeam.h"
#include "support/AppFixture.h"

namespace {

class AppTest : public testsupport::AppFixture {
protected:
    void choose(const std::string& itemName) { MainMenu()->FindItem(itemName)->Invoke(); }
};

}  // namespace

TEST_F(AppTest, StartupRegistersTheAppWithTheSharedMenuBar) {
    ASSERT_NE(App(), nullptr);
    EXPECT_EQ(App()->MenuBar(), MainMenu());
    EXPECT_FALSE(App()->AutoQuit());
    EXPECT_EQ(platform::Application::WindowCount(), 0);
}

TEST_F(AppTest, PreferencesAndHelpShowOneAlertEach) {
    choose("EditPreferences");
    choose("HelpTarvoHelp");
    ASSERT_EQ(platform::MsgBoxSeam::Texts().size(), 2u);
    EXPECT_EQ(platform::MsgBoxSeam::Texts()[0], "No preferences exist yet for Tarvo.");
    EXPECT_EQ(platform::MsgBoxSeam::Texts()[1],
              std::string("There is no help available yet.  Go to ") + kMakerHostName +
                  " if you need support.");
    // A task bar names them after the program.
    EXPECT_EQ(platform::MsgBoxSeam::Titles(), (std::vector<std::string>{"Tarvo", "Tarvo"}));
}

TEST_F(AppTest, WebCommandsOpenTheMakersPages) {
    choose("HelpProvideFeedback");
    choose("HelpVisitKestova");
    ASSERT_EQ(platform::ShownURLs().size(), 2u);
    const std::string feedback = platform::ShownURLs()[0];
    EXPECT_EQ(feedback, App()->URL_Feedback());
    EXPECT_EQ(feedback.rfind("https://", 0), 0u);
    EXPECT_EQ(feedback.substr(feedback.size() - 7), "/tarvo/");
    EXPECT_EQ(platform::ShownURLs()[1], kMakerHomePage);
    EXPECT_EQ(feedback.rfind(kMakerHomePage, 0), 0u);
}

TEST_F(AppTest, OpenDocumentIsRefusedAndChangesNothing) {
    auto window = platform::Window::make<MainWindow>();
    App()->Event_OpenDocument(nullptr);
    ASSERT_EQ(platform::MsgBoxSeam::Texts().size(), 1u);
    EXPECT_EQ(platform::MsgBoxSeam::Texts()[0], "Cannot open this way yet!");
    EXPECT_EQ(platform::Application::WindowCount(), 1);
    EXPECT_FALSE(window->IsClosed());
}

// Later launches that come while the alert answering an earlier one is up
// wait for it: no alert is stacked over it, and the program comes forward
// with that alert in front, taking the keyboard and the click where its
// button is. A file asked for again is answered by that alert; another file
// by one alert after it, in front in turn. Also run on a virtual screen of
// its own, where the window system stacks the windows and hands the
// keyboard, with no window manager.
TEST_F(AppTest, LaterLaunchesWhileTheirAlertIsUpWaitForIt) {
    auto window = platform::Window::make<MainWindow>();
    // Where the alert comes up (the middle of the screen, 800 x 600 offscreen
    // or more): coming forward, the main window lies over it.
    window->Left(350);
    window->Top(250);
    const std::string some = "/nowhere/some.txt", other = "/nowhere/other.txt";
    const std::string refused = "Cannot open this way yet!";
    using platform::MsgBoxSeam;
    MsgBoxSeam::ShowNext([&] {
        platform::TestInput::SettleWindowSystem();
        EXPECT_TRUE(MsgBoxSeam::InFront());
        window->Minimize();
        App()->AnswerLaterLaunch({some});
        App()->AnswerLaterLaunch({other, some});
        App()->AnswerLaterLaunch({});
        platform::TestInput::SettleWindowSystem();
        EXPECT_FALSE(window->Minimized());
        EXPECT_EQ(MsgBoxSeam::Showing(), 1);
        EXPECT_EQ(MsgBoxSeam::Texts(), std::vector<std::string>{refused});
        EXPECT_TRUE(MsgBoxSeam::InFront());
        MsgBoxSeam::ClickButton();
        EXPECT_EQ(MsgBoxSeam::Showing(), 0);
    });
    MsgBoxSeam::ShowNext([&] {
        platform::TestInput::SettleWindowSystem();
        EXPECT_EQ(MsgBoxSeam::Showing(), 1);
        EXPECT_TRUE(MsgBoxSeam::InFront());
        MsgBoxSeam::ClickButton();
        EXPECT_EQ(MsgBoxSeam::Showing(), 0);
    });
    App()->AnswerLaterLaunch({some});
    platform::Application::DoEvents();
    EXPECT_EQ(MsgBoxSeam::Texts(), std::vector<std::string>(2, refused));
    // Once answered, a file asked for again has an answer of its own.
    App()->AnswerLaterLaunch({some});
    platform::Application::DoEvents();
    EXPECT_EQ(MsgBoxSeam::Texts(), std::vector<std::string>(3, refused));
    EXPECT_FALSE(window->IsClosed());
}

TEST_F(AppTest, MainWindowOpenTurnsAutoQuitOnAndClosingItQuits) {
    auto window = platform::Window::make<MainWindow>();
    EXPECT_TRUE(App()->AutoQuit());
    EXPECT_EQ(window->MenuBar(), MainMenu());
    EXPECT_EQ(window->Title(), "Tarvo");
    EXPECT_EQ(window->Width(), 640);
    EXPECT_EQ(window->Height(), 430);
    EXPECT_FALSE(window->Resizable());
    choose("FileClose");
    EXPECT_TRUE(window->IsClosed());
    EXPECT_TRUE(platform::Application::QuitRequested());
    EXPECT_EQ(platform::Application::ExitCode(), 0);
}

TEST_F(AppTest, LaunchEventsRunTheKorvelSetUpFirst) {
    class Probe : public App {
    public:
        bool setUpBeforeOpen = false;
        void Event_Open() override { setUpBeforeOpen = DidSetupKorvelSetup(); }
    };
    auto probe = std::make_shared<Probe>();
    platform::Application::Register(probe);
    probe->RaiseOpen();
    EXPECT_TRUE(probe->setUpBeforeOpen);
}

TEST_F(AppTest, BundlePicturesAreReadOnceAndRetriedWhileMissing) {
    namespace fs = std::filesystem;
    const fs::path app = fs::path(std::getenv("TARVO_TEST_ROOT")) / "bundle";
    fs::create_directories(app / "Resources");
    platform::SpecialFolderSeam::SetApplicationFolder(app.string());
    EXPECT_EQ(locationsPic(), nullptr);  // missing: nil, not cached
    fs::copy_file(fs::path(std::getenv("TARVO_BUILD_DIR")) / "Resources" / "locationsPic.png",
                  app / "Resources" / "locationsPic.png");
    auto picture = locationsPic();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Height(), 2 * picture->Width());  // image above mask
    fs::remove(app / "Resources" / "locationsPic.png");
    EXPECT_EQ(locationsPic(), picture);  // cached from now on
    platform::SpecialFolderSeam::SetApplicationFolder("");
}

// The one running program per document claims the file the store opens:
// one name, in the folder the application names.
TEST_F(AppTest, TheClaimedDocumentIsTheFileTheStoreOpens) {
    TarvoDocument document;
    ASSERT_TRUE(document.checkOrUpdateVersion());
    ASSERT_NE(App()->ClaimedDocument(), nullptr);
    EXPECT_EQ(App()->ClaimedDocument()->ShellPath(), document.DocumentPath());
    EXPECT_TRUE(App()->ClaimedDocument()->Exists());
}

TEST_F(AppTest, ADocumentThatCannotBeCreatedEndsTheLaunchSayingWhy) {
    // A documents folder that cannot hold a file: its path runs through a
    // plain file.
    namespace fs = std::filesystem;
    const fs::path root = fs::path(std::getenv("TARVO_TEST_ROOT")) / "uncreatable";
    fs::create_directories(root);
    std::ofstream(root / "plain file") << "x";
    const std::string folder = (root / "plain file" / "Documents").string();
    documentsFolder.use(platform::FolderItem::FromShellPath(folder));
    App()->RaiseNewDocument();
    // One alert, naming the file and the cause; not the version message.
    const auto& texts = platform::MsgBoxSeam::Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "The document \u201C" + folder + "/Tarvo Database.tarvo\u201D cannot be created: its folder \u201C" +
                            folder + "\u201D cannot take a new file: a part of its path is not a folder.");
    EXPECT_EQ(platform::Application::WindowCount(), 0);
    EXPECT_TRUE(platform::Application::QuitRequested());  // never a process without a window
    EXPECT_NE(platform::Application::ExitCode(), 0);
    platform::Application::ResetQuit();
}
