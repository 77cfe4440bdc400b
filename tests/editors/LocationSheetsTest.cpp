#include <gtest/gtest.h>

#include <functional>

#include "docstore/TRVVehicle.h"
#include "editors/LocationEditorWindow.h"
#include "editors/LocationWindow.h"
#include "editors/TripFormRules.h"
#include "editors/VehicleWindow.h"
#include "support/EditorFixture.h"
#include "support/SaveFaults.h"
#include "platform/Exceptions.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/testing/MsgBoxSeam.h"
#include "platform/testing/DesktopSeam.h"

using platform::ModalSeam;

namespace {

// A document whose location store fails, as a full disk or a locked file
// would make it.
class FailingDocument : public TarvoDocument {
public:
    void UpdateLocation(const std::shared_ptr<TRVLocation>&) override {
        throw platform::DatabaseException("disk I/O error", 10);  // SQLITE_IOERR
    }
};

// A real document whose lookups run while another program holds it, and
// which that program lets go of right after a lookup gave up waiting: a save
// that went on regardless would find the document free.
class LetGoAfterLookup : public TarvoDocument {
public:
    std::unique_ptr<SaveFault> lock;
    std::shared_ptr<TRVLocation> FindLocationWithName(const std::string& name) override {
        auto found = TarvoDocument::FindLocationWithName(name);
        lock.reset();
        return found;
    }
};

// How many saved locations have the name, read by a connection of its own.
int storedLocations(const std::shared_ptr<platform::FolderItem>& folder, const std::string& name) {
    platform::SQLDatabase db;
    db.SetDatabaseFile(folder->Child("Tarvo Database.tarvo"));
    if (!db.Connect()) return -1;
    auto rs = db.SQLSelect("SELECT count(*) AS n FROM location WHERE name = ?", {name});
    return rs && !rs->AtEOF() ? static_cast<int>(rs->Field("n")->IntegerValue()) : -1;
}

template <class W>
std::function<void(platform::Window&)> as(std::function<void(W&)> script) {
    return [script](platform::Window& w) {
        platform::Application::DoEvents();
        script(static_cast<W&>(w));
    };
}

// ---- New location sheet ----------------------------------------------------

class NewLocationSheet : public EditorFixture {
protected:
    bool create(std::function<void(LocationEditorWindow&)> script,
                std::shared_ptr<TarvoDocument> document = nullptr) {
        auto sheet = platform::Window::make<LocationEditorWindow>();
        ModalSeam::Push(as<LocationEditorWindow>(script));
        return sheet->DoCreateLocation(document ? document : doc, parent.get());
    }
    static void fill(LocationEditorWindow& w, const std::string& name) {
        w.EditLabel->Text(name);
        w.EditAddrField->Text("1 Elm St");
        w.EditAddr2Field->Text("Apt 2");
        w.EditCityField->Text("Boston");
        w.EditStateField->Text("MA");
        w.EditZipField->Text("02134");
    }
};

TEST_F(NewLocationSheet, SaveStoresTheLocationAsTyped) {
    EXPECT_TRUE(create([](LocationEditorWindow& w) {
        EXPECT_EQ(w.Title(), "New Location");
        fill(w, "Home ");
        platform::TestInput::Key(*w.EditZipField, "\r");  // Return is Save
    }));
    auto saved = doc->FindLocationWithName("Home ");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->formattedAddress(0), "1 Elm St, Apt 2, Boston, MA 02134");
    EXPECT_FALSE(doc->FindLocationWithName("Home"));  // the trailing blank counts
}

TEST_F(NewLocationSheet, ATakenNameIsRefusedAndTheSheetStaysOpen) {
    saveLocation("Home", "", "", "", "");
    EXPECT_FALSE(create([](LocationEditorWindow& w) {
        fill(w, "Home");
        w.ApplyBtn->Push();
        EXPECT_FALSE(w.IsClosed());
        EXPECT_EQ(platform::MsgBoxSeam::Texts(),
                  std::vector<std::string>{"A location with this name already exists."});
        EXPECT_EQ(w.EditAddrField->Text(), "1 Elm St");
        platform::TestInput::Key(*w.EditLabel, std::string(1, '\x1B'));  // Escape is Cancel
    }));
    EXPECT_EQ(doc->FindLocationWithName("Home")->street, "");

    // An empty name is a name like any other: stored once, refused after.
    EXPECT_TRUE(create([](LocationEditorWindow& w) { w.ApplyBtn->Push(); }));
    EXPECT_FALSE(create([](LocationEditorWindow& w) {
        w.ApplyBtn->Push();
        EXPECT_FALSE(w.IsClosed());
        w.RevertBtn->Push();
    }));
}

