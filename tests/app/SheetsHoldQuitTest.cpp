// Quit and the close of the main window while a sheet holds what the user
// typed: each sheet of the program opened the way a user opens it, typed
// into with real keys, then Ctrl+Q, the Quit menu item, Ctrl+W, the main
// window's close box and its Close command. Nothing ends and nothing is
// thrown away: each is refused with a beep, the sheet stays in front with
// its text, and what was typed is stored once the user accepts it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/EditorFixture.h"
#include "support/AppFixture.h"
#include "app/App.h"
#include "app/MainWindow.h"
#include "docstore/TRVVehicle.h"
#include "editors/EntryWindow.h"
#include "editors/LocationEditorWindow.h"
#include "editors/LocationWindow.h"
#include "editors/VehicleWindow.h"
#include "platform/Exceptions.h"
#include "platform/LaunchHooks.h"
#include "platform/Listbox.h"
#include "platform/MenuBar.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/testing/DesktopSeam.h"
#include "zn/ZNToolbar.h"

using platform::ModalSeam;
using platform::TestInput::Key;
using platform::TestInput::Shortcut;

namespace {

class SheetsHoldQuit : public EditorFixture {
protected:
    testsupport::StartedApp app;
    std::shared_ptr<MainWindow> w;

    void SetUp() override {
        EditorFixture::SetUp();
        // The fixture's bare parent window would stay behind the main one.
        parent->Close();
        parent.reset();
        addVehicle("Car");
        w = platform::Window::make<MainWindow>();
        w->setup(doc);
        platform::Application::DoEvents();
    }
    void TearDown() override {
        w.reset();
        EditorFixture::TearDown();
    }

    // Types the text key by key where the keyboard focus is.
    static void typeHere(platform::Window& sheet, const std::string& text) {
        for (char c : text) Key(sheet, std::string(1, c));
    }

    // Every road to quitting or to closing the main window, tried while
    // `sheet` is open: none of them closes anything, each beeps, and
    // `typed` still reads what was typed.
    void everyQuitIsRefused(platform::Window& sheet, const std::function<std::string()>& typed,
                            const std::string& expected, bool ctrlWTried = true) {
        const auto stillThere = [&](const char* road) {
            EXPECT_FALSE(sheet.IsClosed()) << road;
            EXPECT_FALSE(w->IsClosed()) << road;
            EXPECT_FALSE(platform::Application::QuitRequested()) << road;
            EXPECT_EQ(typed(), expected) << road;
            EXPECT_EQ(platform::Application::FrontWindow().get(), &sheet) << road;
        };
        const int beeps = platform::BeepCount();
        Shortcut(sheet, "Ctrl+Q");
        stillThere("Ctrl+Q");
        app_()->MenuBar()->FindItem("FileQuit")->Invoke();
        stillThere("the Quit menu item");
        int roads = 2;
        if (ctrlWTried) {
            Shortcut(sheet, "Ctrl+W");
            stillThere("Ctrl+W");
            ++roads;
        }
        platform::TestInput::CloseBox(*w);
        stillThere("the main window's close box");
        platform::Dispatch([&] { w->HandleMenuCommand("FileClose"); });
        stillThere("the main window's Close command");
        EXPECT_EQ(platform::BeepCount() - beeps, roads + 2);
    }

    static std::shared_ptr<platform::Application> app_() { return platform::Application::CurrentShared(); }

    int count(const std::string& sql) {
        platform::SQLDatabase db;
        db.SetDatabaseFile(folder->Child("Tarvo Database.tarvo"));
        EXPECT_TRUE(db.Connect());
        auto rs = db.SQLSelect(sql);
        return rs && !rs->AtEOF() ? int(rs->IdxField(1)->IntegerValue()) : -1;
    }
};

template <class W>
void pushScript(std::function<void(W&)> script) {
    ModalSeam::Push([script](platform::Window& sheet) {
        platform::Application::DoEvents();
        script(static_cast<W&>(sheet));
    });
}

}  // namespace

