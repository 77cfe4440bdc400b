// The main window's commands, offscreen against a real document, with the
// sheets driven through their real controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "support/AppFixture.h"
#include "support/EditorFixture.h"
#include "support/FileBytes.h"
#include "support/SaveFaults.h"
#include "app/App.h"
#include "app/MainWindow.h"
#include "docstore/TRVVehicle.h"
#include "editors/EntryWindow.h"
#include "editors/LocationEditorWindow.h"
#include "editors/LocationWindow.h"
#include "editors/VehicleWindow.h"
#include "platform/Exceptions.h"
#include "platform/Listbox.h"
#include "platform/PopupMenu.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/testing/MessageDialogSeam.h"
#include "platform/testing/MsgBoxSeam.h"
#include "platform/testing/DesktopSeam.h"
#include "platform/testing/FileFaults.h"
#include "platform/testing/PrintDialogSeam.h"
#include "platform/testing/SaveFileDialogSeam.h"

using platform::MessageDialog;
using platform::MessageDialogSeam;
using platform::ModalSeam;

namespace {

template <class W>
void pushScript(std::function<void(W&)> script) {
    ModalSeam::Push([script](platform::Window& w) {
        platform::Application::DoEvents();
        script(static_cast<W&>(w));
    });
}

// Gives tests the protected lookup of the location manager.
class ProbeMainWindow : public MainWindow {
public:
    using MainWindow::FindLocationManager;
};

// A document whose trip and vehicle stores fail, as a locked file would.
class FailingDocument : public TarvoDocument {
public:
    void UpdateTrip(const std::shared_ptr<TRVTrip>&) override {
        throw platform::DatabaseException("database is locked", 5);  // SQLITE_BUSY
    }
    void UpdateVehicle(const std::shared_ptr<TRVVehicle>&) override {
        throw platform::DatabaseException("database is locked", 5);  // SQLITE_BUSY
    }
    bool DeleteTripWithID(int32_t) override { return false; }
    bool DeleteVehicleWithID(int32_t) override { return false; }
};

// Counts the connections the document opens: while another program holds
// the document, each one is a wait for its lock.
class CountingDocument : public TarvoDocument {
public:
    int opens = 0;

protected:
    bool openDB(std::unique_ptr<platform::SQLDatabase>& db) override {
        ++opens;
        return TarvoDocument::openDB(db);
    }
};

class MainCommands : public EditorFixture {
protected:
    testsupport::StartedApp app;
    std::shared_ptr<ProbeMainWindow> w;
    int32_t car = 0, van = 0;