TEST_F(NewLocationSheet, AFailedStoreIsReportedAndNotTakenForSaved) {
    auto failing = std::make_shared<FailingDocument>();
    EXPECT_FALSE(create(
        [this](LocationEditorWindow& w) {
            fill(w, "Work");
            w.ApplyBtn->Push();
            EXPECT_FALSE(w.IsClosed());
            EXPECT_EQ(unhandled.size(), 1u);
            w.RevertBtn->Push();
        },
        failing));
    ASSERT_EQ(unhandled.size(), 1u);
    EXPECT_NE(unhandled[0].find("could not be saved"), std::string::npos);
}

// Another program holds the document, or the disk takes no more: the alert
// tells why and the sheet stays open as typed; once the cause is gone,
// Return stores the location exactly once.
TEST_F(NewLocationSheet, AFailedSaveKeepsTheSheetAsTypedUntilReturnStoresItOnce) {
    for (const auto& fault : SaveFaultCases()) {
        SCOPED_TRACE(fault.name);
        unhandled.clear();
        const std::string name = std::string("Work, ") + fault.name;
        EXPECT_TRUE(create([&](LocationEditorWindow& w) {
            fill(w, name);
            auto cause = fault.start(folder->Child("Tarvo Database.tarvo"));
            platform::TestInput::Key(*w.EditZipField, "\r");
            ASSERT_EQ(unhandled.size(), 1u);
            EXPECT_EQ(unhandled[0], fault.reason(folder->Child("Tarvo Database.tarvo")));
            EXPECT_FALSE(w.IsClosed());
            EXPECT_EQ(w.EditLabel->Text(), name);
            EXPECT_EQ(w.EditZipField->Text(), "02134");
            cause.reset();
            platform::TestInput::Key(*w.EditZipField, "\r");
        }));
        EXPECT_EQ(unhandled.size(), 1u);
        EXPECT_EQ(storedLocations(folder, name), 1);
        EXPECT_EQ(doc->FindLocationWithName(name)->formattedAddress(0), "1 Elm St, Apt 2, Boston, MA 02134");
    }
}

// A name whose lookup failed is not taken as free: the other program may let
// go before the store, which would then make a second location of the name.
TEST_F(NewLocationSheet, ANameThatCouldNotBeLookedUpIsNeverStoredTwice) {
    saveLocation("Home", "", "", "", "");
    auto held = std::make_shared<LetGoAfterLookup>();
    EXPECT_FALSE(create(
        [&](LocationEditorWindow& w) {
            fill(w, "Home");
            held->lock = std::make_unique<DocumentLock>(folder->Child("Tarvo Database.tarvo"));
            w.ApplyBtn->Push();
            ASSERT_EQ(unhandled.size(), 1u);
            EXPECT_EQ(unhandled[0], SaveFaultCases()[0].reason(folder->Child("Tarvo Database.tarvo")));
            EXPECT_EQ(storedLocations(folder, "Home"), 1);
            EXPECT_FALSE(w.IsClosed());
            // Looked up again, the name is refused as taken.
            w.ApplyBtn->Push();
            EXPECT_EQ(platform::MsgBoxSeam::Texts(),
                      std::vector<std::string>{"A location with this name already exists."});
            w.RevertBtn->Push();
        },
        held));
    EXPECT_EQ(storedLocations(folder, "Home"), 1);
}

// ---- Vehicle sheet -----------------------------------------------------------

class VehicleSheet : public EditorFixture {
protected:
    bool editVehicle(const std::shared_ptr<TRVVehicle>& vehicle, std::function<void(VehicleWindow&)> script) {
        auto sheet = platform::Window::make<VehicleWindow>();
        ModalSeam::Push(as<VehicleWindow>(script));
        return sheet->DoEditVehicle(vehicle, parent.get());
    }
};

