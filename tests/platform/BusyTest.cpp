// Long work on the main thread with the busy cursor and window up: from
// inside the work only the window system's own events are handled, and
// whatever would run the program's code then (a window shown when idle,
// the program's drawing of its own window) waits until the work is done.
// A wait for another program's lock shows the same once it lasts longer
// than a moment.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Busy.h"
#include "platform/Canvas.h"
#include "platform/FileHooks.h"
#include "platform/LaunchHooks.h"
#include "platform/Microseconds.h"
#include "platform/MsgBox.h"
#include "platform/PushButton.h"
#include "platform/SQLDatabase.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "platform/testing/ClockSeam.h"
#include "platform/testing/FileFaults.h"
#include "platform/testing/ModalSeam.h"
#include "platform/testing/MsgBoxSeam.h"
#include "platform/testing/TestGrab.h"
#include "platform/testing/TestInput.h"
#include "support/DocumentFixture.h"
#include "support/WindowTeardown.h"

using namespace platform;

namespace {

// A window whose canvas counts the times the program drew it.
class CountedWindow : public Window {
public:
    explicit CountedWindow(bool whenIdle) : mWhenIdle(whenIdle) {}
    std::shared_ptr<Canvas> Board;
    int drawn = 0;

    void Layout() override {
        Title(mWhenIdle ? "Later" : "Now");
        Size(200, 120);
        ShowWhenIdle(mWhenIdle);
    }
    void CreateControls() override {
        Board = std::make_shared<Canvas>();
        AddControl(Board, "Board");
        Board->SetBounds(0, 0, 200, 120);
        Board->Paint = [this](Graphics&) { ++drawn; };
    }

private:
    bool mWhenIdle;
};

// A sheet, shown with ShowModalWithin.
class Sheet : public Window {
public:
    void Layout() override {
        Title("Sheet");
        Size(160, 80);
        Visible(false);
    }
};

// A form a person types into and clicks: what reached it.
class Form : public Window {
public:
    std::shared_ptr<PushButton> Button;
    std::shared_ptr<TextField> Field;
    int pressed = 0;

    void Layout() override {
        Title("Form");
        Size(300, 140);
    }
    void CreateControls() override {
        Button = std::make_shared<PushButton>();
        AddControl(Button, "Button");
        Button->SetBounds(20, 20, 120, 30);
        Button->Caption("Press");
        Button->Action = [this] { ++pressed; };
        Field = std::make_shared<TextField>();
        AddControl(Field, "Field");
        Field->SetBounds(20, 80, 200, 26);
    }
};

std::shared_ptr<FolderItem> databaseFile(const std::string& name) {
    auto file = testsupport::TestFolder("busy")->Child(name);
    SQLDatabase db;
    db.SetDatabaseFile(file);
    EXPECT_TRUE(db.CreateDatabaseFile());
    db.SQLExecute("CREATE TABLE t ( id integer primary key )");
    db.Commit();
    return file;
}

class BusyTest : public ::testing::Test {
protected:
    void TearDown() override {
        FileFaults::Install(nullptr);
        FileHooks::Install(nullptr);
        LaunchHooks::Install({});
        ResetMicroseconds();
        SQLDatabase::SetDefaultBusyTimeout(3000);
        testsupport::CloseAllWindows();
    }
};

}  // namespace