    void SetUp() override {
        EditorFixture::SetUp();
        car = addVehicle("Car");
        van = addVehicle("Van");
    }
    void TearDown() override {
        w.reset();
        EditorFixture::TearDown();
    }
    void open(std::shared_ptr<TarvoDocument> document = nullptr) {
        w = platform::Window::make<ProbeMainWindow>();
        w->setup(document ? document : doc);
    }
    int32_t addTrip(int32_t vehicleId, const std::string& label) {
        return testsupport::AddTrip(
            *doc, {.vehicle = vehicleId, .date = platform::Date(2024, 2, 10), .label = label, .start = 100, .end = 150});
    }
    std::vector<std::string> popupRows() const {
        std::vector<std::string> rows;
        for (int i = 0; i < w->VehicleMenu->ListCount(); ++i) rows.push_back(w->VehicleMenu->List(i));
        return rows;
    }
    std::string selectedVehicleName() {
        auto v = w->getSelectedVehicle();
        return v ? v->name : "<none>";
    }
    // A command as the user gives it: through the framework's dispatch.
    void command(const std::string& item) {
        platform::Dispatch([&] { w->HandleMenuCommand(item); });
    }
    // A double click on a row of the trip list, where the user sees it.
    void doubleClickRow(int row) {
        w->TripList->ListIndex(row);
        for (int y = 0; y < w->TripList->Height(); ++y) {
            if (w->TripList->RowFromXY(100, y) != row) continue;
            platform::TestInput::DoubleClick(*w->TripList, 300, y + 10);
            return;
        }
        ADD_FAILURE() << "row " << row << " is not shown";
    }
    std::shared_ptr<platform::FolderItem> documentFile() const { return folder->Child("Tarvo Database.tarvo"); }
    std::string documentBytes() const { return testsupport::ReadBytes(documentFile()->ShellPath()); }
    std::vector<std::string> listedTrips() const {
        std::vector<std::string> rows;
        for (int i = 0; i < w->TripList->ListCount(); ++i) rows.push_back(w->TripList->Cell(i, 1));
        return rows;
    }
};

TEST_F(MainCommands, NewEntryStoresTheTripForTheSelectedVehicle) {
    open();
    ASSERT_EQ(selectedVehicleName(), "Car");
    pushScript<EntryWindow>([](EntryWindow& e) {
        e.EditLabel->Text("Errand");
        e.EditStarting->Text("12380");
        e.EditEnding->Text("12500");
        e.DefaultBtn->Push();
    });
    platform::TestInput::Shortcut(*w, "Ctrl+N");
    EXPECT_FALSE(ModalSeam::HasPending());
    auto trips = doc->trips(car);
    ASSERT_EQ(trips.size(), 1u);
    EXPECT_EQ(trips[0]->label, "Errand");
    EXPECT_EQ(trips[0]->totalTarvo(), 120);
    ASSERT_EQ(w->TripList->ListCount(), 1);
    EXPECT_EQ(w->TripList->CellTag(0, 0).IntegerValue(), trips[0]->id);  // the stored row, not the provisional one

    // Cancel stores nothing and leaves the list as it was.
    pushScript<EntryWindow>([](EntryWindow& e) { e.CancelBtn->Push(); });
    command("FileNewEntry");
    EXPECT_EQ(doc->trips(car).size(), 1u);
    EXPECT_EQ(w->TripList->ListCount(), 1);
}

TEST_F(MainCommands, EditingATripRewritesItUnderTheSelectedVehicle) {
    const int32_t id = addTrip(van, "Old");
    open();
    auto trip = doc->tripWithID(id);
    pushScript<EntryWindow>([](EntryWindow& e) {
        EXPECT_EQ(e.DefaultBtn->Caption(), "Update");
        e.EditLabel->Text("New");
        e.DefaultBtn->Push();
    });
    w->DoEditTrip(trip);
    auto stored = doc->tripWithID(id);
    EXPECT_EQ(stored->label, "New");
    EXPECT_EQ(stored->vehicle_id, car);  // the vehicle selected in the popup
    EXPECT_EQ(doc->trips(van).size(), 0u);
    EXPECT_EQ(w->TripList->ListCount(), 1);
}

TEST_F(MainCommands, AFailedSaveIsReportedAndLeavesNoUnsavedRow) {
    auto failing = std::make_shared<FailingDocument>();
    open(failing);
    // The sheet stays open after the failed save; cancelled, nothing is left.
    pushScript<EntryWindow>([this](EntryWindow& e) {
        e.EditLabel->Text("Errand");
        e.DefaultBtn->Push();
        EXPECT_FALSE(e.IsClosed());
        EXPECT_EQ(e.EditLabel->Text(), "Errand");
        EXPECT_EQ(w->TripList->ListCount(), 0);  // no provisional row behind the sheet
        e.CancelBtn->Push();
    });
    command("FileNewEntry");
    ASSERT_EQ(unhandled.size(), 1u);
    EXPECT_NE(unhandled[0].find("could not be saved"), std::string::npos);
    EXPECT_EQ(w->TripList->ListCount(), 0);

    // A trip given to edit is left as it was when the sheet is cancelled
    // after a failed save.
    auto given = std::make_shared<TRVTrip>();
    given->id = 7;
    given->label = "Old";
    given->dateOfTrip = std::make_shared<platform::Date>(2024, 2, 10);
    pushScript<EntryWindow>([](EntryWindow& e) {
        e.EditLabel->Text("New");
        e.DefaultBtn->Push();
        e.CancelBtn->Push();
    });
    w->DoEditTrip(given);
    EXPECT_EQ(unhandled.size(), 2u);
    EXPECT_EQ(given->label, "Old");
    EXPECT_EQ(given->vehicle_id, 0);

    // The vehicle sheet comes back with the typed name; cancelled, its
    // edits do not stay in the popup's vehicle either.
    pushScript<VehicleWindow>([](VehicleWindow& v) {
        v.EditVehicleName->Text("Renamed");
        v.DefaultBtn->Push();
    });
    pushScript<VehicleWindow>([](VehicleWindow& v) {
        EXPECT_EQ(v.EditVehicleName->Text(), "Renamed");
        v.CancelBtn->Push();
    });
    command("EditEditVehicle");
    EXPECT_EQ(unhandled.size(), 3u);
    EXPECT_FALSE(ModalSeam::HasPending());
    EXPECT_EQ(selectedVehicleName(), "Car");
    EXPECT_FALSE(w->IsClosed());
}

// A trip typed while the document can take it, saved when it cannot: the
// alert tells why, the sheet stays open with every field as typed and no
// provisional row behind it; once the cause is gone, Return stores the trip
// exactly once. The same for the stored trip changed in its sheet.
TEST_F(MainCommands, AFailedTripSaveKeepsTheSheetAsTypedUntilReturnStoresItOnce) {
    addTrip(car, "Earlier");
    open();
    // The list as the user sees it behind the alert.
    std::vector<int> rowsBehindAlert;
    platform::SetUnhandledAlert([&](const std::string& text) {
        unhandled.push_back(text);
        rowsBehindAlert.push_back(w->TripList->ListCount());
    });
    for (const auto& fault : SaveFaultCases()) {
        SCOPED_TRACE(fault.name);
        unhandled.clear();
        const std::string label = std::string("Errand, ") + fault.name;
        const int listed = w->TripList->ListCount();
        pushScript<EntryWindow>([&](EntryWindow& e) {
            e.EditDate->Text("2/29/2024");
            e.EditLabel->Text(label);
            e.EditFromField->Text("Home");
            e.EditToField->Text("Depot");
            e.EditStarting->Text("");
            e.EditEnding->Text("12500");
            e.EditTotal->Text("120");
            e.EditPurposeField->Text("Delivery");
            e.EditMemo->Text("boxes");
            auto cause = fault.start(folder->Child("Tarvo Database.tarvo"));
            platform::TestInput::Key(*e.EditMemo, "\r");
            ASSERT_EQ(unhandled.size(), 1u);
            EXPECT_EQ(unhandled[0], fault.reason(folder->Child("Tarvo Database.tarvo")));
            EXPECT_FALSE(e.IsClosed());
            const std::vector<std::string> shown{e.EditDate->Text(),     e.EditLabel->Text(),   e.EditFromField->Text(),
                                                 e.EditToField->Text(),  e.EditStarting->Text(), e.EditEnding->Text(),
                                                 e.EditTotal->Text(),    e.EditPurposeField->Text(),
                                                 e.EditMemo->Text()};
            EXPECT_EQ(shown, (std::vector<std::string>{"2/29/2024", label, "Home", "Depot", "12380", "12500", "120",
                                                       "Delivery", "boxes"}));
            EXPECT_EQ(e.DefaultBtn->Caption(), "Add Trip");
            EXPECT_EQ(rowsBehindAlert.back(), listed);  // no provisional row, not even behind the alert
            EXPECT_EQ(w->TripList->ListCount(), listed);
            cause.reset();
            platform::TestInput::Key(*e.EditMemo, "\r");
        });
        command("FileNewEntry");
        EXPECT_FALSE(ModalSeam::HasPending());
        EXPECT_EQ(unhandled.size(), 1u);
        int stored = 0;
        for (const auto& trip : doc->trips(car)) {
            if (trip->label != label) continue;
            ++stored;
            EXPECT_EQ(trip->dateOfTrip->ShortDate(), "2/29/2024");
            EXPECT_EQ(trip->fromLocation, "Home");
            EXPECT_EQ(trip->toLocation, "Depot");
            EXPECT_EQ(trip->odometerStart, 12380);
            EXPECT_EQ(trip->odometerEnd, 12500);
            EXPECT_EQ(trip->purpose, "Delivery");
            EXPECT_EQ(trip->memo, "boxes");
        }
        EXPECT_EQ(stored, 1);
        EXPECT_EQ(w->TripList->ListCount(), static_cast<int>(doc->trips(car).size()));
        for (int row = 0; row < w->TripList->ListCount(); ++row) EXPECT_GT(w->TripList->CellTag(row, 0).IntegerValue(), 0);

        // The trip just stored, opened from the list and changed, fails the
        // same way: the sheet keeps the changes, the document and the list
        // keep the stored trip, and Return stores the changes once.
        int32_t id = -1;
        for (const auto& trip : doc->trips(car))
            if (trip->label == label) id = trip->id;
        int row = -1;
        for (int i = 0; i < w->TripList->ListCount(); ++i)
            if (w->TripList->CellTag(i, 0).IntegerValue() == id) row = i;
        ASSERT_GE(row, 0);
        const std::string listedBefore = w->TripList->Cell(row, 1);
        const std::string changed = label + ", changed";
        unhandled.clear();
        pushScript<EntryWindow>([&](EntryWindow& e) {
            ASSERT_EQ(e.DefaultBtn->Caption(), "Update");
            type(*e.EditLabel, ", changed");
            e.EditMemo->Text("crates");
            auto cause = fault.start(folder->Child("Tarvo Database.tarvo"));
            platform::TestInput::Key(*e.EditMemo, "\r");
            ASSERT_EQ(unhandled.size(), 1u);
            EXPECT_EQ(unhandled[0], fault.reason(folder->Child("Tarvo Database.tarvo")));
            EXPECT_FALSE(e.IsClosed());
            EXPECT_EQ(e.EditLabel->Text(), changed);
            EXPECT_EQ(e.EditMemo->Text(), "crates");
            EXPECT_EQ(e.EditEnding->Text(), "12500");
            EXPECT_EQ(e.DefaultBtn->Caption(), "Update");
            EXPECT_EQ(w->TripList->Cell(row, 1), listedBefore);
            cause.reset();
            EXPECT_EQ(doc->tripWithID(id)->label, label);
            EXPECT_EQ(doc->tripWithID(id)->memo, "boxes");
            platform::TestInput::Key(*e.EditMemo, "\r");
        });
        doubleClickRow(row);
        EXPECT_FALSE(ModalSeam::HasPending());
        EXPECT_EQ(unhandled.size(), 1u);
        const auto edited = doc->tripWithID(id);
        ASSERT_NE(edited, nullptr);
        EXPECT_EQ(edited->label, changed);
        EXPECT_EQ(edited->memo, "crates");
        EXPECT_EQ(edited->odometerEnd, 12500);
        int named = 0;
        for (const auto& trip : doc->trips(car)) named += trip->label == label || trip->label == changed;
        EXPECT_EQ(named, 1);
    }
}

// The vehicle sheet, new and edited: after the alert it comes back with the
// typed texts, and OK stores them once the cause is gone.
TEST_F(MainCommands, AFailedVehicleSaveBringsTheSheetBackAsTyped) {
    open();
    for (const auto& fault : SaveFaultCases()) {
        SCOPED_TRACE(fault.name);
        unhandled.clear();
        const std::string name = std::string("Truck, ") + fault.name;
        std::unique_ptr<SaveFault> cause;
        pushScript<VehicleWindow>([&](VehicleWindow& v) {
            v.EditVehicleName->Text(name);
            v.EditVehicleMake->Text("Ford");
            cause = fault.start(folder->Child("Tarvo Database.tarvo"));
            platform::TestInput::Key(*v.EditVehicleMake, "\r");
        });
        pushScript<VehicleWindow>([&](VehicleWindow& v) {
            ASSERT_EQ(unhandled.size(), 1u);
            EXPECT_EQ(unhandled[0], fault.reason(folder->Child("Tarvo Database.tarvo")));
            EXPECT_EQ(v.EditVehicleName->Text(), name);
            EXPECT_EQ(v.EditVehicleMake->Text(), "Ford");
            cause.reset();
            platform::TestInput::Key(*v.EditVehicleMake, "\r");
        });
        command("FileNewVehicle");
        EXPECT_FALSE(ModalSeam::HasPending());
        EXPECT_EQ(selectedVehicleName(), name);
        int stored = 0;
        for (const auto& v : doc->vehicles()) stored += v->name == name;
        EXPECT_EQ(stored, 1);

        // Editing the vehicle just made fails the same way and is kept too.
        unhandled.clear();
        pushScript<VehicleWindow>([&](VehicleWindow& v) {
            v.EditVehicleModel->Text("Transit");
            cause = fault.start(folder->Child("Tarvo Database.tarvo"));
            v.DefaultBtn->Push();
        });
        pushScript<VehicleWindow>([&](VehicleWindow& v) {
            EXPECT_EQ(unhandled.size(), 1u);
            EXPECT_EQ(v.EditVehicleModel->Text(), "Transit");
            cause.reset();
            v.DefaultBtn->Push();
        });
        command("EditEditVehicle");
        EXPECT_FALSE(ModalSeam::HasPending());
        EXPECT_EQ(w->getSelectedVehicle()->model, "Transit");
        stored = 0;
        for (const auto& v : doc->vehicles()) stored += v->name == name && v->model == "Transit";
        EXPECT_EQ(stored, 1);
    }
}

TEST_F(MainCommands, WithNoVehicleSelectedCommandsBeepAndChangeNothing) {
    open();
    w->VehicleMenu->DeleteAllRows();
    ASSERT_EQ(w->getSelectedVehicle(), nullptr);
    command("EditEditVehicle");
    command("EditDeleteVehicle");
    EXPECT_EQ(platform::BeepCount(), 2);
    EXPECT_TRUE(MessageDialogSeam::ShownDialogs().empty());
    EXPECT_TRUE(unhandled.empty());
    EXPECT_EQ(doc->vehicles().size(), 3u);
}

// A document with no vehicle (edited by hand): a new trip has nothing to be
// filed under. The user is told, and the sheet stays open as typed.
TEST_F(MainCommands, ANewTripInADocumentWithNoVehicleIsToldAndKeptInItsSheet) {
    {
        platform::SQLDatabase db;
        db.SetDatabaseFile(folder->Child("Tarvo Database.tarvo"));
        ASSERT_TRUE(db.Connect());
        db.SQLExecute("DELETE FROM vehicle");
        db.Commit();
        ASSERT_FALSE(db.Error());
    }
    open();
    ASSERT_EQ(w->getSelectedVehicle(), nullptr);
    pushScript<EntryWindow>([&](EntryWindow& e) {
        e.EditLabel->Text("Errand");
        e.EditMemo->Text("typed");
        e.DefaultBtn->Push();
        EXPECT_FALSE(e.IsClosed());
        EXPECT_EQ(e.EditLabel->Text(), "Errand");
        EXPECT_EQ(e.EditMemo->Text(), "typed");
        e.CancelBtn->Push();
    });
    command("FileNewEntry");
    EXPECT_FALSE(ModalSeam::HasPending());
    EXPECT_EQ(platform::MsgBoxSeam::Texts(),
              std::vector<std::string>{"The trip cannot be saved: the document \u201C" + doc->DocumentPath() +
                                       "\u201D has no vehicle to file it under. A vehicle is added with New "
                                       "Vehicle... in the File menu."});
    EXPECT_TRUE(unhandled.empty());
    EXPECT_EQ(w->TripList->ListCount(), 0);
    platform::SQLDatabase db;
    db.SetDatabaseFile(folder->Child("Tarvo Database.tarvo"));
    ASSERT_TRUE(db.Connect());
    EXPECT_EQ(db.SQLSelect("SELECT count(*) FROM trip")->IdxField(1)->IntegerValue(), 0);
}

// Once the window has its document, that file is the document: moved away,
// it is not made again at its path; replaced by another document, none of
// the listed ids is acted on in that file. Each command tells what happened,
// naming the path, and a typed trip stays in its sheet.
TEST_F(MainCommands, ADocumentMovedAwayOrReplacedIsToldAndNeitherMadeAgainNorTouched) {
    addTrip(car, "Mine");
    addTrip(car, "Also mine");
    const auto path = folder->Child("Tarvo Database.tarvo");
    const auto moved = folder->Child("moved.tarvo");
    // Another document whose trips have the listed ids.
    const auto other = folder->Child("other");
    other->CreateAsFolder();
    {
        TarvoDocument::SetDocumentsFolderProvider([other] { return other; });
        TarvoDocument theirs;
        for (const char* label : {"Theirs", "Also theirs"}) {
            auto t = std::make_shared<TRVTrip>();
            t->label = label;
            t->vehicle_id = 1;
            theirs.UpdateTrip(t);
        }
        TarvoDocument::SetDocumentsFolderProvider([f = folder] { return f; });
    }
    const auto theirs = other->Child("Tarvo Database.tarvo");
    auto bytesOf = [](const std::shared_ptr<platform::FolderItem>& file) {
        return testsupport::ReadBytes(file->ShellPath());
    };
    // The advice keeps the user's work where it can: the document back at
    // its path, the program goes on with it (quitting would end the sheet
    // with its typing and make a new, empty document at the path). A
    // document deleted cannot come back: only a backup holds it.
    const std::string back = "\u201C" + path->ShellPath() + "\u201D, and Tarvo goes on with it";
    const std::string restore = "Quit Tarvo and restore the document from a backup";
    struct Case {
        const char* what;
        bool replaced, gone;
        std::function<void()> make;
        std::string cause;
    };
    const Case cases[] = {
        {"moved away", false, false, [&] { ASSERT_TRUE(path->MoveFileTo(moved)); },
         "it is no longer there: it was moved or renamed since Tarvo opened it, and Tarvo makes no new document in "
         "its place. Put it back at " + back},
        {"replaced", true, false,
         [&] {
             ASSERT_TRUE(path->MoveFileTo(moved));
             ASSERT_TRUE(theirs->CopyFileTo(path));
         },
         "another file has taken its place since Tarvo opened it, and Tarvo does not use that file as its "
         "document. Move that file away and put the document back at " + back},
        // Deleted, and another document copied to its path at once: the
        // file system may give the copy the deleted file's inode number,
        // unless the running program still holds the file (last: the
        // document is gone for good).
        {"deleted, and another document copied to its path", true, true,
         [&] {
             ASSERT_TRUE(path->Delete());
             ASSERT_TRUE(theirs->CopyFileTo(path));
         },
         "it was deleted or replaced since Tarvo opened it: the file now at its path is another one, which Tarvo "
         "does not use as its document and writes nothing into. " + restore},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        unhandled.clear();
        platform::MsgBoxSeam::Reset();
        open();
        ASSERT_EQ(w->TripList->ListCount(), 2);
        c.make();
        const std::string before = c.replaced ? bytesOf(path) : std::string();
        const std::string told = "The document \u201C" + path->ShellPath() + "\u201D cannot be used: " + c.cause;

        // A new trip: the save is refused, told, and the sheet keeps it.
        pushScript<EntryWindow>([&](EntryWindow& e) {
            e.EditLabel->Text("Typed");
            e.DefaultBtn->Push();
            EXPECT_FALSE(e.IsClosed());
            EXPECT_EQ(e.EditLabel->Text(), "Typed");
            e.CancelBtn->Push();
        });
        command("FileNewEntry");
        ASSERT_EQ(unhandled.size(), 1u);
        EXPECT_EQ(unhandled[0], "The change could not be saved. " + told + ".");

        // A double click on a listed trip opens no sheet (none is scripted)
        // and tells why; Delete deletes nothing.
        platform::MsgBoxSeam::Reset();
        w->TripList->ListIndex(0);
        w->TripList_DoubleClick();
        MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Action);
        command("EditDeleteTrip");
        const auto& texts = platform::MsgBoxSeam::Texts();
        ASSERT_EQ(texts.size(), 2u);  // the double click, the delete
        const auto begins = [](const std::string& text, const std::string& start) {
            return text.substr(0, start.size()) == start;
        };
        EXPECT_TRUE(begins(texts[0], "The document \u201C" + path->ShellPath() + "\u201D could not be read: " +
                                         c.cause))
            << texts[0];
        EXPECT_TRUE(begins(texts[1], "There was a problem and the item couldn't be deleted. " + told)) << texts[1];
        EXPECT_EQ(w->TripList->ListCount(), 2);
        std::vector<std::string> shown = texts;

        // Closing stores nothing and says so.
        platform::MsgBoxSeam::Reset();
        w->Close();
        w.reset();
        ASSERT_EQ(platform::MsgBoxSeam::Texts().size(), 1u);
        EXPECT_NE(platform::MsgBoxSeam::Texts()[0].find("could not be written: " + c.cause), std::string::npos);
        shown.push_back(platform::MsgBoxSeam::Texts()[0]);
        shown.push_back(unhandled[0]);
        for (const auto& text : shown) {
            EXPECT_EQ(text.find("quit"), std::string::npos) << text;
            EXPECT_EQ(text.find("Quit") != std::string::npos, c.gone) << text;
        }

        if (c.replaced) {
            EXPECT_TRUE(bytesOf(path) == before);
            ASSERT_TRUE(path->Delete());
        } else {
            EXPECT_FALSE(path->Exists());
        }
        if (!moved->Exists()) continue;
        ASSERT_TRUE(moved->MoveFileTo(path));
        // Back in its place, it is the document again.
        EXPECT_EQ(doc->trips(car).size(), 2u);
    }

