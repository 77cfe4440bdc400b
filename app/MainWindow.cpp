// The main window's layout, controls, lifecycle and set-up.
#include "app/MainWindow.h"

#include "app/App.h"
#include "app/MainMenu.h"
#include "platform/BevelButton.h"

MainWindow::MainWindow() = default;
MainWindow::~MainWindow() = default;

void MainWindow::Layout() {
    MenuBar(MainMenu());
    Title("Tarvo");
    MinSize(64, 64);
    MaxSize(32000, 32000);
    Resizable(false);
    Size(640, 430);
    Frame(0);
    HasBackColor(true);
    BackColor(0xEBEBEB);
    CloseButton(true);
    MinimizeButton(true);
    MaximizeButton(false);
    Visible(true);
}

void MainWindow::CreateControls() {
    _CreateControls0();
    AddMenuHandlers(*this);
}

void MainWindow::_CreateControls0() {
    ShowBtn = std::make_shared<platform::BevelButton>();
    AddControl(ShowBtn, "ShowBtn");
    ShowBtn->SetBounds(230, 68, 60, 22);
    ShowBtn->Caption("Show");
    ShowBtn->ButtonType(0);
    ShowBtn->Bevel(3);
    ShowBtn->CaptionAlign(3);
    ShowBtn->CaptionPlacement(1);
    ShowBtn->TextColor(0x000000);
    ShowBtn->HasBackColor(false);
    ShowBtn->AcceptFocus(false);
    ShowBtn->Enabled(true);
    ShowBtn->Action = [this] { ShowBtn_Action(); };
}

std::shared_ptr<platform::MenuItem> MainWindow::menuItem(const std::string& name) {
    auto bar = MenuBar();
    return bar ? bar->FindItem(name) : nullptr;
}

template <class T>
static std::shared_ptr<T> as(std::shared_ptr<platform::MenuItem> item) {
    return std::dynamic_pointer_cast<T>(item);
}

std::shared_ptr<platform::MenuItem> MainWindow::HelpMenu() { return menuItem("HelpMenu"); }
std::shared_ptr<platform::MenuItem> MainWindow::HelpTarvoHelp() { return menuItem("HelpTarvoHelp"); }
std::shared_ptr<platform::MenuItem> MainWindow::HelpProvideFeedback() {
    return menuItem("HelpProvideFeedback");
}
std::shared_ptr<platform::MenuItem> MainWindow::HelpVisitKestova() {
    return menuItem("HelpVisitKestova");
}
std::shared_ptr<platform::AppleMenuItem> MainWindow::AppleAboutTarvo() {
    return as<platform::AppleMenuItem>(menuItem("AppleAboutTarvo"));
}
std::shared_ptr<platform::MenuItem> MainWindow::EditMenu() { return menuItem("EditMenu"); }
std::shared_ptr<platform::PrefsMenuItem> MainWindow::EditPreferences() {
    return as<platform::PrefsMenuItem>(menuItem("EditPreferences"));
}
std::shared_ptr<platform::MenuItem> MainWindow::UntitledSeparator2() {
    return menuItem("UntitledSeparator2");
}
std::shared_ptr<platform::MenuItem> MainWindow::EditDeleteVehicle() {
    return menuItem("EditDeleteVehicle");
}
std::shared_ptr<platform::MenuItem> MainWindow::EditEditVehicle() {
    return menuItem("EditEditVehicle");
}
std::shared_ptr<platform::MenuItem> MainWindow::UntitledSeparator3() {
    return menuItem("UntitledSeparator3");
}
std::shared_ptr<platform::MenuItem> MainWindow::EditDeleteTrip() { return menuItem("EditDeleteTrip"); }
std::shared_ptr<platform::MenuItem> MainWindow::UntitledSeparator0() {
    return menuItem("UntitledSeparator0");
}
std::shared_ptr<platform::MenuItem> MainWindow::EditSelectAll() { return menuItem("EditSelectAll"); }
std::shared_ptr<platform::MenuItem> MainWindow::EditClear() { return menuItem("EditClear"); }
std::shared_ptr<platform::MenuItem> MainWindow::EditPaste() { return menuItem("EditPaste"); }
std::shared_ptr<platform::MenuItem> MainWindow::EditCopy() { return menuItem("EditCopy"); }
std::shared_ptr<platform::MenuItem> MainWindow::EditCut() { return menuItem("EditCut"); }
std::shared_ptr<platform::MenuItem> MainWindow::UntitledMenu0() { return menuItem("UntitledMenu0"); }
std::shared_ptr<platform::MenuItem> MainWindow::EditUndo() { return menuItem("EditUndo"); }
std::shared_ptr<platform::MenuItem> MainWindow::FileMenu() { return menuItem("FileMenu"); }
std::shared_ptr<platform::QuitMenuItem> MainWindow::FileQuit() {
    return as<platform::QuitMenuItem>(menuItem("FileQuit"));
}
std::shared_ptr<platform::MenuItem> MainWindow::UntitledMenu1() { return menuItem("UntitledMenu1"); }
std::shared_ptr<platform::MenuItem> MainWindow::FilePrint() { return menuItem("FilePrint"); }
std::shared_ptr<platform::MenuItem> MainWindow::FilePageSetup() { return menuItem("FilePageSetup"); }
std::shared_ptr<platform::MenuItem> MainWindow::UntitledSeparator1() {
    return menuItem("UntitledSeparator1");
}
std::shared_ptr<platform::MenuItem> MainWindow::FileExport() { return menuItem("FileExport"); }
std::shared_ptr<platform::MenuItem> MainWindow::UntitledMenu2() { return menuItem("UntitledMenu2"); }
std::shared_ptr<platform::MenuItem> MainWindow::FileClose() { return menuItem("FileClose"); }
std::shared_ptr<platform::MenuItem> MainWindow::UntitledSeparator() {
    return menuItem("UntitledSeparator");
}
std::shared_ptr<platform::MenuItem> MainWindow::FileNewVehicle() { return menuItem("FileNewVehicle"); }
std::shared_ptr<platform::MenuItem> MainWindow::FileNewLocation() {
    return menuItem("FileNewLocation");
}
std::shared_ptr<platform::MenuItem> MainWindow::FileNewEntry() { return menuItem("FileNewEntry"); }

void MainWindow::Event_Open() {
    if (auto app = App()) app->AutoQuit(true);
}

void MainWindow::Event_Activate() {}

bool MainWindow::Event_KeyDown(const std::string& key) {
    if (key == "\r" && ShowBtn && ShowBtn->Enabled()) ShowBtnPush();
    return false;
}

void MainWindow::Event_Close() {}

void MainWindow::setup(const std::shared_ptr<TarvoDocument>& document) {
    mDocument = document;
    RefreshVehicleMenu();
}