// The issue's own steps: Ctrl+N, Tab, a purpose typed, then every quit.
TEST_F(SheetsHoldQuit, TheTripSheetKeepsItsTypedTripThroughEveryQuit) {
    pushScript<EntryWindow>([&](EntryWindow& e) {
        ASSERT_TRUE(e.EditDate->HasFocus());
        Key(e, "\t");
        ASSERT_TRUE(e.EditPurposeField->HasFocus());
        typeHere(e, "Client visit");
        everyQuitIsRefused(e, [&] { return e.EditPurposeField->Text(); }, "Client visit");
        Key(e, "\r");
    });
    Shortcut(*w, "Ctrl+N");
    EXPECT_FALSE(ModalSeam::HasPending());
    EXPECT_EQ(count("SELECT count(*) FROM trip WHERE purpose = 'Client visit'"), 1);
    EXPECT_EQ(w->TripList->ListCount(), 1);
    // With the sheet gone, Ctrl+Q quits.
    Shortcut(*w, "Ctrl+Q");
    EXPECT_TRUE(platform::Application::QuitRequested());
}

TEST_F(SheetsHoldQuit, TheVehicleAndLocationSheetsKeepTheirTextThroughEveryQuit) {
    pushScript<VehicleWindow>([&](VehicleWindow& v) {
        v.EditVehicleName->SetFocus();
        typeHere(v, "Truck");
        everyQuitIsRefused(v, [&] { return v.EditVehicleName->Text(); }, "Truck");
        Key(v, "\r");
    });
    platform::Dispatch([&] { w->HandleMenuCommand("FileNewVehicle"); });
    EXPECT_EQ(count("SELECT count(*) FROM vehicle WHERE name = 'Truck'"), 1);

    pushScript<LocationEditorWindow>([&](LocationEditorWindow& s) {
        s.EditLabel->SetFocus();
        typeHere(s, "Depot");
        everyQuitIsRefused(s, [&] { return s.EditLabel->Text(); }, "Depot");
        Key(s, "\r");
    });
    platform::Dispatch([&] { w->HandleMenuCommand("FileNewLocation"); });
    EXPECT_EQ(count("SELECT count(*) FROM location WHERE name = 'Depot'"), 1);

    // The location manager, from the toolbar: an address typed for the
    // place and not yet applied. Its own Close (Ctrl+W) closes it, as its
    // close box does.
    pushScript<LocationWindow>([&](LocationWindow& m) {
        ASSERT_EQ(m.LocationList->ListCount(), 1);
        int y = 0;
        while (y < m.LocationList->Height() && m.LocationList->RowFromXY(10, y) != 0) ++y;
        platform::TestInput::Click(*m.LocationList, 10, y + 5);
        m.EditAddrField->SetFocus();
        typeHere(m, "1 Harbour Road");
        everyQuitIsRefused(m, [&] { return m.EditAddrField->Text(); }, "1 Harbour Road", false);
        m.ApplyBtn->Push();
        m.CloseBtn->Push();
    });
    auto& bar = *w->MainToolbar;
    platform::TestInput::Click(bar, bar.Items()[1]->Left + 5, 20);
    EXPECT_FALSE(ModalSeam::HasPending());
    EXPECT_EQ(count("SELECT count(*) FROM location WHERE street = '1 Harbour Road'"), 1);
}

// The document moved away, or another file put in its place, while the
// sheet is open: the save is refused and told, every quit is still refused,
// and once the document is back the same sheet stores the trip.
TEST_F(SheetsHoldQuit, ATripTypedWhileTheDocumentIsMovedOrReplacedSurvivesUntilItIsBack) {
    const auto path = folder->Child("Tarvo Database.tarvo");
    const auto moved = folder->Child("moved away.tarvo");
    const auto stranger = folder->Child("stranger.tarvo");
    ASSERT_TRUE(path->CopyFileTo(stranger));
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "replaced" : "moved away");
        unhandled.clear();
        const std::string purpose = replaced ? "Replaced meanwhile" : "Moved meanwhile";
        pushScript<EntryWindow>([&](EntryWindow& e) {
            Key(e, "\t");
            typeHere(e, purpose);
            ASSERT_TRUE(path->MoveFileTo(moved));
            if (replaced) {
                ASSERT_TRUE(stranger->CopyFileTo(path));
            }
            Key(e, "\r");
            ASSERT_EQ(unhandled.size(), 1u);
            EXPECT_NE(unhandled[0].find(path->ShellPath()), std::string::npos) << unhandled[0];
            everyQuitIsRefused(e, [&] { return e.EditPurposeField->Text(); }, purpose);
            if (replaced) {
                ASSERT_TRUE(path->Delete());
            }
            ASSERT_TRUE(moved->MoveFileTo(path));
            Key(e, "\r");
        });
        Shortcut(*w, "Ctrl+N");
        EXPECT_FALSE(ModalSeam::HasPending());
        EXPECT_EQ(unhandled.size(), 1u);
        EXPECT_EQ(count("SELECT count(*) FROM trip WHERE purpose = '" + purpose + "'"), 1);
    }
    EXPECT_EQ(count("SELECT count(*) FROM trip"), 2);
}