    // Deleted, and nothing at its path: the window tells so, and makes no
    // new document there.
    platform::MsgBoxSeam::Reset();
    open();
    ASSERT_EQ(platform::MsgBoxSeam::Texts().size(), 1u);
    EXPECT_EQ(platform::MsgBoxSeam::Texts()[0],
              "The document \u201C" + path->ShellPath() + "\u201D could not be read: it was deleted since Tarvo "
              "opened it, and Tarvo makes no new document in its place. " + restore + ". The window keeps what it "
              "showed.");
    EXPECT_FALSE(path->Exists());

    // Deleted, and its path made a symbolic link that leads round in a
    // loop: told as both, and nothing is made at the link's end.
    platform::MsgBoxSeam::Reset();
    std::filesystem::create_symlink(path->Name(), path->ShellPath());
    w->RefreshVehicleMenu();
    EXPECT_EQ(platform::MsgBoxSeam::Texts(),
              std::vector<std::string>{"The document \u201C" + path->ShellPath() + "\u201D could not be read: it was "
                                       "deleted since Tarvo opened it, and its path has become a symbolic link that "
                                       "leads round in a loop, never to a file. " + restore + ". The window keeps "
                                       "what it showed."});
    EXPECT_EQ(std::filesystem::read_symlink(path->ShellPath()), path->Name());
    std::filesystem::remove(path->ShellPath());
}

