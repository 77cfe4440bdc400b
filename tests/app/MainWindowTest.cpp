#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/AppFixture.h"
#include "support/EditorFixture.h"
#include "support/PartWayRead.h"
#include "support/SaveFaults.h"
#include "app/App.h"
#include "app/MainMenu.h"
#include "app/MainWindow.h"
#include "app/RangeSelectionComboBox.h"
#include "docstore/TRVTrip.h"
#include "docstore/TRVVehicle.h"
#include "docstore/TarvoDocument.h"
#include "platform/Date.h"
#include "platform/FolderItem.h"
#include "korvel/core/KV2Message.h"
#include "korvel/views/Korvel2Theme.h"
#include "platform/BevelButton.h"
#include "platform/Listbox.h"
#include "platform/MsgBox.h"
#include "platform/PopupMenu.h"
#include "platform/SQLDatabase.h"
#include "platform/StaticText.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/MsgBoxSeam.h"
#include "platform/testing/FileFaults.h"
#include "platform/testing/PrintDialogSeam.h"
#include "platform/testing/SaveFileDialogSeam.h"
#include "zn/AboutWindow.h"
#include "zn/ZNAboutBoxKit.h"
#include "zn/ZNToolbar.h"

namespace {

class MainWindowTest : public testsupport::AppFixture {};

}  // namespace

TEST_F(MainWindowTest, ControlsStandWhereTheDesignPutsThem) {
    auto w = platform::Window::make<MainWindow>();
    struct Place {
        const char* name;
        int left, top, width, height;
    };
    const Place places[] = {
        {"EditRange", 10, 68, 208, 22},  {"ShowBtn", 230, 68, 60, 22},
        {"TripList", -2, 102, 642, 296}, {"TotalLabel", 447, 404, 183, 20},
        {"MainToolbar", 0, 0, 640, 56},  {"VehicleMenu", 429, 68, 191, 20},
        {"StaticText2", 324, 68, 100, 20},
    };
    ASSERT_EQ(w->ControlCount(), 7);
    for (int i = 0; i < 7; ++i) {
        const Place& p = places[i];
        auto control = w->ControlAt(i);  // creation order is the table's
        EXPECT_EQ(control->Name(), p.name);
        EXPECT_EQ(control->Left(), p.left) << p.name;
        EXPECT_EQ(control->Top(), p.top) << p.name;
        EXPECT_EQ(control->Width(), p.width) << p.name;
        EXPECT_EQ(control->Height(), p.height) << p.name;
    }
    EXPECT_EQ(w->ShowBtn->Caption(), "Show");
    EXPECT_FALSE(w->ShowBtn->AcceptFocus());
    EXPECT_FALSE(w->MainToolbar->AcceptFocus());
    EXPECT_EQ(w->StaticText2->Text(), "Vehicle:");
    EXPECT_EQ(w->TripList->ColumnCount(), 3);
    EXPECT_EQ(w->TripList->Heading(0), "Date");
    EXPECT_EQ(w->TripList->Heading(1), "Description");
    EXPECT_EQ(w->TripList->Heading(2), "Tarvo");
    EXPECT_EQ(w->TripList->ColumnWidth(0), 120);
    EXPECT_EQ(w->TripList->ColumnWidth(2), 70);
    EXPECT_FALSE(w->EditRange->AutoComplete());
    EXPECT_EQ(w->ControlNamed<RangeSelectionComboBox>("EditRange"), w->EditRange);
}

TEST_F(MainWindowTest, ReturnNeverConsumedAndOnlyCode13Counts) {
    auto w = platform::Window::make<MainWindow>();
    for (const std::string& key : {std::string("\r"), std::string(1, 3), std::string("a")}) {
        EXPECT_FALSE(w->Event_KeyDown(key));
    }
    w->ShowBtn->Enabled(false);
    EXPECT_FALSE(w->Event_KeyDown("\r"));
}

TEST_F(MainWindowTest, MenuItemAccessorsReachTheSharedBar) {
    auto w = platform::Window::make<MainWindow>();
    EXPECT_EQ(w->FileClose(), MainMenu()->FindItem("FileClose"));
    ASSERT_NE(w->FileQuit(), nullptr);
    ASSERT_NE(w->EditPreferences(), nullptr);
    ASSERT_NE(w->AppleAboutTarvo(), nullptr);
    EXPECT_EQ(w->EditDeleteTrip()->Text(), "Delete Trip...");
    EXPECT_EQ(w->UntitledSeparator()->Text(), "-");
}

