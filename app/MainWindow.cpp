// The main window's layout, controls, lifecycle and set-up.
#include "app/MainWindow.h"

#include "app/App.h"
#include "app/MainMenu.h"
#include "app/RangeSelectionComboBox.h"
#include "docstore/TRVVehicle.h"
#include "docstore/TarvoDocument.h"
#include "platform/BevelButton.h"
#include "platform/Listbox.h"
#include "platform/MsgBox.h"
#include "platform/PopupMenu.h"
#include "platform/StaticText.h"
#include "platform/Text.h"
#include "zn/ZNToolbar.h"

namespace {

// What the total label shows until the first refill of the list.
const char* const kTotalPlaceholder = "Total: 000,000,000";

// The document as the user's alerts name it.
std::string documentName(const TarvoDocument& document) {
    return "The document \u201C" + document.DocumentPath() + "\u201D";
}

// Why the document's last operation failed, as ": the disk is full" ("" when
// it gave no cause).
std::string causeOf(const TarvoDocument& document) {
    return document.FailureCause().empty() ? std::string() : ": " + document.FailureCause();
}

}  // namespace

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
    // setup fills the list right after the window is made: the window
    // appears with its rows, not blank while a long list is read.
    ShowWhenIdle(true);
}

void MainWindow::CreateControls() {
    CreateControls0();
    AddMenuHandlers(*this);
}