TEST_F(VehicleSheet, OkWritesTheTextsAsTypedAndCancelLeavesTheVehicle) {
    auto vehicle = std::make_shared<TRVVehicle>();
    vehicle->name = "Van";
    vehicle->make = "Ford";
    EXPECT_TRUE(editVehicle(vehicle, [](VehicleWindow& w) {
        EXPECT_EQ(w.Title(), "Vehicle Information");
        EXPECT_EQ(w.EditVehicleName->Text(), "Van");
        EXPECT_EQ(w.EditVehicleMake->Text(), "Ford");
        w.EditVehicleName->Text(" Blue Van ");
        w.EditVehicleModel->Text("Transit");
        platform::TestInput::Key(*w.EditVehicleModel, "\r");
    }));
    EXPECT_EQ(vehicle->name, " Blue Van ");
    EXPECT_EQ(vehicle->make, "Ford");
    EXPECT_EQ(vehicle->model, "Transit");

    EXPECT_FALSE(editVehicle(vehicle, [](VehicleWindow& w) {
        w.EditVehicleName->Text("Other");
        platform::TestInput::Key(*w.EditVehicleName, std::string(1, '\x1B'));
    }));
    EXPECT_EQ(vehicle->name, " Blue Van ");

    auto sheet = platform::Window::make<VehicleWindow>();
    EXPECT_THROW(sheet->DoEditVehicle(nullptr, parent.get()), platform::NilObjectException);
    sheet->Close();
}

// ---- Location manager --------------------------------------------------------

class LocationManager : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        saveLocation("Home", "1 Elm St", "Boston", "MA", "02134");
        auto trip = std::make_shared<TRVTrip>();
        trip->dateOfTrip = std::make_shared<platform::Date>(2024, 1, 2);
        trip->fromLocation = "Home";
        trip->toLocation = "Gym";  // only named in a trip
        trip->vehicle_id = 1;
        doc->UpdateTrip(trip);
    }
    void manage(std::function<void(LocationWindow&)> script, std::shared_ptr<TarvoDocument> document = nullptr) {
        auto manager = platform::Window::make<LocationWindow>();
        manager->setup(document ? document : doc);
        ModalSeam::Push(as<LocationWindow>(script));
        manager->ShowModalWithin(parent.get());
    }
    // The centre of a row, in the list's coordinates.
    static void clickRow(LocationWindow& w, int row) {
        int y = 2;
        while (y < w.LocationList->Height() && w.LocationList->RowFromXY(10, y) != row) ++y;
        platform::TestInput::Click(*w.LocationList, 10, y + 5);
    }
    static void clickBelowRows(LocationWindow& w) {
        platform::TestInput::Click(*w.LocationList, 10, w.LocationList->Height() - 10);
    }
};

TEST_F(LocationManager, ClickingRowsShowsTheirAddressesAndDropsEdits) {
    manage([](LocationWindow& w) {
        ASSERT_EQ(w.LocationList->ListCount(), 2);
        EXPECT_EQ(w.LocationList->Cell(0, 0), "Home");
        EXPECT_EQ(w.LocationList->Cell(1, 0), "Gym");
        EXPECT_FALSE(w.EditAddrField->Enabled());  // nothing selected: panel off

        clickRow(w, 0);
        EXPECT_EQ(w.LocationList->ListIndex(), 0);
        EXPECT_EQ(w.EditAddrField->Text(), "1 Elm St");
        EXPECT_EQ(w.EditZipField->Text(), "02134");
        EXPECT_TRUE(w.EditAddrField->Enabled());
        EXPECT_FALSE(w.ApplyBtn->Enabled());
        EXPECT_FALSE(w.RevertBtn->Enabled());

        // An edit then a click on the same row keeps the edit ...
        type(*w.EditCityField, "x");
        EXPECT_TRUE(w.ApplyBtn->Enabled());
        clickRow(w, 0);
        EXPECT_EQ(w.EditCityField->Text(), "Bostonx");
        // ... another row drops it.
        clickRow(w, 1);
        EXPECT_EQ(w.EditCityField->Text(), "");
        EXPECT_FALSE(w.ApplyBtn->Enabled());

        clickBelowRows(w);
        EXPECT_EQ(w.LocationList->ListIndex(), -1);
        EXPECT_FALSE(w.EditAddrField->Enabled());
        EXPECT_FALSE(w.ApplyBtn->Enabled());
        w.CloseBtn->Push();
    });
    EXPECT_EQ(doc->FindLocationWithName("Home")->city, "Boston");
}