TEST_F(MainWindowTest, AboutTwiceBringsTheSameWindowForward) {
    auto w = platform::Window::make<MainWindow>();
    MainMenu()->FindItem("AppleAboutTarvo")->Invoke();
    auto about = ZNAboutBoxKit::ZNAboutBoxWindow;
    ASSERT_NE(about, nullptr);
    MainMenu()->FindItem("AppleAboutTarvo")->Invoke();
    EXPECT_EQ(ZNAboutBoxKit::ZNAboutBoxWindow, about);
    EXPECT_EQ(platform::Application::WindowCount(), 2);
    EXPECT_EQ(platform::Application::Window(0), about);
}

TEST_F(MainWindowTest, KorvelSideOfTheApplication) {
    auto app = App();
    // Launch events install the default theme once.
    app->RaiseOpen();
    auto theme = Korvel2Theme::KV2CurrentTheme();
    ASSERT_NE(theme, nullptr);
    app->RaiseNewDocument();
    EXPECT_EQ(Korvel2Theme::KV2CurrentTheme(), theme);
    // No window hosts views, so both searches give nil.
    platform::Window::make<MainWindow>();
    EXPECT_EQ(app->focusView(), nullptr);
    EXPECT_EQ(app->findViewByName("anything", true, false), nullptr);
    // A message to the application comes back unchanged.
    auto message = std::make_shared<KV2Message>();
    const auto before = message->result;
    app->KV2Object_Action(nullptr, message);
    EXPECT_EQ(message->result, before);
    // Boolean events that App leaves alone answer false.
    EXPECT_FALSE(app->Event_CancelClose());
    EXPECT_FALSE(app->Event_HandleAppleEvent(nullptr, "", ""));
    EXPECT_FALSE(app->Event_UnhandledException(platform::RuntimeException()));
}

namespace {

std::shared_ptr<platform::FolderItem> folderFor(const std::string& name) {
    auto folder = platform::FolderItem::FromShellPath(std::string(std::getenv("TARVO_TEST_ROOT")) +
                                                      "/main-window/" + name);
    return folder;
}

}  // namespace

TEST_F(MainWindowTest, SetupRestoresAndCloseStoresFilterAndTotalMode) {
    struct Case {
        const char* folder;
        const char* lastfilter;  // nullptr: not stored
        const char* totalmode;
        std::string expectFilter;
        int expectMode;
    };
    const Case cases[] = {
        {"fresh", nullptr, nullptr, "This Year", 1},
        {"stored", "work", "0", "work", 0},
        // A stored mode that is no kind of total takes the default.
        {"odd mode", "All", "7", "All", 1},
        {"negative mode", "All", "-1", "All", 1},
        {"no number", "All", "x", "All", 0},
    };
    for (const Case& c : cases) {
        auto folder = folderFor(c.folder);
        folder->CreateAsFolder();
        documentsFolder.use(folder);
        auto document = std::make_shared<TarvoDocument>();
        ASSERT_TRUE(document->checkOrUpdateVersion());
        if (c.lastfilter) document->SetOption("lastfilter", c.lastfilter);
        if (c.totalmode) document->SetOption("totalmode", c.totalmode);

        auto w = platform::Window::make<MainWindow>();
        w->setup(document);
        EXPECT_EQ(w->mDocument, document);
        EXPECT_EQ(w->EditRange->Text(), c.expectFilter) << c.folder;
        EXPECT_EQ(w->CalculationMode, c.expectMode) << c.folder;
        // The label shows a total, never its design text.
        EXPECT_EQ(w->TotalLabel->Text(), c.expectMode == 0 ? "Total: 0" : "Total Visible: 0") << c.folder;

        // A text typed but never applied is stored as it stands.
        w->EditRange->Text("typed, not shown");
        w->CalculationMode = c.expectMode == 1 ? 0 : 1;
        w->Close();
        EXPECT_EQ(document->GetOption("lastfilter", "?"), "typed, not shown");
        EXPECT_EQ(document->GetOption("totalmode", "?"), c.expectMode == 1 ? "0" : "1");
        platform::Application::ResetQuit();
    }
    // A document whose file cannot be opened reads as empty settings.
    auto broken = folderFor("not a database");
    broken->CreateAsFolder();
    std::ofstream(broken->Child("Tarvo Database.tarvo")->ShellPath()) << "not a database";
    documentsFolder.use(broken);
    auto w = platform::Window::make<MainWindow>();
    w->setup(std::make_shared<TarvoDocument>());
    EXPECT_EQ(w->EditRange->Text(), "");
    EXPECT_EQ(w->CalculationMode, 0);
    w->Close();  // stores nothing, reports nothing
}

