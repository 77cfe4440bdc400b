// The main window's menu bindings and commands: trips, vehicles, locations.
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

const char* const kDeleteFailed = "There was a problem and the item couldn't be deleted.";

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
    auto sheet = platform::Window::make<EntryWindow>();
    const bool accepted = sheet->DoEditTrip(trip, mDocument, this);
    sheet.reset();

    if (accepted) {
        auto vehicle = getSelectedVehicle();
        if (!vehicle) {
            // No vehicle to file the trip under (the popup is empty): the
            // save is refused rather than storing a trip nobody can list.
            platform::Beep();
        } else {
            int provisionalRow = -1;
            if (trip->isNew()) {
                TripList->AddRow("");
                provisionalRow = TripList->LastIndex();
                TripList->Cell(provisionalRow, 0, trip->dateOfTrip ? trip->dateOfTrip->ShortDate() : std::string());
                TripList->Cell(provisionalRow, 1, trip->description());
                TripList->Cell(provisionalRow, 2, platform::Format(trip->totalTarvo(), "#;-#;0"));
                TripList->CellTag(provisionalRow, 0, trip->id);
            }
            trip->vehicle_id = vehicle->id;
            try {
                mDocument->UpdateTrip(trip);
            } catch (...) {
                // The failure goes on to the application's alert; the list
                // must not keep showing the unsaved trip as if it were stored.
                if (provisionalRow >= 0 && provisionalRow < TripList->ListCount()) TripList->RemoveRow(provisionalRow);
                throw;
            }
        }
    }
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
        platform::MsgBox(kDeleteFailed);
    }
}

bool MainWindow::FileNewVehicle_Action() {
    auto sheet = platform::Window::make<VehicleWindow>();
    auto vehicle = std::make_shared<TRVVehicle>();
    if (!sheet->DoEditVehicle(vehicle, this)) return true;
    mDocument->UpdateVehicle(vehicle);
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
    // stored so that a failed save does not leave unsaved texts behind.
    const TRVVehicle stored = *vehicle;
    auto sheet = platform::Window::make<VehicleWindow>();
    if (!sheet->DoEditVehicle(vehicle, this)) return true;
    try {
        mDocument->UpdateVehicle(vehicle);
    } catch (...) {
        vehicle->name = stored.name;
        vehicle->make = stored.make;
        vehicle->model = stored.model;
        throw;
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
        platform::MsgBox(kDeleteFailed);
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
