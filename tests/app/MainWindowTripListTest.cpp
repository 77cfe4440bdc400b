// The main window's trip list, vehicle popup, totals and filter row,
// offscreen against a real document.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/App.h"
#include "app/MainWindow.h"
#include "app/RangeSelectionComboBox.h"
#include "docstore/TarvoDocument.h"
#include "platform/Application.h"
#include "platform/BevelButton.h"
#include "platform/Date.h"
#include "platform/FolderItem.h"
#include "platform/LaunchHooks.h"
#include "platform/Listbox.h"
#include "platform/PopupMenu.h"
#include "platform/SQLDatabase.h"
#include "platform/StaticText.h"
#include "platform/testing/TestGrab.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/ClockSeam.h"
#include "support/AppFixture.h"

using platform::Date;
using platform::ClockSeam;

namespace {

// The main window with the two commands of the trip list recorded instead
// of opening the entry sheet or asking to delete.
class RecordingMainWindow : public MainWindow {
public:
    std::vector<std::string> calls;
    void DoEditTrip(std::shared_ptr<TRVTrip> trip) override {
        calls.push_back(trip ? "edit " + trip->label : "edit nil");
    }
    void DoDeleteSelection() override { calls.push_back("delete"); }
};

class TripListTest : public testsupport::DocumentFixture {
protected:
    testsupport::StartedApp app;

    void SetUp() override {
        DocumentFixture::SetUp();
        // Monday, December 14, 2026.
        ClockSeam::SetTestNow(Date(2026, 12, 14, 10));
        document = std::make_shared<TarvoDocument>();
        ASSERT_TRUE(document->checkOrUpdateVersion());
        car = testsupport::AddVehicle(*document, "Car");
        van = testsupport::AddVehicle(*document, "Van");
    }
    void TearDown() override {
        DocumentFixture::TearDown();
        ClockSeam::SetTestNow(std::nullopt);
    }

    int32_t trip(int32_t vehicleId, const Date& date, const std::string& label, int32_t start, int32_t end,
                 const std::string& purpose = "") {
        return testsupport::AddTrip(*document, {.vehicle = vehicleId,
                                                .date = date,
                                                .label = label,
                                                .start = start,
                                                .end = end,
                                                .purpose = purpose});
    }
    // Car: two trips last year, three this year (one backwards, one of zero
    // distance); Van: one trip this year.
    void addTrips() {
        trip(car, Date(2025, 6, 1), "Old", 100, 150);
        trip(car, Date(2025, 12, 31), "Eve", 150, 160);
        trip(car, Date(2026, 1, 1), "New Year", 1000, 1100, "Drive to Work");
        trip(car, Date(2026, 3, 5), "Back", 120, 100);
        trip(car, Date(2026, 12, 14), "Today", 500, 500, "shopping");
        trip(van, Date(2026, 7, 4), "Van trip", 10, 40);
    }
    std::shared_ptr<RecordingMainWindow> open() {
        auto w = platform::Window::make<RecordingMainWindow>();
        w->setup(document);
        platform::Application::DoEvents();
        return w;
    }
    std::vector<std::string> column(MainWindow& w, int col) {
        std::vector<std::string> cells;
        for (int row = 0; row < w.TripList->ListCount(); ++row) cells.push_back(w.TripList->Cell(row, col));
        return cells;
    }
    void type(MainWindow& w, const std::string& text) {
        w.EditRange->SetFocus();
        w.EditRange->SelectAll();
        for (char c : text) platform::TestInput::Key(*w.EditRange, std::string(1, c));
    }
    int rowY(MainWindow& w, int row) {
        for (int y = 0; y < w.TripList->Height(); ++y)
            if (w.TripList->RowFromXY(100, y) == row) return y + 10;
        return -1;
    }

