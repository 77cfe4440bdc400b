// The main window's Print, Page Setup and Export commands. The work is in
// TripPrint and TripExport; here the window hands over its document, its
// selected vehicle, its range filter and its printer settings.
#include <optional>
#include <vector>

#include "app/MainWindow.h"
#include "app/RangeSelectionComboBox.h"
#include "docstore/TRVTrip.h"
#include "docstore/TRVVehicle.h"
#include "docstore/TarvoDocument.h"
#include "output/TripExport.h"
#include "output/TripPrint.h"
#include "platform/Exceptions.h"

namespace {

// The selected vehicle's trips in date order. With no vehicle selected
// (the vehicle list could not be read) there are none, and the commands
// go on with an empty list. A document that cannot be read (another
// program holds it) gives no list: the window tells the user, naming the
// document, with what the command left undone.
std::optional<std::vector<std::shared_ptr<TRVTrip>>> selectedVehicleTrips(MainWindow& window,
                                                                          const char* outcome) {
    auto vehicle = window.getSelectedVehicle();
    if (!vehicle || !window.mDocument) return std::vector<std::shared_ptr<TRVTrip>>();
    auto trips = window.mDocument->trips(vehicle->id);
    if (window.mDocument->LastReadFailed()) {
        window.DocumentUnavailable(outcome);
        return std::nullopt;
    }
    return trips;
}

// The trip list's own test, so that print and export show what it lists.
// As in the trip list, a trip's search text is made only when the filter is
// a search text: for "All" or a date range it would cost as much as the rest
// of an export.
std::function<bool(const TRVTrip&)> rangeTest(MainWindow& window) {
    return [&window](const TRVTrip& trip) {
        if (!window.EditRange) throw platform::NilObjectException();
        return window.EditRange->withinRange(trip.dateOfTrip,
                                             [&trip] { return trip.searchableText(); });
    };
}

// The document, which no file saved by the commands may be: its path and
// the file opened there.
platform::SaveFileDialog::Document documentFile(const MainWindow& window) {
    if (!window.mDocument) return {};
    return {window.mDocument->DocumentPath(), window.mDocument->DocumentIdentity()};
}

}  // namespace

bool MainWindow::FilePrint_Action() {
    TripPrint::Print(mLastPrintSettings, [this] { return selectedVehicleTrips(*this, "Nothing was printed"); },
                     rangeTest(*this), documentFile(*this));
    return true;
}

bool MainWindow::FilePageSetup_Action() {
    TripPrint::PageSetup(mLastPrintSettings);
    return true;
}

bool MainWindow::FileExport_Action() {
    TripExport::Run([this] { return selectedVehicleTrips(*this, "Nothing was exported"); }, rangeTest(*this),
                    documentFile(*this));
    return true;
}
