// The main window's menu bindings and commands: trips, vehicles, locations.
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "app/MainWindow.h"
#include "docstore/TRVTrip.h"
#include "docstore/TRVVehicle.h"
#include "docstore/TarvoDocument.h"
#include "editors/EntryWindow.h"
#include "editors/LocationEditorWindow.h"
#include "editors/LocationWindow.h"
#include "editors/VehicleWindow.h"
#include "platform/Application.h"
#include "platform/Beep.h"
#include "platform/Date.h"
#include "platform/Exceptions.h"
#include "platform/Listbox.h"
#include "platform/MessageDialog.h"
#include "platform/MsgBox.h"
#include "platform/PopupMenu.h"
#include "platform/Text.h"

namespace {

const std::string kDeleteFailed = "There was a problem and the item couldn't be deleted.";

// Why the document refused the last change, naming it: " The document ...
// cannot be used: ..." when its path no longer leads to the file opened (it
// was moved away or replaced), " The document ... could not be changed: ..."
// for any other cause (permission was denied, its folder takes no journal);
// "" when there is none to tell.
std::string whyNotChanged(const TarvoDocument& document) {
    const std::string named = " The document \u201C" + document.DocumentPath() + "\u201D ";
    const auto& problem = document.OpenProblem();
    if (problem.kind != TarvoDocument::Problem::Kind::None) return named + "cannot be used: " + problem.cause + ".";
    if (!document.FailureCause().empty()) return named + "could not be changed: " + document.FailureCause() + ".";
    return std::string();
}

// The two-button question asked before a deletion; true when the user
// pressed "Delete".
bool confirmDelete(platform::Window* parent, const std::string& message, const std::string& explanation) {
    platform::MessageDialog dialog;
    dialog.Message = message;
    dialog.Explanation = explanation;
    dialog.ActionButton->Caption = "Delete";
    dialog.ActionButton->Default = true;
    dialog.ActionButton->Visible = true;
    dialog.ActionButton->Cancel = false;
    dialog.CancelButton->Caption = "Cancel";
    dialog.CancelButton->Default = false;
    dialog.CancelButton->Visible = true;
    dialog.CancelButton->Cancel = true;
    return dialog.ShowModalWithin(parent) == dialog.ActionButton;
}

// Runs a save. One that fails (another program holds the document, the
// disk is full, the file cannot be written) is told as any failed command
// is, by the application's alert with its words ("The change could not be
// saved." and the reason), and answers false so that the caller gives the
// user the entry back. Any other failure goes on as it is.
bool saved(const std::function<void()>& save) {
    try {
        save();
        return true;
    } catch (const platform::DatabaseException&) {
        platform::Dispatch([error = std::current_exception()] { std::rethrow_exception(error); });
        return false;
    }
}

}  // namespace

void MainWindow::AddMenuHandlers(platform::Window& window) {
    auto* target = dynamic_cast<MainWindow*>(&window);
    if (!target) throw platform::TypeMismatchException("Main window commands were bound to another window.");
    MainWindow& w = *target;
    w.AddMenuHandler("FileClose", [&w] { return w.FileClose_Action(); });
    w.AddMenuHandler("FileNewEntry", [&w] { return w.FileNewEntry_Action(); });
    w.AddMenuHandler("FileNewLocation", [&w] { return w.FileNewLocation_Action(); });
    w.AddMenuHandler("EditDeleteTrip", [&w] { return w.EditDeleteTrip_Action(); });
    w.AddMenuHandler("FilePrint", [&w] { return w.FilePrint_Action(); });
    w.AddMenuHandler("FilePageSetup", [&w] { return w.FilePageSetup_Action(); });
    w.AddMenuHandler("FileExport", [&w] { return w.FileExport_Action(); });
    w.AddMenuHandler("FileNewVehicle", [&w] { return w.FileNewVehicle_Action(); });
    w.AddMenuHandler("EditEditVehicle", [&w] { return w.EditEditVehicle_Action(); });
    w.AddMenuHandler("EditDeleteVehicle", [&w] { return w.EditDeleteVehicle_Action(); });
}

void MainWindow::Event_EnableMenuItems() {
    // "Delete Trip..." is the one item that is not enabled automatically.
    if (auto item = EditDeleteTrip()) item->Enabled(TripList && TripList->ListIndex() != -1);
}

bool MainWindow::FileClose_Action() {
    Close();
    return true;
}

bool MainWindow::FileNewEntry_Action() {
    DoEditTrip(nullptr);
    return true;
}

bool MainWindow::FileNewLocation_Action() {
    auto sheet = platform::Window::make<LocationEditorWindow>();
    sheet->DoCreateLocation(mDocument, this);
    return true;
}

bool MainWindow::EditDeleteTrip_Action() {
    if (TripList->SelCount() == 0) {
        platform::Beep();
    } else {
        DoDeleteSelection();
    }
    return true;
}