// A save, a delete or an opened trip that the document refuses is told by
// the document's path and the real cause, whatever the cause: a document
// that may not be opened (mode 000, as an ordinary user: the open answered
// EACCES), a folder that takes no journal (a read-only folder, the file
// itself writable), a path that has become a symbolic link in a loop.
TEST_F(MainCommands, ARefusedChangeNamesTheDocumentAndTheRealCause) {
    addTrip(car, "Mine");
    const auto path = documentFile();
    const std::string named = "The document \u201C" + path->ShellPath() + "\u201D ";
    const std::string journal = "its folder \u201C" + folder->ShellPath() +
                                "\u201D cannot take the journal SQLite writes beside it while it changes it: "
                                "permission was denied";
    const std::string loop = "its path has become a symbolic link that leads round in a loop, never to a file, and "
                             "Tarvo does not use it as its document. Put the document back at \u201C" +
                             path->ShellPath() + "\u201D, and Tarvo goes on with it";
    const auto moved = folder->Child("moved.tarvo");
    struct Case {
        const char* what;
        std::function<void()> start, end;
        // The alerts of a save and a delete, and of a read ("" where the
        // document is read as ever).
        std::string save, deleted, read;
    };
    const Case cases[] = {
        {"a document that may not be opened",
         [&] {
             platform::FileFaults::Install([p = path->ShellPath()](const std::string& op, const std::string& at) {
                 return op == "open" && at == p ? EACCES : 0;
             });
         },
         [] { platform::FileFaults::Install(nullptr); },
         named + "could not be opened: permission was denied.", named + "could not be changed: permission was denied.",
         named + "could not be read: permission was denied."},
        {"a folder that takes no journal",
         [&] {
             platform::FileFaults::Install([p = path->ShellPath()](const std::string& op, const std::string& at) {
                 return op == "create" && at == p + "-journal" ? EACCES : 0;
             });
         },
         [] { platform::FileFaults::Install(nullptr); }, named + "could not be written: " + journal + ".",
         named + "could not be changed: " + journal + ".", ""},
        {"a symbolic link in a loop",
         [&] {
             ASSERT_TRUE(path->MoveFileTo(moved));
             std::filesystem::create_symlink(path->ShellPath() + ".loop", path->ShellPath());
             std::filesystem::create_symlink(path->ShellPath(), path->ShellPath() + ".loop");
         },
         [&] {
             std::filesystem::remove(path->ShellPath() + ".loop");
             std::filesystem::remove(path->ShellPath());
             ASSERT_TRUE(moved->MoveFileTo(path));
         },
         named + "cannot be used: " + loop + ".", named + "cannot be used: " + loop + ".",
         named + "could not be read: " + loop + "."},
    };
    open();
    ASSERT_EQ(w->TripList->ListCount(), 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        unhandled.clear();
        platform::MsgBoxSeam::Reset();
        const std::string before = documentBytes();
        c.start();
        // A new trip in the sheet: refused, told, and kept as typed.
        pushScript<EntryWindow>([&](EntryWindow& e) {
            e.EditLabel->Text("Typed");
            e.DefaultBtn->Push();
            EXPECT_FALSE(e.IsClosed());
            e.CancelBtn->Push();
        });
        command("FileNewEntry");
        // A new vehicle: refused and told the same way.
        pushScript<VehicleWindow>([](VehicleWindow& v) {
            v.EditVehicleName->Text("Bus");
            v.DefaultBtn->Push();
        });
        pushScript<VehicleWindow>([](VehicleWindow& v) { v.CancelBtn->Push(); });
        command("FileNewVehicle");
        EXPECT_EQ(unhandled, std::vector<std::string>(2, "The change could not be saved. " + c.save));
        // The listed trip: deleted nothing, and opened only where it can be
        // read (the list, read again after the sheet, is kept as it was).
        w->TripList->ListIndex(0);
        MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Action);
        command("EditDeleteTrip");
        if (c.read.empty()) pushScript<EntryWindow>([](EntryWindow& e) { e.CancelBtn->Push(); });
        w->TripList->ListIndex(0);
        w->TripList_DoubleClick();
        EXPECT_FALSE(ModalSeam::HasPending());
        const std::string deleted = "There was a problem and the item couldn't be deleted. " + c.deleted;
        std::vector<std::string> told{deleted};
        if (!c.read.empty())
            told = {c.read + " The trip sheet opens without the places, labels and purposes it could not read.",
                    c.read + " The window keeps what it showed.", deleted, c.read + " The trip was not opened."};
        EXPECT_EQ(platform::MsgBoxSeam::Texts(), told);
        c.end();
        EXPECT_TRUE(documentBytes() == before);
        EXPECT_EQ(doc->trips(car).size(), 1u);
    }
}

