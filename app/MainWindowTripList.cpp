// The trip list, the vehicle popup, the totals and the filter row of the
// main window.
#include "app/MainWindow.h"

void MainWindow::EditRange_Change() {}
void MainWindow::EditRange_Open() {}
void MainWindow::EditRange_TextChanged() {}
void MainWindow::ShowBtn_Action() {}
void MainWindow::TripList_DoubleClick() {}
bool MainWindow::TripList_CellBackgroundPaint(platform::Graphics&, int, int) { return false; }
bool MainWindow::TripList_HeaderPressed(int) { return true; }
bool MainWindow::TripList_SortColumn(int) { return true; }
bool MainWindow::TripList_MouseDown(int, int) { return false; }
bool MainWindow::TripList_KeyDown(const std::string&) { return false; }
bool MainWindow::TotalLabel_MouseDown(int, int) { return false; }
void MainWindow::TotalLabel_MouseUp(int, int) {}
void MainWindow::VehicleMenu_Change() {}
void MainWindow::RefreshTripList() {}
void MainWindow::ShowBtnPush() {}
std::shared_ptr<TRVVehicle> MainWindow::getSelectedVehicle() { return nullptr; }
void MainWindow::RefreshVehicleMenu() {}
