// The update of a version-1 document at launch shows that the program is
// working: the busy cursor from the user's "Update" until the update is
// done, and the busy window once it has run for a while. The question and
// every alert are shown without them, and nothing of them is left once the
// launch has gone its way, whichever way that is.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/MainWindow.h"
#include "app/RangeSelectionComboBox.h"
#include "docstore/TarvoDocument.h"
#include "platform/Busy.h"
#include "platform/BevelButton.h"
#include "platform/FileHooks.h"
#include "platform/FolderItem.h"
#include "platform/LaunchHooks.h"
#include "platform/Microseconds.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/StaticText.h"
#include "platform/testing/ClockSeam.h"
#include "platform/testing/FileFaults.h"
#include "platform/testing/MessageDialogSeam.h"
#include "platform/testing/MsgBoxSeam.h"
#include "platform/testing/TestGrab.h"
#include "platform/testing/TestInput.h"
#include "support/AppFixture.h"
#include "support/VersionOneSchema.h"

using platform::MessageDialog;
using platform::MessageDialogSeam;
using platform::MsgBoxSeam;

namespace {

// What the screen showed at one file operation of the launch.
struct Seen {
    std::string operation, path;
    bool answered = false;  // after the user's answer to the question
    bool busy = false;      // a Busy was alive
    bool cursor = false;
    std::string window;
};

class BusyUpdate : public testsupport::AppFixture {
protected:
    std::shared_ptr<platform::FolderItem> folder = testsupport::TestFolder();
    std::shared_ptr<platform::FolderItem> document = folder->Child("Tarvo Database.tarvo");
    std::vector<Seen> seen;

    void SetUp() override {
        AppFixture::SetUp();
        MessageDialogSeam::Reset();
        documentsFolder.use(folder);
        platform::SQLDatabase db;
        db.SetDatabaseFile(document);
        ASSERT_TRUE(db.CreateDatabaseFile());
        testsupport::WriteVersionOneSchema(db);
        // Enough trips that the update takes many of SQLite's steps and
        // more than one piece of each file copy.
        db.SQLExecute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) INSERT INTO "
                      "trip ( date, label, memo, odo_start, odo_end ) SELECT '2024-02-10 00:00:00', 'Trip ' || i, "
                      "'a memo of some length for trip ' || i, i, i + 5 FROM n");
        db.Commit();
        ASSERT_FALSE(db.Error()) << db.ErrorMessage();
    }
    void TearDown() override {
        platform::FileFaults::Install(nullptr);
        platform::ResetMicroseconds();
        platform::Application::ResetQuit();
        AppFixture::TearDown();
    }

    // Watches every file operation of the launch, failing the first one
    // after the user's answer that `fail` names with ENOSPC. At the answer
    // the clock moves on two seconds, as a large document's update would
    // take them.
    void watch(const std::string& fail = "") {
        bool failed = false;
        platform::FileFaults::Install([this, fail, failed](const std::string& operation,
                                                           const std::string& path) mutable {
            const bool answered = !MessageDialogSeam::ShownDialogs().empty();
            if (answered && (seen.empty() || !seen.back().answered))
                platform::SetMicroseconds(platform::Microseconds() + 2000000);
            seen.push_back({operation, path, answered, platform::Busy::Active(), platform::TestGrab::BusyCursorShown(),
                            platform::TestGrab::BusyWindowText()});
            if (answered && !failed && operation == fail) {
                failed = true;
                return ENOSPC;
            }
            return 0;
        });
    }
    // The operations from the user's answer until the launch's check ended
    // (the main window's own writes come after it).
    std::vector<Seen> afterTheAnswer() const {
        std::vector<Seen> after;
        for (const auto& s : seen) {
            if (!s.answered) continue;
            if (!s.busy) break;
            after.push_back(s);
        }
        return after;
    }
    // Whether they reach the update's last part: the old file's move into
    // the Trash.
    static bool reachesTheTrash(const std::vector<Seen>& after) {
        for (const auto& s : after)
            if (s.path.find("/Trash/") != std::string::npos) return true;
        return false;
    }
    static void expectNothingLeft() {
        EXPECT_FALSE(platform::Busy::Active());
        EXPECT_FALSE(platform::TestGrab::BusyCursorShown());
        EXPECT_EQ(platform::TestGrab::BusyWindowText(), "");
    }
};

}  // namespace

