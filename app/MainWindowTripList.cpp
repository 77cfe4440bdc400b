// The trip list, the vehicle popup, the totals and the filter row of the
// main window.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/RangeSelectionComboBox.h"
#include "docstore/TarvoDocument.h"
#include "platform/BevelButton.h"
#include "platform/Date.h"
#include "platform/Graphics.h"
#include "platform/Listbox.h"
#include "platform/MsgBox.h"
#include "platform/PopupMenu.h"
#include "platform/StaticText.h"
#include "platform/Text.h"

namespace {

// Even rows (the first, third, ...) of the trip list are tinted.
constexpr uint32_t kEvenRowColor = 0xF1F5FA;
// The heading row of the trip list is this high.
constexpr int kHeadingHeight = 20;

// The trip list keeps each row as values (the trip's id, date, distance and
// the parts of its description); the cells are made when shown.
constexpr int64_t kNoDate = INT64_MIN;

std::string tripCell(const platform::Listbox::ValueRow& row, int column) {
    switch (column) {
        case 0: {
            if (row.numbers[0] == kNoDate) return std::string();
            platform::Date date(1904, 1, 1);
            date.SetTotalSeconds(row.numbers[0]);
            return date.ShortDate();
        }
        case 1:
            return TRVTrip::description(row.texts[0], row.texts[1], row.texts[2], row.texts[3]);
        case 2:
            // For a whole number the pattern "#;-#;0" is its plain decimal
            // form (leading "-" when negative, "0" for zero).
            return std::to_string(static_cast<int32_t>(row.numbers[1]));
        default:
            return std::string();
    }
}

// The day of a date's total seconds, counted from 1904 (days before 1904
// below 0).
int64_t dayOf(int64_t seconds) { return seconds >= 0 ? seconds / 86400 : -((86399 - seconds) / 86400); }

// The ids of the selected trips: the rows are rebuilt from scratch, and the
// selection is kept by trip id.
std::vector<int32_t> selectedTripIds(platform::Listbox& list) {
    std::vector<int32_t> ids;
    const int selectedCount = list.SelCount();
    if (selectedCount == 1) {
        // The usual case, found without asking every row.
        ids.push_back(list.CellTag(list.ListIndex(), 0).IntegerValue());
    } else if (selectedCount > 1) {
        for (int row = 0; row < list.ListCount(); ++row)
            if (list.Selected(row)) ids.push_back(list.CellTag(row, 0).IntegerValue());
    }
    return ids;
}

// A search text tested against the trips of one refill. Trips come in date
// order, often several a day: the long date of a day is made once for all
// its trips, and each trip's search text is written over the last one's.
class TripSearch {
public:
    explicit TripSearch(const RangeSelectionComboBox::Filter& filter) : mFilter(filter) {}

    bool passes(const TarvoDocument::TripRow& row) {
        row.readInto(mTrip);
        const auto day = row.dated ? std::optional<int64_t>(dayOf(row.date)) : std::nullopt;
        if (!mSearched || day != mLastDay) {
            mLongDate = mTrip.dateOfTrip ? mTrip.dateOfTrip->LongDate() : std::string();
            mLastDay = day;
            mSearched = true;
        }
        mTrip.searchableText(mLongDate, mSearchableText);
        return mFilter.searchPasses(mSearchableText);
    }

private:
    const RangeSelectionComboBox::Filter& mFilter;
    bool mSearched = false;           // whether a trip has been searched yet
    std::optional<int64_t> mLastDay;  // the day of the last one (none: no date)
    std::string mLongDate;
    std::string mSearchableText;
    TRVTrip mTrip;
};

// One listed trip as the list keeps it.
platform::Listbox::ValueRow tripValues(int32_t id, const TarvoDocument::TripRow& row, int32_t distance) {
    platform::Listbox::ValueRow values;
    values.key = id;
    values.numbers[0] = row.dated ? row.date : kNoDate;
    values.numbers[1] = distance;
    values.texts[0] = row.label();
    values.texts[1] = row.fromLocation();
    values.texts[2] = row.toLocation();
    values.texts[3] = row.purpose();
    return values;
}

// What one refill read: the listed trips in the list's compact rows, the
// two kinds of total and the rows to select again.
struct ListedTrips {
    platform::Listbox::ValueRows rows;
    int32_t sum = 0;           // of the listed trips
    int32_t vehicleTotal = 0;  // of all the vehicle's trips, listed or not
    std::vector<int> rowsToSelect;
};

// Reads the vehicle's trips that the filter lets pass into `listed`; false
// when the document could not be read. The rows are streamed: a trip that
// the filter rejects is never kept, and its texts are never read.
bool readListedTrips(TarvoDocument& document, int32_t vehicleId, const RangeSelectionComboBox::Filter& filter,
                     const std::vector<int32_t>& selectedIds, ListedTrips& listed) {
    TripSearch search(filter);
    return document.eachTripRow(vehicleId, [&](const TarvoDocument::TripRow& row) {
        const int32_t distance = row.totalTarvo();
        // Every trip of the vehicle passes here, listed or not: the
        // vehicle's total comes from this same read, not from a second one.
        listed.vehicleTotal = platform::WrapAdd32(listed.vehicleTotal, distance);
        const bool passes = filter.isSearch() ? search.passes(row) : filter.datePasses(row.dated, row.date);
        if (!passes) return;
        const int32_t id = row.id();
        if (std::find(selectedIds.begin(), selectedIds.end(), id) != selectedIds.end())
            listed.rowsToSelect.push_back(listed.rows.Count());
        listed.rows.Add(tripValues(id, row, distance));
        listed.sum = platform::WrapAdd32(listed.sum, distance);
    });
}

}  // namespace