TEST_F(LocationManager, KeyboardDoubleClickAndDragSelectExactlyAsAClickDoes) {
    manage([](LocationWindow& w) {
        clickRow(w, 0);
        type(*w.EditStateField, "X");
        // Down arrow in the list: the fields now belong to "Gym".
        w.LocationList->SetFocus();
        platform::TestInput::Key(*w.LocationList, std::string(1, '\x1F'));
        EXPECT_EQ(w.LocationList->ListIndex(), 1);
        EXPECT_EQ(w.EditStateField->Text(), "");
        EXPECT_FALSE(w.ApplyBtn->Enabled());

        // Apply stores under the selected row's name, never another's.
        type(*w.EditAddrField, "5 Gym Rd");
        w.ApplyBtn->Push();
        EXPECT_FALSE(w.ApplyBtn->Enabled());
        EXPECT_EQ(w.LocationList->ListIndex(), 1);

        w.LocationList->SetFocus();
        platform::TestInput::Key(*w.LocationList, std::string(1, '\x1E'));  // up
        EXPECT_EQ(w.EditAddrField->Text(), "1 Elm St");
        platform::TestInput::DoubleClick(*w.LocationList, 10, 30);
        EXPECT_EQ(w.LocationList->ListIndex(), 1);
        EXPECT_EQ(w.EditAddrField->Text(), "5 Gym Rd");

        // A drag from row 0 over row 1 selects row 0 only, with its fields.
        platform::TestInput::MouseDown(*w.LocationList, 10, 10);
        platform::TestInput::MouseDrag(*w.LocationList, 10, 30);
        platform::TestInput::MouseUp(*w.LocationList, 10, 30);
        EXPECT_EQ(w.LocationList->ListIndex(), 0);
        EXPECT_EQ(w.EditAddrField->Text(), "1 Elm St");
        clickRow(w, 1);

        // Select All selects nothing more: the fields belong to one row.
        w.LocationList->SetFocus();
        platform::TestInput::Shortcut(w, "Ctrl+A");
        EXPECT_EQ(w.LocationList->SelCount(), 1);
        EXPECT_EQ(w.LocationList->ListIndex(), 1);

        // Space selects the selected row again (no change); with nothing
        // selected there is no row it could mean.
        platform::TestInput::Key(*w.LocationList, " ");
        EXPECT_EQ(w.LocationList->ListIndex(), 1);
        EXPECT_EQ(w.EditAddrField->Text(), "5 Gym Rd");
        clickBelowRows(w);
        w.LocationList->SetFocus();
        platform::TestInput::Key(*w.LocationList, " ");
        EXPECT_EQ(w.LocationList->ListIndex(), -1);
        EXPECT_FALSE(w.EditAddrField->Enabled());
        clickRow(w, 1);

        // Return and Escape in the fields neither store nor close.
        type(*w.EditCityField, "Q");
        platform::TestInput::Key(*w.EditCityField, "\r");
        platform::TestInput::Key(*w.EditCityField, std::string(1, '\x1B'));
        EXPECT_FALSE(w.IsClosed());
        EXPECT_TRUE(w.ApplyBtn->Enabled());
        // The File menu's Close closes the manager, dropping the edit.
        EXPECT_TRUE(w.HandleMenuCommand("FileClose"));
        EXPECT_TRUE(w.IsClosed());
    });
    auto gym = doc->FindLocationWithName("Gym");
    ASSERT_TRUE(gym);
    EXPECT_EQ(gym->street, "5 Gym Rd");
    EXPECT_EQ(gym->city, "");
    auto home = doc->FindLocationWithName("Home");
    EXPECT_EQ(home->street, "1 Elm St");
    EXPECT_EQ(home->state, "MA");
}

TEST_F(LocationManager, DownFromNoSelectionTakesTheFirstRowAndUpTheLast) {
    manage([](LocationWindow& w) {
        const std::string down(1, '\x1F'), up(1, '\x1E');
        w.LocationList->SetFocus();
        platform::TestInput::Key(*w.LocationList, down);
        EXPECT_EQ(w.LocationList->ListIndex(), 0);
        EXPECT_TRUE(w.EditAddrField->Enabled());
        EXPECT_EQ(w.EditAddrField->Text(), "1 Elm St");
        clickBelowRows(w);
        EXPECT_EQ(w.EditAddrField->Text(), "");
        platform::TestInput::Key(*w.LocationList, up);
        EXPECT_EQ(w.LocationList->ListIndex(), 1);
        EXPECT_TRUE(w.EditAddrField->Enabled());
        clickBelowRows(w);
        platform::TestInput::Key(*w.LocationList, down);
        EXPECT_EQ(w.LocationList->ListIndex(), 0);
        EXPECT_EQ(w.EditZipField->Text(), "02134");
        w.CloseBtn->Push();
    });
}