TEST_F(BusyUpdate, TheUpdateShowsTheBusyCursorAndThenItsWindowUntilItIsDone) {
    watch();
    MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Action);
    App()->RaiseNewDocument();

    ASSERT_EQ(MessageDialogSeam::ShownDialogs().size(), 1u);
    EXPECT_FALSE(MessageDialogSeam::ShownDialogs()[0].busy);  // the question: a normal cursor
    const auto after = afterTheAnswer();
    ASSERT_GT(after.size(), 3u);
    int withWindow = 0;
    for (const auto& s : after) {
        EXPECT_TRUE(s.cursor) << s.operation;
        // The window comes up as the update starts, is drawn at the work's
        // first tick, and stays.
        if (withWindow > 0) {
            EXPECT_EQ(s.window, "Updating the document\u2026") << s.operation;
        }
        if (s.window == "Updating the document\u2026") ++withWindow;
    }
    EXPECT_TRUE(reachesTheTrash(after));  // to its end
    EXPECT_GT(withWindow, 0);
    expectNothingLeft();
    EXPECT_TRUE(MsgBoxSeam::Texts().empty());
    EXPECT_EQ(platform::Application::WindowCount(), 1);  // the main window, on the updated document
    TarvoDocument check;
    EXPECT_EQ(check.version(), 2);
}

// Declined, or failed half way: the question and the failure's alert show
// a normal cursor, and nothing busy is left behind.
TEST_F(BusyUpdate, NothingBusyIsLeftWhenTheUpdateIsDeclinedOrFails) {
    MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Cancel);
    App()->RaiseNewDocument();
    ASSERT_EQ(MessageDialogSeam::ShownDialogs().size(), 1u);
    EXPECT_FALSE(MessageDialogSeam::ShownDialogs()[0].busy);
    EXPECT_TRUE(platform::Application::QuitRequested());
    expectNothingLeft();
    platform::Application::ResetQuit();

    // The disk fills at the update's first write.
    MessageDialogSeam::Reset();
    watch("write");
    MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Action);
    App()->RaiseNewDocument();
    const auto after = afterTheAnswer();
    ASSERT_FALSE(after.empty());
    for (const auto& s : after) EXPECT_TRUE(s.cursor) << s.operation;
    ASSERT_EQ(MsgBoxSeam::Texts().size(), 1u);
    EXPECT_NE(MsgBoxSeam::Texts()[0].find("the disk is full"), std::string::npos) << MsgBoxSeam::Texts()[0];
    EXPECT_EQ(MsgBoxSeam::Busy(), std::vector<bool>{false});
    EXPECT_TRUE(platform::Application::QuitRequested());
    expectNothingLeft();
    platform::Application::ResetQuit();

    // Damage in the trips, found while the launch checks and updates: the
    // damage alert comes in the middle of that work, with a normal cursor
    // and no busy window over it.
    platform::FileFaults::Install(nullptr);
    MsgBoxSeam::Reset();
    MessageDialogSeam::Reset();
    int64_t page = 0, size = 0;
    {
        platform::SQLDatabase db;
        db.SetDatabaseFile(document);
        ASSERT_TRUE(db.Connect());
        page = db.SQLSelect("SELECT rootpage FROM sqlite_master WHERE name = 'trip'")->IdxField(1)->Int64Value();
        size = db.SQLSelect("PRAGMA page_size")->IdxField(1)->Int64Value();
    }
    {
        std::fstream file(document->ShellPath(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp((page - 1) * size);
        const std::string junk(size_t(size), '\xAB');
        file.write(junk.data(), std::streamsize(junk.size()));
    }
    MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Action);
    App()->RaiseNewDocument();
    bool damageTold = false;
    for (const auto& text : MsgBoxSeam::Texts()) damageTold = damageTold || text.find("is damaged") != std::string::npos;
    EXPECT_TRUE(damageTold);
    EXPECT_EQ(MsgBoxSeam::Busy(), std::vector<bool>(MsgBoxSeam::Texts().size(), false));
    expectNothingLeft();
    MessageDialogSeam::Reset();
}