TEST_F(MainCommands, DeleteTripAsksFirstAndIsEnabledOnlyWithASelection) {
    addTrip(car, "First");
    const int32_t second = addTrip(car, "Second");
    open();
    ASSERT_EQ(w->TripList->ListCount(), 2);
    w->Event_EnableMenuItems();
    EXPECT_FALSE(w->EditDeleteTrip()->Enabled());
    command("EditDeleteTrip");
    EXPECT_EQ(platform::BeepCount(), 1);

    w->TripList->ListIndex(1);
    w->Event_EnableMenuItems();
    EXPECT_TRUE(w->EditDeleteTrip()->Enabled());
    MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Cancel);
    command("EditDeleteTrip");
    EXPECT_EQ(doc->trips(car).size(), 2u);
    ASSERT_EQ(MessageDialogSeam::ShownDialogs().size(), 1u);
    const auto& asked = MessageDialogSeam::ShownDialogs()[0];
    EXPECT_EQ(asked.message, "Are you sure you want to delete this item?");
    EXPECT_EQ(asked.explanation, "This will alter your records and cannot be undone.");
    EXPECT_EQ(asked.buttons, (std::vector<std::string>{"Delete", "Cancel"}));
    EXPECT_EQ(asked.title, "Tarvo");

    // Backspace on the selected trip asks the same and deletes it.
    MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Action);
    w->TripList->SetFocus();
    platform::TestInput::Key(*w->TripList, std::string(1, '\x08'));
    EXPECT_EQ(MessageDialogSeam::ShownDialogs().size(), 2u);
    EXPECT_FALSE(doc->tripWithID(second));
    EXPECT_EQ(w->TripList->ListCount(), 1);
}

