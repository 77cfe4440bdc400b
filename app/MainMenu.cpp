/*
 * Builds the application's single menu bar from tables of rows. Each of Untitled1, Untitled2 and
 * Untitled3 hands a menu name, caption and row list to buildMenu, which appends the top menu and
 * then its items. MainMenu() creates the bar on first call and keeps it in gMainMenu, so every
 * caller shares one bar until ReleaseMainMenu drops it. Items carry names only: handlers are bound
 * elsewhere by those names, so renaming a row detaches its command.
 */
#include "app/MainMenu.h"

#include <string>

namespace {

// A call to MainMenu after ReleaseMainMenu builds a fresh bar.
std::shared_ptr<class MainMenu> gMainMenu;

struct ItemRow {
    enum Kind { Normal, Apple, Prefs, Quit };
    const char* name;
    Kind kind;
    const char* caption;
    const char* shortcut;  // nullptr: a separator, whose shortcut is never set
    bool autoEnable;
};

// MainWindow's AppleAboutTarvo, EditPreferences and FileQuit accessors cast to these subclasses,
// so changing such a row's kind makes that accessor return nullptr.
std::shared_ptr<platform::MenuItem> newItem(ItemRow::Kind kind) {
    switch (kind) {
        case ItemRow::Apple: return std::make_shared<platform::AppleMenuItem>();
        case ItemRow::Prefs: return std::make_shared<platform::PrefsMenuItem>();
        case ItemRow::Quit: return std::make_shared<platform::QuitMenuItem>();
        case ItemRow::Normal: break;
    }
    return std::make_shared<platform::MenuItem>();
}

void buildMenu(platform::MenuBar& bar, const char* menuName, const char* caption,
               const std::initializer_list<ItemRow>& items) {
    auto menu = std::make_shared<platform::MenuItem>();
    menu->Name(menuName);
    menu->AutoEnable(true);
    menu->Text(caption);
    // Top menus get an explicit empty shortcut.
    menu->KeyboardShortcut("");
    bar.Append(menu);
    for (const ItemRow& row : items) {
        auto item = newItem(row.kind);
        item->Name(row.name);
        item->AutoEnable(row.autoEnable);
        item->Text(row.caption);
        // A row with "" still sets an empty shortcut; only separator rows skip the call.
        if (row.shortcut) item->KeyboardShortcut(row.shortcut);
        // The menu is looked up by name for each item, so menuName is what ties the items to the
        // menu appended above.
        bar.Child(menuName)->Append(item);
    }
}

}  // namespace

// Each buildMenu appends, so this order is the order of the menus on the bar.
void MainMenu::Constructor() {
    Untitled1();
    Untitled2();
    Untitled3();
}

void MainMenu::Untitled1() {
    // A caption of "-" with a nullptr shortcut makes a separator, for example UntitledSeparator
    // between New Vehicle and Close.
    buildMenu(*this, "FileMenu", "&File",
              {
                  {"FileNewEntry", ItemRow::Normal, "New Entry...", "Cmd+N", true},
                  {"FileNewLocation", ItemRow::Normal, "New Location...", "", true},
                  {"FileNewVehicle", ItemRow::Normal, "New Vehicle...", "", true},
                  {"UntitledSeparator", ItemRow::Normal, "-", nullptr, true},
                  {"FileClose", ItemRow::Normal, "Close", "Cmd+W", true},
                  {"UntitledMenu2", ItemRow::Normal, "-", nullptr, true},
                  {"FileExport", ItemRow::Normal, "Export...", "", true},
                  {"UntitledSeparator1", ItemRow::Normal, "-", nullptr, true},
                  {"FilePageSetup", ItemRow::Normal, "Page Setup...", "", true},
                  {"FilePrint", ItemRow::Normal, "Print...", "Cmd+P", true},
                  {"UntitledMenu1", ItemRow::Normal, "-", nullptr, true},
                  {"FileQuit", ItemRow::Quit, "Quit", "Cmd+Q", true},
              });
}

void MainMenu::Untitled2() {
    // EditDeleteTrip is the only row in the three menus whose autoEnable is false.
    buildMenu(*this, "EditMenu", "&Edit",
              {
                  {"EditUndo", ItemRow::Normal, "&Undo", "Cmd+Z", true},
                  {"UntitledMenu0", ItemRow::Normal, "-", nullptr, true},
                  {"EditCut", ItemRow::Normal, "Cu&t", "Cmd+X", true},
                  {"EditCopy", ItemRow::Normal, "&Copy", "Cmd+C", true},
                  {"EditPaste", ItemRow::Normal, "&Paste", "Cmd+V", true},
                  {"EditClear", ItemRow::Normal, "Clear", "", true},
                  {"EditSelectAll", ItemRow::Normal, "Select All", "Cmd+A", true},
                  {"UntitledSeparator0", ItemRow::Normal, "-", nullptr, true},
                  {"EditDeleteTrip", ItemRow::Normal, "Delete Trip...", "", false},
                  {"UntitledSeparator3", ItemRow::Normal, "-", nullptr, true},
                  {"EditEditVehicle", ItemRow::Normal, "Edit Vehicle...", "", true},
                  {"EditDeleteVehicle", ItemRow::Normal, "Delete Vehicle...", "", true},
                  {"UntitledSeparator2", ItemRow::Normal, "-", nullptr, true},
                  {"EditPreferences", ItemRow::Prefs, "Preferences...", "Cmd+,", true},
              });
}

void MainMenu::Untitled3() {
    buildMenu(*this, "HelpMenu", "&Help",
              {
                  {"AppleAboutTarvo", ItemRow::Apple, "About Tarvo...", "", true},
                  {"HelpVisitKestova", ItemRow::Normal, "Visit Kestova...", "", true},
                  {"HelpProvideFeedback", ItemRow::Normal, "Provide Feedback...", "", true},
                  {"HelpTarvoHelp", ItemRow::Normal, "Tarvo Help", "Cmd+?", true},
              });
}

std::shared_ptr<class MainMenu> MainMenu() {
    // make_shared alone gives an empty bar; Constructor fills it, and only on this first creation.
    if (!gMainMenu) {
        gMainMenu = std::make_shared<class MainMenu>();
        gMainMenu->Constructor();
    }
    return gMainMenu;
}

// Only this module's reference is dropped; holders of earlier shared pointers keep the bar alive.
void ReleaseMainMenu() { gMainMenu.reset(); }