void MainWindow::RefreshTripList() {
    const std::vector<int32_t> selectedIds = selectedTripIds(*TripList);

    const auto vehicle = getSelectedVehicle();
    if (!vehicle) {
        TripList->DeleteAllRows();
        mListedVehicleId = -1;
        ShowBtn->Enabled(false);
        TotalLabel->Text("");
        return;
    }

    // The filter's text and the clock are read once for the whole refill.
    // The listed trips are read into rows of their own first and replace
    // the list's rows only once the whole read succeeded: when another
    // program holds the document, the list keeps the rows it shows (and
    // the label its total) instead of showing an empty vehicle.
    ListedTrips listed;
    if (!readListedTrips(*mDocument, vehicle->id, EditRange->currentFilter(), selectedIds, listed)) {
        DocumentReadFailed();
        return;
    }
    TripList->DeleteAllRows();
    mListedVehicleId = vehicle->id;
    TripList->ValueRowFormatter(tripCell);
    TripList->AddValueRows(std::move(listed.rows));
    for (const int row : listed.rowsToSelect) TripList->Selected(row, true);

    ShowBtn->Enabled(false);
    if (CalculationMode == 0) {
        // What the document's TotalTarvo gives for the vehicle: the sum of
        // the distances of all its trips, whatever the filter.
        TotalLabel->Text("Total: " + platform::Format(listed.vehicleTotal, "#"));
    } else if (CalculationMode == 1) {
        TotalLabel->Text("Total Visible: " + platform::Format(listed.sum, "#"));
    }
}

void MainWindow::EditRange_Open() {
    for (const char* name : {"All", "Today", "This Week", "This Month", "This Year", "Yesterday",
                             "Last Week", "Last Month", "Last Year"})
        EditRange->AddRow(name);
    const std::string today = platform::Date().ShortDate();
    EditRange->Text(today + " to " + today);
}

void MainWindow::EditRange_Change() { RefreshTripList(); }

void MainWindow::EditRange_TextChanged() { ShowBtn->Enabled(true); }

void MainWindow::ShowBtn_Action() { ShowBtnPush(); }

void MainWindow::ShowBtnPush() {
    // No control keeps the focus, the filter field least of all.
    TripList->SetFocus();
    ClearFocus();
    RefreshTripList();
}

void MainWindow::TripList_DoubleClick() {
    const int row = TripList->ListIndex();
    if (row < 0) return;
    // Only a trip read from the document opens in the sheet: one that could
    // not be read (another program holds the document, or it is damaged),
    // or that another program has deleted, must not open as an empty new
    // trip, whose saving would add a trip.
    auto trip = mDocument->tripWithID(TripList->CellTag(row, 0).IntegerValue());
    if (!trip && mDocument->LastReadFailed()) {
        DocumentUnavailable("The trip was not opened");
        return;
    }
    if (!trip) {
        platform::MsgBox("The trip is no longer in the document.");
        RefreshTripList();
        return;
    }
    DoEditTrip(trip);
}