TEST_F(MainWindowTest, ReturnTypedInTheFilterFieldReachesTheWindowAndAppliesIt) {
    auto folder = folderFor("keys");
    folder->CreateAsFolder();
    documentsFolder.use(folder);
    auto document = std::make_shared<TarvoDocument>();
    ASSERT_TRUE(document->checkOrUpdateVersion());
    auto w = platform::Window::make<MainWindow>();
    w->setup(document);
    w->EditRange->SetFocus();
    w->EditRange->Text("work");
    ASSERT_TRUE(w->ShowBtn->Enabled());
    platform::TestInput::Key(*w->EditRange, std::string(1, 3));  // keypad Enter: not Return
    EXPECT_TRUE(w->ShowBtn->Enabled());
    platform::TestInput::Key(*w->EditRange, "\r");
    EXPECT_FALSE(w->ShowBtn->Enabled());  // the list was refilled
    EXPECT_EQ(w->Focus(), nullptr);       // no control keeps the focus
    w->Close();
}

TEST_F(MainWindowTest, AFailedSaveShowsOnePlainAlertAndTheProgramGoesOn) {
    auto broken = folderFor("failed save");
    broken->CreateAsFolder();
    documentsFolder.use(broken);
    auto document = std::make_shared<TarvoDocument>();
    ASSERT_TRUE(document->checkOrUpdateVersion());
    // Another program holds the document locked past the busy timeout.
    platform::SQLDatabase::SetDefaultBusyTimeout(50);
    platform::SQLDatabase holder;
    holder.SetDatabaseFile(broken->Child("Tarvo Database.tarvo"));
    ASSERT_TRUE(holder.Connect());
    holder.SQLExecute("BEGIN EXCLUSIVE");
    auto w = platform::Window::make<MainWindow>();
    w->AddMenuHandler("FileNewEntry", [document] {
        document->UpdateTrip(std::make_shared<TRVTrip>());
        return true;
    });
    MainMenu()->FindItem("FileNewEntry")->Invoke();
    platform::SQLDatabase::SetDefaultBusyTimeout(3000);
    ASSERT_EQ(platform::MsgBoxSeam::Texts().size(), 1u);
    EXPECT_EQ(platform::MsgBoxSeam::Texts()[0],
              "The change could not be saved. Another program is using the document \u201C" +
                  broken->Child("Tarvo Database.tarvo")->ShellPath() + "\u201D; try again when it has finished.");
    EXPECT_FALSE(w->IsClosed());
    EXPECT_FALSE(platform::Application::QuitRequested());
}

TEST_F(MainWindowTest, MenuEnablingWithTheMainWindowInFront) {
    auto folder = folderFor("enabling");
    folder->CreateAsFolder();
    documentsFolder.use(folder);
    auto document = std::make_shared<TarvoDocument>();
    ASSERT_TRUE(document->checkOrUpdateVersion());
    auto trip = std::make_shared<TRVTrip>();
    trip->dateOfTrip = platform::Date::NewNow();
    trip->vehicle_id = document->vehicles().at(0)->id;
    trip->odometerEnd = 12;
    document->UpdateTrip(trip);

    auto w = platform::Window::make<MainWindow>();
    w->setup(document);
    ASSERT_EQ(w->TripList->ListCount(), 1);
    w->TripList->ListIndex(-1);
    auto bar = MainMenu();
    bar->UpdateEnabling(w.get());
    EXPECT_FALSE(w->EditDeleteTrip()->Enabled());
    for (const char* name : {"FileNewEntry", "FileNewLocation", "FileNewVehicle", "FileClose",
                             "FileExport", "FilePageSetup", "FilePrint", "FileQuit",
                             "EditEditVehicle", "EditDeleteVehicle", "EditPreferences",
                             "AppleAboutTarvo", "HelpVisitKestova", "HelpProvideFeedback",
                             "HelpTarvoHelp"}) {
        EXPECT_TRUE(bar->FindItem(name)->Enabled()) << name;
    }
    // No text field has the focus: the text-editing items are off.
    for (const char* name : {"EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear"}) {
        EXPECT_FALSE(bar->FindItem(name)->Enabled()) << name;
    }
    w->TripList->ListIndex(0);
    bar->UpdateEnabling(w.get());
    EXPECT_TRUE(w->EditDeleteTrip()->Enabled());
    w->Close();
}

