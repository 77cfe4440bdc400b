// The canvas: drawing outside a paint event, the Paint event, the backdrop,
// mouse tracking and the Close event, checked on the rendered widget.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Canvas.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"
#include "platform/RGBSurface.h"
#include "platform/testing/TestInput.h"
#include "platform/Window.h"
#include "support/WindowTeardown.h"

using namespace platform;

namespace {

// A 60x40 window holding a 40x30 canvas placed at 10,5. Each canvas event appends an entry to log,
// so the tests can compare the order in which the handlers ran.
class CanvasWindow : public Window {
public:
    std::shared_ptr<Canvas> Board;
    std::vector<std::string> log;
    void Layout() override { Size(60, 40); }
    void CreateControls() override {
        Board = std::make_shared<Canvas>();
        AddControl(Board, "Board");
        Board->SetBounds(10, 5, 40, 30);
        // Paint fills the top-right 10x10 square (x 30 to 39) blue and leaves the top-left square
        // free for the red drawn outside Paint, so one snapshot can tell the two apart.
        Board->Paint = [this](Graphics& g) {
            log.push_back("Paint");
            g.ForeColor(0x0000FF);
            g.FillRect(30, 0, 10, 10);
        };
        // The return value decides whether the press is claimed. A press left of x=20 returns true
        // and is followed by its drag and release; the press at 30,6 returns false, so its drag
        // and up never reach the log.
        Board->MouseDown = [this](int x, int y) {
            log.push_back("Down " + std::to_string(x) + "," + std::to_string(y));
            return x < 20;
        };
        Board->MouseDrag = [this](int x, int y) {
            log.push_back("Drag " + std::to_string(x) + "," + std::to_string(y));
        };
        Board->MouseMove = [this](int x, int y) {
            log.push_back("Move " + std::to_string(x) + "," + std::to_string(y));
        };
        Board->MouseUp = [this](int x, int y) {
            log.push_back("Up " + std::to_string(x) + "," + std::to_string(y));
        };
        Board->Close = [this] { log.push_back("Close"); };
    }
};

class CanvasTest : public ::testing::Test {
protected:
    // Every window is closed after each test, so none is left active or receiving events in the
    // next one.
    void TearDown() override {
        testsupport::CloseAllWindows();
    }
};

// Reads one pixel of a picture as 0xRRGGBB through its RGB surface.
uint32_t px(const std::shared_ptr<Picture>& pic, int x, int y) { return pic->RGBSurface()->Pixel(x, y); }

}  // namespace

TEST_F(CanvasTest, DrawingOutsidePaintShowsWithWhatPaintDraws) {
    auto w = Window::make<CanvasWindow>();
    auto g = w->Board->Graphics();
    // Graphics hands back the same object on each call, so drawings made outside Paint all land on
    // one surface.
    EXPECT_EQ(g, w->Board->Graphics());
    EXPECT_EQ(g->Width(), 40);
    EXPECT_EQ(g->Height(), 30);
    g->ForeColor(0xFF0000);
    g->FillRect(0, 0, 10, 10);

    auto shot = w->Board->Snapshot();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->Width(), 40);
    EXPECT_EQ(px(shot, 5, 5), 0xFF0000u);   // drawn outside the paint event
    EXPECT_EQ(px(shot, 35, 5), 0x0000FFu);  // drawn by Paint
    EXPECT_NE(px(shot, 20, 20), 0xFF0000u);
    EXPECT_NE(std::find(w->log.begin(), w->log.end(), "Paint"), w->log.end());

    // What was drawn survives a resize.
    w->Board->Width(50);
    // Widening the canvas from 40 to 50 widens its graphics too, and the red square at 5,5 is
    // still in the new snapshot.
    EXPECT_EQ(w->Board->Graphics()->Width(), 50);
    EXPECT_EQ(px(w->Board->Snapshot(), 5, 5), 0xFF0000u);
}

