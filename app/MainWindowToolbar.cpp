// The main window's toolbar: its items and their actions.
#include "app/App.h"
#include "app/MainWindow.h"
#include "editors/LocationWindow.h"
#include "platform/Text.h"
#include "platform/URL.h"
#include "zn/ZNToolbar.h"
#include "zn/ZNToolbarItem.h"

void MainWindow::MainToolbar_Open() {
    struct Row {
        const char* identifier;
        const char* label;
        std::shared_ptr<platform::Picture> (*picture)();
    };
    const Row rows[] = {
        {"newtrip", "New Trip", newEntryPic},
        {"locations", "Locations", locationsPic},
        {"feedback", "Provide Feedback", feedbackPic},
    };
    for (const Row& row : rows) {
        auto item = std::make_shared<ZNToolbarItem>();
        item->identifier = row.identifier;
        item->Label = row.label;
        // A missing, unreadable or damaged bundle picture leaves the item
        // without an icon: it keeps its label and its clicks, and the items
        // after it are still made.
        item->setIcon(SplitBundlePicture(row.picture()));
        MainToolbar->AppendItem(item);
    }
    MainToolbar->setDisplayMode(DisplayIconAndLabel);
    MainToolbar->SetupBorders("b");
}

bool MainWindow::MainToolbar_ValidateItem(const std::shared_ptr<ZNToolbarItem>&) { return true; }

void MainWindow::MainToolbar_Action(const std::shared_ptr<ZNToolbarItem>& item) {
    if (!item) return;
    const std::string& id = item->identifier;
    if (platform::EqualsIgnoringCase(id, "newtrip")) {
        DoEditTrip(nullptr);
    } else if (platform::EqualsIgnoringCase(id, "locations")) {
        if (auto manager = FindLocationManager()) manager->ShowModalWithin(this);
    } else if (platform::EqualsIgnoringCase(id, "feedback")) {
        if (auto app = App()) platform::ShowURL(app->URL_Feedback());
    }
}