// ---- A document another program holds while the window runs -------------------

namespace {

class BusyDocumentTest : public EditorFixture {
protected:
    testsupport::StartedApp app;
    std::shared_ptr<MainWindow> w;
    int32_t car = 0, van = 0;

    void SetUp() override {
        EditorFixture::SetUp();
        car = addVehicle("Car");
        van = addVehicle("Van");
        for (const char* label : {"First", "Second"}) addTrip(car, label);
        addTrip(van, "Van trip");
    }
    void TearDown() override {
        w.reset();
        EditorFixture::TearDown();
    }
    void open() {
        w = platform::Window::make<MainWindow>();
        w->setup(doc);
    }
    void addTrip(int32_t vehicleId, const std::string& label) {
        testsupport::AddTrip(*doc, {.vehicle = vehicleId, .date = platform::Date(2024, 2, 10), .label = label, .end = 50});
    }
    std::shared_ptr<platform::FolderItem> file() const { return folder->Child("Tarvo Database.tarvo"); }
    int rowOf(const std::string& vehicleName) const {
        for (int i = 0; i < w->VehicleMenu->ListCount(); ++i)
            if (w->VehicleMenu->List(i) == vehicleName) return i;
        return -1;
    }
    std::vector<std::string> shownRows() const {
        std::vector<std::string> rows;
        for (int i = 0; i < w->TripList->ListCount(); ++i) rows.push_back(w->TripList->Cell(i, 1));
        return rows;
    }
    std::string busy(const std::string& rest) const {
        return "The document \u201C" + doc->DocumentPath() + "\u201D is busy: another program is using it. " + rest;
    }
};

const char* const kKept = "The window keeps what it showed; try again when that program has finished.";

}  // namespace

TEST_F(BusyDocumentTest, AReadThatFailsIsToldAndTheWindowKeepsWhatItShows) {
    open();
    ASSERT_EQ(shownRows(), (std::vector<std::string>{"First", "Second"}));
    ASSERT_EQ(w->TotalLabel->Text(), "Total Visible: 100");
    w->TripList->ListIndex(1);
    {
        DocumentLock lock(file());
        ASSERT_TRUE(lock.Locked());
        // Another vehicle chosen, Show with another filter, the popup
        // refilled (as after Edit Vehicle): each read fails, is told and
        // changes nothing; Show stays on to try again.
        ASSERT_FALSE(w->ShowBtn->Enabled());
        w->VehicleMenu->ListIndex(rowOf("Van"));
        EXPECT_TRUE(w->ShowBtn->Enabled());
        w->EditRange->Text("Second");
        w->ShowBtnPush();
        w->RefreshVehicleMenu();
        EXPECT_EQ(platform::MsgBoxSeam::Texts(), std::vector<std::string>(3, busy(kKept)));
        EXPECT_EQ(shownRows(), (std::vector<std::string>{"First", "Second"}));
        EXPECT_EQ(w->TripList->ListIndex(), 1);
        EXPECT_EQ(w->TotalLabel->Text(), "Total Visible: 100");
        // The popup names the vehicle of the listed trips, which an edited
        // trip would be filed under.
        EXPECT_EQ(w->VehicleMenu->Text(), "Car");
        EXPECT_EQ(w->VehicleMenu->ListCount(), 3);
    }
    // Once the other program has finished, Show reads the document again.
    w->ShowBtnPush();
    EXPECT_EQ(shownRows(), std::vector<std::string>{"Second"});
    EXPECT_EQ(w->TotalLabel->Text(), "Total Visible: 50");
    EXPECT_EQ(platform::MsgBoxSeam::Texts().size(), 3u);
}