TEST_F(CanvasTest, BackdropShowsUnderTheDrawing) {
    auto w = Window::make<CanvasWindow>();
    auto backdrop = Picture::NewPicture(40, 30, 32);
    backdrop->Graphics()->ForeColor(0x00FF00);
    backdrop->Graphics()->FillRect(0, 0, 40, 30);
    // The mask is filled white over rows 20 to 29, and the test expects the backdrop to be hidden
    // there: 10,10 is green but 10,25 is not.
    backdrop->Mask(true)->Graphics()->ForeColor(0xFFFFFF);
    backdrop->Mask()->Graphics()->FillRect(0, 20, 40, 10);  // bottom hidden
    w->Board->Backdrop(backdrop);
    w->Board->Graphics()->ForeColor(0xFF0000);
    w->Board->Graphics()->FillRect(0, 0, 5, 5);
    auto shot = w->Board->Snapshot();
    EXPECT_EQ(px(shot, 2, 2), 0xFF0000u);
    EXPECT_EQ(px(shot, 10, 10), 0x00FF00u);
    EXPECT_NE(px(shot, 10, 25), 0x00FF00u);
    // With the backdrop set to nullptr, nothing green is left at 10,10.
    w->Board->Backdrop(nullptr);
    EXPECT_NE(px(w->Board->Snapshot(), 10, 10), 0x00FF00u);
}

TEST_F(CanvasTest, ClaimedPressTracksDragAndRelease) {
    auto w = Window::make<CanvasWindow>();
    // Clearing drops the entries logged while the window was shown. The filter below also skips
    // Paint entries, because a repaint can come between any two mouse events.
    w->log.clear();
    TestInput::MouseDown(*w->Board, 5, 6);
    TestInput::MouseDrag(*w->Board, 25, 7);
    TestInput::MouseUp(*w->Board, 26, 8);
    TestInput::MouseDown(*w->Board, 30, 6);  // refused: nothing follows
    TestInput::MouseDrag(*w->Board, 31, 7);
    TestInput::MouseUp(*w->Board, 31, 7);
    std::vector<std::string> mouse;
    for (const auto& entry : w->log)
        if (entry != "Paint") mouse.push_back(entry);
    EXPECT_EQ(mouse, (std::vector<std::string>{"Down 5,6", "Drag 25,7", "Up 26,8", "Down 30,6"}));
    // Plain left presses are not counted as contextual clicks.
    EXPECT_FALSE(IsContextualClick());

    // The middle button presses nothing; a move with no button down is a
    // move (a toolbar shows the help of the item under the mouse).
    w->log.clear();
    TestInput::MiddleClick(*w->Board, 5, 6);
    TestInput::MouseMove(*w->Board, 7, 8);
    mouse.clear();
    for (const auto& entry : w->log)
        if (entry != "Paint") mouse.push_back(entry);
    EXPECT_EQ(mouse, (std::vector<std::string>{"Move 7,8"}));
}

TEST_F(CanvasTest, CloseEventWhenTheWindowCloses) {
    auto w = Window::make<CanvasWindow>();
    w->Close();
    Application::DoEvents();
    // Close runs only once DoEvents handles the window's close, and it runs exactly once.
    EXPECT_EQ(std::count(w->log.begin(), w->log.end(), "Close"), 1);
}

// A canvas draws with its window's active state in mind (a toolbar greys
// its items): it repaints when its window becomes inactive or active again.
TEST_F(CanvasTest, RepaintsWhenItsWindowActivationChanges) {
    auto w = Window::make<CanvasWindow>();
    // The first DoEvents lets the new window become active before the test checks it.
    Application::DoEvents();
    ASSERT_TRUE(w->Board->Active());
    w->log.clear();
    auto other = Window::make<CanvasWindow>();
    Application::DoEvents();
    ASSERT_FALSE(w->Board->Active());
    Application::DoEvents();  // the repaint that the deactivation asked for
    // The check is at least one Paint rather than exactly one, since the window system may paint
    // more than once.
    EXPECT_GE(std::count(w->log.begin(), w->log.end(), "Paint"), 1);
    w->log.clear();
    other->Close();
    // Closing the other window and showing this one makes it active again, and the second DoEvents
    // runs the repaint that this asked for.
    w->Show();
    Application::DoEvents();
    ASSERT_TRUE(w->Board->Active());
    Application::DoEvents();
    EXPECT_GE(std::count(w->log.begin(), w->log.end(), "Paint"), 1);
}