TEST_F(MainCommands, RefusedDeletionsAreReportedAndChangeNothing) {
    addTrip(car, "Kept");
    open(std::make_shared<FailingDocument>());
    w->TripList->ListIndex(0);
    MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Action);
    command("EditDeleteTrip");
    MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Action);
    command("EditDeleteVehicle");
    EXPECT_EQ(platform::MsgBoxSeam::Texts(),
              std::vector<std::string>(2, "There was a problem and the item couldn't be deleted."));
    EXPECT_EQ(w->TripList->ListCount(), 1);
    EXPECT_EQ(popupRows(), (std::vector<std::string>{"Car", "Default", "Van"}));
    EXPECT_EQ(selectedVehicleName(), "Car");
}

TEST_F(MainCommands, NewEditAndDeleteVehicle) {
    addTrip(van, "Van trip");
    open();
    pushScript<VehicleWindow>([](VehicleWindow& v) {
        EXPECT_EQ(v.EditVehicleName->Text(), "");
        v.EditVehicleName->Text("Bus");
        v.DefaultBtn->Push();
    });
    command("FileNewVehicle");
    EXPECT_EQ(popupRows(), (std::vector<std::string>{"Car", "Default", "Van", "Bus"}));
    EXPECT_EQ(selectedVehicleName(), "Bus");  // last row, selected at once
    EXPECT_EQ(doc->vehicles().size(), 4u);

    pushScript<VehicleWindow>([](VehicleWindow& v) {
        EXPECT_EQ(v.EditVehicleName->Text(), "Bus");
        v.EditVehicleName->Text("Alpha");
        v.DefaultBtn->Push();
    });
    command("EditEditVehicle");
    EXPECT_EQ(popupRows(), (std::vector<std::string>{"Alpha", "Car", "Default", "Van"}));
    EXPECT_EQ(selectedVehicleName(), "Alpha");

    // Deleting asks; Cancel keeps everything, Delete takes the trips along.
    w->VehicleMenu->ListIndex(3);
    ASSERT_EQ(selectedVehicleName(), "Van");
    MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Cancel);
    command("EditDeleteVehicle");
    EXPECT_EQ(doc->vehicles().size(), 4u);
    MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Action);
    command("EditDeleteVehicle");
    ASSERT_EQ(MessageDialogSeam::ShownDialogs().size(), 2u);
    EXPECT_EQ(MessageDialogSeam::ShownDialogs()[1].message, "Are you sure you want to delete this vehicle?");
    EXPECT_EQ(MessageDialogSeam::ShownDialogs()[1].explanation,
              "This will alter your records and cannot be undone.  You may consider exporting the data and then "
              "choosing delete.");
    EXPECT_EQ(MessageDialogSeam::ShownDialogs()[1].buttons, (std::vector<std::string>{"Delete", "Cancel"}));
    EXPECT_EQ(popupRows(), (std::vector<std::string>{"Alpha", "Car", "Default"}));
    EXPECT_EQ(selectedVehicleName(), "Alpha");
    EXPECT_TRUE(doc->trips(van).empty());
}

TEST_F(MainCommands, TheOnlyVehicleCannotBeDeleted) {
    open();
    while (w->VehicleMenu->ListCount() > 1) {
        MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Action);
        command("EditDeleteVehicle");
    }
    command("EditDeleteVehicle");
    EXPECT_EQ(platform::MsgBoxSeam::Texts().back(),
              "You cannot delete your only vehicle. You can add a new vehicle and then delete this one.");
    EXPECT_EQ(MessageDialogSeam::ShownDialogs().size(), 2u);  // no question the last time
    EXPECT_EQ(doc->vehicles().size(), 1u);
}