TEST_F(BusyDocumentTest, AWindowSetUpWhileTheDocumentIsBusyShowsNoMadeUpTotal) {
    DocumentLock lock(file());
    ASSERT_TRUE(lock.Locked());
    open();
    EXPECT_EQ(platform::MsgBoxSeam::Texts(), std::vector<std::string>{busy(kKept)});
    EXPECT_EQ(w->TotalLabel->Text(), "");
    EXPECT_EQ(w->TripList->ListCount(), 0);
}

TEST_F(BusyDocumentTest, SettingsThatCannotBeStoredAtCloseAreRetriedOrTold) {
    doc->SetOption("lastfilter", "All");
    open();
    {
        // Another program writes: the choice of a vehicle is listed, but its
        // setting cannot be stored at the change...
        DocumentLock writer(file(), "BEGIN IMMEDIATE");
        ASSERT_TRUE(writer.Locked());
        w->VehicleMenu->ListIndex(rowOf("Van"));
        EXPECT_EQ(shownRows(), std::vector<std::string>{"Van trip"});
        EXPECT_EQ(doc->GetOption("last_vehicle_selected", "-1"), std::to_string(car));
    }
    // ...and is stored with the others at close, once the document is free.
    w->EditRange->Text("Last Year");
    w->Close();
    EXPECT_TRUE(platform::MsgBoxSeam::Texts().empty());
    EXPECT_EQ(doc->GetOption("last_vehicle_selected", "-1"), std::to_string(van));
    EXPECT_EQ(doc->GetOption("lastfilter", "?"), "Last Year");

    // A close while the document is held stores nothing and says so.
    open();
    w->EditRange->Text("This Month");
    {
        DocumentLock lock(file());
        ASSERT_TRUE(lock.Locked());
        w->Close();
    }
    EXPECT_EQ(platform::MsgBoxSeam::Texts(),
              std::vector<std::string>{busy("The range filter, the kind of total and the selected vehicle could not "
                                            "be stored; Tarvo will open with the ones stored before.")});
    EXPECT_EQ(doc->GetOption("lastfilter", "?"), "Last Year");

    // A close on a full disk says why nothing was stored.
    platform::MsgBoxSeam::Reset();
    open();
    w->EditRange->Text("Today");
    platform::FileFaults::Install([](const std::string& operation, const std::string&) {
        return operation == "write" ? ENOSPC : 0;
    });
    w->Close();
    platform::FileFaults::Install(nullptr);
    EXPECT_EQ(platform::MsgBoxSeam::Texts(),
              std::vector<std::string>{"The document \u201C" + doc->DocumentPath() +
                                       "\u201D could not be written: the disk is full. The range filter, the kind of "
                                       "total and the selected vehicle could not be stored; Tarvo will open with the "
                                       "ones stored before."});
    EXPECT_EQ(doc->GetOption("lastfilter", "?"), "Last Year");

    // A folder put where SQLite keeps the index of a document kept in a log
    // is told as that folder (SQLite would say only that the file cannot be
    // written).
    platform::MsgBoxSeam::Reset();
    const std::string path = file()->ShellPath();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    open();
    w->EditRange->Text("Yesterday");
    ASSERT_EQ(::mkdir((path + "-shm").c_str(), 0700), 0);
    w->Close();
    ::rmdir((path + "-shm").c_str());
    EXPECT_EQ(platform::MsgBoxSeam::Texts(),
              std::vector<std::string>{"The document \u201C" + doc->DocumentPath() + "\u201D could not be written: "
                                       "\u201C" + path + "-shm\u201D, where SQLite keeps the document's index of its "
                                       "log, is a folder, not an index file, and SQLite cannot write into the "
                                       "document while it is there. Nothing is changed; move or rename it to use the "
                                       "document. The range filter, the kind of total and the selected vehicle could "
                                       "not be stored; Tarvo will open with the ones stored before."});
    EXPECT_EQ(doc->GetOption("lastfilter", "?"), "Last Year");
}

// Another program that only reads the document holds a shared lock: the
// settings' changes at close go through, their commit cannot. That is told
// as busy, never passed over, and nothing is stored.
TEST_F(BusyDocumentTest, SettingsWhoseCommitAReadingProgramHoldsUpAreToldAtClose) {
    doc->SetOption("lastfilter", "All");
    open();
    w->EditRange->Text("This Month");
    {
        DocumentReader reader(file());
        ASSERT_TRUE(reader.Reading());
        w->Close();
    }
    EXPECT_EQ(platform::MsgBoxSeam::Texts(),
              std::vector<std::string>{busy("The range filter, the kind of total and the selected vehicle could not "
                                            "be stored; Tarvo will open with the ones stored before.")});
    EXPECT_EQ(doc->GetOption("lastfilter", "?"), "All");
}

