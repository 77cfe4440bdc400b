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
#include "platform/SQLDatabase.h"
#include "platform/Window.h"
#include "platform/testing/ClockSeam.h"
#include "platform/testing/FileFaults.h"
#include "platform/testing/ModalSeam.h"
#include "platform/testing/TestGrab.h"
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
