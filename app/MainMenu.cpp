#include "app/MainMenu.h"

#include <string>

namespace {

std::shared_ptr<class MainMenu> gMainMenu;

struct ItemSpec {
    enum Kind { Normal, Apple, Prefs, Quit };
    const char* name;
    Kind kind;
    const char* caption;
    const char* shortcut;  // nullptr: a separator, whose shortcut is never set
    bool autoEnable;
};

std::shared_ptr<platform::MenuItem> newItem(ItemSpec::Kind kind) {
    switch (kind) {
        case ItemSpec::Apple: return std::make_shared<platform::AppleMenuItem>();
        case ItemSpec::Prefs: return std::make_shared<platform::PrefsMenuItem>();
        case ItemSpec::Quit: return std::make_shared<platform::QuitMenuItem>();
        case ItemSpec::Normal: break;
    }
    return std::make_shared<platform::MenuItem>();
}

void buildMenu(platform::MenuBar& bar, const char* menuName, const char* caption,
               const std::initializer_list<ItemSpec>& items) {
    auto menu = std::make_shared<platform::MenuItem>();
    menu->Name(menuName);
    menu->AutoEnable(true);
    menu->Text(caption);
    menu->KeyboardShortcut("");
    bar.Append(menu);
    for (const ItemSpec& spec : items) {
        auto item = newItem(spec.kind);
        item->Name(spec.name);
        item->AutoEnable(spec.autoEnable);
        item->Text(spec.caption);
        if (spec.shortcut) item->KeyboardShortcut(spec.shortcut);
        bar.Child(menuName)->Append(item);
    }
}

}  // namespace

void MainMenu::Constructor() {
    Untitled1();
    Untitled2();
    Untitled3();
}

void MainMenu::Untitled1() {
    buildMenu(*this, "FileMenu", "&File",
              {
                  {"FileNewEntry", ItemSpec::Normal, "New Entry...", "Cmd+N", true},
                  {"FileNewLocation", ItemSpec::Normal, "New Location...", "", true},
                  {"FileNewVehicle", ItemSpec::Normal, "New Vehicle...", "", true},
                  {"UntitledSeparator", ItemSpec::Normal, "-", nullptr, true},
                  {"FileClose", ItemSpec::Normal, "Close", "Cmd+W", true},
                  {"UntitledMenu2", ItemSpec::Normal, "-", nullptr, true},
                  {"FileExport", ItemSpec::Normal, "Export...", "", true},
                  {"UntitledSeparator1", ItemSpec::Normal, "-", nullptr, true},
                  {"FilePageSetup", ItemSpec::Normal, "Page Setup...", "", true},
                  {"FilePrint", ItemSpec::Normal, "Print...", "Cmd+P", true},
                  {"UntitledMenu1", ItemSpec::Normal, "-", nullptr, true},
                  {"FileQuit", ItemSpec::Quit, "Quit", "Cmd+Q", true},
              });
}

void MainMenu::Untitled2() {
    buildMenu(*this, "EditMenu", "&Edit",
              {
                  {"EditUndo", ItemSpec::Normal, "&Undo", "Cmd+Z", true},
                  {"UntitledMenu0", ItemSpec::Normal, "-", nullptr, true},
                  {"EditCut", ItemSpec::Normal, "Cu&t", "Cmd+X", true},
                  {"EditCopy", ItemSpec::Normal, "&Copy", "Cmd+C", true},
                  {"EditPaste", ItemSpec::Normal, "&Paste", "Cmd+V", true},
                  {"EditClear", ItemSpec::Normal, "Clear", "", true},
                  {"EditSelectAll", ItemSpec::Normal, "Select All", "Cmd+A", true},
                  {"UntitledSeparator0", ItemSpec::Normal, "-", nullptr, true},
                  {"EditDeleteTrip", ItemSpec::Normal, "Delete Trip...", "", false},
                  {"UntitledSeparator3", ItemSpec::Normal, "-", nullptr, true},
                  {"EditEditVehicle", ItemSpec::Normal, "Edit Vehicle...", "", true},
                  {"EditDeleteVehicle", ItemSpec::Normal, "Delete Vehicle...", "", true},
                  {"UntitledSeparator2", ItemSpec::Normal, "-", nullptr, true},
                  {"EditPreferences", ItemSpec::Prefs, "Preferences...", "Cmd+,", true},
              });
}

void MainMenu::Untitled3() {
    buildMenu(*this, "HelpMenu", "Help",
              {
                  {"AppleAboutTarvo", ItemSpec::Apple, "About Tarvo...", "", true},
                  {"HelpVisitKestova", ItemSpec::Normal, "Visit Kestova...", "", true},
                  {"HelpProvideFeedback", ItemSpec::Normal, "Provide Feedback...", "", true},
                  {"HelpTarvoHelp", ItemSpec::Normal, "Tarvo Help", "Cmd+?", true},
              });
}

std::shared_ptr<class MainMenu> MainMenu() {
    if (!gMainMenu) {
        gMainMenu = std::make_shared<class MainMenu>();
        gMainMenu->Constructor();
    }
    return gMainMenu;
}

void ReleaseMainMenu() { gMainMenu.reset(); }