// A read that fails part way through a long list (a disk error while the
// rows are read back) is told with its cause, and the rows read before it
// are never shown as the list: not in the trip list and its total, not in
// the vehicle popup, not in an export or a printout.
TEST_F(BusyDocumentTest, AListWhoseReadFailsPartWayIsToldAndNeverShownAsWhole) {
    {
        // Lists longer than SQLite sorts in memory: read back row by row.
        platform::SQLDatabase db;
        db.SetDatabaseFile(file());
        ASSERT_TRUE(db.Connect());
        const std::string numbers = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1500) ";
        db.SQLExecute(numbers + "INSERT INTO trip ( vehicle_id, date, odo_start, odo_end, label, memo ) SELECT " +
                      std::to_string(car) +
                      ", printf('2024-%02d-%02d 08:00:00', i % 12 + 1, i % 28 + 1), 0, 2, 'trip ' || i, "
                      "hex(randomblob(1500)) FROM n");
        db.SQLExecute(numbers + "INSERT INTO vehicle ( name, auto_make ) SELECT 'vehicle ' || i, "
                                "hex(randomblob(1500)) FROM n");
        db.Commit();
        ASSERT_FALSE(db.Error()) << db.ErrorMessage();
    }
    const int tripReads = PartWayReadFault::CountReads("", [&] { doc->trips(car); });
    const int vehicleReads = PartWayReadFault::CountReads("", [&] { doc->vehicles(); });
    ASSERT_GT(tripReads, 10);
    ASSERT_GT(vehicleReads, 10);
    open();
    ASSERT_EQ(w->TripList->ListCount(), 1502);
    ASSERT_EQ(w->TotalLabel->Text(), "Total Visible: 3100");
    ASSERT_EQ(w->VehicleMenu->ListCount(), 1503);
    const std::string told =
        "The document \u201C" + doc->DocumentPath() + "\u201D could not be read: the disk reported an error. ";
    const auto partWay = [&](int reads, const std::function<void()>& command) {
        platform::MsgBoxSeam::Reset();
        PartWayReadFault fault("", reads / 2);
        command();
    };

    // A narrower range shown: the list and its total stay as they were.
    w->EditRange->Text("2/10/2024 to 2/10/2024");
    partWay(tripReads, [&] { w->ShowBtnPush(); });
    EXPECT_EQ(platform::MsgBoxSeam::Texts(), std::vector<std::string>{told + "The window keeps what it showed."});
    EXPECT_EQ(w->TripList->ListCount(), 1502);
    EXPECT_EQ(w->TotalLabel->Text(), "Total Visible: 3100");
    EXPECT_TRUE(w->ShowBtn->Enabled());

    partWay(vehicleReads, [&] { w->RefreshVehicleMenu(); });
    EXPECT_EQ(platform::MsgBoxSeam::Texts(), std::vector<std::string>{told + "The window keeps what it showed."});
    EXPECT_EQ(w->VehicleMenu->ListCount(), 1503);
    EXPECT_EQ(w->VehicleMenu->Text(), "Car");

    // Export and Print ask for no file: nothing is written.
    partWay(tripReads, [&] { w->FileExport_Action(); });
    EXPECT_EQ(platform::MsgBoxSeam::Texts(),
              (std::vector<std::string>{"NOTE: This is an export-only format.  Tarvo cannot re-import this format.",
                                        told + "Nothing was exported."}));
    partWay(tripReads, [&] { w->FilePrint_Action(); });
    EXPECT_EQ(platform::MsgBoxSeam::Texts(), std::vector<std::string>{told + "Nothing was printed."});
    EXPECT_EQ(platform::SaveFileDialogSeam::AnsweredCount(), 0);

    // A window set up meanwhile lists no trip and shows no total.
    w->Close();
    partWay(vehicleReads * 2 + tripReads, [&] { open(); });
    EXPECT_EQ(platform::MsgBoxSeam::Texts(), std::vector<std::string>{told + "The window keeps what it showed."});
    EXPECT_EQ(w->TripList->ListCount(), 0);
    EXPECT_EQ(w->TotalLabel->Text(), "");
}