// A sheet the user moved out of sight still holds Quit, and Quit brings it
// back whole onto the screen, in front, with the keyboard in the field the
// user was typing in: Escape then reaches it, and the next Quit quits.
TEST_F(SheetsHoldQuit, ASheetMovedOutOfSightComesBackForItsAnswer) {
    pushScript<EntryWindow>([&](EntryWindow& e) {
        platform::TestInput::SettleWindowSystem();
        ASSERT_TRUE(platform::TestInput::HasKeyboard(e));
        Key(e, "\t");
        ASSERT_TRUE(e.EditPurposeField->HasFocus());
        typeHere(e, "Client visit");
        e.Left(3000);
        e.Top(3000);
        ASSERT_FALSE(platform::TestInput::WithinScreen(e));
        const int beeps = platform::BeepCount();
        Shortcut(*w, "Ctrl+Q");
        EXPECT_FALSE(platform::Application::QuitRequested());
        EXPECT_EQ(platform::BeepCount() - beeps, 1);
        EXPECT_TRUE(platform::TestInput::WithinScreen(e));
        EXPECT_EQ(platform::Application::FrontWindow().get(), &e);
        platform::TestInput::SettleWindowSystem();
        EXPECT_TRUE(platform::TestInput::HasKeyboard(e));
        EXPECT_TRUE(e.EditPurposeField->HasFocus());
        EXPECT_EQ(e.EditPurposeField->Text(), "Client visit");
        Key(e, "\x1B");
        EXPECT_TRUE(e.IsClosed());
    });
    Shortcut(*w, "Ctrl+N");
    EXPECT_FALSE(ModalSeam::HasPending());
    EXPECT_EQ(count("SELECT count(*) FROM trip"), 0);
    // The keyboard is back in the main window (without a window manager,
    // too: this test runs on a virtual screen of its own as well).
    platform::TestInput::SettleWindowSystem();
    EXPECT_TRUE(platform::TestInput::HasKeyboard(*w));
    Shortcut(*w, "Ctrl+Q");
    EXPECT_TRUE(platform::Application::QuitRequested());
}

// A sheet that fails as it is shown ends there: the failure is reported,
// no sheet is left behind holding Quit or the main window's Close, and the
// next Quit quits.
TEST_F(SheetsHoldQuit, ASheetThatFailsToShowLeavesQuitFree) {
    struct Restore {
        ~Restore() { platform::LaunchHooks::Install({}); }
    } restore;
    platform::LaunchHooks::Hooks hooks;
    hooks.windowShown = [](const std::string& title) {
        if (title == "Edit Entry") throw platform::RuntimeException("The sheet could not be shown.");
    };
    platform::LaunchHooks::Install(hooks);
    pushScript<EntryWindow>([&](EntryWindow&) { ADD_FAILURE() << "the sheet ran"; });
    Shortcut(*w, "Ctrl+N");
    ASSERT_EQ(unhandled.size(), 1u);
    EXPECT_NE(unhandled[0].find("could not be shown"), std::string::npos) << unhandled[0];
    EXPECT_EQ(w->OpenSheet(), nullptr);
    EXPECT_EQ(platform::Application::WindowCount(), 1);
    EXPECT_EQ(platform::Application::FrontWindow(), w);
    Shortcut(*w, "Ctrl+Q");
    EXPECT_TRUE(platform::Application::QuitRequested());
}