bool MainWindow::TripList_CellBackgroundPaint(platform::Graphics& g, int row, int column) {
    (void)column;
    if (row % 2 != 0 || TripList->Selected(row)) return false;
    g.ForeColor(kEvenRowColor);
    g.FillRect(0, 0, g.Width(), g.Height());
    return true;
}

bool MainWindow::TripList_HeaderPressed(int column) {
    (void)column;
    return true;  // the list stays in date order
}

bool MainWindow::TripList_SortColumn(int column) {
    (void)column;
    return true;
}

bool MainWindow::TripList_MouseDown(int x, int y) {
    return TripList->RowFromXY(x, y) == -1 && y < kHeadingHeight;
}

bool MainWindow::TripList_KeyDown(const std::string& key) {
    // Backspace is the delete key of some keyboards; PC keyboards also have
    // Delete, which asks the same.
    const bool deleteKey = key == std::string(1, '\x08') || key == std::string(1, '\x7F');
    if (deleteKey && TripList->ListIndex() >= 0) {
        DoDeleteSelection();
        return true;
    }
    return false;
}

// The click on the total label is tracked by the press and its release: a
// release inside the label, its right and bottom edges included, toggles
// the kind of total. The new kind shows at the next refill of the list,
// which Show (enabled by the toggle) or Return gives at once.
bool MainWindow::TotalLabel_MouseDown(int x, int y) {
    (void)x, (void)y;
    return true;
}

void MainWindow::TotalLabel_MouseUp(int x, int y) {
    const bool inside = x >= 0 && x <= TotalLabel->Width() && y >= 0 && y <= TotalLabel->Height();
    if (!inside || (CalculationMode != 0 && CalculationMode != 1)) return;
    CalculationMode = CalculationMode == 0 ? 1 : 0;
    // The label keeps its text until the next refill; Show is enabled so
    // that the user can apply the new kind of total at once.
    ShowBtn->Enabled(true);
}

void MainWindow::VehicleMenu_Change() {
    if (mRestoringVehicle) return;  // back on the listed vehicle after a failed read
    if (VehicleMenu->ListIndex() < 0) {
        TotalLabel->Text("");
        TripList->DeleteAllRows();
        return;
    }
    // The trips are read before the choice is stored: a read that finds
    // the document damaged comes before any write, and nothing is then
    // written into it (a launch would otherwise store its first choice).
    RefreshTripList();
    const auto vehicle = getSelectedVehicle();
    if (vehicle) mDocument->SetOption("last_vehicle_selected", platform::Format(vehicle->id, "#"));
}

std::shared_ptr<TRVVehicle> MainWindow::getSelectedVehicle() {
    const int row = VehicleMenu->ListIndex();
    if (row < 0) return nullptr;
    return VehicleMenu->RowTag(row).ObjectValue<TRVVehicle>();
}

void MainWindow::RefreshVehicleMenu() {
    // The vehicles are read before the popup is emptied: when the read fails
    // (another program holds the document) the popup and the list keep
    // what they show.
    const auto vehicles = mDocument->vehicles();
    if (mDocument->LastReadFailed()) {
        DocumentReadFailed();
        return;
    }
    VehicleMenu->DeleteAllRows();
    const int32_t savedId =
        platform::ToInt32(platform::Val(mDocument->GetOption("last_vehicle_selected", "-1")));
    bool selected = false;
    int row = 0;
    for (const auto& vehicle : vehicles) {
        VehicleMenu->AddRow(vehicle->name);
        VehicleMenu->RowTag(row, vehicle);
        // Selecting raises Change at once, before later vehicles are added.
        if (vehicle->id == savedId) {
            VehicleMenu->ListIndex(row);
            selected = true;
        }
        ++row;
    }
    if ((savedId == -1 || !selected) && VehicleMenu->ListCount() > 0) VehicleMenu->ListIndex(0);
    // No vehicle to select: no selection change fills the list, so empty
    // it here; the label must not keep a total from before (or the
    // placeholder of a window just made).
    if (VehicleMenu->ListIndex() < 0) RefreshTripList();
}