// Tab leaves the list for Close; Shift+Tab goes back to the last field of
// the address while a place is shown.
TEST_F(LocationManager, TabLeavesTheList) {
    manage([](LocationWindow& w) {
        w.LocationList->SetFocus();
        platform::TestInput::Key(*w.LocationList, "\t");
        EXPECT_TRUE(w.CloseBtn->HasFocus());
        clickRow(w, 0);
        ASSERT_TRUE(w.LocationList->HasFocus());
        platform::TestInput::Shortcut(w, "Shift+Tab");
        EXPECT_TRUE(w.EditZipField->HasFocus());
        EXPECT_EQ(w.LocationList->ListIndex(), 0);
        w.CloseBtn->Push();
    });
}

TEST_F(LocationManager, ApplyRevertAndMap) {
    manage([](LocationWindow& w) {
        clickRow(w, 0);
        w.EditCityField->Text("Cambridge");
        w.EditCityField->Text("Boston");  // undone by hand: Apply stays on
        EXPECT_TRUE(w.ApplyBtn->Enabled());
        w.EditStateField->Text("");
        w.RevertBtn->Push();
        EXPECT_EQ(w.EditStateField->Text(), "MA");
        EXPECT_FALSE(w.ApplyBtn->Enabled());
        EXPECT_FALSE(w.RevertBtn->Enabled());

        // Map uses the fields as they stand, never the second line.
        w.EditAddr2Field->Text("Apt 9");
        w.EditZipField->Text("");
        w.MapBtn->Push();
        clickBelowRows(w);
        w.MapBtn->Push();
        w.CloseBtn->Push();
    });
    const std::string base = std::string(TripFormRules::MapServiceURL) + "/maps?q=";
    EXPECT_EQ(platform::ShownURLs(),
              (std::vector<std::string>{base + "1%20Elm%20St%2C%20Boston%2C%20MA%20", base + "%2C%20%2C%20%20"}));
}

// Apply stores each of the five fields as it stands, in place of the saved
// location of the selected row's name.
TEST_F(LocationManager, ApplyStoresEveryFieldInPlace) {
    manage([](LocationWindow& w) {
        clickRow(w, 0);
        w.EditAddrField->Text("7 Oak Ave");
        w.EditAddr2Field->Text("Unit 3");
        w.EditCityField->Text("Salem");
        w.EditStateField->Text("NH");
        w.EditZipField->Text("03079");
        w.ApplyBtn->Push();
        w.CloseBtn->Push();
    });
    EXPECT_EQ(storedLocations(folder, "Home"), 1);
    auto home = doc->FindLocationWithName("Home");
    ASSERT_TRUE(home);
    EXPECT_EQ(home->formattedAddress(0), "7 Oak Ave, Unit 3, Salem, NH 03079");
}

TEST_F(LocationManager, AFailedApplyKeepsTheEditsAndReportsIt) {
    auto failing = std::make_shared<FailingDocument>();
    manage(
        [this](LocationWindow& w) {
            clickRow(w, 0);
            type(*w.EditAddrField, "9");
            w.ApplyBtn->Push();
            EXPECT_EQ(unhandled.size(), 1u);
            EXPECT_TRUE(w.ApplyBtn->Enabled());
            EXPECT_TRUE(w.RevertBtn->Enabled());
            EXPECT_EQ(w.EditAddrField->Text(), "1 Elm St9");
            w.CloseBtn->Push();
        },
        failing);
    ASSERT_EQ(unhandled.size(), 1u);
    EXPECT_NE(unhandled[0].find("could not be saved"), std::string::npos);
}

