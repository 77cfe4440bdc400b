#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/GroupBox.h"
#include "platform/MenuBar.h"
#include "platform/MenuItem.h"
#include "platform/PushButton.h"
#include "platform/Text.h"
#include "platform/Separator.h"
#include "platform/testing/ClockSeam.h"
#include "platform/testing/DesktopSeam.h"
#include "platform/testing/TestInput.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "support/WindowTeardown.h"

using namespace platform;

namespace {

class FieldsWindow : public Window {
public:
    std::shared_ptr<TextField> Masked, Plain;
    std::shared_ptr<PushButton> OkBtn, CancelBtn, OtherBtn;
    std::shared_ptr<GroupBox> Panel;
    std::vector<std::string> log;
    bool withCancel = true;
    std::string consume;  // keys the plain field's KeyDown consumes

    void Layout() override {
        Title("Fields");
        Size(400, 200);
        Resizable(false);
    }
    void CreateControls() override {
        Panel = std::make_shared<GroupBox>();
        AddControl(Panel, "Panel");
        Panel->SetBounds(5, 5, 390, 80);
        Masked = std::make_shared<TextField>();
        AddControl(Masked, "Masked");
        Masked->SetBounds(10, 10, 100, 22);
        Masked->Mask("9999999999");
        Plain = std::make_shared<TextField>();
        AddControl(Plain, "Plain");
        Plain->SetBounds(120, 10, 100, 22);
        OkBtn = std::make_shared<PushButton>();
        AddControl(OkBtn, "OkBtn");
        OkBtn->SetBounds(300, 160, 80, 20);
        OkBtn->Caption("OK");
        OkBtn->Default(true);
        CancelBtn = std::make_shared<PushButton>();
        AddControl(CancelBtn, "CancelBtn");
        CancelBtn->SetBounds(200, 160, 80, 20);
        CancelBtn->Caption("Cancel");
        OtherBtn = std::make_shared<PushButton>();
        AddControl(OtherBtn, "OtherBtn");
        OtherBtn->SetBounds(10, 160, 80, 20);
        OtherBtn->Caption("Map & Go");
        Panel->Append(Masked);
        Panel->Append(OkBtn);

        Masked->TextChange = [this] { log.push_back("Masked_TextChange:" + Masked->Text()); };
        Masked->LostFocus = [this] { log.push_back("Masked_LostFocus"); };
        Plain->KeyDown = [this](const std::string& key) { return consume.find(key) != std::string::npos; };
        OkBtn->Action = [this] { log.push_back("OK"); };
        CancelBtn->Action = [this] { log.push_back("Cancel"); };
        OtherBtn->Action = [this] { log.push_back("Other"); };
    }
};

class EditorControls : public ::testing::Test {
protected:
    std::shared_ptr<FieldsWindow> w;
    void SetUp() override { w = Window::make<FieldsWindow>(); }
    void TearDown() override {
        testsupport::CloseAllWindows();
    }
    // Types each character (a whole UTF-8 sequence) as a key press.
    void type(Control& c, const std::string& text) {
        for (size_t i = 0; i < text.size();) {
            size_t next = i + 1;
            while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
            TestInput::Key(c, text.substr(i, next - i));
            i = next;
        }
    }
};

TEST_F(EditorControls, MaskLimitsTypingButNotTheProgram) {
    w->Masked->SetFocus();
    type(*w->Masked, "12a3-4");
    EXPECT_EQ(w->Masked->Text(), "1234");
    type(*w->Masked, "5678901");
    EXPECT_EQ(w->Masked->Text(), "1234567890");  // ten positions, no more

    // What the program sets stands, and the user may only shorten it.
    w->Masked->Text("-10");
    EXPECT_EQ(w->Masked->Text(), "-10");
    TestInput::Key(*w->Masked, std::string(1, '\x04'));  // End
    type(*w->Masked, "5");
    EXPECT_EQ(w->Masked->Text(), "-10");
    TestInput::Key(*w->Masked, std::string(1, '\x08'));
    EXPECT_EQ(w->Masked->Text(), "-1");
    // Shortening it in the middle works too.
    w->Masked->Text("-105");
    for (char key : {'\x04', '\x1C', '\x1C', '\x08'})  // End, Left, Left, Backspace: the 1 goes
        TestInput::Key(*w->Masked, std::string(1, key));
    EXPECT_EQ(w->Masked->Text(), "-05");
    w->Masked->Text("-1");
    // Typing over it is typing: what the mask refuses stays out.
    w->Masked->SelectAll();
    type(*w->Masked, "x");
    EXPECT_EQ(w->Masked->Text(), "-1");
    type(*w->Masked, "7");
    EXPECT_EQ(w->Masked->Text(), "7");
    // A digit position takes 0-9 only: other scripts' digits read as no number.
    TestInput::Key(*w->Masked, "\xEF\xBC\x93");  // fullwidth three
    TestInput::Key(*w->Masked, "\xD9\xA3");      // Arabic-Indic three
    EXPECT_EQ(w->Masked->Text(), "7");

    w->Plain->Text("anything-at-all 12345678901");
    EXPECT_EQ(w->Plain->Text(), "anything-at-all 12345678901");
}

// A digit position of a mask takes exactly the digits that numbers are read
// with, in the user's locale: the ASCII digits and the locale's own (beyond
// the first plane too, one position each), each read as its value; any
// other script's digits are refused, with a beep, and would read as no
// number. Each row: a locale and the first digit of each script tried.
TEST_F(EditorControls, AMaskDigitIsExactlyADigitThatNumbersAreReadWith) {
    struct Script {
        const char* name;
        char32_t zero;
    };
    const Script scripts[] = {{"ASCII", U'0'},          {"Arabic-Indic", U'\u0660'}, {"Persian", U'\u06F0'},
                              {"Devanagari", U'\u0966'}, {"Chakma", U'\U00011136'},  {"Adlam", U'\U0001E950'},
                              {"fullwidth", U'\uFF10'},  {"Thai", U'\u0E50'}};
    const struct {
        const char* locale;
        const char* ownDigits;  // besides ASCII; nullptr: ASCII only
    } locales[] = {{"ar_EG", "Arabic-Indic"}, {"fa_IR", "Persian"}, {"mr_IN", "Devanagari"}, {"ccp_BD", "Chakma"},
                   {"ff_Adlm_GN", "Adlam"},    {"en_US", nullptr},   {"th_TH", nullptr},      {"ja_JP", nullptr}};
    const auto utf8 = [](char32_t c) {
        std::string out;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += {char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))};
        } else if (c < 0x10000) {
            out += {char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))};
        } else {
            out += {char(0xF0 | (c >> 18)), char(0x80 | ((c >> 12) & 0x3F)), char(0x80 | ((c >> 6) & 0x3F)),
                    char(0x80 | (c & 0x3F))};
        }
        return out;
    };
    w->Masked->SetFocus();
    for (const auto& l : locales) {
        ClockSeam::SetLocaleName(l.locale);
        for (const Script& script : scripts) {
            const bool taken = std::string(script.name) == "ASCII" || (l.ownDigits && script.name == std::string(l.ownDigits));
            std::string all;
            for (char32_t d = 0; d < 10; ++d) all += utf8(script.zero + d);
            SCOPED_TRACE(std::string(l.locale) + ", " + script.name + " digits " + all);
            w->Masked->Text("");
            ResetBeepCount();
            type(*w->Masked, all);
            // Read whole as a number exactly when the mask takes them all.
            double value = -1;
            EXPECT_EQ(ParseNumber(all, value), taken);
            if (taken) {
                EXPECT_EQ(w->Masked->Text(), all);
                EXPECT_EQ(value, 123456789.0);
                EXPECT_EQ(BeepCount(), 0);
                // Ten positions, one for each character: an eleventh is
                // refused aloud.
                type(*w->Masked, utf8(script.zero + 1));
                EXPECT_EQ(w->Masked->Text(), all);
                EXPECT_EQ(BeepCount(), 1);
            } else {
                EXPECT_EQ(w->Masked->Text(), "");
                EXPECT_EQ(BeepCount(), 10);  // not dropped silently
            }
        }
    }
    ClockSeam::SetLocaleName("");
}