// From the start of the launch until the main window shows, the program
// shows that it works; when that takes longer than a second (an update the
// user agreed to, or reading a large document), the busy window is up and
// drawn to the moment the main window shows, and goes as it shows.
TEST_F(BusyUpdate, TheBusyWindowStaysUntilTheMainWindowShows) {
    struct Shown {
        std::string window;
        bool cursor;
    };
    std::vector<Shown> shown;
    platform::LaunchHooks::Hooks hooks;
    hooks.windowShown = [&](const std::string&) {
        shown.push_back({platform::TestGrab::BusyWindowText(), platform::TestGrab::BusyCursorShown()});
    };
    platform::LaunchHooks::Install(hooks);
    // Run in this order: the first updates the document to version 2.
    const struct {
        const char* what;
        bool update;
        bool slow;  // each connection the launch opens takes two seconds
        const char* window;
    } cases[] = {
        {"an update", true, true, "Updating the document\u2026"},
        {"a long start", false, true, "Opening the document\u2026"},
        {"a quick start", false, false, ""},
        // An update the user agreed to shows its window at once.
        {"a quick update", true, false, "Updating the document\u2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (auto open = platform::Application::Window(0)) open->Close();
        shown.clear();
        seen.clear();
        MessageDialogSeam::Reset();
        MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Action);
        platform::SetMicroseconds(1e9);
        if (c.update && TarvoDocument().version() == 2) {
            // Back to version 1 for the next update.
            platform::SQLDatabase db;
            db.SetDatabaseFile(document);
            ASSERT_TRUE(db.Connect());
            db.SQLExecute("DROP TABLE vehicle");
            db.SQLExecute("ALTER TABLE trip DROP COLUMN vehicle_id");
            db.SQLExecute("UPDATE settings SET value = '1' WHERE key = 'version'");
            db.Commit();
            ASSERT_FALSE(db.Error()) << db.ErrorMessage();
        }
        platform::FileFaults::Install([this, slow = c.slow, update = c.update](const std::string& operation,
                                                                               const std::string& path) {
            // An update is watched from the user's answer.
            if (update && MessageDialogSeam::ShownDialogs().empty()) return 0;
            if (slow && operation == "open") platform::SetMicroseconds(platform::Microseconds() + 2000000);
            seen.push_back({operation, path, true, platform::Busy::Active(), platform::TestGrab::BusyCursorShown(),
                            platform::TestGrab::BusyWindowText()});
            return 0;
        });
        App()->RaiseNewDocument();
        platform::FileFaults::Install(nullptr);

        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].window, c.window);
        EXPECT_TRUE(shown[0].cursor);
        // Once up, the window stayed while the document was read.
        bool up = false;
        for (const auto& s : seen) {
            up = up || !s.window.empty();
            if (up) {
                EXPECT_EQ(s.window, c.window) << s.operation << " " << s.path;
            }
        }
        EXPECT_EQ(up, c.slow || c.update);
        expectNothingLeft();
        EXPECT_TRUE(MsgBoxSeam::Texts().empty());
        ASSERT_EQ(platform::Application::WindowCount(), 1);
        EXPECT_TRUE(platform::Application::Window(0)->Visible());
    }
    TarvoDocument check;
    EXPECT_EQ(check.version(), 2);
    platform::LaunchHooks::Install({});
}