// Each control: create, add under its name, set its design properties, then
// install its handlers (so setting the properties runs none of them).
void MainWindow::CreateControls0() {
    EditRange = std::make_shared<RangeSelectionComboBox>();
    AddControl(EditRange, "EditRange");
    EditRange->SetBounds(10, 68, 208, 22);
    EditRange->AutoComplete(false);
    EditRange->Enabled(true);
    EditRange->Change = [this] { EditRange_Change(); };
    EditRange->Open = [this] { EditRange_Open(); };
    EditRange->TextChanged = [this] { EditRange_TextChanged(); };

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

    TripList = std::make_shared<platform::Listbox>();
    AddControl(TripList, "TripList");
    TripList->SetBounds(-2, 102, 642, 296);
    TripList->ColumnCount(3);
    TripList->ColumnWidths("120,1*,70");
    TripList->HasHeading(true);
    TripList->InitialValue("Date\tDescription\tTarvo");
    TripList->SelectionType(platform::Listbox::SelectionSingle);
    TripList->DefaultRowHeight(20);
    TripList->LockLeft(true);
    TripList->LockTop(false);
    TripList->LockRight(true);
    TripList->LockBottom(true);
    TripList->DoubleClick = [this] { TripList_DoubleClick(); };
    TripList->CellBackgroundPaint = [this](platform::Graphics& g, int row, int column) {
        return TripList_CellBackgroundPaint(g, row, column);
    };
    TripList->HeaderPressed = [this](int column) { return TripList_HeaderPressed(column); };
    TripList->SortColumn = [this](int column) { return TripList_SortColumn(column); };
    TripList->MouseDown = [this](int x, int y) { return TripList_MouseDown(x, y); };
    TripList->KeyDown = [this](const std::string& key) { return TripList_KeyDown(key); };

    TotalLabel = std::make_shared<platform::StaticText>();
    AddControl(TotalLabel, "TotalLabel");
    TotalLabel->SetBounds(447, 404, 183, 20);
    TotalLabel->Text(kTotalPlaceholder);
    TotalLabel->TextAlign(platform::StaticText::AlignRight);
    TotalLabel->TextColor(0x000000);
    TotalLabel->Multiline(false);
    TotalLabel->Selectable(false);
    TotalLabel->Transparent(false);
    TotalLabel->MouseDown = [this](int x, int y) { return TotalLabel_MouseDown(x, y); };
    TotalLabel->MouseUp = [this](int x, int y) { TotalLabel_MouseUp(x, y); };

    MainToolbar = std::make_shared<ZNToolbar>();
    AddControl(MainToolbar, "MainToolbar");
    MainToolbar->SetBounds(0, 0, 640, 56);
    MainToolbar->AcceptFocus(false);
    MainToolbar->EraseBackground(true);
    MainToolbar->Action = [this](const std::shared_ptr<ZNToolbarItem>& item) {
        MainToolbar_Action(item);
    };
    MainToolbar->ValidateItem = [this](const std::shared_ptr<ZNToolbarItem>& item) {
        return MainToolbar_ValidateItem(item);
    };
    MainToolbar->Open = [this] { MainToolbar_Open(); };

    VehicleMenu = std::make_shared<platform::PopupMenu>();
    AddControl(VehicleMenu, "VehicleMenu");
    VehicleMenu->SetBounds(429, 68, 191, 20);
    VehicleMenu->Enabled(true);
    VehicleMenu->Change = [this] { VehicleMenu_Change(); };

    StaticText2 = std::make_shared<platform::StaticText>();
    AddControl(StaticText2, "StaticText2");
    StaticText2->SetBounds(324, 68, 100, 20);
    StaticText2->Text("Vehicle:");
    StaticText2->TextAlign(platform::StaticText::AlignRight);
    StaticText2->TextColor(0x000000);
    StaticText2->Multiline(false);
    StaticText2->Selectable(false);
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

void MainWindow::Event_Activate() {
    if (MainToolbar) MainToolbar->validateItems();
}

bool MainWindow::Event_KeyDown(const std::string& key) {
    if (key == "\r" && ShowBtn && ShowBtn->Enabled()) ShowBtnPush();
    return false;
}

void MainWindow::Event_Close() {
    if (!mDocument) return;
    // The selected vehicle is stored whenever it changes; it is stored again
    // here, since a write at the change fails without a word when another
    // program holds the document. The first write that fails ends the
    // stores (the next ones would wait for the same lock) and is told: the
    // window is closing and nothing can be retried later.
    auto vehicle = VehicleMenu ? getSelectedVehicle() : nullptr;
    const bool stored =
        mDocument->StoreOption("lastfilter", EditRange ? EditRange->Text() : std::string()) &&
        mDocument->StoreOption("totalmode", platform::Format(CalculationMode, "#;-#;0")) &&
        (!vehicle || mDocument->StoreOption("last_vehicle_selected", platform::Format(vehicle->id, "#")));
    // A damaged document has had its own alert.
    if (stored || mDocument->IsDamaged()) return;
    const std::string lost =
        "The range filter, the kind of total and the selected vehicle could not be stored; Tarvo will open "
        "with the ones stored before.";
    if (mDocument->IsBusy()) {
        platform::MsgBox(documentName(*mDocument) + " is busy: another program is using it. " + lost);
    } else {
        platform::MsgBox(documentName(*mDocument) + " could not be written" + causeOf(*mDocument) + ". " + lost);
    }
}

void MainWindow::DocumentReadFailed() {
    // The popup must name the vehicle of the listed trips: a trip edited
    // from the list is filed under the popup's vehicle. Going back raises
    // no refill (which would try the read again).
    const auto selected = getSelectedVehicle();
    if (selected && selected->id != mListedVehicleId) {
        for (int row = 0; row < VehicleMenu->ListCount(); ++row) {
            const auto vehicle = VehicleMenu->RowTag(row).ObjectValue<TRVVehicle>();
            if (!vehicle || vehicle->id != mListedVehicleId) continue;
            mRestoringVehicle = true;
            VehicleMenu->ListIndex(row);
            mRestoringVehicle = false;
            break;
        }
    }
    // The list was not brought up to date: Show tries again.
    ShowBtn->Enabled(true);
    // A window that was never filled must not go on showing the total
    // label's design text as if it were a total.
    if (TotalLabel->Text() == kTotalPlaceholder) TotalLabel->Text("");
    if (!mDocument || mDocument->IsDamaged()) return;  // damage has its own alert
    DocumentUnavailable("The window keeps what it showed");
}

void MainWindow::DocumentUnavailable(const std::string& outcome) {
    if (!mDocument) return;
    if (mDocument->IsBusy()) {
        platform::MsgBox(documentName(*mDocument) + " is busy: another program is using it. " + outcome +
                         "; try again when that program has finished.");
    } else {
        platform::MsgBox(documentName(*mDocument) + " could not be read" + causeOf(*mDocument) + ". " + outcome +
                         ".");
    }
}

void MainWindow::setup(const std::shared_ptr<TarvoDocument>& document) {
    mDocument = document;
    EditRange->Text(mDocument->GetOption("lastfilter", "This Year"));
    CalculationMode = platform::ToInt32(platform::Val(mDocument->GetOption("totalmode", "1")));
    // Only 0 (the vehicle's total) and 1 (the listed trips' total) are
    // kinds of total; any other stored number takes the default, so that
    // the label always shows a total.
    if (CalculationMode != 0 && CalculationMode != 1) CalculationMode = 1;
    RefreshVehicleMenu();
}