TEST_F(BusyTest, TheWorkDrawsItsWindowAndRunsNothingOfTheProgram) {
    std::vector<std::string> shown;
    LaunchHooks::Hooks hooks;
    hooks.windowShown = [&](const std::string& title) { shown.push_back(title); };
    LaunchHooks::Install(hooks);
    // One window to show once the program is idle (a queued call), one
    // shown now, which the window system has yet to have drawn.
    auto later = Window::make<CountedWindow>(true);
    auto now = Window::make<CountedWindow>(false);
    ASSERT_EQ(shown, std::vector<std::string>{"Now"});
    ASSERT_EQ(now->drawn, 0);

    const auto file = databaseFile("work.db");
    SetMicroseconds(1e9);
    {
        const Busy working("Working\u2026");
        SQLDatabase db;  // opened while busy: SQLite calls back as it works
        db.SetDatabaseFile(file);
        ASSERT_TRUE(db.Connect());
        // Three pieces of work, each taking (by the clock) 0.6 seconds.
        for (int piece = 0; piece < 3; ++piece) {
            SetMicroseconds(Microseconds() + 600000);
            db.SQLSelect("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                         "SELECT count(*) FROM n");
        }
        EXPECT_EQ(TestGrab::BusyWindowText(), "Working\u2026");
        EXPECT_TRUE(TestGrab::BusyCursorShown());
        // Neither the queued show nor the program's drawing ran meanwhile.
        EXPECT_EQ(shown, std::vector<std::string>{"Now"});
        EXPECT_EQ(now->drawn, 0);
    }
    EXPECT_EQ(TestGrab::BusyWindowText(), "");
    EXPECT_FALSE(TestGrab::BusyCursorShown());
    Application::DoEvents();
    Application::DoEvents();
    EXPECT_EQ(shown, (std::vector<std::string>{"Now", "Later"}));
    EXPECT_GT(now->drawn, 0);
}

// A copy of a whole database (the update's copy of the document, and its
// compacted copy) keeps the busy window up: the busy window comes up and is
// drawn while the copy is being written, not only once it is done. The
// connection is opened before the work starts, so that only the copy's own
// ticks can draw it.
TEST_F(BusyTest, ACopyOfAWholeDatabaseKeepsTheBusyWindowUp) {
    const auto file = databaseFile("large.db");
    {
        SQLDatabase db;
        db.SetDatabaseFile(file);
        ASSERT_TRUE(db.Connect());
        // About 6 MB: more than SQLite keeps in memory before it writes.
        db.SQLExecute("CREATE TABLE blobs ( b blob )");
        db.SQLExecute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) INSERT INTO "
                      "blobs SELECT randomblob(4000) FROM n");
        db.Commit();
        ASSERT_FALSE(db.Error());
    }
    struct Case {
        const char* what;
        bool (SQLDatabase::*copy)(const std::shared_ptr<FolderItem>&);
    };
    const Case cases[] = {{"a backup", &SQLDatabase::BackupTo}, {"a compacted copy", &SQLDatabase::CompactInto}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto copy = testsupport::TestFolder("busy")->Child(std::string(c.what) + ".db");
        SetMicroseconds(1e9);
        SQLDatabase db;
        db.SetDatabaseFile(file);
        ASSERT_TRUE(db.Connect());
        const Busy working("Copying\u2026");
        // Each write into the copy takes (by the clock) a tenth of a second.
        std::vector<std::string> windowAtWrites;
        FileFaults::Install([&](const std::string& operation, const std::string& path) {
            if (operation == "write" && path == copy->ShellPath()) {
                SetMicroseconds(Microseconds() + 100000);
                windowAtWrites.push_back(TestGrab::BusyWindowText());
            }
            return 0;
        });
        ASSERT_TRUE((db.*c.copy)(copy)) << db.ErrorMessage();
        FileFaults::Install(nullptr);
        ASSERT_FALSE(windowAtWrites.empty());
        EXPECT_EQ(windowAtWrites.front(), "");
        EXPECT_EQ(windowAtWrites.back(), "Copying\u2026");
    }
}