    std::shared_ptr<TarvoDocument> document;
    int32_t car = 0, van = 0;
};

TEST_F(TripListTest, FirstStartListsThisYearOfTheFirstVehicle) {
    addTrips();
    auto w = open();
    EXPECT_EQ(w->EditRange->Text(), "This Year");
    EXPECT_EQ(w->CalculationMode, 1);
    EXPECT_EQ(w->VehicleMenu->Text(), "Car");
    EXPECT_EQ(document->GetOption("last_vehicle_selected", "-1"), std::to_string(car));

    EXPECT_EQ(column(*w, 0), (std::vector<std::string>{Date(2026, 1, 1).ShortDate(),
                                                        Date(2026, 3, 5).ShortDate(),
                                                        Date(2026, 12, 14).ShortDate()}));
    EXPECT_EQ(Date(2026, 1, 1).ShortDate(), "1/1/2026");  // four-digit year
    EXPECT_EQ(column(*w, 1), (std::vector<std::string>{"New Year: Drive to Work", "Back", "Today: shopping"}));
    EXPECT_EQ(column(*w, 2), (std::vector<std::string>{"100", "-20", "0"}));
    const auto third = document->tripWithID(w->TripList->CellTag(2, 0).IntegerValue());
    ASSERT_TRUE(third);
    EXPECT_EQ(third->label, "Today");
    EXPECT_EQ(w->TotalLabel->Text(), "Total Visible: 80");
    EXPECT_FALSE(w->ShowBtn->Enabled());

    // The combo box offers the named ranges in their order.
    ASSERT_EQ(w->EditRange->ListCount(), 9);
    EXPECT_EQ(w->EditRange->List(0), "All");
    EXPECT_EQ(w->EditRange->List(8), "Last Year");
}

// The window appears once setup has filled its list, so its first frame
// shows the rows; until then it counts as shown. A window closed or hidden
// before it appears never does.
TEST_F(TripListTest, TheWindowAppearsWithItsRows) {
    addTrips();
    document->SetOption("lastfilter", "All");
    std::vector<std::string> shown;
    std::shared_ptr<RecordingMainWindow> w;
    platform::LaunchHooks::Hooks hooks;
    hooks.windowShown = [&](const std::string& title) {
        shown.push_back(title + " with " + std::to_string(w ? w->TripList->ListCount() : -1) + " rows");
    };
    platform::LaunchHooks::Install(hooks);
    w = platform::Window::make<RecordingMainWindow>();
    w->setup(document);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(platform::Application::FrontWindow(), w);
    platform::Application::DoEvents();
    EXPECT_EQ(shown, (std::vector<std::string>{"Tarvo with 5 rows"}));
    EXPECT_EQ(platform::TestGrab::PixelAt(*w->TripList, 300, rowY(*w, 0)), 0xF1F5FAu);

    for (const bool close : {true, false}) {
        shown.clear();
        auto gone = platform::Window::make<RecordingMainWindow>();
        gone->setup(document);
        if (close)
            gone->Close();
        else
            gone->Hide();
        EXPECT_FALSE(gone->Visible()) << close;
        platform::Application::DoEvents();
        EXPECT_TRUE(shown.empty()) << close;
        EXPECT_FALSE(gone->Visible()) << close;
        gone->Close();
    }
    platform::LaunchHooks::Install({});
}

TEST_F(TripListTest, TotalLabelClickSwitchesTheTotalAtTheNextRefill) {
    addTrips();
    auto w = open();
    auto& label = *w->TotalLabel;
    // Released outside, past any of its edges: nothing changes.
    const std::pair<int, int> outside[] = {
        {label.Width() + 1, 5}, {-1, 5}, {20, -1}, {20, label.Height() + 1}};
    for (const auto& [x, y] : outside) {
        platform::TestInput::MouseDown(label, 20, 5);
        platform::TestInput::MouseUp(label, x, y);
        EXPECT_EQ(w->CalculationMode, 1) << x << ", " << y;
    }
    EXPECT_FALSE(w->ShowBtn->Enabled());
    // Released on the far corner: inside, toggles; the text waits.
    platform::TestInput::MouseDown(label, 20, 5);
    platform::TestInput::MouseUp(label, label.Width(), label.Height());
    EXPECT_EQ(w->CalculationMode, 0);
    EXPECT_EQ(label.Text(), "Total Visible: 80");
    // The new kind of total is waiting to be shown: Show can apply it.
    EXPECT_TRUE(w->ShowBtn->Enabled());
    platform::TestInput::Click(*w->ShowBtn, 5, 5);
    // Every trip of the vehicle, hidden ones included.
    EXPECT_EQ(label.Text(), "Total: 140");
    EXPECT_FALSE(w->ShowBtn->Enabled());

    // Two quick clicks are two clicks: the mode goes there and back.
    platform::TestInput::DoubleClick(label, 20, 5);
    EXPECT_EQ(w->CalculationMode, 0);

    // A stored mode other than 0 or 1 leaves the label alone and stays.
    w->CalculationMode = 7;
    platform::TestInput::Click(label, 20, 5);
    EXPECT_EQ(w->CalculationMode, 7);
    w->EditRange->Text("All");
    w->ShowBtnPush();
    EXPECT_EQ(label.Text(), "Total: 140");
    EXPECT_EQ(w->TripList->ListCount(), 5);
}

TEST_F(TripListTest, StoredTotalModeAndFilterApplyAtStart) {
    addTrips();
    document->SetOption("totalmode", "0");
    document->SetOption("lastfilter", "last year");
    auto w = open();
    EXPECT_EQ(w->CalculationMode, 0);
    EXPECT_EQ(column(*w, 1), (std::vector<std::string>{"Old", "Eve"}));
    EXPECT_EQ(w->TotalLabel->Text(), "Total: 140");
}

TEST_F(TripListTest, TypedSearchWaitsForShowOrReturn) {
    addTrips();
    auto w = open();
    type(*w, "WORK");
    EXPECT_TRUE(w->ShowBtn->Enabled());
    EXPECT_EQ(w->TripList->ListCount(), 3);  // typing alone does not refill

    platform::TestInput::Key(*w, std::string(1, '\x03'));  // keypad Enter: no Show
    EXPECT_EQ(w->TripList->ListCount(), 3);
    platform::TestInput::Key(*w, "\r");  // Return reaches the window: Show
    EXPECT_EQ(column(*w, 1), (std::vector<std::string>{"New Year: Drive to Work"}));
    EXPECT_FALSE(w->ShowBtn->Enabled());
    EXPECT_EQ(w->TotalLabel->Text(), "Total Visible: 100");
    platform::TestInput::Key(*w, "\r");  // Show is disabled now: nothing happens
    EXPECT_EQ(w->TripList->ListCount(), 1);

    // A typed range, both end days included.
    type(*w, Date(2025, 12, 31).ShortDate() + " to " + Date(2026, 1, 1).ShortDate());
    platform::TestInput::Click(*w->ShowBtn, 5, 5);
    EXPECT_EQ(column(*w, 1), (std::vector<std::string>{"Eve", "New Year: Drive to Work"}));

    // Choosing a row of the menu applies at once.
    w->EditRange->ListIndex(0);  // "All"
    EXPECT_EQ(w->TripList->ListCount(), 5);
    EXPECT_FALSE(w->ShowBtn->Enabled());
}

TEST_F(TripListTest, SelectionFollowsTheTripAcrossRefills) {
    addTrips();
    auto w = open();
    w->TripList->ListIndex(1);  // "Back"
    w->EditRange->Text("All");
    w->ShowBtnPush();
    ASSERT_EQ(w->TripList->ListIndex(), 3);
    EXPECT_EQ(w->TripList->Cell(3, 1), "Back");

    w->EditRange->Text("shopping");  // hides "Back"
    w->ShowBtnPush();
    EXPECT_EQ(w->TripList->ListIndex(), -1);
    w->EditRange->Text("All");
    w->ShowBtnPush();
    EXPECT_EQ(w->TripList->ListIndex(), -1);  // not selected again
}

// A search finds the long date of each trip's own day: the text is made
// once per day, and a trip without a date has none.
TEST_F(TripListTest, SearchFindsEachTripsOwnLongDate) {
    trip(car, Date(2025, 3, 5), "A", 0, 1);
    trip(car, Date(2026, 3, 5, 8), "B", 1, 2);
    trip(car, Date(2026, 3, 5, 9), "C", 2, 3);
    const int32_t undated = trip(car, Date(2026, 3, 6), "D", 3, 4);
    {
        platform::SQLDatabase db;
        db.SetDatabaseFile(folder->Child("Tarvo Database.tarvo"));
        ASSERT_TRUE(db.Connect());
        // Sorts after every date and reads as no date.
        db.SQLExecute("UPDATE trip SET date = 'no date' WHERE id = " + std::to_string(undated));
        db.Commit();
    }
    auto w = open();
    w->EditRange->Text(Date(2026, 3, 5).LongDate());
    w->ShowBtnPush();
    EXPECT_EQ(column(*w, 1), (std::vector<std::string>{"B", "C"}));
    w->EditRange->Text(Date(2025, 3, 5).LongDate());
    w->ShowBtnPush();
    EXPECT_EQ(column(*w, 1), (std::vector<std::string>{"A"}));
    w->EditRange->Text("All");
    w->ShowBtnPush();
    EXPECT_EQ(column(*w, 0).back(), "");
}

// Days before 1904 count below 0 and are whole days too: a trip late in a
// day and one early the next day, before 1904 and across its start, each
// carry their own long date (not the one of the trip before them). The
// second of each pair is what a user gets by typing a date such as
// 1/16/0224 (midnight); the first comes from a document that keeps times.
TEST_F(TripListTest, SearchFindsTheLongDateOfTripsBefore1904) {
    const Date dates[] = {Date(224, 1, 15, 12), Date(224, 1, 16), Date(1903, 12, 31, 18), Date(1904, 1, 1),
                          Date(1904, 1, 1, 6)};
    const char* labels[] = {"E", "F", "G", "H", "I"};
    for (size_t i = 0; i < std::size(dates); ++i) trip(car, dates[i], labels[i], 0, 1);
    auto w = open();
    const std::vector<std::string> want[] = {{"E"}, {"F"}, {"G"}, {"H", "I"}, {"H", "I"}};
    for (size_t i = 0; i < std::size(dates); ++i) {
        w->EditRange->Text(dates[i].LongDate());
        w->ShowBtnPush();
        EXPECT_EQ(column(*w, 1), want[i]) << dates[i].LongDate();
    }
    w->EditRange->Text("All");
    w->ShowBtnPush();
    EXPECT_EQ(column(*w, 0), (std::vector<std::string>{Date(224, 1, 15).ShortDate(), Date(224, 1, 16).ShortDate(),
                                                        Date(1903, 12, 31).ShortDate(), Date(1904, 1, 1).ShortDate(),
                                                        Date(1904, 1, 1).ShortDate()}));
}

TEST_F(TripListTest, VehicleChoiceIsListedAndRemembered) {
    addTrips();
    auto w = open();
    w->VehicleMenu->ListIndex(2);  // "Van"
    EXPECT_EQ(column(*w, 1), (std::vector<std::string>{"Van trip"}));
    EXPECT_EQ(w->TotalLabel->Text(), "Total Visible: 30");
    EXPECT_EQ(document->GetOption("last_vehicle_selected", "-1"), std::to_string(van));
    w->Close();

    auto again = open();
    EXPECT_EQ(again->VehicleMenu->Text(), "Van");
    EXPECT_EQ(again->TripList->ListCount(), 1);
    // The popup holds the vehicles themselves, by name.
    ASSERT_EQ(again->VehicleMenu->ListCount(), 3);
    EXPECT_EQ(again->getSelectedVehicle()->id, van);
    again->Close();

    // A remembered vehicle that is gone: the first one is chosen.
    ASSERT_TRUE(document->DeleteVehicleWithID(van));
    auto third = open();
    EXPECT_EQ(third->VehicleMenu->Text(), "Car");
    EXPECT_EQ(third->VehicleMenu->ListCount(), 2);

    // Emptying the popup empties the list and the label.
    third->VehicleMenu->DeleteAllRows();
    EXPECT_EQ(third->TripList->ListCount(), 0);
    EXPECT_EQ(third->TotalLabel->Text(), "");
    EXPECT_EQ(third->getSelectedVehicle(), nullptr);
    third->RefreshTripList();
    EXPECT_EQ(third->TotalLabel->Text(), "");
}

TEST_F(TripListTest, ADocumentWithoutVehiclesShowsNoTotal) {
    for (const auto& v : document->vehicles()) ASSERT_TRUE(document->DeleteVehicleWithID(v->id));
    auto w = open();
    EXPECT_EQ(w->VehicleMenu->ListCount(), 0);
    EXPECT_EQ(w->TripList->ListCount(), 0);
    EXPECT_EQ(w->TotalLabel->Text(), "");  // not the design-time placeholder
    EXPECT_FALSE(w->ShowBtn->Enabled());
}

TEST_F(TripListTest, RowsAreTintedHeadingsDoNotSortAndClicksReachTheCommands) {
    addTrips();
    auto w = open();
    auto& list = *w->TripList;
    w->EditRange->Text("All");
    w->ShowBtnPush();
    list.ListIndex(2);
    const int y0 = rowY(*w, 0);
    EXPECT_EQ(platform::TestGrab::PixelAt(list, 300, y0), 0xF1F5FAu);
    EXPECT_NE(platform::TestGrab::PixelAt(list, 300, y0 + 20), 0xF1F5FAu);
    EXPECT_NE(platform::TestGrab::PixelAt(list, 300, y0 + 40), 0xF1F5FAu);  // selected
    EXPECT_NE(platform::TestGrab::PixelAt(list, 300, y0 + 60), 0xF1F5FAu);
    EXPECT_EQ(platform::TestGrab::PixelAt(list, 300, y0 + 80), 0xF1F5FAu);

    platform::TestInput::Click(list, 300, 8);  // the "Description" heading
    EXPECT_EQ(column(*w, 1)[0], "Old");
    EXPECT_EQ(list.ListIndex(), 2);

    platform::TestInput::DoubleClick(list, 300, y0 + 20);
    platform::TestInput::DoubleClick(list, 300, y0 + 200);  // below the rows
    list.SetFocus();
    list.ListIndex(1);
    platform::TestInput::Key(list, std::string(1, '\x08'));
    platform::TestInput::Key(list, std::string(1, '\x7F'));  // Delete asks as Backspace does
    list.ListIndex(-1);
    platform::TestInput::Key(list, std::string(1, '\x08'));  // nothing selected
    platform::TestInput::Key(list, std::string(1, '\x7F'));
    EXPECT_EQ(w->calls, (std::vector<std::string>{"edit Eve", "delete", "delete"}));
}

// A refill shows the list from its first row, or with the kept selection
// in view, whatever the former rows were scrolled to; the top row is whole.
TEST_F(TripListTest, ARefillShowsTheFirstRowOrTheKeptSelection) {
    for (int i = 0; i < 40; ++i) trip(car, Date(2025, 1, 1 + i), "Last " + std::to_string(i), 0, 1);
    for (int i = 0; i < 40; ++i) trip(car, Date(2026, 1, 1 + i), "This " + std::to_string(i), 0, 1);
    auto w = open();
    auto& list = *w->TripList;
    // The first row shown and the last one shown whole; -1 when the top row
    // is cut.
    const auto shown = [&] {
        int top = 0;
        while (top < list.Height() && list.RowFromXY(100, top) == -1) ++top;
        const int first = list.RowFromXY(100, top);
        if (list.RowFromXY(100, top + 19) != first) return std::pair{-1, -1};
        int last = first;
        for (int y = top + 20; list.RowFromXY(100, y + 19) != -1; y += 20) last = list.RowFromXY(100, y);
        return std::pair{first, last};
    };
    const auto apply = [&](const std::string& filter) {
        w->EditRange->Text(filter);
        w->ShowBtnPush();
        platform::Application::DoEvents();
    };
    const std::string end(1, '\x04');
    apply("Last Year");
    list.ListIndex(0);
    list.SetFocus();
    platform::TestInput::Key(list, end);
    ASSERT_EQ(list.ListIndex(), 39);

    apply("All");
    ASSERT_EQ(list.ListIndex(), 39);
    const auto [first, last] = shown();
    EXPECT_GE(first, 0);
    EXPECT_LE(first, 39);
    EXPECT_GE(last, 39);

    list.SetFocus();
    platform::TestInput::Key(list, end);
    apply("Last");  // 40 rows, without the selected trip
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(shown().first, 0);
}

// The window's tab order is the controls' order: the range field, the
// list, the vehicle popup. Tab leaves the list, with a row selected or not.
TEST_F(TripListTest, TabLeavesTheListForThePopupAndShiftTabForTheRangeField) {
    addTrips();
    auto w = open();
    auto& list = *w->TripList;
    for (const int selected : {-1, 1}) {
        SCOPED_TRACE(selected);
        list.ListIndex(selected);
        list.SetFocus();
        platform::TestInput::Key(list, "\t");
        EXPECT_TRUE(w->VehicleMenu->HasFocus());
        list.SetFocus();
        platform::TestInput::Shortcut(*w, "Shift+Tab");
        EXPECT_TRUE(w->EditRange->HasFocus());
        EXPECT_EQ(list.ListIndex(), selected);
    }
    EXPECT_TRUE(w->calls.empty());
}

TEST_F(TripListTest, DownFromNoSelectionTakesTheFirstRowAndUpTheLast) {
    addTrips();
    auto w = open();
    auto& list = *w->TripList;
    w->EditRange->Text("All");
    w->ShowBtnPush();
    ASSERT_EQ(list.ListCount(), 5);
    const std::string down(1, '\x1F'), up(1, '\x1E');
    list.SetFocus();
    platform::Application::DoEvents();
    platform::TestInput::Key(list, down);
    EXPECT_EQ(list.ListIndex(), 0);
    platform::TestInput::Key(list, down);
    EXPECT_EQ(list.ListIndex(), 1);
    platform::TestInput::Click(list, 300, rowY(*w, 0) + 200);  // below the rows
    EXPECT_EQ(list.ListIndex(), -1);
    platform::TestInput::Key(list, up);
    EXPECT_EQ(list.ListIndex(), 4);
    // A refill that loses the selection starts afresh too.
    w->EditRange->Text("Last Year");
    w->ShowBtnPush();
    w->EditRange->Text("All");
    w->ShowBtnPush();
    list.SetFocus();
    platform::TestInput::Key(list, down);
    EXPECT_EQ(list.ListIndex(), 0);
}

}  // namespace