// Apply for a place only named in trips (its first saved location), and
// again for the saved location: the alert tells why, the edits and both
// buttons stay; once the cause is gone, Apply stores them exactly once.
TEST_F(LocationManager, AFailedApplyKeepsTheEditsUntilApplyStoresThemOnce) {
    for (const auto& fault : SaveFaultCases()) {
        SCOPED_TRACE(fault.name);
        unhandled.clear();
        auto trip = std::make_shared<TRVTrip>();
        trip->dateOfTrip = std::make_shared<platform::Date>(2024, 1, 3);
        const std::string place = std::string("Depot, ") + fault.name;
        trip->toLocation = place;
        trip->vehicle_id = 1;
        doc->UpdateTrip(trip);
        manage([&](LocationWindow& w) {
            clickRow(w, w.LocationList->ListCount() - 1);
            ASSERT_EQ(w.LocationList->Cell(w.LocationList->ListIndex(), 0), place);
            type(*w.EditAddrField, "9 Dock Rd");
            auto cause = fault.start(folder->Child("Tarvo Database.tarvo"));
            w.ApplyBtn->Push();
            ASSERT_EQ(unhandled.size(), 1u);
            EXPECT_EQ(unhandled[0], fault.reason(folder->Child("Tarvo Database.tarvo")));
            EXPECT_EQ(w.EditAddrField->Text(), "9 Dock Rd");
            EXPECT_TRUE(w.ApplyBtn->Enabled());
            cause.reset();
            w.ApplyBtn->Push();
            EXPECT_FALSE(w.ApplyBtn->Enabled());

            // The saved location, changed again, fails the same way: the
            // stored one stays as it was until Apply stores the change.
            type(*w.EditCityField, "Salem");
            cause = fault.start(folder->Child("Tarvo Database.tarvo"));
            w.ApplyBtn->Push();
            ASSERT_EQ(unhandled.size(), 2u);
            EXPECT_EQ(unhandled[1], fault.reason(folder->Child("Tarvo Database.tarvo")));
            EXPECT_EQ(w.EditCityField->Text(), "Salem");
            EXPECT_EQ(w.EditAddrField->Text(), "9 Dock Rd");
            EXPECT_TRUE(w.ApplyBtn->Enabled());
            EXPECT_TRUE(w.RevertBtn->Enabled());
            cause.reset();
            EXPECT_EQ(doc->FindLocationWithName(place)->city, "");
            w.ApplyBtn->Push();
            EXPECT_FALSE(w.ApplyBtn->Enabled());
            w.CloseBtn->Push();
        });
        EXPECT_EQ(unhandled.size(), 2u);
        EXPECT_EQ(storedLocations(folder, place), 1);
        EXPECT_EQ(doc->FindLocationWithName(place)->street, "9 Dock Rd");
        EXPECT_EQ(doc->FindLocationWithName(place)->city, "Salem");
    }
}

// A saved place whose lookup failed is not given a second saved location.
TEST_F(LocationManager, APlaceThatCouldNotBeLookedUpIsNeverStoredTwice) {
    auto held = std::make_shared<LetGoAfterLookup>();
    manage(
        [&](LocationWindow& w) {
            clickRow(w, 0);
            type(*w.EditCityField, "x");
            held->lock = std::make_unique<DocumentLock>(folder->Child("Tarvo Database.tarvo"));
            w.ApplyBtn->Push();
            ASSERT_EQ(unhandled.size(), 1u);
            EXPECT_EQ(unhandled[0], SaveFaultCases()[0].reason(folder->Child("Tarvo Database.tarvo")));
            EXPECT_TRUE(w.ApplyBtn->Enabled());
            w.ApplyBtn->Push();  // the document is free again: changed in place
            w.CloseBtn->Push();
        },
        held);
    EXPECT_EQ(storedLocations(folder, "Home"), 1);
    EXPECT_EQ(doc->FindLocationWithName("Home")->city, "Bostonx");
}

TEST_F(LocationManager, TheListGrowsWithTheSheet) {
    auto manager = platform::Window::make<LocationWindow>();
    EXPECT_EQ(manager->Title(), "Location Manager");
    manager->Show();
    manager->Height(468);
    platform::Application::DoEvents();
    EXPECT_EQ(manager->Width(), 600);
    EXPECT_EQ(manager->LocationList->Height(), 402);
    EXPECT_EQ(manager->CloseBtn->Top(), 428);
    EXPECT_EQ(manager->MapBtn->Top(), 428);
    EXPECT_EQ(manager->InfoPanel->Top(), 14);
    // The window system may change the height only.
    int minW = 0, minH = 0, maxW = 0, maxH = 0;
    manager->SystemSizeLimits(minW, minH, maxW, maxH);
    EXPECT_EQ(minW, 600);
    EXPECT_EQ(maxW, 600);
    EXPECT_GT(maxH, minH);
    manager->Close();
}

}  // namespace
