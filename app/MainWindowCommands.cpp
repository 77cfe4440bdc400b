// The main window's menu bindings and commands: trips, vehicles, locations.
#include "app/MainWindow.h"

void MainWindow::AddMenuHandlers(platform::Window& window) {
    auto& w = static_cast<MainWindow&>(window);
    w.AddMenuHandler("FileClose", [&w] { return w._FileClose_Action(); });
    w.AddMenuHandler("FilePrint", [&w] { return w._FilePrint_Action(); });
    w.AddMenuHandler("FilePageSetup", [&w] { return w._FilePageSetup_Action(); });
    w.AddMenuHandler("FileExport", [&w] { return w._FileExport_Action(); });
}

void MainWindow::Event_EnableMenuItems() {}

bool MainWindow::_FileClose_Action() {
    Close();
    return true;
}
bool MainWindow::_FileNewEntry_Action() { return true; }
bool MainWindow::_FileNewLocation_Action() { return true; }
bool MainWindow::_EditDeleteTrip_Action() { return true; }
bool MainWindow::_FileNewVehicle_Action() { return true; }
bool MainWindow::_EditEditVehicle_Action() { return true; }
bool MainWindow::_EditDeleteVehicle_Action() { return true; }
void MainWindow::DoEditTrip(std::shared_ptr<TRVTrip>) {}
void MainWindow::DoDeleteSelection() {}
std::shared_ptr<LocationWindow> MainWindow::FindLocationManager() { return nullptr; }