// The two delete questions shown for real over the main window and answered
// from the keyboard or their window: Return takes "Delete", the default
// button; Escape and the close box take "Cancel", so the trip, or the
// vehicle with its trips, stays in the document and in the window.
TEST_F(MainCommands, DeleteQuestionsTakeReturnAsDeleteAndEscapeOrClosingAsCancel) {
    using Gesture = MessageDialogSeam::Gesture;
    const struct {
        const char* what;
        const char* command;
        const char* asked;
        Gesture gesture;
        bool deleted;
    } cases[] = {
        {"trip, Escape", "EditDeleteTrip", "Are you sure you want to delete this item?", Gesture::Escape, false},
        {"trip, close box", "EditDeleteTrip", "Are you sure you want to delete this item?", Gesture::CloseBox, false},
        {"trip, Return", "EditDeleteTrip", "Are you sure you want to delete this item?", Gesture::Return, true},
        {"vehicle, Escape", "EditDeleteVehicle", "Are you sure you want to delete this vehicle?", Gesture::Escape,
         false},
        {"vehicle, close box", "EditDeleteVehicle", "Are you sure you want to delete this vehicle?",
         Gesture::CloseBox, false},
        {"vehicle, Return", "EditDeleteVehicle", "Are you sure you want to delete this vehicle?", Gesture::Return,
         true},
    };
    open();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = std::string("Truck: ") + c.what;
        const int32_t truck = addVehicle(name);
        const int32_t tripId = addTrip(truck, "Errand");
        w->RefreshVehicleMenu();
        const auto rows = popupRows();
        const auto row = std::find(rows.begin(), rows.end(), name);
        ASSERT_NE(row, rows.end());
        w->VehicleMenu->ListIndex(int(row - rows.begin()));
        ASSERT_EQ(w->TripList->ListCount(), 1);
        w->TripList->ListIndex(0);
        const bool vehicle = std::string(c.command) == "EditDeleteVehicle";

        MessageDialogSeam::SetNextGesture(c.gesture);
        command(c.command);
        ASSERT_FALSE(MessageDialogSeam::ShownDialogs().empty());
        const auto& shown = MessageDialogSeam::ShownDialogs().back();
        EXPECT_EQ(shown.message, c.asked);
        EXPECT_EQ(shown.defaultButton, "Delete");
        EXPECT_EQ(shown.cancelButton, "Cancel");
        EXPECT_EQ(doc->tripWithID(tripId) == nullptr, c.deleted);
        EXPECT_EQ(doc->trips(truck).empty(), c.deleted);
        const auto stored = doc->vehicles();
        EXPECT_EQ(std::any_of(stored.begin(), stored.end(), [&](const auto& v) { return v->id == truck; }),
                  !(vehicle && c.deleted));
        const auto now = popupRows();
        const bool vehicleListed = std::find(now.begin(), now.end(), name) != now.end();
        EXPECT_EQ(vehicleListed, !(vehicle && c.deleted));
        if (!c.deleted) {
            EXPECT_EQ(selectedVehicleName(), name);
            EXPECT_EQ(listedTrips(), std::vector<std::string>{"Errand"});
        } else if (!vehicle) {
            EXPECT_EQ(selectedVehicleName(), name);
            EXPECT_TRUE(listedTrips().empty());
        }
    }
    EXPECT_EQ(MessageDialogSeam::UnansweredCount(), 0);
    EXPECT_TRUE(platform::MsgBoxSeam::Texts().empty());
}

TEST_F(MainCommands, NewLocationAndTheLocationManagerLookup) {
    open();
    pushScript<LocationEditorWindow>([](LocationEditorWindow& s) {
        s.EditLabel->Text("Home");
        s.ApplyBtn->Push();
    });
    command("FileNewLocation");
    EXPECT_TRUE(doc->FindLocationWithName("Home"));

    auto manager = w->FindLocationManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->LocationList->ListCount(), 1);
    saveLocation("Work", "", "", "", "");
    // An open manager is reused as it is; a closed one is made anew.
    EXPECT_EQ(w->FindLocationManager(), manager);
    EXPECT_EQ(manager->LocationList->ListCount(), 1);
    manager->Close();
    auto fresh = w->FindLocationManager();
    EXPECT_NE(fresh, manager);
    EXPECT_EQ(fresh->LocationList->ListCount(), 2);
}