// A wait for another connection's lock shows the busy cursor once it has
// lasted a moment; that stays until the program is back in an event loop
// (the command that waited is done, or waits for the user in a sheet), or
// goes at once when the wait gives up.
TEST_F(BusyTest, ALockWaitLongerThanAMomentShowsTheBusyCursor) {
    enum class Release { AtOnce, OnceShown, Never };
    const struct {
        const char* what;
        Release release;
    } cases[] = {
        {"released at the first retry", Release::AtOnce},
        {"released once the busy cursor is up", Release::OnceShown},
        {"held past the busy timeout", Release::Never},
    };
    const auto file = databaseFile("locked.db");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SQLDatabase::SetDefaultBusyTimeout(c.release == Release::Never ? 400 : 3000);
        SQLDatabase holder;
        holder.SetDatabaseFile(file);
        ASSERT_TRUE(holder.Connect());
        holder.SQLExecute("BEGIN EXCLUSIVE");
        ASSERT_FALSE(holder.Error());
        std::vector<bool> cursor;  // at each retry of the wait
        FileHooks::Install([&](const char* operation, const std::string&) {
            if (std::string(operation) != FileHooks::kLockWait) return 0;
            cursor.push_back(TestGrab::BusyCursorShown());
            if ((c.release == Release::AtOnce) || (c.release == Release::OnceShown && cursor.back()))
                holder.SQLExecute("ROLLBACK");
            return 0;
        });
        SQLDatabase waiting;
        waiting.SetDatabaseFile(file);
        const bool connected = waiting.Connect();
        FileHooks::Install(nullptr);

        ASSERT_FALSE(cursor.empty());
        EXPECT_FALSE(cursor.front());
        EXPECT_EQ(cursor.back(), c.release != Release::AtOnce);
        EXPECT_EQ(connected, c.release != Release::Never);
        EXPECT_EQ(waiting.ErrorIsBusy(), c.release == Release::Never);
        EXPECT_EQ(TestGrab::BusyCursorShown(), c.release == Release::OnceShown);
        // A sheet the command then opens (a new trip's) shows the normal
        // cursor, as the program waits for the user there.
        auto parent = Window::make<CountedWindow>(false);
        auto sheet = Window::make<Sheet>();
        bool cursorInSheet = true;
        ModalSeam::Push([&](Window& shown) {
            cursorInSheet = TestGrab::BusyCursorShown();
            shown.Close();
        });
        sheet->ShowModalWithin(parent.get());
        EXPECT_FALSE(cursorInSheet);
        parent->Close();
        Application::DoEvents();
        EXPECT_FALSE(TestGrab::BusyCursorShown());
        EXPECT_FALSE(Busy::Active());
        if (c.release == Release::Never) holder.SQLExecute("ROLLBACK");
    }
}

// On a real window system (a virtual screen of its own: VirtualScreen.BusyInput
// runs these; offscreen they skip, as no keyboard or mouse reaches Qt there):
// what a person types and clicks, through the keyboard and mouse themselves,
// while the program works with its busy window up runs nothing of the
// program, neither in the middle of the work nor once it is done, and the
// busy window is drawn on the screen meanwhile. What comes after the work is
// taken as always; an alert that comes in the middle takes only what comes
// once it is up.
class BusyOnScreen : public BusyTest {};