// Undo and redo go back and forth through the field's own texts, by the
// field's keys or by the Edit menu's items, and the mask holds throughout:
// with a text the program set, and the mask could not type, back in the
// field, what the mask refuses is still refused aloud, by keys and paste.
TEST_F(EditorControls, TheMaskHoldsThroughUndoAndRedo) {
    // An Edit menu as the program's: Undo on Ctrl+Z (Redo is Ctrl+Shift+Z).
    auto bar = std::make_shared<MenuBar>();
    auto edit = std::make_shared<MenuItem>("&Edit");
    edit->Name("EditMenu");
    bar->Append(edit);
    for (const char* name : {"EditUndo", "EditPaste"}) {
        auto item = std::make_shared<MenuItem>(name);
        item->Name(name);
        item->KeyboardShortcut(name == std::string("EditUndo") ? "Cmd+Z" : "Cmd+V");
        edit->Append(item);
    }
    // "x-1" on the clipboard, copied from the plain field.
    w->Plain->Text("x-1");
    w->Plain->SetFocus();
    w->Plain->SelectAll();
    TestInput::Shortcut(*w, "Ctrl+C");
    for (const bool menu : {false, true}) {
        SCOPED_TRACE(menu ? "the Edit menu" : "the field's own keys");
        if (menu) w->MenuBar(bar);
        auto& field = *w->Masked;
        field.Text("-5");
        field.SetFocus();
        Application::DoEvents();  // the window active: the menu serves its field
        TestInput::Key(field, std::string(1, '\x04'));  // End
        TestInput::Key(field, std::string(1, '\x08'));
        ASSERT_EQ(field.Text(), "-");
        TestInput::Shortcut(*w, "Ctrl+Z");
        EXPECT_EQ(field.Text(), "-5");
        TestInput::Shortcut(*w, "Ctrl+Shift+Z");
        EXPECT_EQ(field.Text(), "-");
        TestInput::Shortcut(*w, "Ctrl+Z");
        EXPECT_EQ(field.Text(), "-5");
        ResetBeepCount();
        type(field, "abc3");
        TestInput::Shortcut(*w, "Ctrl+V");
        EXPECT_EQ(field.Text(), "-5");
        EXPECT_EQ(BeepCount(), 5);
        // Emptied, it takes digits again, and only digits: not even the
        // sign the program's text had. Undo goes back to empty.
        TestInput::Key(field, std::string(1, '\x08'));
        TestInput::Key(field, std::string(1, '\x08'));
        type(field, "-7a");
        EXPECT_EQ(field.Text(), "7");
        TestInput::Shortcut(*w, "Ctrl+Z");
        EXPECT_EQ(field.Text(), "");
        type(field, "x");
        EXPECT_EQ(field.Text(), "");
        EXPECT_EQ(BeepCount(), 8);
    }
}

