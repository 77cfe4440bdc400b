// The main window's toolbar: its items and their actions.
#include "app/MainWindow.h"

void MainWindow::MainToolbar_Open() {}
bool MainWindow::MainToolbar_ValidateItem(const std::shared_ptr<ZNToolbarItem>&) { return true; }
void MainWindow::MainToolbar_Action(const std::shared_ptr<ZNToolbarItem>&) {}