// A later launch of the program that comes during the update (the claim
// takes it at a tick of the work) is answered once the launch's work is
// done, after the main window shows: its refusal never comes in the middle.
TEST_F(BusyUpdate, ALaterLaunchDuringTheUpdateIsAnsweredAfterIt) {
    std::vector<size_t> alertsAtShow;
    platform::LaunchHooks::Hooks hooks;
    hooks.windowShown = [&](const std::string&) { alertsAtShow.push_back(MsgBoxSeam::Texts().size()); };
    platform::LaunchHooks::Install(hooks);
    bool launched = false;
    platform::FileFaults::Install([&](const std::string&, const std::string&) {
        if (!launched && !MessageDialogSeam::ShownDialogs().empty()) {
            launched = true;
            App()->AnswerLaterLaunch({folder->ShellPath() + "/some.txt"});
        }
        return 0;
    });
    MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Action);
    App()->RaiseNewDocument();
    platform::FileFaults::Install(nullptr);
    platform::LaunchHooks::Install({});

    ASSERT_TRUE(launched);
    EXPECT_EQ(alertsAtShow, std::vector<size_t>{0});
    EXPECT_TRUE(MsgBoxSeam::Texts().empty());
    platform::Application::DoEvents();
    EXPECT_EQ(MsgBoxSeam::Texts(), std::vector<std::string>{"Cannot open this way yet!"});
    EXPECT_EQ(MsgBoxSeam::Busy(), std::vector<bool>{false});
}

// Another window, in front with the keyboard where the main window comes up.
class OtherWindow : public platform::Window {
public:
    void Layout() override {
        Title("Other");
        Size(800, 600);
    }
};

// On a real window system (a virtual screen of its own: VirtualScreen.LaunchOnScreen
// runs these; offscreen they skip, as no keyboard reaches Qt there): keys
// typed through the keyboard itself while the launch works with its busy
// window up (an update, a long start) run nothing of the program, neither
// then nor once the main window is up: nothing typed into it, no sheet.
// When the busy window goes, the main window is in front (of another window
// that was) and has the keyboard.
class BusyUpdateOnScreen : public BusyUpdate {};

TEST_F(BusyUpdateOnScreen, KeysTypedMeanwhileRunNothingAndTheMainWindowComesUpActiveInFront) {
    // Run in this order: the first updates the document to version 2.
    const struct {
        const char* what;
        bool update;
        const char* window;
    } cases[] = {
        {"an update", true, "Updating the document\u2026"},
        {"a long start", false, "Opening the document\u2026"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (auto open = platform::Application::Window(0)) open->Close();
        auto other = platform::Window::make<OtherWindow>();
        other->Left(0);
        other->Top(0);
        platform::TestInput::SettleWindowSystem();
        ASSERT_TRUE(platform::TestInput::HasKeyboard(*other));
        MessageDialogSeam::Reset();
        MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Action);
        platform::SetMicroseconds(1e9);
        std::string windowWhenTyped, titleWhenTyped;
        bool typed = false, typing = true;
        platform::FileFaults::Install([&, update = c.update](const std::string& operation, const std::string&) {
            if (update && MessageDialogSeam::ShownDialogs().empty()) return 0;
            // Each open takes two seconds, so the busy window comes up; the
            // window system has its say before the work goes on (on a
            // loaded machine it could come only after the work).
            if (operation == "open") platform::SetMicroseconds(platform::Microseconds() + 2000000);
            platform::TestInput::SyncWindowSystem();
            if (!typed && !platform::TestGrab::BusyWindowText().empty()) {
                typed = true;
                windowWhenTyped = platform::TestGrab::BusyWindowText();
                titleWhenTyped = platform::TestGrab::BusyWindowTitle();
                // A letter for the range field, a new trip's shortcut.
                typing = platform::TestInput::DeviceKey("Z") && platform::TestInput::DeviceKey("Ctrl+N");
            }
            return 0;
        });
        App()->RaiseNewDocument();
        platform::FileFaults::Install(nullptr);
        if (!typing) GTEST_SKIP() << "no keyboard reaches Qt offscreen";
        EXPECT_EQ(windowWhenTyped, c.window);
        EXPECT_EQ(titleWhenTyped, "Tarvo");  // the program's name, as its alerts carry
        ASSERT_EQ(platform::Application::WindowCount(), 2);
        auto main = std::dynamic_pointer_cast<MainWindow>(platform::Application::Window(0));
        ASSERT_NE(main, nullptr);
        // As it came up (the range the last run left), before Qt has read
        // anything the keyboard gave.
        const std::string range = main->EditRange->Text();
        platform::TestInput::SettleWindowSystem();

        EXPECT_TRUE(platform::TestInput::InFront(*main));
        EXPECT_TRUE(platform::TestInput::HasKeyboard(*main));
        EXPECT_FALSE(platform::TestInput::HasKeyboard(*other));
        EXPECT_EQ(main->EditRange->Text(), range);
        expectNothingLeft();
        EXPECT_TRUE(MsgBoxSeam::Texts().empty());
        // Typed now, it is taken.
        EXPECT_TRUE(platform::TestInput::DeviceKey("Z"));
        platform::TestInput::SettleWindowSystem();
        EXPECT_EQ(main->EditRange->Text(), range + "z");
        other->Close();
    }
    TarvoDocument check;
    EXPECT_EQ(check.version(), 2);
}