void MainWindow::DoEditTrip(std::shared_ptr<TRVTrip> trip) {
    if (!trip) trip = std::make_shared<TRVTrip>();
    // What the trip held, for a sheet cancelled after a failed save.
    const TRVTrip given = *trip;
    auto sheet = platform::Window::make<EntryWindow>();
    // The accepted trip is stored while the sheet is still open: a save that
    // fails is told, and the sheet stays open with everything as typed, so
    // that Return stores it once the cause is gone.
    sheet->StoreAccepted = [this](const std::shared_ptr<TRVTrip>& accepted) {
        auto vehicle = getSelectedVehicle();
        if (!vehicle) {
            // No vehicle to file the trip under (the popup is empty): the
            // save is refused rather than storing a trip nobody can list,
            // and the sheet stays open with what was typed.
            platform::MsgBox("The trip cannot be saved: the document \u201C" + mDocument->DocumentPath() +
                             "\u201D has no vehicle to file it under. A vehicle is added with New Vehicle... "
                             "in the File menu.");
            return false;
        }
        int provisionalRow = -1;
        if (accepted->isNew()) {
            TripList->AddRow("");
            provisionalRow = TripList->LastIndex();
            TripList->Cell(provisionalRow, 0,
                           accepted->dateOfTrip ? accepted->dateOfTrip->ShortDate() : std::string());
            TripList->Cell(provisionalRow, 1, accepted->description());
            TripList->Cell(provisionalRow, 2, platform::Format(accepted->totalTarvo(), "#;-#;0"));
            TripList->CellTag(provisionalRow, 0, accepted->id);
        }
        accepted->vehicle_id = vehicle->id;
        return saved([&] {
            try {
                mDocument->UpdateTrip(accepted);
            } catch (...) {
                // Before the alert: the list must not show an unsaved trip
                // as if it were stored.
                if (provisionalRow >= 0 && provisionalRow < TripList->ListCount())
                    TripList->RemoveRow(provisionalRow);
                throw;
            }
        });
    };
    sheet->ListsUnread = [this] {
        DocumentUnavailable("The trip sheet opens without the places, labels and purposes it could not read");
    };
    const bool accepted = sheet->DoEditTrip(trip, mDocument, this);
    sheet.reset();
    if (!accepted) *trip = given;
    RefreshTripList();
}

void MainWindow::DoDeleteSelection() {
    if (!confirmDelete(this, "Are you sure you want to delete this item?",
                       "This will alter your records and cannot be undone.")) {
        return;
    }
    const int row = TripList->ListIndex();
    if (row < 0) return;
    const int32_t tripId = TripList->CellTag(row, 0).IntegerValue();
    if (mDocument->DeleteTripWithID(tripId)) {
        RefreshTripList();
    } else {
        deleteRefused();
    }
}

void MainWindow::deleteRefused() {
    // Another program holding the document is told as such: the user can
    // try again once it has finished.
    if (mDocument->IsBusy()) {
        DocumentUnavailable("Nothing was deleted");
    } else {
        platform::MsgBox(kDeleteFailed + whyNotChanged(*mDocument));
    }
}

bool MainWindow::FileNewVehicle_Action() {
    auto vehicle = std::make_shared<TRVVehicle>();
    // A save that fails is told and the sheet comes back with the texts
    // typed (the vehicle holds them), until it is stored or cancelled.
    do {
        auto sheet = platform::Window::make<VehicleWindow>();
        if (!sheet->DoEditVehicle(vehicle, this)) return true;
    } while (!saved([&] { mDocument->UpdateVehicle(vehicle); }));
    VehicleMenu->AddRow(vehicle->name);
    const int last = VehicleMenu->ListCount() - 1;
    VehicleMenu->RowTag(last, platform::Variant(vehicle));
    VehicleMenu->ListIndex(last);
    return true;
}

bool MainWindow::EditEditVehicle_Action() {
    auto vehicle = getSelectedVehicle();
    if (!vehicle) {
        platform::Beep();
        return true;
    }
    // The sheet writes into the popup's own vehicle object; keep what was
    // stored so that unsaved texts are not left behind.
    const TRVVehicle stored = *vehicle;
    const auto keepStored = [&] {
        vehicle->name = stored.name;
        vehicle->make = stored.make;
        vehicle->model = stored.model;
    };
    // A save that fails is told and the sheet comes back with the texts
    // typed, until they are stored or the sheet is cancelled.
    for (bool done = false; !done;) {
        auto sheet = platform::Window::make<VehicleWindow>();
        if (!sheet->DoEditVehicle(vehicle, this)) {
            keepStored();
            return true;
        }
        try {
            done = saved([&] { mDocument->UpdateVehicle(vehicle); });
        } catch (...) {
            keepStored();
            throw;
        }
    }
    RefreshVehicleMenu();
    return true;
}

bool MainWindow::EditDeleteVehicle_Action() {
    if (VehicleMenu->ListCount() == 1) {
        platform::MsgBox("You cannot delete your only vehicle. You can add a new vehicle and then delete this one.");
        return true;
    }
    auto vehicle = getSelectedVehicle();
    if (!vehicle) {
        platform::Beep();
        return true;
    }
    if (!confirmDelete(this, "Are you sure you want to delete this vehicle?",
                       "This will alter your records and cannot be undone.  You may consider exporting the data "
                       "and then choosing delete.")) {
        return true;
    }
    if (mDocument->DeleteVehicleWithID(vehicle->id)) {
        VehicleMenu->ListIndex(-1);
        RefreshVehicleMenu();
    } else {
        deleteRefused();
    }
    return true;
}

std::shared_ptr<LocationWindow> MainWindow::FindLocationManager() {
    for (int i = 0; i < platform::Application::WindowCount(); ++i) {
        if (auto manager = std::dynamic_pointer_cast<LocationWindow>(platform::Application::Window(i))) {
            return manager;
        }
    }
    auto manager = platform::Window::make<LocationWindow>();
    manager->setup(mDocument);
    return manager;
}
