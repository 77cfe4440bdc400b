#include "zn/AboutWindow.h"

#include "platform/Application.h"
#include "platform/Canvas.h"
#include "platform/MenuBar.h"
#include "platform/Picture.h"
#include "platform/StaticText.h"
#include "zn/ZNAboutBoxKit.h"

void AboutWindow::Layout() {
    Title("");
    Size(285, 179);
    Resizable(false);
    MinSize(64, 64);
    MaxSize(32000, 32000);
    Frame(0);
    Placement(2);  // centred on the main screen
    CloseButton(true);
    MinimizeButton(true);
    MaximizeButton(false);
    // Shown by ZNAboutShowStandardAbout once it is set up.
    Visible(false);
}

void AboutWindow::CreateControls() {
    CreateControls0();
    AddMenuHandlers();
}

void AboutWindow::CreateControls0() {
    StaticAppName = std::make_shared<platform::StaticText>();
    AddControl(StaticAppName, "StaticAppName");
    StaticAppName->SetBounds(20, 90, 245, 20);
    StaticAppName->Text("Application");
    StaticAppName->TextAlign(platform::StaticText::AlignCenter);
    StaticAppName->TextColor(0x000000);
    StaticAppName->Bold(true);

    IconView = std::make_shared<platform::Canvas>();
    AddControl(IconView, "IconView");
    IconView->SetBounds(110, 14, 64, 64);
    IconView->AcceptFocus(false);
    IconView->EraseBackground(true);

    StaticCopyright = std::make_shared<platform::StaticText>();
    AddControl(StaticCopyright, "StaticCopyright");
    StaticCopyright->SetBounds(0, 150, 285, 16);
    StaticCopyright->Text("Copyright");
    StaticCopyright->TextAlign(platform::StaticText::AlignCenter);
    StaticCopyright->TextColor(0x000000);
    StaticCopyright->TextSize(platform::StaticText::SmallSystemSize());

    StaticText1 = std::make_shared<platform::StaticText>();
    AddControl(StaticText1, "StaticText1");
    StaticText1->SetBounds(20, 118, 245, 20);
    StaticText1->Text("");
    StaticText1->TextAlign(platform::StaticText::AlignCenter);
    StaticText1->TextColor(0x000000);
    StaticText1->TextSize(platform::StaticText::SmallSystemSize());

    // Wires each control's Open event to this window's handlers; StaticText1 stays empty until its
    // handler writes the version line into it.
    StaticAppName->Open = [this] { StaticAppName_Open(); };
    StaticText1->Open = [this] { StaticText1_Open(); };
}

void AboutWindow::StaticAppName_Open() { StaticAppName->Bold(true); }

// Stage codes 0, 1 and 2 add dr, a or b and the non-release number; any other code adds nothing.
// For example 1, 0, 2, 1, 4 gives "1.0 (1.0.2a4)", and 1, 0, 2, 3, 4 gives "1.0 (1.0.2)".
std::string AboutWindow::VersionLine(int major, int minor, int bug, int stage, int nonRelease) {
    std::string stageText;
    switch (stage) {
        case 0: stageText = "dr" + std::to_string(nonRelease); break;
        case 1: stageText = "a" + std::to_string(nonRelease); break;
        case 2: stageText = "b" + std::to_string(nonRelease); break;
        default: break;  // final, or a code that names no stage
    }
    const std::string shortVersion = std::to_string(major) + "." + std::to_string(minor);
    return shortVersion + " (" + shortVersion + "." + std::to_string(bug) + stageText + ")";
}

void AboutWindow::StaticText1_Open() {
    const platform::Application* app = platform::Application::Current();
    if (!app) return;  // no application object: no version to show
    StaticText1->Text(VersionLine(app->MajorVersion, app->MinorVersion, app->BugVersion,
                                  app->StageCode, app->NonReleaseVersion));
}

void AboutWindow::Setup(const std::shared_ptr<platform::Picture>& icon, const std::string& name,
                        const std::string& copyright) {
    IconView->Backdrop(icon);
    StaticAppName->Text(name);
    StaticCopyright->Text(copyright);
    Title("About " + name);
}

void AboutWindow::AddMenuHandlers() {
    AddMenuHandler("FileClose", [this] { return FileClose_Action(); });
}

// Close raises Event_Close, which clears the kit's reference; returning true reports the command
// as handled.
bool AboutWindow::FileClose_Action() {
    Close();
    return true;
}

// Turns on FileClose so the window can be closed from the menu; a missing application, menu bar or
// item raises NilObjectException.
void AboutWindow::Event_EnableMenuItems() {
    platform::Application* app = platform::Application::Current();
    auto bar = app ? app->MenuBar() : nullptr;
    auto item = bar ? bar->FindItem("FileClose") : nullptr;
    if (!item) throw platform::NilObjectException();
    item->Enabled(true);
}

// Clears the kit's only reference, so the next ZNAboutShowStandardAbout builds a new window
// instead of showing this closed one.
void AboutWindow::Event_Close() { ZNAboutBoxKit::ZNAboutWindowDidClose(); }
