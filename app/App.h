#pragma once
// The application object: the launch road to the document and the main
// window, the application-level menu commands, the feedback address; the
// global accessor App(); the start-up step; the four bundle pictures.
#include <map>
#include <memory>
#include <string>

#include "app/KV2Application.h"

namespace platform {
class FolderItem;
class Picture;
}  // namespace platform

class App : public KV2Application {
public:
    App();

    void Event_NewDocument() override;
    void Event_OpenDocument(const std::shared_ptr<platform::FolderItem>& item) override;
    // The document file in the documents folder: one running program per
    // document.
    std::shared_ptr<platform::FolderItem> ClaimedDocument() override;

    virtual bool AppleAboutTarvo_Action();
    virtual bool HelpProvideFeedback_Action();
    virtual bool HelpVisitKestova_Action();
    virtual bool EditPreferences_Action();
    virtual bool HelpTarvoHelp_Action();
    // The folder that holds the document: "devuser" beside the
    // application when it exists, else the user's Documents folder.
    virtual std::shared_ptr<platform::FolderItem> GetDocumentsFolder();
    // The maker's feedback page.
    virtual std::string URL_Feedback();

    // A bundle picture by file name, read on first use and kept by this
    // application object; nullptr (and retried next time) when missing.
    std::shared_ptr<platform::Picture> BundlePicture(const std::string& fileName);

private:
    // The launch's road: checks (and, when the user agrees, updates) the
    // document and makes the main window with it, not yet shown; nullptr
    // after the failure has been told and the application asked to quit.
    std::shared_ptr<class MainWindow> openMainWindow();

    std::map<std::string, std::shared_ptr<platform::Picture>> mBundlePictures;
};

// The registered application object as an App; nullptr when none is
// registered (or it is not an App). The function has the class's name;
// write `class App` where the type is meant.
std::shared_ptr<class App> App();

// The start-up step: registers the document file type, creates the
// application object with its menu bar, registers it and binds its menu
// handlers. Run once before the event loop.
void Startup();

// Releases the module-level objects once the event loop has ended.
void Shutdown();

// The maker's web addresses.
extern const char* const kMakerHomePage;
extern const char* const kMakerHostName;
// The copyright line of the about box.
extern const char* const kCopyright;

// Bundle pictures (image above mask), read from the Resources folder on
// first use and cached by the application object (App::BundlePicture), so
// a new application reads its bundle afresh; without one they are read at
// each call. nullptr (and retried next time) when missing.
std::shared_ptr<platform::Picture> iconPic();
std::shared_ptr<platform::Picture> newEntryPic();
std::shared_ptr<platform::Picture> feedbackPic();
std::shared_ptr<platform::Picture> locationsPic();

// A bundle picture split into its image and mask (ZNGraphics::PictureAndMask);
// nullptr when there is no picture or it is too small to split (a damaged
// file in the bundle), so that it costs an icon, never the command or the
// toolbar that shows it.
std::shared_ptr<platform::Picture> SplitBundlePicture(const std::shared_ptr<platform::Picture>& stacked);
