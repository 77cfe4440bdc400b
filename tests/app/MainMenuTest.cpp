/*
 * Tests the main menu bar. It checks that MainMenu() hands back one shared bar, and that the bar's
 * three menus and their items, in display order, have the expected names, kinds, captions,
 * shortcuts and auto-enable flags. It also checks that Alt with a menu's access letter opens that
 * menu without typing into the focused range field. The table test walks the bar by index and
 * matches each item against one expected row. The keyboard test builds a real document and main
 * window, and TestInput sends the keys and reports which menu is shown.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/MainMenu.h"
#include "app/MainWindow.h"
#include "app/RangeSelectionComboBox.h"
#include "docstore/TarvoDocument.h"
#include "platform/testing/TestInput.h"
#include "support/AppFixture.h"

using platform::MenuItem;

// Two calls that return equal values show there is one bar; building a new bar on each call would
// fail this test.
TEST(MainMenu, IsOneSharedInstance) {
    auto first = MainMenu();
    EXPECT_EQ(MainMenu(), first);
}

TEST(MainMenu, MenusItemsCaptionsShortcutsKindsAndFlags) {
    // One expected menu item. An empty shortcut means the item has none, and only EditDeleteTrip
    // expects autoEnable to be false.
    struct Row {
        const char* name;
        MenuItem::Kind kind;
        const char* caption;
        const char* shortcut;
        bool autoEnable;
    };
    using K = MenuItem::Kind;
    // Each entry pairs a menu name with its items in display order. Separators have the caption
    // "-" but each has its own name, which keeps every name in the bar unique.
    const std::vector<std::pair<const char*, std::vector<Row>>> expected = {
        {"FileMenu",
         {{"FileNewEntry", K::Normal, "New Entry...", "Cmd+N", true},
          {"FileNewLocation", K::Normal, "New Location...", "", true},
          {"FileNewVehicle", K::Normal, "New Vehicle...", "", true},
          {"UntitledSeparator", K::Normal, "-", "", true},
          {"FileClose", K::Normal, "Close", "Cmd+W", true},
          {"UntitledMenu2", K::Normal, "-", "", true},
          {"FileExport", K::Normal, "Export...", "", true},
          {"UntitledSeparator1", K::Normal, "-", "", true},
          {"FilePageSetup", K::Normal, "Page Setup...", "", true},
          {"FilePrint", K::Normal, "Print...", "Cmd+P", true},
          {"UntitledMenu1", K::Normal, "-", "", true},
          {"FileQuit", K::Quit, "Quit", "Cmd+Q", true}}},
        {"EditMenu",
         {{"EditUndo", K::Normal, "&Undo", "Cmd+Z", true},
          {"UntitledMenu0", K::Normal, "-", "", true},
          {"EditCut", K::Normal, "Cu&t", "Cmd+X", true},
          {"EditCopy", K::Normal, "&Copy", "Cmd+C", true},
          {"EditPaste", K::Normal, "&Paste", "Cmd+V", true},
          {"EditClear", K::Normal, "Clear", "", true},
          {"EditSelectAll", K::Normal, "Select All", "Cmd+A", true},
          {"UntitledSeparator0", K::Normal, "-", "", true},
          {"EditDeleteTrip", K::Normal, "Delete Trip...", "", false},
          {"UntitledSeparator3", K::Normal, "-", "", true},
          {"EditEditVehicle", K::Normal, "Edit Vehicle...", "", true},
          {"EditDeleteVehicle", K::Normal, "Delete Vehicle...", "", true},
          {"UntitledSeparator2", K::Normal, "-", "", true},
          {"EditPreferences", K::Prefs, "Preferences...", "Cmd+,", true}}},
        {"HelpMenu",
         {{"AppleAboutTarvo", K::AppleMenu, "About Tarvo...", "", true},
          {"HelpVisitKestova", K::Normal, "Visit Kestova...", "", true},
          {"HelpProvideFeedback", K::Normal, "Provide Feedback...", "", true},
          {"HelpTarvoHelp", K::Normal, "Tarvo Help", "Cmd+?", true}}},
    };
    // The menus' own captions, indexed by the same m as expected.
    const char* captions[] = {"&File", "&Edit", "&Help"};
    auto bar = MainMenu();
    // ASSERT rather than EXPECT, so a bar with a different count stops the test before expected[m]
    // is read past its three entries.
    ASSERT_EQ(bar->Count(), 3);
    for (int m = 0; m < 3; ++m) {
        auto menu = bar->Item(m);
        EXPECT_EQ(menu->Name(), expected[m].first);
        EXPECT_EQ(menu->Text(), captions[m]);
        EXPECT_TRUE(menu->AutoEnable());
        EXPECT_EQ(menu->KeyboardShortcut(), "");
        const auto& rows = expected[m].second;
        // This guards rows[i] in the loop below against an item count that differs from the table.
        ASSERT_EQ(menu->Count(), static_cast<int>(rows.size()));
        for (int i = 0; i < menu->Count(); ++i) {
            auto it = menu->Item(i);
            const Row& row = rows[i];
            EXPECT_EQ(it->Name(), row.name);
            // Streaming the row name labels any failure with the item it concerns.
            EXPECT_EQ(it->ItemKind(), row.kind) << row.name;
            EXPECT_EQ(it->Text(), row.caption) << row.name;
            EXPECT_EQ(it->KeyboardShortcut(), row.shortcut) << row.name;
            EXPECT_EQ(it->AutoEnable(), row.autoEnable) << row.name;
            // What the menu shows: the caption without its access-key
            // marker; a separator is a bare line.
            std::string shown = row.caption;
            // The erase-remove step drops every '&', so "Cu&t" is expected to show as "Cut" and
            // "&Undo" as "Undo".
            shown.erase(std::remove(shown.begin(), shown.end(), '&'), shown.end());
            EXPECT_EQ(it->ShownText(), it->IsSeparator() ? "" : shown) << row.name;
            // Every name occurs once in the whole bar.
            EXPECT_EQ(bar->FindItem(row.name), it);
        }
    }
}

// Each menu opens from the keyboard by its access key, as the keyboard
// sends it (Alt with the letter, which also types that letter): the menu
// opens and the range field, which has the focus, keeps its text.
class MainMenuKeys : public testsupport::AppFixture {};

// The documents folder is pointed at a test folder before the document is made.
TEST_F(MainMenuKeys, AltWithAMenusLetterOpensItAndTypesNothing) {
    documentsFolder.use(testsupport::TestFolder());
    auto document = std::make_shared<TarvoDocument>();
    ASSERT_TRUE(document->checkOrUpdateVersion());
    auto w = platform::Window::make<MainWindow>();
    w->setup(document);
    w->Show();
    // Each pair holds the key as sent and the caption, with its '&', of the menu expected to open.
    for (const auto& [key, menu] : std::vector<std::pair<std::string, std::string>>{
             {"Alt+F", "&File"}, {"Alt+E", "&Edit"}, {"Alt+H", "&Help"}}) {
        SCOPED_TRACE(key);
        // Focus is set again on every pass, so each key is sent with the range field focused.
        w->EditRange->SetFocus();
        const std::string before = w->EditRange->Text();
        platform::TestInput::SystemKey(*w, key);
        EXPECT_EQ(platform::TestInput::ShownMenu(), menu);
        // Menus are closed before the text is compared, so the next pass starts with no menu open.
        platform::TestInput::CloseMenus();
        EXPECT_EQ(w->EditRange->Text(), before);
    }
    // The same keys without Alt type into the field: the key reached it.
    w->EditRange->SetFocus();
    // The field gets a known text so that any typing can be seen. "H" is the Help menu's letter
    // sent without Alt, so it must open no menu and must reach the field.
    w->EditRange->Text("This Year");
    platform::TestInput::SystemKey(*w, "H");
    EXPECT_EQ(platform::TestInput::ShownMenu(), "");
    EXPECT_NE(w->EditRange->Text(), "This Year");
    w->Close();
}