TEST_F(EditorControls, TextChangeFollowsProgramAndUserAndKeyDownConsumes) {
    w->Masked->Text("7");
    w->Masked->SetFocus();
    TestInput::Key(*w->Masked, "8");
    EXPECT_EQ(w->log, (std::vector<std::string>{"Masked_TextChange:7", "Masked_TextChange:78"}));

    w->consume = "+";
    w->Plain->SetFocus();
    type(*w->Plain, "a+b");
    EXPECT_EQ(w->Plain->Text(), "ab");
    w->Plain->SelectAll();
    EXPECT_EQ(w->Plain->SelText(), "ab");
}

TEST_F(EditorControls, LostFocusOnlyWhenTheFocusMovesWithinTheWindow) {
    w->Masked->SetFocus();
    Application::DoEvents();
    // Another window taking the focus for a while is not leaving the field.
    auto other = Window::make<FieldsWindow>();
    Application::DoEvents();
    other->Close();
    Application::DoEvents();
    EXPECT_TRUE(std::find(w->log.begin(), w->log.end(), "Masked_LostFocus") == w->log.end());

    w->Show();
    Application::DoEvents();
    w->Masked->SetFocus();
    // Nor is the field's own context menu, shown over it for a while.
    ASSERT_TRUE(TestInput::ContextMenu(*w->Masked));
    TestInput::CloseMenus();
    EXPECT_TRUE(w->Masked->HasFocus());
    EXPECT_TRUE(std::find(w->log.begin(), w->log.end(), "Masked_LostFocus") == w->log.end());

    w->Plain->SetFocus();
    EXPECT_EQ(std::count(w->log.begin(), w->log.end(), "Masked_LostFocus"), 1);
}

TEST_F(EditorControls, ReturnPressesOnlyTheDefaultButtonAndEscapeTheCancelButton) {
    // Focus on another button: Return still presses the default one only.
    w->OtherBtn->SetFocus();
    TestInput::Key(*w, "\r");
    w->Plain->SetFocus();
    TestInput::Key(*w, std::string(1, '\x03'));  // keypad Enter
    TestInput::Key(*w, std::string(1, '\x1B'));  // no cancel button yet: nothing
    w->CancelBtn->Cancel(true);
    TestInput::Key(*w, std::string(1, '\x1B'));
    EXPECT_EQ(w->log, (std::vector<std::string>{"OK", "OK", "Cancel"}));
    EXPECT_EQ(w->OtherBtn->Caption(), "Map & Go");

    // A disabled default button is not pressed.
    w->log.clear();
    w->OkBtn->Enabled(false);
    TestInput::Key(*w, "\r");
    EXPECT_TRUE(w->log.empty());
}

TEST_F(EditorControls, GroupBoxStateReachesItsMembers) {
    w->Panel->Enabled(false);
    EXPECT_FALSE(w->Masked->Enabled());
    EXPECT_FALSE(w->OkBtn->Enabled());
    EXPECT_TRUE(w->Plain->Enabled());  // not a member

    // A member enabled meanwhile stays unusable until the box is enabled.
    w->OkBtn->Enabled(false);
    w->Masked->Enabled(true);
    EXPECT_FALSE(w->Masked->Enabled());
    w->Masked->SetFocus();
    TestInput::Key(*w->Masked, "5");
    EXPECT_EQ(w->Masked->Text(), "");
    TestInput::Key(*w, "\r");
    EXPECT_TRUE(w->log.empty());

    w->Panel->Enabled(true);
    EXPECT_TRUE(w->Masked->Enabled());
    EXPECT_FALSE(w->OkBtn->Enabled());  // its own state, set while the box was off
}

TEST_F(EditorControls, SeparatorFollowsItsShape) {
    auto line = std::make_shared<Separator>();
    w->AddControl(line, "Line");
    line->SetBounds(0, 78, 400, 4);
    EXPECT_FALSE(line->IsVertical());
    line->SetBounds(10, 0, 4, 100);
    EXPECT_TRUE(line->IsVertical());
}

}  // namespace
