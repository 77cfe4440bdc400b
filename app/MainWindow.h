#pragma once
// The application's one document window: toolbar, date range filter with
// its Show button, vehicle popup, trip list and total label.
//
// Made once by App after the document passed its format check:
//     auto w = platform::Window::make<MainWindow>();   // Layout, controls, Open
//     w->setup(document);
// Its operations are spread over several files by concern:
//     MainWindow.cpp            layout, controls, lifecycle, setup
//     MainWindowTripList.cpp    trip list, vehicle popup, totals, filter row
//     MainWindowCommands.cpp    menu bindings and commands, trip/vehicle editing
//     MainWindowToolbar.cpp     toolbar set-up and its handlers
//     MainWindowOutput.cpp      print, page setup and export (through output/)
#include <cstdint>
#include <memory>
#include <string>

#include "platform/MenuItem.h"
#include "platform/Window.h"

namespace platform {
class BevelButton;
class Graphics;
class Listbox;
class PopupMenu;
class PrinterSetup;
class StaticText;
}  // namespace platform

class TarvoDocument;
class TRVTrip;
class TRVVehicle;
class RangeSelectionComboBox;
class ZNToolbar;
class ZNToolbarItem;
class LocationWindow;

class MainWindow : public platform::Window {
public:
    MainWindow();
    ~MainWindow() override;

    // Controls, in creation order (also the tab order).
    std::shared_ptr<RangeSelectionComboBox> EditRange;
    std::shared_ptr<platform::BevelButton> ShowBtn;
    std::shared_ptr<platform::Listbox> TripList;
    std::shared_ptr<platform::StaticText> TotalLabel;
    std::shared_ptr<ZNToolbar> MainToolbar;
    std::shared_ptr<platform::PopupMenu> VehicleMenu;
    std::shared_ptr<platform::StaticText> StaticText2;

    // Construction (run by make: Layout, then CreateControls).
    void Layout() override;
    void CreateControls() override;
    virtual void CreateControls0();

    // Control event handlers.
    virtual void EditRange_Change();
    virtual void EditRange_Open();
    virtual void EditRange_TextChanged();
    virtual void ShowBtn_Action();
    virtual void TripList_DoubleClick();
    virtual bool TripList_CellBackgroundPaint(platform::Graphics& g, int row, int column);
    virtual bool TripList_HeaderPressed(int column);
    virtual bool TripList_SortColumn(int column);
    virtual bool TripList_MouseDown(int x, int y);
    virtual bool TripList_KeyDown(const std::string& key);
    virtual bool TotalLabel_MouseDown(int x, int y);
    virtual void TotalLabel_MouseUp(int x, int y);
    virtual void MainToolbar_Action(const std::shared_ptr<ZNToolbarItem>& item);
    virtual bool MainToolbar_ValidateItem(const std::shared_ptr<ZNToolbarItem>& item);
    virtual void MainToolbar_Open();
    virtual void VehicleMenu_Change();

