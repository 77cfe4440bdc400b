#include "app/App.h"

#include "app/DocumentsFolder.h"
#include "app/MainMenu.h"
#include "docstore/TARVOFileTypes.h"
#include "docstore/TarvoDocument.h"
#include "korvel/core/Korvel2Engine.h"
#include "korvel/views/Korvel2Theme.h"
#include "zn/AboutWindow.h"
#include "zn/ZNAboutBoxKit.h"
#include "zn/ZNGraphics.h"
#include "app/MainWindow.h"
#include "platform/Busy.h"
#include "platform/Exceptions.h"
#include "platform/FolderItem.h"
#include "platform/MessageDialog.h"
#include "platform/MsgBox.h"
#include "platform/Picture.h"
#include "platform/SpecialFolder.h"
#include "platform/URL.h"

const char* const kMakerHomePage = "https://www.kestova.example";
const char* const kMakerHostName = "www.kestova.example";
const char* const kCopyright = "Copyright \u00A9 2026 Kestova. All rights reserved.";

namespace {
// The question the document store asks before it updates a version-1
// document: true when the user chose "Update", false for "Quit".
bool confirmOkayToUpdateDocumentVersion() {
    platform::MessageDialog dialog;
    dialog.Message = "Tarvo database must be updated to use this version.";
    dialog.Explanation =
        "The document will be updated and will no longer work with earlier versions of Tarvo.  Are you sure you "
        "want to proceed?";
    dialog.ActionButton->Caption = "Update";
    dialog.ActionButton->Default = true;
    dialog.ActionButton->Cancel = false;
    dialog.ActionButton->Visible = true;
    dialog.CancelButton->Caption = "Quit";
    dialog.CancelButton->Cancel = true;
    dialog.CancelButton->Default = false;
    dialog.CancelButton->Visible = true;
    const bool update = dialog.ShowModal() == dialog.ActionButton;
    // The launch's busy window comes up at once and tells what it does.
    if (update) platform::Busy::Announce("Updating the document\u2026");
    return update;
}
}  // namespace

App::App() {
    MajorVersion = 1;
    MinorVersion = 0;
    BugVersion = 0;
    StageCode = 3;
    NonReleaseVersion = 0;
    // One running program per document: a later launch on the same
    // document hands its file arguments to the running program (which
    // answers them as its own launch would) and ends.
    SingleInstance(true);
    // Alerts carry the program's name as their window title.
    Name("Tarvo");
}

void App::Event_NewDocument() {
    std::shared_ptr<MainWindow> window;
    {
        // Until the main window shows, the launch's work (the check of the
        // document, an update the user agrees to, reading the settings and
        // the trips the window lists) can take seconds for a large document:
        // the program shows that it works, and once that takes longer than
        // a second, the busy window says what it does. The question before
        // an update, and any alert, are shown without it.
        const platform::Busy launching("Opening the document\u2026");
        window = openMainWindow();
        // Shown before the busy window goes, so that one of them is on the
        // screen at every moment.
        if (window) window->Show();
    }
    // Brought forward and made active, now that the busy window is gone.
    if (window) window->Show();
}

std::shared_ptr<MainWindow> App::openMainWindow() {
    auto document = std::make_shared<TarvoDocument>();
    // A check that raises (no file can be made where the document belongs)
    // fails the launch as a false check does: carrying on would leave a
    // running application with no window, no menu bar and no way to quit.
    bool checked = false;
    std::string raised;
    try {
        checked = document->checkOrUpdateVersion();
    } catch (const std::exception& e) {
        raised = e.what();
    }
    const auto& problem = document->CheckProblem();
    const std::string named = "The document \u201C" + document->DocumentPath() + "\u201D";
    using Kind = TarvoDocument::Problem::Kind;
    if (checked) {
        // The document opens as it is; what could not be done is told once.
        if (problem.kind == Kind::TextColumns)
            platform::MsgBox(named + " could not be updated to keep every text exactly as typed: " + problem.cause +
                             ". It opens as it is, and Tarvo tries again the next time it starts.");
        auto window = platform::Window::make<MainWindow>();
        window->setup(document);
        return window;
    }
    // The user chose Quit at the upgrade question: the application quits,
    // with exit code 0, and there is nothing to report.
    if (problem.kind == Kind::Declined) platform::Application::Quit(0);
    if (platform::Application::QuitRequested()) return nullptr;
    // A damaged document has had its alert (the store's damage report).
    // Otherwise one alert says what stood in the way: a lock held by another
    // program (busy), the file itself, or the upgrade's cause; the version
    // message only when the version is the trouble.
    if (!document->IsDamaged()) {
        if (document->IsBusy()) {
            platform::MsgBox(named + " is busy: another program is using it. Quit that program and open Tarvo again.");
        } else if (problem.kind == Kind::Open) {
            platform::MsgBox(named + " cannot be opened: " + problem.cause + ".");
        } else if (problem.kind == Kind::Create) {
            platform::MsgBox(named + " cannot be created: " + problem.cause + ".");
        } else if (problem.kind == Kind::Upgrade) {
            platform::MsgBox(named + " could not be updated for this version of Tarvo: " + problem.cause +
                             ". It is left as it was.");
        } else if (problem.kind == Kind::Version) {
            platform::MsgBox("The document version could not be properly updated.  " + named + " " + problem.cause +
                             ".  The application cannot continue.");
        } else if (!raised.empty()) {
            platform::MsgBox("Tarvo cannot open its document: " + raised);
        } else {
            platform::MsgBox(
                "The document version could not be properly updated.  The application cannot continue.");
        }
    }
    platform::Application::Quit(1);
    return nullptr;
}

