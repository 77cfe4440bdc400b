/*
 * Tests menu bars: each test builds a fresh bar of named items, gives it to a registered TestApp,
 * and checks lookup by name, enabling, how a command goes to the front window before the
 * application, Ctrl shortcuts for Cmd items, and the text-editing items on a focused field.
 * Enabling passes call the window's and the application's Event_EnableMenuItems, which log their
 * calls so tests can check them. TearDown closes every window and then unregisters the app, so no
 * test leaves state for the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Beep.h"
#include "platform/ComboBox.h"
#include "platform/MenuBar.h"
#include "platform/testing/ModalSeam.h"
#include "platform/testing/TestInput.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "platform/testing/DesktopSeam.h"
#include "support/WindowTeardown.h"

using namespace platform;

namespace {

// Sets name, text, shortcut and auto-enable on one new item. Passing false for autoEnable keeps
// the item disabled even when a handler serves it, until an Event_EnableMenuItems enables it, as
// FileDelete shows.
std::shared_ptr<MenuItem> item(const std::string& name, const std::string& text,
                               const std::string& shortcut = "", bool autoEnable = true) {
    auto i = std::make_shared<MenuItem>(text);
    i->Name(name);
    i->KeyboardShortcut(shortcut);
    i->AutoEnable(autoEnable);
    return i;
}

// File gets 7 children (New, Close, a separator, Delete, Orphan, Help, Quit), the count
// TreeLookupByName checks. FileOrphan has a shortcut but no handler, so it stays disabled and its
// shortcut beeps. HelpHelp sits under File despite its name. FileQuit is a QuitMenuItem, whose
// kind is Quit and which is enabled without any handler.
std::shared_ptr<MenuBar> makeBar() {
    auto bar = std::make_shared<MenuBar>();
    auto file = item("FileMenu", "&File");
    bar->Append(file);
    auto edit = item("EditMenu", "&Edit");
    bar->Append(edit);
    edit->Append(item("EditUndo", "&Undo", "Cmd+Z"));
    edit->Append(item("EditCut", "Cu&t", "Cmd+X"));
    edit->Append(item("EditCopy", "&Copy", "Cmd+C"));
    edit->Append(item("EditPaste", "&Paste", "Cmd+V"));
    edit->Append(item("EditClear", "Clear"));
    edit->Append(item("EditSelectAll", "Select All", "Cmd+A"));
    file->Append(item("FileNew", "New...", "Cmd+N"));
    file->Append(item("FileClose", "Close", "Cmd+W"));
    file->Append(item("Sep", "-"));
    file->Append(item("FileDelete", "Delete...", "", false));
    file->Append(item("FileOrphan", "Nobody serves this", "Cmd+Shift+K"));
    file->Append(item("HelpHelp", "Help", "Cmd+?"));
    auto quit = std::make_shared<QuitMenuItem>("Quit");
    quit->Name("FileQuit");
    quit->KeyboardShortcut("Cmd+Q");
    file->Append(quit);
    return bar;
}

// Logs each enabling pass. enableDelete lets a test enable FileDelete, which has auto-enable off,
// from the application's own handler.
class TestApp : public Application {
public:
    std::vector<std::string> log;
    bool enableDelete = false;
    void Event_EnableMenuItems() override {
        log.push_back("app enable");
        if (enableDelete) MenuBar()->FindItem("FileDelete")->Enable();
    }
};

// Serves FileNew through a handler whose return says whether the window took the command; with
// takeNew false it declines and the command goes on to the application.
class DocWindow : public Window {
public:
    std::vector<std::string> log;
    bool takeNew = true;
    void Layout() override {
        Title("Doc");
        Size(300, 200);
    }
    void CreateControls() override {
        AddMenuHandler("FileNew", [this] {
            log.push_back("window new");
            return takeNew;
        });
    }
    void Event_EnableMenuItems() override { log.push_back("window enable"); }
};

class SheetWindow : public Window {
    void Layout() override {
        Visible(false);
        Frame(8);
    }
};

// Each test gets its own app and bar. SetUp hands the bar to the app before registering it.
class MenuTest : public ::testing::Test {
protected:
    std::shared_ptr<TestApp> app = std::make_shared<TestApp>();
    std::shared_ptr<MenuBar> bar = makeBar();
    void SetUp() override {
        app->MenuBar(bar);
        Application::Register(app);
    }
    void TearDown() override {
        testsupport::CloseAllWindows();
        Application::Register(nullptr);
    }
    // A text control in the window at the given top.
    template <class C>
    static std::shared_ptr<C> place(Window& w, const std::string& name, int top) {
        // Every control is placed 10 from the left, 200 wide and 22 high, so the tops 10 and 40
        // used below keep two controls from overlapping.
        auto control = std::make_shared<C>();
        w.AddControl(control, name);
        control->SetBounds(10, top, 200, 22);
        return control;
    }
};

}  // namespace

TEST_F(MenuTest, TreeLookupByName) {
    EXPECT_EQ(bar->Count(), 2);
    EXPECT_EQ(bar->Child("FileMenu")->Count(), 7);
    EXPECT_EQ(bar->Child("FileNew"), nullptr);  // not a direct child
    // FindItem searches the whole tree, unlike Child, which sees only direct children.
    auto found = bar->FindItem("FileQuit");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->ItemKind(), MenuItem::Kind::Quit);
    EXPECT_EQ(found->Parent(), bar->Child("FileMenu").get());
    EXPECT_EQ(bar->FindItem("Nope"), nullptr);
    EXPECT_TRUE(bar->FindItem("Sep")->IsSeparator());
    EXPECT_EQ(bar->FindItem("FileMenu")->Text(), "&File");

    // An item kept after its menu is gone (the one chosen from a contextual
    // menu built for one PopUp) has no parent, not a dangling one.
    std::shared_ptr<MenuItem> chosen;
    {
        // The menu lives only in this block, while chosen is held outside it, so the check after
        // the block sees the parent gone.
        auto menu = item("Context", "");
        chosen = item("ContextCopy", "Copy");
        menu->Append(chosen);
        EXPECT_EQ(chosen->Parent(), menu.get());
    }
    EXPECT_EQ(chosen->Parent(), nullptr);
}

TEST_F(MenuTest, EnablingFollowsHandlersThenEnableMenuItemsEvents) {
    auto w = Window::make<DocWindow>();
    w->MenuBar(bar);
    // FileDelete now has an application handler, yet its auto-enable is off, so the handler alone
    // does not enable it.
    app->AddMenuHandler("FileDelete", [] { return true; });
    // One pass sets every item's state and calls the window's and the application's
    // Event_EnableMenuItems once each.
    bar->UpdateEnabling(w.get());
    EXPECT_TRUE(bar->FindItem("FileNew")->Enabled());       // window handler
    EXPECT_TRUE(bar->FindItem("FileClose")->Enabled());     // closes the front window
    EXPECT_TRUE(bar->FindItem("FileQuit")->Enabled());      // framework's
    EXPECT_FALSE(bar->FindItem("FileOrphan")->Enabled());   // nobody serves it
    EXPECT_FALSE(bar->FindItem("FileDelete")->Enabled());   // auto-enable off
    EXPECT_EQ(w->log, std::vector<std::string>{"window enable"});
    EXPECT_EQ(app->log, std::vector<std::string>{"app enable"});

    app->enableDelete = true;
    bar->UpdateEnabling(w.get());
    EXPECT_TRUE(bar->FindItem("FileDelete")->Enabled());
    app->enableDelete = false;
    // State is worked out again on each pass rather than kept: with enableDelete back to false the
    // item is disabled again.
    bar->UpdateEnabling(w.get());
    EXPECT_FALSE(bar->FindItem("FileDelete")->Enabled());
}

TEST_F(MenuTest, CommandGoesToFrontWindowThenApplication) {
    // The window is given no menu bar here, yet it still gets the command as the front window.
    auto w = Window::make<DocWindow>();
    int appRuns = 0;
    app->AddMenuHandler("FileNew", [&] {
        ++appRuns;
        return true;
    });
    // The window's handler returns true, so the application's handler for the same name does not
    // run.
    bar->FindItem("FileNew")->Invoke();
    EXPECT_EQ(w->log.back(), "window new");
    EXPECT_EQ(appRuns, 0);
    w->takeNew = false;  // the window declines: the application gets it
    bar->FindItem("FileNew")->Invoke();
    EXPECT_EQ(appRuns, 1);
}

TEST_F(MenuTest, ShortcutsRunEnablingFirstAndBeepWhenDisabled) {
    auto w = Window::make<DocWindow>();
    w->MenuBar(bar);
    // Resetting makes the counts below start from zero.
    ResetBeepCount();
    // A shortcut runs an enabling pass before the command, which is why "window enable" is logged
    // before "window new".
    TestInput::Shortcut(*w, "Ctrl+N");
    EXPECT_EQ(w->log, (std::vector<std::string>{"window enable", "window new"}));
    TestInput::Shortcut(*w, "Ctrl+Shift+K");  // disabled item
    EXPECT_EQ(BeepCount(), 1);
    TestInput::Shortcut(*w, "Ctrl+Shift+?");  // "Cmd+?" typed with Shift
    EXPECT_EQ(BeepCount(), 2);                // found, but nobody serves it
    TestInput::Shortcut(*w, "Ctrl+J");        // no such shortcut: nothing
    EXPECT_EQ(BeepCount(), 2);
    TestInput::Shortcut(*w, "Ctrl+Q");
    EXPECT_TRUE(Application::QuitRequested());
}

TEST_F(MenuTest, ShiftMakesAnotherShortcutExceptForShiftedCharacters) {
    auto w = Window::make<DocWindow>();
    w->MenuBar(bar);
    int helps = 0;
    app->AddMenuHandler("HelpHelp", [&] {
        ++helps;
        return true;
    });
    // Each of these is a shortcut of its own, which no item has: nothing runs.
    for (const char* keys : {"Ctrl+Shift+N", "Ctrl+Shift+W", "Ctrl+Shift+Q", "Ctrl+Shift+Z"}) {
        TestInput::Shortcut(*w, keys);
        EXPECT_TRUE(w->log.empty()) << keys;
        EXPECT_FALSE(w->IsClosed()) << keys;
        EXPECT_FALSE(Application::QuitRequested()) << keys;
    }
    // Without Shift they fire.
    TestInput::Shortcut(*w, "Ctrl+N");
    EXPECT_EQ(w->log.back(), "window new");
    // "Cmd+?" is typed with Shift, and also found without it.
    TestInput::Shortcut(*w, "Ctrl+Shift+?");
    TestInput::Shortcut(*w, "Ctrl+?");
    EXPECT_EQ(helps, 2);
    // Kept last, since closing the window would end the shortcuts sent to it.
    TestInput::Shortcut(*w, "Ctrl+W");
    EXPECT_TRUE(w->IsClosed());
}

TEST_F(MenuTest, UndoAndBothRedoKeysInTextFieldsAndComboBoxes) {
    auto w = Window::make<DocWindow>();
    w->MenuBar(bar);
    auto field = place<TextField>(*w, "Field", 10);
    auto combo = place<ComboBox>(*w, "Combo", 40);
    // text reads the control's text, so the same steps serve a TextField and a ComboBox; an ASSERT
    // failing inside only returns from this lambda.
    const auto typeThenUndoRedo = [&](Control& control, auto text) {
        control.SetFocus();
        // Events are run so the focus change takes effect before keys are typed.
        Application::DoEvents();
        TestInput::Key(control, "a");
        TestInput::Key(control, "b");
        ASSERT_EQ(text(), "ab");
        // Each redo key is tried after its own undo, so the text goes from "ab" to "" and back
        // twice for each control.
        for (const char* redo : {"Ctrl+Shift+Z", "Ctrl+Y"}) {
            TestInput::Shortcut(*w, "Ctrl+Z");
            EXPECT_EQ(text(), "") << redo;
            TestInput::Shortcut(*w, redo);
            EXPECT_EQ(text(), "ab") << redo;
        }
    };
    typeThenUndoRedo(*field, [&] { return field->Text(); });
    typeThenUndoRedo(*combo, [&] { return combo->Text(); });
    // None of the undo or redo shortcuts reached an item that closes the window.
    EXPECT_FALSE(w->IsClosed());
}

TEST_F(MenuTest, CtrlWClosesTheFrontWindowSheetsIncluded) {
    auto w = Window::make<DocWindow>();
    w->MenuBar(bar);
    // The pushed action runs with the sheet while ShowModalWithin shows it, typing Ctrl+W into the
    // sheet.
    ModalSeam::Push([](Window& sheet) { TestInput::Shortcut(sheet, "Ctrl+W"); });
    auto sheet = Window::make<SheetWindow>();
    sheet->ShowModalWithin(w);
    EXPECT_TRUE(sheet->IsClosed());
    // Ctrl+W in the sheet closes only the sheet, not the window it was shown within.
    EXPECT_FALSE(w->IsClosed());
    TestInput::Shortcut(*w, "Ctrl+W");
    EXPECT_TRUE(w->IsClosed());
}

TEST_F(MenuTest, WindowShowsItsMenuBarAboveTheContent) {
    auto w = Window::make<DocWindow>();
    w->Size(300, 200);
    w->MenuBar(bar);
    Application::DoEvents();
    // The size given before the bar was set is still the window's Width and Height after events
    // run.
    EXPECT_EQ(w->MenuBar(), bar);
    EXPECT_EQ(w->Width(), 300);
    EXPECT_EQ(w->Height(), 200);
}

TEST_F(MenuTest, TextEditingItemsServeTheFocusedTextField) {
    auto w = Window::make<DocWindow>();
    w->MenuBar(bar);
    auto field = place<TextField>(*w, "Field", 10);
    field->Text("hello");
    bar->UpdateEnabling(w.get());
    EXPECT_FALSE(bar->FindItem("EditSelectAll")->Enabled());  // no text field has the focus
    field->SetFocus();
    Application::DoEvents();
    bar->UpdateEnabling(w.get());
    EXPECT_TRUE(bar->FindItem("EditSelectAll")->Enabled());
    EXPECT_FALSE(bar->FindItem("EditCopy")->Enabled());  // nothing selected yet
    // With the field focused, Ctrl+A runs EditSelectAll on it, which selects all of "hello".
    TestInput::Shortcut(*w, "Ctrl+A");
    EXPECT_EQ(field->SelText(), "hello");
    bar->UpdateEnabling(w.get());
    EXPECT_TRUE(bar->FindItem("EditCut")->Enabled());
    // With all the text selected, Clear through the menu empties the field.
    bar->FindItem("EditClear")->Invoke();
    EXPECT_EQ(field->Text(), "");
    // The undo reaches the Clear made through the menu, not only typed keys.
    TestInput::Shortcut(*w, "Ctrl+Z");
    EXPECT_EQ(field->Text(), "hello");
}

TEST_F(MenuTest, TextEditingItemsServeAComboBoxField) {
    auto w = Window::make<DocWindow>();
    w->MenuBar(bar);
    auto combo = place<ComboBox>(*w, "Combo", 10);
    combo->Text("This Year");
    combo->SetFocus();
    Application::DoEvents();
    bar->UpdateEnabling(w.get());
    EXPECT_TRUE(bar->FindItem("EditSelectAll")->Enabled());
    // Counted first, so that any beep from the shortcuts below shows in the last check.
    const int beeps = BeepCount();
    TestInput::Shortcut(*w, "Ctrl+A");
    EXPECT_EQ(combo->SelText(), "This Year");
    TestInput::Shortcut(*w, "Ctrl+X");
    EXPECT_EQ(combo->Text(), "");
    // Paste brings back the text Ctrl+X cut, so Cut and Paste share one clipboard.
    TestInput::Shortcut(*w, "Ctrl+V");
    EXPECT_EQ(combo->Text(), "This Year");
    EXPECT_EQ(BeepCount(), beeps);
}
