// The main window's Print, Page Setup and Export commands.
#include "app/MainWindow.h"

bool MainWindow::_FilePrint_Action() { return true; }
bool MainWindow::_FilePageSetup_Action() { return true; }
bool MainWindow::_FileExport_Action() { return true; }