// Another program holds the document. Each command that needs it says it
// is busy, naming it, after one wait for the lock, and changes nothing: no
// empty sheet stands in for the trip, no dialog, no file, no page, no row
// or vehicle gone. A program that only writes (its own transaction) or only
// reads (a shared lock, so that a deletion goes ahead and its commit cannot)
// stops the deletions the same way.
TEST_F(MainCommands, CommandsOnABusyDocumentSayBusyAfterOneWaitAndChangeNothing) {
    addTrip(car, "First");
    addTrip(car, "Second");
    auto counting = std::make_shared<CountingDocument>();
    open(counting);
    ASSERT_EQ(listedTrips(), (std::vector<std::string>{"First", "Second"}));
    const auto busy = [&](const std::string& outcome) {
        return "The document \u201C" + documentFile()->ShellPath() + "\u201D is busy: another program is using it. " +
               outcome + "; try again when that program has finished.";
    };
    const auto exclusive = [&] { return std::make_unique<DocumentLock>(documentFile()); };
    const auto writing = [&] { return std::make_unique<DocumentLock>(documentFile(), "BEGIN IMMEDIATE"); };
    const auto reading = [&] { return std::make_unique<DocumentReader>(documentFile()); };
    const auto deleteTrip = [&] {
        w->TripList->ListIndex(1);
        MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Action);
        command("EditDeleteTrip");
    };
    const auto deleteVehicle = [&] {
        MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Action);
        command("EditDeleteVehicle");
    };
    struct Case {
        const char* name;
        std::function<std::unique_ptr<SaveFault>()> hold;
        std::function<void()> run;
        std::vector<std::string> alerts;
    };
    const Case cases[] = {
        {"export", exclusive, [&] { command("FileExport"); },
         {"NOTE: This is an export-only format.  Tarvo cannot re-import this format.", busy("Nothing was exported")}},
        {"print", exclusive, [&] { command("FilePrint"); }, {busy("Nothing was printed")}},
        {"double click", exclusive, [&] { doubleClickRow(1); }, {busy("The trip was not opened")}},
        {"delete trip", exclusive, deleteTrip, {busy("Nothing was deleted")}},
        {"delete vehicle", exclusive, deleteVehicle, {busy("Nothing was deleted")}},
        {"delete trip, another program writing", writing, deleteTrip, {busy("Nothing was deleted")}},
        {"delete vehicle, another program writing", writing, deleteVehicle, {busy("Nothing was deleted")}},
        {"delete trip, another program reading", reading, deleteTrip, {busy("Nothing was deleted")}},
        {"delete vehicle, another program reading", reading, deleteVehicle, {busy("Nothing was deleted")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::MsgBoxSeam::Reset();
        const std::string before = documentBytes();
        {
            const auto held = c.hold();
            counting->opens = 0;
            c.run();
            EXPECT_EQ(counting->opens, 1);
        }
        EXPECT_EQ(platform::MsgBoxSeam::Texts(), c.alerts);
        EXPECT_TRUE(documentBytes() == before);
        EXPECT_EQ(listedTrips(), (std::vector<std::string>{"First", "Second"}));
        EXPECT_EQ(popupRows(), (std::vector<std::string>{"Car", "Default", "Van"}));
        EXPECT_EQ(selectedVehicleName(), "Car");
        EXPECT_EQ(platform::SaveFileDialogSeam::AnsweredCount(), 0);
        EXPECT_EQ(platform::PrintDialogSeam::AnsweredCount(), 0);
        EXPECT_FALSE(ModalSeam::HasPending());
        EXPECT_TRUE(unhandled.empty());
    }
    EXPECT_EQ(doc->trips(car).size(), 2u);
    EXPECT_EQ(doc->vehicles().size(), 3u);
}

// A new trip typed while another program holds the document: the sheet
// opens after one wait for the lock, not one per completion list. The lists
// it could not read are told as every read that cannot be made is, before
// the sheet shows; the sheet opens all the same, and the trip typed in it
// is stored once the other program has let go. A program that only writes
// leaves the lists to be read, and nothing is told.
TEST_F(MainCommands, ANewTripSheetOnABusyDocumentOpensAfterOneWait) {
    testsupport::AddTrip(*doc, {.vehicle = car, .date = platform::Date(2024, 2, 10), .label = "Errand", .start = 1,
                                .end = 2, .purpose = "Client visit"});
    saveLocation("Office", "1 Main St", "Springfield", "IL", "62701");
    auto counting = std::make_shared<CountingDocument>();
    open(counting);
    const std::string busy = "The document \u201C" + documentFile()->ShellPath() +
                             "\u201D is busy: another program is using it. The trip sheet opens without the places, "
                             "labels and purposes it could not read; try again when that program has finished.";
    struct Case {
        const char* name;
        const char* begin;
        int opens;
        std::vector<std::string> alerts;
        std::vector<int> listed;  // labels, purposes, places
    };
    const Case cases[] = {
        {"only writing", "BEGIN IMMEDIATE", 3, {}, {1, 1, 1}},
        {"held", "BEGIN EXCLUSIVE", 1, {busy}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::MsgBoxSeam::Reset();
        std::unique_ptr<DocumentLock> lock = std::make_unique<DocumentLock>(documentFile(), c.begin);
        ASSERT_TRUE(lock->Locked());
        counting->opens = 0;
        int opensBeforeSheet = -1;
        std::vector<std::string> alertsBeforeSheet;
        std::vector<int> listed;
        pushScript<EntryWindow>([&](EntryWindow& e) {
            opensBeforeSheet = counting->opens;
            alertsBeforeSheet = platform::MsgBoxSeam::Texts();
            listed = {e.EditLabel->ListCount(), e.EditPurposeField->ListCount(), e.EditFromField->ListCount()};
            type(*e.EditLabel, c.name);
            type(*e.EditStarting, "100");
            type(*e.EditEnding, "140");
            lock.reset();
            platform::TestInput::Key(e, "\r");
        });
        command("FileNewEntry");
        EXPECT_EQ(opensBeforeSheet, c.opens);
        EXPECT_EQ(alertsBeforeSheet, c.alerts);
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(platform::MsgBoxSeam::Texts(), c.alerts);
        EXPECT_FALSE(ModalSeam::HasPending());
        EXPECT_TRUE(unhandled.empty());
        bool stored = false;
        for (const auto& trip : doc->trips(car)) stored = stored || (trip->label == c.name && trip->totalTarvo() == 40);
        EXPECT_TRUE(stored);
    }
}

// A trip that cannot be read for another reason never opens as an empty
// new trip either: one another program has deleted is told and leaves the
// list; one in a damaged part of the document is told by the damage alert
// and the command's own.
TEST_F(MainCommands, ATripThatIsGoneOrCannotBeReadNeverOpensAsANewTrip) {
    const int32_t first = addTrip(car, "First");
    addTrip(car, "Second");
    open();
    const std::string named = "The document \u201C" + documentFile()->ShellPath() + "\u201D";
    struct Case {
        const char* name;
        std::function<void()> make;
        std::vector<std::string> alerts;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {"deleted by another program",
         [&] {
             platform::SQLDatabase other;
             other.SetDatabaseFile(documentFile());
             ASSERT_TRUE(other.Connect());
             other.SQLExecute("DELETE FROM trip WHERE id = " + std::to_string(first));
             other.Commit();
             ASSERT_FALSE(other.Error());
         },
         {"The trip is no longer in the document."},
         {"Second"}},
        {"damaged",
         [&] {
             // The trip table's first page overwritten.
             int64_t page = 0, size = 0;
             {
                 platform::SQLDatabase other;
                 other.SetDatabaseFile(documentFile());
                 ASSERT_TRUE(other.Connect());
                 page = other.SQLSelect("SELECT rootpage FROM sqlite_master WHERE name = 'trip'")->IdxField(1)->Int64Value();
                 size = other.SQLSelect("PRAGMA page_size")->IdxField(1)->Int64Value();
             }
             std::string bytes = documentBytes();
             ASSERT_LE(page * size, int64_t(bytes.size()));
             std::fill(bytes.begin() + (page - 1) * size, bytes.begin() + page * size, '\xAB');
             std::ofstream(documentFile()->ShellPath(), std::ios::binary | std::ios::trunc) << bytes;
         },
         {named + " is damaged, so Tarvo cannot read all of it. Nothing will be written into it; restore it from a "
                  "backup.",
          named + " could not be read: the file is damaged. The trip was not opened."},
         {"Second"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::MsgBoxSeam::Reset();
        c.make();
        doubleClickRow(0);
        EXPECT_EQ(platform::MsgBoxSeam::Texts(), c.alerts);
        EXPECT_EQ(listedTrips(), c.listed);
        EXPECT_FALSE(ModalSeam::HasPending());
    }
}

}  // namespace