std::shared_ptr<platform::FolderItem> App::ClaimedDocument() {
    // The file the document store opens: its fixed name in the folder that
    // GetDocumentsFolder names (a devuser copy of the program has its own).
    auto folder = GetDocumentsFolder();
    return folder ? folder->Child(TarvoDocument::DocumentFileName()) : nullptr;
}

void App::Event_OpenDocument(const std::shared_ptr<platform::FolderItem>& item) {
    (void)item;  // every request to open a file from outside is refused
    platform::MsgBox("Cannot open this way yet!");
}

bool App::AppleAboutTarvo_Action() {
    // A missing or damaged icon picture gives an about box without its icon.
    ZNAboutBoxKit::ZNAboutShowStandardAbout(SplitBundlePicture(iconPic()), "Tarvo", kCopyright);
    return true;
}

bool App::HelpProvideFeedback_Action() {
    platform::ShowURL(URL_Feedback());
    return true;
}

bool App::HelpVisitKestova_Action() {
    platform::ShowURL(kMakerHomePage);
    return true;
}

bool App::EditPreferences_Action() {
    platform::MsgBox("No preferences exist yet for Tarvo.");
    return true;
}

bool App::HelpTarvoHelp_Action() {
    platform::MsgBox(std::string("There is no help available yet.  Go to ") + kMakerHostName +
                     " if you need support.");
    return true;
}

std::shared_ptr<platform::FolderItem> App::GetDocumentsFolder() { return ::GetDocumentsFolder(); }

std::string App::URL_Feedback() { return std::string(kMakerHomePage) + "/tarvo/"; }

std::shared_ptr<class App> App() {
    return std::dynamic_pointer_cast<class App>(platform::Application::CurrentShared());
}

void Startup() {
    TARVOFileTypes::Initialize();
    KV2Application::InstallKorvelHooks();
    auto app = std::make_shared<class App>();
    app->MenuBar(MainMenu());
    platform::Application::Register(app);
    class App* a = app.get();
    app->AddMenuHandler("AppleAboutTarvo", [a] { return a->AppleAboutTarvo_Action(); });
    app->AddMenuHandler("HelpProvideFeedback", [a] { return a->HelpProvideFeedback_Action(); });
    app->AddMenuHandler("HelpVisitKestova", [a] { return a->HelpVisitKestova_Action(); });
    app->AddMenuHandler("EditPreferences", [a] { return a->EditPreferences_Action(); });
    app->AddMenuHandler("HelpTarvoHelp", [a] { return a->HelpTarvoHelp_Action(); });
    // A damaged document is told once, by name; the store then writes
    // nothing into it.
    TarvoDocument::SetDamageReport([](const std::string& path) {
        platform::MsgBox("The document \u201C" + path +
                         "\u201D is damaged, so Tarvo cannot read all of it. Nothing will be written into it; "
                         "restore it from a backup.");
    });
    // The document asks the application whether it may update an old one.
    TarvoDocument::SetUpgradeQuestion(confirmOkayToUpdateDocumentVersion);
    // The document asks the application for its folder.
    TarvoDocument::SetDocumentsFolderProvider([] {
        auto app = App();
        return app ? app->GetDocumentsFolder() : ::GetDocumentsFolder();
    });
}

void Shutdown() {
    TARVOFileTypes::Cleanup();
    ReleaseMainMenu();
    ZNAboutBoxKit::ZNAboutBoxWindow.reset();
    Korvel2Theme::KV2ReleaseTheme();
    Korvel2Engine::KV2ReleaseModuleState();
}

namespace {
std::shared_ptr<platform::Picture> readBundlePicture(const std::string& fileName) {
    auto resources = platform::SpecialFolder::Resources();
    if (!resources) return nullptr;
    auto file = resources->Child(fileName);
    if (!file) return nullptr;
    // The double-size picture on a dense screen, where there is one.
    return platform::Picture::OpenForScreen(file->ShellPath());
}

std::shared_ptr<platform::Picture> bundlePicture(const char* fileName) {
    auto app = App();
    return app ? app->BundlePicture(fileName) : readBundlePicture(fileName);
}
}  // namespace

std::shared_ptr<platform::Picture> App::BundlePicture(const std::string& fileName) {
    auto& cached = mBundlePictures[fileName];
    // nil leaves the entry empty: retried next time.
    if (!cached) cached = readBundlePicture(fileName);
    return cached;
}

std::shared_ptr<platform::Picture> iconPic() { return bundlePicture("iconPic.png"); }
std::shared_ptr<platform::Picture> newEntryPic() { return bundlePicture("newEntryPic.png"); }
std::shared_ptr<platform::Picture> feedbackPic() { return bundlePicture("feedbackPic.png"); }
std::shared_ptr<platform::Picture> locationsPic() { return bundlePicture("locationsPic.png"); }

std::shared_ptr<platform::Picture> SplitBundlePicture(const std::shared_ptr<platform::Picture>& stacked) {
    if (!stacked) return nullptr;
    try {
        return ZNGraphics::PictureAndMask(stacked);
    } catch (const platform::NilObjectException&) {
        return nullptr;  // no picture of half its height can be made
    }
}