// The same while another program holds the document and the main window's
// command waits for it: the user types and clicks in the main window
// meanwhile, and once the wait is over none of it has run.
TEST_F(BusyUpdateOnScreen, KeysAndClicksDuringALockWaitRunNothing) {
    MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Action);
    App()->RaiseNewDocument();
    ASSERT_EQ(platform::Application::WindowCount(), 1);
    auto main = std::dynamic_pointer_cast<MainWindow>(platform::Application::Window(0));
    ASSERT_NE(main, nullptr);
    main->EditRange->SetFocus();
    main->EditRange->Text("All");
    platform::TestInput::SettleWindowSystem();
    ASSERT_TRUE(platform::TestInput::HasKeyboard(*main));
    ASSERT_TRUE(main->ShowBtn->Enabled());

    platform::SQLDatabase holder;
    holder.SetDatabaseFile(document);
    ASSERT_TRUE(holder.Connect());
    holder.SQLExecute("BEGIN EXCLUSIVE");
    ASSERT_FALSE(holder.Error());
    platform::SetMicroseconds(1e9);
    // Typed and clicked under the busy cursor before the window comes up,
    // and again with the window up: a letter for the range field, a new
    // trip's shortcut, a click on the total (which would light Show up).
    std::vector<std::string> windowWhenTyped;
    const auto typeAndClick = [&] {
        windowWhenTyped.push_back(platform::TestGrab::BusyWindowText());
        EXPECT_TRUE(platform::TestInput::DeviceKey("Z"));
        EXPECT_TRUE(platform::TestInput::DeviceKey("Ctrl+N"));
        EXPECT_TRUE(platform::TestInput::DeviceClick(*main->TotalLabel, 150, 10));
    };
    int retriesSinceTyped = -1;
    platform::FileHooks::Install([&](const char* operation, const std::string&) {
        if (std::string(operation) != platform::FileHooks::kLockWait || !platform::TestGrab::BusyCursorShown())
            return 0;
        // Each retry a tenth of a second later by the clock, once the busy
        // cursor is up: the busy window comes up after a second of it.
        platform::SetMicroseconds(platform::Microseconds() + 100000);
        platform::TestInput::SyncWindowSystem();
        if (windowWhenTyped.empty()) {
            typeAndClick();
        } else if (retriesSinceTyped < 0 && !platform::TestGrab::BusyWindowText().empty()) {
            typeAndClick();
            retriesSinceTyped = 0;
        } else if (retriesSinceTyped >= 0 && ++retriesSinceTyped == 3) {
            holder.SQLExecute("ROLLBACK");
        }
        return 0;
    });
    // Return in the range field lists the trips again: the read waits.
    if (!platform::TestInput::DeviceKey("Return")) GTEST_SKIP() << "no keyboard reaches Qt offscreen";
    platform::TestInput::SettleWindowSystem();
    platform::FileHooks::Install(nullptr);

    EXPECT_EQ(windowWhenTyped,
              (std::vector<std::string>{"", "Waiting for another program to let go of the document\u2026"}));
    EXPECT_EQ(main->EditRange->Text(), "All");
    EXPECT_FALSE(main->ShowBtn->Enabled());  // listed, and nothing asks for it again
    EXPECT_TRUE(platform::TestInput::InFront(*main));
    EXPECT_TRUE(platform::TestInput::HasKeyboard(*main));
    EXPECT_EQ(platform::Application::WindowCount(), 1);
    EXPECT_TRUE(MsgBoxSeam::Texts().empty());
    expectNothingLeft();
}