TEST_F(BusyOnScreen, KeysAndClicksMeanwhileRunNothingThenOrAfter) {
    enum class Work { Long, LockWait, AlertInTheMiddle };
    const struct {
        const char* what;
        Work work;
    } cases[] = {
        {"long work", Work::Long},
        {"a wait for another program's lock", Work::LockWait},
        {"long work with an alert in the middle", Work::AlertInTheMiddle},
    };
    const auto file = databaseFile("screen.db");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto form = Window::make<Form>();
        form->Field->SetFocus();
        TestInput::SettleWindowSystem();
        ASSERT_TRUE(TestInput::HasKeyboard(*form));
        // Typed and clicked before the work: taken as always.
        if (!TestInput::DeviceKey("x")) GTEST_SKIP() << "no keyboard reaches Qt offscreen";
        TestInput::SettleWindowSystem();
        ASSERT_EQ(form->Field->Text(), "x");

        // In the middle of the work, under the busy cursor before the
        // window comes up and again with the window up: a key into the
        // field, Return (an alert's default button), a click on the button.
        std::vector<std::string> windowWhenTyped;
        const auto typeAndClick = [&](const char* key) {
            windowWhenTyped.push_back(TestGrab::BusyWindowText());
            EXPECT_TRUE(TestGrab::BusyCursorShown());
            EXPECT_TRUE(TestInput::DeviceKey(key));
            EXPECT_TRUE(TestInput::DeviceKey("Return"));
            EXPECT_TRUE(TestInput::DeviceClick(*form->Button, 10, 10));
        };
        int alertShowing = -1;
        bool alertAnsweredByKey = false;
        SetMicroseconds(1e9);
        if (c.work == Work::LockWait) {
            SQLDatabase holder;
            holder.SetDatabaseFile(file);
            ASSERT_TRUE(holder.Connect());
            holder.SQLExecute("BEGIN EXCLUSIVE");
            ASSERT_FALSE(holder.Error());
            int retriesSinceTyped = -1;
            FileHooks::Install([&](const char* operation, const std::string&) {
                if (std::string(operation) != FileHooks::kLockWait) return 0;
                // Each retry a tenth of a second later by the clock, once the
                // busy cursor is up (after a moment of the wait).
                if (!TestGrab::BusyCursorShown()) return 0;
                SetMicroseconds(Microseconds() + 100000);
                TestInput::SyncWindowSystem();
                if (windowWhenTyped.empty()) {
                    typeAndClick("a");
                } else if (retriesSinceTyped < 0 && !TestGrab::BusyWindowText().empty()) {
                    typeAndClick("c");
                    retriesSinceTyped = 0;
                } else if (retriesSinceTyped >= 0 && ++retriesSinceTyped == 3) {
                    holder.SQLExecute("ROLLBACK");
                }
                return 0;
            });
            SQLDatabase waiting;
            waiting.SetDatabaseFile(file);
            EXPECT_TRUE(waiting.Connect());
            FileHooks::Install(nullptr);
            EXPECT_TRUE(Busy::Active());  // until the program is back in its event loop
            Application::DoEvents();
        } else {
            const Busy working("Working\u2026");
            SQLDatabase db;
            db.SetDatabaseFile(file);
            ASSERT_TRUE(db.Connect());
            for (int piece = 0; piece < 5; ++piece) {
                SetMicroseconds(Microseconds() + 600000);
                // The window system has its say before the work goes on.
                TestInput::SyncWindowSystem();
                if (piece == 0) typeAndClick("a");
                if (piece == 2) typeAndClick("c");
                if (piece == 3 && c.work == Work::AlertInTheMiddle) {
                    MsgBoxSeam::ShowNext([&] {
                        // Up, with the keyboard (a loaded machine may take a while).
                        for (int wait = 0; wait < 10 && !MsgBoxSeam::InFront(); ++wait)
                            TestInput::SettleWindowSystem();
                        alertShowing = MsgBoxSeam::Showing();
                        // Return typed at the alert answers it.
                        EXPECT_TRUE(TestInput::DeviceKey("Return"));
                        TestInput::SettleWindowSystem();
                        alertAnsweredByKey = MsgBoxSeam::Showing() == 0;
                        if (!alertAnsweredByKey) MsgBoxSeam::ClickButton();
                    });
                    MsgBox("An alert in the middle of the work.");
                }
                db.SQLSelect("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                             "SELECT count(*) FROM n");
            }
            EXPECT_EQ(form->Field->Text(), "x");
            EXPECT_EQ(form->pressed, 0);
        }
        const std::string window = c.work == Work::LockWait
                                       ? "Waiting for another program to let go of the document\u2026"
                                       : "Working\u2026";
        EXPECT_EQ(windowWhenTyped, (std::vector<std::string>{"", window}));
        if (c.work == Work::AlertInTheMiddle) {
            EXPECT_EQ(alertShowing, 1);  // not answered by the Return typed before it came
            EXPECT_TRUE(alertAnsweredByKey);
        }
        TestInput::SettleWindowSystem();
        EXPECT_FALSE(Busy::Active());
        EXPECT_EQ(form->Field->Text(), "x");
        EXPECT_EQ(form->pressed, 0);

        // After the work: taken as always.
        form->Field->SetFocus();
        EXPECT_TRUE(TestInput::DeviceKey("b"));
        EXPECT_TRUE(TestInput::DeviceClick(*form->Button, 10, 10));
        TestInput::SettleWindowSystem();
        EXPECT_EQ(form->Field->Text(), "xb");
        EXPECT_EQ(form->pressed, 1);
        form->Close();
        Application::DoEvents();
        MsgBoxSeam::Reset();
        ResetMicroseconds();
    }
}