    // Menu item accessors: the item of that name in the window's menu bar.
    std::shared_ptr<platform::MenuItem> HelpMenu();
    std::shared_ptr<platform::MenuItem> HelpTarvoHelp();
    std::shared_ptr<platform::MenuItem> HelpProvideFeedback();
    std::shared_ptr<platform::MenuItem> HelpVisitKestova();
    std::shared_ptr<platform::AppleMenuItem> AppleAboutTarvo();
    std::shared_ptr<platform::MenuItem> EditMenu();
    std::shared_ptr<platform::PrefsMenuItem> EditPreferences();
    std::shared_ptr<platform::MenuItem> UntitledSeparator2();
    std::shared_ptr<platform::MenuItem> EditDeleteVehicle();
    std::shared_ptr<platform::MenuItem> EditEditVehicle();
    std::shared_ptr<platform::MenuItem> UntitledSeparator3();
    std::shared_ptr<platform::MenuItem> EditDeleteTrip();
    std::shared_ptr<platform::MenuItem> UntitledSeparator0();
    std::shared_ptr<platform::MenuItem> EditSelectAll();
    std::shared_ptr<platform::MenuItem> EditClear();
    std::shared_ptr<platform::MenuItem> EditPaste();
    std::shared_ptr<platform::MenuItem> EditCopy();
    std::shared_ptr<platform::MenuItem> EditCut();
    std::shared_ptr<platform::MenuItem> UntitledMenu0();
    std::shared_ptr<platform::MenuItem> EditUndo();
    std::shared_ptr<platform::MenuItem> FileMenu();
    std::shared_ptr<platform::QuitMenuItem> FileQuit();
    std::shared_ptr<platform::MenuItem> UntitledMenu1();
    std::shared_ptr<platform::MenuItem> FilePrint();
    std::shared_ptr<platform::MenuItem> FilePageSetup();
    std::shared_ptr<platform::MenuItem> UntitledSeparator1();
    std::shared_ptr<platform::MenuItem> FileExport();
    std::shared_ptr<platform::MenuItem> UntitledMenu2();
    std::shared_ptr<platform::MenuItem> FileClose();
    std::shared_ptr<platform::MenuItem> UntitledSeparator();
    std::shared_ptr<platform::MenuItem> FileNewVehicle();
    std::shared_ptr<platform::MenuItem> FileNewLocation();
    std::shared_ptr<platform::MenuItem> FileNewEntry();

    // Binds the window's menu commands by item name (run during
    // construction, after the controls exist).
    virtual void AddMenuHandlers(platform::Window& window);

    // Window events.
    bool Event_KeyDown(const std::string& key) override;
    void Event_Close() override;
    void Event_Open() override;
    void Event_Activate() override;
    void Event_EnableMenuItems() override;

    // Menu commands (true: handled).
    virtual bool FileClose_Action();
    virtual bool FileNewEntry_Action();
    virtual bool FileNewLocation_Action();
    virtual bool EditDeleteTrip_Action();
    virtual bool FilePrint_Action();
    virtual bool FilePageSetup_Action();
    virtual bool FileExport_Action();
    virtual bool FileNewVehicle_Action();
    virtual bool EditEditVehicle_Action();
    virtual bool EditDeleteVehicle_Action();

    // Takes the document; restores the filter and total mode, fills the
    // vehicle popup (whose selection fills the list).
    virtual void setup(const std::shared_ptr<TarvoDocument>& document);
    virtual void RefreshTripList();
    virtual void DoEditTrip(std::shared_ptr<TRVTrip> trip);
    virtual void ShowBtnPush();
    virtual void DoDeleteSelection();
    virtual std::shared_ptr<TRVVehicle> getSelectedVehicle();
    virtual void RefreshVehicleMenu();

    // Fields (public here so the window's command files and their tests
    // reach them; the program treats mLastPrintSettings as the print
    // commands' own).
    std::shared_ptr<TarvoDocument> mDocument;
    // 0: the vehicle's whole total; 1: the total of the listed trips.
    int32_t CalculationMode = 0;
    std::shared_ptr<platform::PrinterSetup> mLastPrintSettings;

    // A refill that could not read the document (another program holds it)
    // keeps what the window showed instead of emptying it: the popup goes
    // back to the vehicle whose trips are listed, Show stays enabled to try
    // again, and the user is told.
    virtual void DocumentReadFailed();
    // A command that could not read or change the document (another program
    // holds it, or it cannot be read) tells so, naming the document, with
    // what it left undone (`outcome`, "Nothing was exported"); it changes
    // nothing else.
    virtual void DocumentUnavailable(const std::string& outcome);

protected:
    virtual std::shared_ptr<LocationWindow> FindLocationManager();

private:
    std::shared_ptr<platform::MenuItem> menuItem(const std::string& name);
    // The alert for a deletion the document refused.
    void deleteRefused();
    // Press tracking of the total label: a press inside it was seen.
    bool mTotalLabelPressed = false;
    // The vehicle whose trips the list shows (-1: none yet).
    int32_t mListedVehicleId = -1;
    // The popup is being put back on that vehicle: its Change does nothing.
    bool mRestoringVehicle = false;
};
