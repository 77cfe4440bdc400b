/*
 * Drives Window and Application through their test seams. It covers creation order, the
 * front-to-back window list, closing and quitting with refusal, script-driven modal sheets, key
 * and focus routing, resizing with control locks, size limits and disabled buttons. FormWindow
 * logs its setup steps to gLog, records its keys, and refuses to close while refuseClose is set.
 * ModalSeam scripts act for the user while a sheet is modal, and a failure handler catches sheets
 * that would never return. The fixture clears gLog before each test, then closes every window and
 * unregisters any Application afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/BevelButton.h"
#include "platform/Exceptions.h"
#include "platform/LaunchHooks.h"
#include "platform/testing/ModalSeam.h"
#include "platform/testing/TestGrab.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"
#include "platform/TextField.h"
#include "platform/Window.h"
#include "support/WindowTeardown.h"

using namespace platform;

namespace {

// Written by the test and by the window handlers, and cleared in SetUp so each test sees only its
// own entries.
std::vector<std::string> gLog;

// Layout sets the title and a fixed 320×200 size, and CreateControls adds two named buttons whose
// Open handlers log in the order the buttons were added. OK sets mResult before closing, so a
// caller can tell it from Cancel.
class FormWindow : public Window {
public:
    std::shared_ptr<BevelButton> OkBtn;
    std::shared_ptr<BevelButton> CancelBtn;
    // Returned by Event_CancelClose. While true, Close, Quit and the close box all leave the
    // window open.
    bool refuseClose = false;
    std::vector<std::string> keys;
    bool mResult = false;

    void Layout() override {
        gLog.push_back("Layout");
        Title("Form");
        Size(320, 200);
        Resizable(false);
    }
    void CreateControls() override {
        gLog.push_back("CreateControls");
        OkBtn = std::make_shared<BevelButton>();
        AddControl(OkBtn, "OkBtn");
        OkBtn->SetBounds(200, 160, 80, 22);
        OkBtn->Caption("OK");
        OkBtn->Open = [] { gLog.push_back("OkBtn_Open"); };
        OkBtn->Action = [this] {
            mResult = true;
            Close();
        };
        CancelBtn = std::make_shared<BevelButton>();
        AddControl(CancelBtn, "CancelBtn");
        CancelBtn->SetBounds(110, 160, 80, 22);
        CancelBtn->Caption("Cancel");
        CancelBtn->Open = [] { gLog.push_back("CancelBtn_Open"); };
        CancelBtn->Action = [this] { Close(); };
    }
    void Event_Open() override { gLog.push_back("Open"); }
    void Event_Close() override { gLog.push_back("Close"); }
    bool Event_CancelClose(bool) override { return refuseClose; }
    // Records each key that reaches the window, and returns false so the key stays unconsumed.
    bool Event_KeyDown(const std::string& key) override {
        keys.push_back(key);
        return false;
    }
};

// Keeps FormWindow's setup but starts hidden, so the sheet appears only when shown modally.
class SheetWindow : public FormWindow {
    void Layout() override {
        FormWindow::Layout();
        Visible(false);  // shown by ShowModalWithin
        Frame(8);
    }
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { gLog.clear(); }
    // Closes the windows a test left open, then unregisters the Application so auto-quit state
    // does not carry over.
    void TearDown() override {
        testsupport::CloseAllWindows();
        Application::Register(nullptr);
    }
};

}  // namespace

// make runs Layout, then CreateControls, then each control's Open in the order the controls were
// added, then the window's Open, and leaves the window visible. ControlNamed returns null for an
// unknown name.
TEST_F(WindowTest, MakeRunsSetUpInOrderAndShows) {
    auto w = Window::make<FormWindow>();
    EXPECT_EQ(gLog, (std::vector<std::string>{"Layout", "CreateControls", "OkBtn_Open",
                                              "CancelBtn_Open", "Open"}));
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(w->Title(), "Form");
    EXPECT_EQ(w->Width(), 320);
    EXPECT_EQ(w->Height(), 200);
    EXPECT_EQ(w->ControlNamed("CancelBtn"), w->CancelBtn);
    EXPECT_EQ(w->ControlNamed<BevelButton>("OkBtn")->Caption(), "OK");
    EXPECT_EQ(w->ControlNamed("Nope"), nullptr);
    EXPECT_EQ(w->OkBtn->Window(), w.get());
    EXPECT_EQ(w->OkBtn->Left(), 200);
    EXPECT_EQ(w->OkBtn->Width(), 80);
}

// Index 0 is the front window: the latest one made is in front, and Show brings a window forward.
// A refused Close leaves the window open. An index past the list gives null.
TEST_F(WindowTest, WindowListIsFrontToBackAndCloseRemoves) {
    auto a = Window::make<FormWindow>();
    auto b = Window::make<FormWindow>();
    ASSERT_EQ(Application::WindowCount(), 2);
    EXPECT_EQ(Application::Window(0), b);
    EXPECT_EQ(Application::Window(1), a);
    a->Show();
    EXPECT_EQ(Application::Window(0), a);
    EXPECT_EQ(Application::FrontWindow(), a);

    a->refuseClose = true;
    a->Close();
    EXPECT_FALSE(a->IsClosed());
    a->refuseClose = false;
    gLog.clear();
    a->Close();
    a->Close();  // a second close does nothing
    EXPECT_EQ(gLog, std::vector<std::string>{"Close"});
    EXPECT_TRUE(a->IsClosed());
    EXPECT_FALSE(a->Visible());
    ASSERT_EQ(Application::WindowCount(), 1);
    EXPECT_EQ(Application::Window(0), b);
    EXPECT_EQ(Application::Window(1), nullptr);
    // The closed window stays usable while referenced.
    EXPECT_EQ(a->OkBtn->Caption(), "OK");
}

// Without auto-quit, closing a window never asks to quit. With it on, the last close requests a
// quit with exit code 0.
TEST_F(WindowTest, AutoQuitAfterTheLastWindowCloses) {
    auto app = std::make_shared<Application>();
    Application::Register(app);
    auto a = Window::make<FormWindow>();
    auto b = Window::make<FormWindow>();
    b->Close();
    EXPECT_FALSE(Application::QuitRequested());  // auto-quit off
    app->AutoQuit(true);
    a->Close();
    EXPECT_TRUE(Application::QuitRequested());
    EXPECT_EQ(Application::ExitCode(), 0);
}

// One refusal stops the whole Quit: no window closes and no quit is requested. Once every window
// agrees, all of them close and the given exit code is kept.
TEST_F(WindowTest, QuitClosesEveryWindowUnlessOneRefuses) {
    auto a = Window::make<FormWindow>();
    auto b = Window::make<FormWindow>();
    b->refuseClose = true;
    Application::Quit(3);
    EXPECT_FALSE(Application::QuitRequested());
    EXPECT_EQ(Application::WindowCount(), 2);
    b->refuseClose = false;
    Application::Quit(3);
    EXPECT_TRUE(Application::QuitRequested());
    EXPECT_EQ(Application::ExitCode(), 3);
    EXPECT_EQ(Application::WindowCount(), 0);
    EXPECT_TRUE(a->IsClosed());
}

// The close box is refused through the same event as Close, and once accepted it logs one Close.
TEST_F(WindowTest, CloseBoxGoesThroughCloseEvent) {
    auto w = Window::make<FormWindow>();
    w->refuseClose = true;
    TestInput::CloseBox(*w);
    EXPECT_FALSE(w->IsClosed());
    EXPECT_TRUE(w->Visible());
    w->refuseClose = false;
    gLog.clear();
    TestInput::CloseBox(*w);
    EXPECT_TRUE(w->IsClosed());
    EXPECT_EQ(gLog, std::vector<std::string>{"Close"});
}

// The pushed script runs while ShowModalWithin waits, with the sheet already modal and visible.
// Pressing OK closes the sheet, so the call returns with mResult set and no script left pending.
TEST_F(WindowTest, ModalSheetBlocksUntilClosedAndRunsItsScript) {
    auto parent = Window::make<FormWindow>();
    auto sheet = Window::make<SheetWindow>();
    EXPECT_FALSE(sheet->Visible());
    bool sawModal = false;
    ModalSeam::Push([&](Window& s) {
        sawModal = s.IsModal() && s.Visible();
        EXPECT_EQ(&s, sheet.get());
        static_cast<SheetWindow&>(s).OkBtn->Push();
    });
    sheet->ShowModalWithin(parent);
    EXPECT_TRUE(sawModal);
    EXPECT_TRUE(sheet->IsClosed());
    EXPECT_TRUE(sheet->mResult);
    EXPECT_FALSE(ModalSeam::HasPending());
}

// Scripts are taken in push order: the first for the outer sheet, the second for the inner sheet
// shown from inside the first script. The inner call returns before the outer script goes on, and
// Cancel leaves mResult false.
TEST_F(WindowTest, NestedSheetsTakeScriptsInOrder) {
    auto parent = Window::make<FormWindow>();
    std::vector<std::string> order;
    ModalSeam::Push([&](Window& outer) {
        order.push_back("outer");
        auto inner = Window::make<SheetWindow>();
        inner->ShowModalWithin(&outer);
        order.push_back("inner returned");
        static_cast<SheetWindow&>(outer).CancelBtn->Push();
    });
    ModalSeam::Push([&](Window& inner) {
        order.push_back("inner");
        inner.Close();
    });
    auto outer = Window::make<SheetWindow>();
    outer->ShowModalWithin(parent);
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner", "inner returned"}));
    EXPECT_FALSE(outer->mResult);
}

// A script that returns with its sheet still open, and a sheet shown with no script pending, each
// report one failure and are closed rather than left waiting. The previous handler is restored
// before the counts are checked.
TEST_F(WindowTest, SheetLeftOpenOrWithoutScriptIsReportedNotHung) {
    std::vector<std::string> failures;
    auto previous = TestSeams::SetFailureHandler(
        [&](const std::string& message) { failures.push_back(message); });
    auto parent = Window::make<FormWindow>();
    ModalSeam::Push([](Window&) {});
    auto leftOpen = Window::make<SheetWindow>();
    leftOpen->ShowModalWithin(parent);
    EXPECT_TRUE(leftOpen->IsClosed());
    auto noScript = Window::make<SheetWindow>();
    noScript->ShowModalWithin(parent);
    EXPECT_TRUE(noScript->IsClosed());
    TestSeams::SetFailureHandler(previous);
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_NE(failures[0].find("left open"), std::string::npos);
    EXPECT_NE(failures[1].find("no script"), std::string::npos);
}

// A sheet whose showing fails ends there: the failure goes on to the
// caller, and nothing of its modal state stays behind (a modal window left
// behind would refuse Quit and its parent's Close for good).
TEST_F(WindowTest, ASheetThatFailsAsItIsShownIsModalNoLonger) {
    // Removes the hooks when the test ends, even if an assertion returns early, so later windows
    // show normally.
    struct Restore {
        ~Restore() { LaunchHooks::Install({}); }
    } restore;
    LaunchHooks::Hooks hooks;
    // The sheet inherits the "Form" title, so this hook throws for it. The hook is installed only
    // after the parent is made, so the parent's own showing succeeds.
    hooks.windowShown = [](const std::string& title) {
        if (title == "Form") throw RuntimeException("The sheet could not be shown.");
    };
    auto parent = Window::make<FormWindow>();
    LaunchHooks::Install(hooks);
    auto sheet = Window::make<SheetWindow>();
    ModalSeam::Push([](Window&) { ADD_FAILURE() << "the sheet ran"; });
    EXPECT_THROW(sheet->ShowModalWithin(parent), RuntimeException);
    EXPECT_FALSE(sheet->IsModal());
    EXPECT_EQ(sheet->ModalParent(), nullptr);
    EXPECT_TRUE(sheet->IsClosed());
    EXPECT_EQ(parent->OpenSheet(), nullptr);
    EXPECT_EQ(Application::WindowCount(), 1);
    // Quit succeeds and closes the parent, so no modal state was left behind to refuse it.
    Application::Quit(0);
    EXPECT_TRUE(Application::QuitRequested());
    EXPECT_TRUE(parent->IsClosed());
}

// A sheet that cannot end must fail its test within the seam's time limit,
// never block the run: its close refused, or its script waiting for a
// close that never comes.
TEST_F(WindowTest, SheetThatCannotEndIsClosedAtTheTimeLimit) {
    // Each case runs under a 100 ms limit and lists, in order, a fragment of each failure it
    // expects.
    struct Case {
        const char* what;
        bool refuseClose;
        ModalSeam::Script script;
        std::vector<std::string> reported;  // a part of each failure, in order
    };
    // With close refused, the script returns while the sheet is open ("left open"), and the limit
    // then ends the sheet. A waiting script is ended only by the limit.
    const std::vector<Case> cases = {
        {"close refused", true, [](Window&) {}, {"left open", "had not ended 100 ms"}},
        {"script waits", false,
         [](Window& s) {
             // Bounded, so that a limit that fails to close it fails the
             // test rather than hanging it.
             const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
             while (!s.IsClosed() && std::chrono::steady_clock::now() < giveUp) Application::DoEvents(10);
         },
         {"had not ended 100 ms"}},
    };
    auto parent = Window::make<FormWindow>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> failures;
        auto previous = TestSeams::SetFailureHandler(
            [&](const std::string& message) { failures.push_back(message); });
        ModalSeam::TimeLimit(100);
        auto sheet = Window::make<SheetWindow>();
        sheet->refuseClose = c.refuseClose;
        ModalSeam::Push(c.script);
        sheet->ShowModalWithin(parent);
        TestSeams::SetFailureHandler(previous);
        sheet->refuseClose = false;  // so that the fixture can close it, whatever happened
        EXPECT_TRUE(sheet->IsClosed());
        EXPECT_FALSE(sheet->IsModal());
        ASSERT_EQ(failures.size(), c.reported.size());
        for (size_t i = 0; i < failures.size(); ++i)
            EXPECT_NE(failures[i].find(c.reported[i]), std::string::npos) << failures[i];
    }
    EXPECT_EQ(Application::WindowCount(), 1);  // only the parent is left
}

// The control's KeyDown sees each key first, and returning true consumes it. So "x" never reaches
// the window, while Return and the two other control characters pass on.
TEST_F(WindowTest, KeysReachControlThenWindow) {
    auto w = Window::make<FormWindow>();
    std::vector<std::string> controlKeys;
    w->OkBtn->KeyDown = [&](const std::string& key) {
        controlKeys.push_back(key);
        return key == "x";  // consumes only "x"
    };
    TestInput::Key(*w->OkBtn, "\r");
    TestInput::Key(*w->OkBtn, std::string(1, '\x03'));
    TestInput::Key(*w->OkBtn, "x");
    TestInput::Key(*w->OkBtn, std::string(1, '\x7F'));
    EXPECT_EQ(controlKeys, (std::vector<std::string>{"\r", "\x03", "x", "\x7F"}));
    EXPECT_EQ(w->keys, (std::vector<std::string>{"\r", "\x03", "\x7F"}));
}

// The button must accept focus before SetFocus, and the change takes effect during DoEvents. After
// ClearFocus no control holds focus, so a key goes straight to the window.
TEST_F(WindowTest, ClearFocusSendsKeysToTheWindow) {
    auto w = Window::make<FormWindow>();
    w->OkBtn->AcceptFocus(true);
    w->OkBtn->SetFocus();
    Application::DoEvents();
    EXPECT_EQ(w->Focus(), w->OkBtn);
    w->ClearFocus();
    EXPECT_EQ(w->Focus(), nullptr);
    TestInput::Key(*w, "a");
    EXPECT_EQ(w->keys, std::vector<std::string>{"a"});
}

TEST_F(WindowTest, NoHandlerRunsAfterItsWindowIsGone) {
    // A form whose field handlers note whether their window still stands
    // (through a flag of their own, so the check itself touches no freed
    // window).
    struct Form : public Window {
        std::shared_ptr<TextField> Field;
        std::shared_ptr<bool> alive = std::make_shared<bool>(true);
        std::shared_ptr<std::vector<std::string>> log = std::make_shared<std::vector<std::string>>();
        // Flips the shared flag, which the handlers still hold after the window is freed.
        ~Form() override { *alive = false; }
        void Layout() override { Size(200, 100); }
        void Build() { CreateControls(); }
        void CreateControls() override {
            Field = std::make_shared<TextField>();
            AddControl(Field, "Field");
            Field->SetBounds(10, 10, 100, 22);
            auto other = std::make_shared<TextField>();
            AddControl(other, "Other");
            other->SetBounds(10, 40, 100, 22);
            // The handlers capture the flag and the log by shared pointer instead of this, so
            // their check needs no live window.
            Field->LostFocus = [alive = alive, log = log] { log->push_back(*alive ? "lost" : "lost after"); };
            Field->TextChange = [alive = alive, log = log] { log->push_back(*alive ? "text" : "text after"); };
        }
    };
    // Destroyed while open, with the focus in its field: a window the
    // program holds alone (outside the window list), or one released as
    // the list lets it go.
    for (bool listed : {false, true}) {
        std::shared_ptr<TextField> field;
        std::shared_ptr<std::vector<std::string>> log;
        {
            // The unlisted window is made directly, so Build and Show do the setup Window::make
            // would run. The listed one is made by make and released by the list after Close.
            auto w = listed ? Window::make<Form>() : std::make_shared<Form>();
            if (!listed) {
                w->Build();
                w->Show();
            }
            w->Field->SetFocus();
            Application::DoEvents();
            ASSERT_TRUE(w->Field->HasFocus());
            field = w->Field;  // the control outlives its window
            log = w->log;
            if (listed) w->Close();
        }
        Application::DoEvents();  // a listed window is released here
        // Changing the text fires TextChange. An entry ending in "after" would mean a handler ran
        // for a freed window.
        field->Text("changed later");
        Application::DoEvents();
        for (const auto& entry : *log) EXPECT_EQ(entry.find("after"), std::string::npos) << entry;
    }
}

// The default locks are left and top, as Fixed shows by staying at 10,70. Growing the window by
// 100×50 to 300×150, Stretch, also locked right and bottom, becomes 180+100 = 280 by 50+50 = 100.
// Corner, locked only right and bottom, moves to 150+100 = 250 and 70+50 = 120 and keeps its 40
// width.
TEST_F(WindowTest, LocksFollowAResize) {
    class Resizing : public Window {
    public:
        std::shared_ptr<BevelButton> Stretch, Corner, Fixed;
        void Layout() override {
            Size(200, 100);
            Resizable(true);
        }
        void CreateControls() override {
            Stretch = std::make_shared<BevelButton>();
            AddControl(Stretch, "Stretch");
            Stretch->SetBounds(10, 10, 180, 50);
            Stretch->LockRight(true);
            Stretch->LockBottom(true);
            Corner = std::make_shared<BevelButton>();
            AddControl(Corner, "Corner");
            Corner->SetBounds(150, 70, 40, 20);
            Corner->LockLeft(false);
            Corner->LockTop(false);
            Corner->LockRight(true);
            Corner->LockBottom(true);
            Fixed = std::make_shared<BevelButton>();
            AddControl(Fixed, "Fixed");
            Fixed->SetBounds(10, 70, 40, 20);
        }
    };
    auto w = Window::make<Resizing>();
    w->Size(300, 150);
    Application::DoEvents();
    EXPECT_EQ(w->Width(), 300);
    EXPECT_EQ(w->Height(), 150);
    EXPECT_EQ(w->Stretch->Width(), 280);
    EXPECT_EQ(w->Stretch->Height(), 100);
    EXPECT_EQ(w->Corner->Left(), 250);
    EXPECT_EQ(w->Corner->Top(), 120);
    EXPECT_EQ(w->Corner->Width(), 40);
    EXPECT_EQ(w->Fixed->Left(), 10);
    EXPECT_EQ(w->Fixed->Top(), 70);
}

// A fixed window reports its own size, 600×368, as both minimum and maximum. The resizable one
// sets both width limits to 600, so only its height can change: Size(900, 500) keeps width 600 and
// takes height 500. The reported maximum height may exceed 32000, hence EXPECT_GE.
TEST_F(WindowTest, WindowSystemIsToldTheMaximumSizeToo) {
    class Sized : public Window {
    public:
        bool resizable = false;
        explicit Sized(bool canResize) : resizable(canResize) {}
        void Layout() override {
            Resizable(resizable);
            if (resizable) {
                MinSize(600, 300);
                MaxSize(600, 32000);
            }
            Size(600, 368);
        }
    };
    int minW = 0, minH = 0, maxW = 0, maxH = 0;
    auto fixed = Window::make<Sized>(false);
    Application::DoEvents();
    fixed->SystemSizeLimits(minW, minH, maxW, maxH);
    EXPECT_EQ(minW, 600);
    EXPECT_EQ(minH, 368);
    EXPECT_EQ(maxW, minW);
    EXPECT_EQ(maxH, minH);

    auto tall = Window::make<Sized>(true);
    Application::DoEvents();
    tall->SystemSizeLimits(minW, minH, maxW, maxH);
    EXPECT_EQ(minW, 600);
    EXPECT_EQ(maxW, 600);  // only the height may change
    EXPECT_EQ(minH, 300);
    EXPECT_GE(maxH, 32000);
    tall->Size(900, 500);
    EXPECT_EQ(tall->Width(), 600);
    EXPECT_EQ(tall->Height(), 500);
}

// Push and a click are both ignored while the button is disabled. The same click acts once it is
// enabled.
TEST_F(WindowTest, DisabledButtonDoesNotAct) {
    auto w = Window::make<FormWindow>();
    w->OkBtn->Enabled(false);
    w->OkBtn->Push();
    TestInput::Click(*w->OkBtn, 5, 5);
    EXPECT_FALSE(w->mResult);
    w->OkBtn->Enabled(true);
    TestInput::Click(*w->OkBtn, 5, 5);
    EXPECT_TRUE(w->mResult);
}

TEST_F(WindowTest, DisabledBevelButtonShowsAGreyedCaption) {
    auto w = Window::make<FormWindow>();
    auto& button = *w->OkBtn;
    button.Caption("Show & Go");
    EXPECT_EQ(button.Caption(), "Show & Go");  // shown as written, read back the same
    button.TextColor(0x000000);
    // Counts pixels whose red, green and blue values sum below 150. The black caption gives some,
    // and a greyed caption gives none.
    auto darkPixels = [&button] {
        int count = 0;
        for (int y = 0; y < button.Height(); ++y)
            for (int x = 0; x < button.Width(); ++x) {
                const uint32_t p = TestGrab::PixelAt(button, x, y);
                if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 150) ++count;
            }
        return count;
    };
    EXPECT_GT(darkPixels(), 0);  // the black caption
    button.Enabled(false);
    EXPECT_EQ(darkPixels(), 0);  // greyed: the user sees it cannot be pressed
}
