#include "platform/Application.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "platform/Beep.h"
#include "platform/Busy.h"
#include "platform/BusyPause.h"
#include "platform/FolderItem.h"
#include "platform/LaunchHooks.h"
#include "platform/MsgBox.h"
#include "platform/QtRuntime.h"
#include "platform/InstanceClaim.h"
#include "platform/SQLStatement.h"
#include "platform/Window.h"
#include "platform/WindowList.h"

namespace platform {

namespace {

std::shared_ptr<Application> gApplication;
bool gLoopRunning = false;
bool gQuitRequested = false;
bool gQuitting = false;
int gExitCode = 0;

std::vector<std::shared_ptr<Window>>& windows() {
    static std::vector<std::shared_ptr<Window>> list;
    return list;
}

// Closed windows wait here until control is back in the event loop, so no
// window is destroyed while one of its own handlers still runs.
std::vector<std::shared_ptr<Window>>& released() {
    static std::vector<std::shared_ptr<Window>> list;
    return list;
}

std::function<void(const std::string&)>& alertFunction() {
    static std::function<void(const std::string&)> show;
    return show;
}

void showAlert(const std::string& text) {
    if (alertFunction()) {
        alertFunction()(text);
        return;
    }
    MsgBox(text);
}

// The frontmost open window whose modal loop runs (a sheet), or nullptr.
std::shared_ptr<Window> frontModalWindow() {
    for (const auto& window : windows()) {
        if (window->IsModal() && !window->IsClosed()) return window;
    }
    return nullptr;
}

}  // namespace

// The window list.
namespace WindowList {
void Add(const std::shared_ptr<Window>& window) {
    auto& list = windows();
    list.erase(std::remove(list.begin(), list.end(), window), list.end());
    list.insert(list.begin(), window);
}
void AddBehind(const std::shared_ptr<Window>& window) {
    auto& list = windows();
    if (std::find(list.begin(), list.end(), window) == list.end()) list.push_back(window);
}
void Remove(Window* window) {
    auto& list = windows();
    auto found = std::find_if(list.begin(), list.end(),
                              [window](const auto& w) { return w.get() == window; });
    if (found == list.end()) return;
    released().push_back(*found);
    list.erase(found);
    if (released().size() == 1) {
        EnsureQtApplication();
        QTimer::singleShot(0, qApp, [] { released().clear(); });
    }
}
void BringToFront(Window* window) {
    auto& list = windows();
    auto found = std::find_if(list.begin(), list.end(),
                              [window](const auto& w) { return w.get() == window; });
    if (found == list.end() || found == list.begin()) return;
    std::rotate(list.begin(), found, found + 1);
}
bool Contains(const Window* window) {
    const auto& list = windows();
    return std::any_of(list.begin(), list.end(),
                       [window](const auto& w) { return w.get() == window; });
}
}  // namespace WindowList

Application::Application() { EnsureQtApplication(); }
Application::~Application() = default;

void Application::Register(std::shared_ptr<Application> app) {
    gApplication = std::move(app);
    // The busy window carries the program's name, as alerts do.
    Busy::WindowTitleFrom([] { return DisplayName(); });
}
Application* Application::Current() { return gApplication.get(); }
std::shared_ptr<Application> Application::CurrentShared() { return gApplication; }
std::string Application::DisplayName() { return gApplication ? gApplication->Name() : std::string(); }

int Application::Run() {
    EnsureQtApplication();
    QApplication::setQuitOnLastWindowClosed(false);
    if (gQuitRequested) return gExitCode;
    int insteadCode = 0;
    if (LaunchHooks::RunInstead(insteadCode)) return insteadCode;
    int endCode = 0;
    if (!ClaimDocument(endCode)) {
        LaunchHooks::AtExit(endCode);
        return endCode;
    }
    LaunchHooks::BeforeLaunch();
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, qApp,
                     [](Qt::ApplicationState state) {
                         Application* app = Current();
                         if (!app) return;
                         if (state == Qt::ApplicationActive) {
                             Dispatch([app] { app->Event_Activate(); });
                         } else if (state == Qt::ApplicationInactive) {
                             Dispatch([app] { app->Event_Deactivate(); });
                         }
                     });
    QTimer::singleShot(0, qApp, [this] { RaiseLaunchEvents(); });
    gLoopRunning = true;
    const int code = QApplication::exec();
    gLoopRunning = false;
    const int exitCode = gQuitRequested ? gExitCode : code;
    LaunchHooks::AtExit(exitCode);
    return exitCode;
}

namespace {
// The file arguments of this launch, as its launch events take them.
std::vector<std::string> fileArguments() {
    std::vector<std::string> files;
    const QStringList arguments = QCoreApplication::arguments();
    for (qsizetype i = 1; i < arguments.size(); ++i) files.push_back(arguments[i].toStdString());
    return files;
}
}  // namespace

// False when this launch ends here, with `endCode`: a running process has
// the document and has taken this launch's file arguments (0), or holds it
// but does not answer (1; never run beside it).
bool Application::ClaimDocument(int& endCode) {
    if (!mSingleInstance) return true;
    std::shared_ptr<FolderItem> document;
    try {
        document = ClaimedDocument();
    } catch (...) {
        document = nullptr;
    }
    if (!document) return true;
    const std::string path = document->ShellPath();
    switch (InstanceClaim::Claim(path, fileArguments(),
                                 [this](const std::vector<std::string>& files) { AnswerLaterLaunch(files); })) {
    case InstanceClaim::Outcome::Claimed: return true;
    case InstanceClaim::Outcome::HandedOver: endCode = 0; return false;
    case InstanceClaim::Outcome::NotAnswering: break;
    }
    const std::string name = mName.empty() ? std::string("The program") : mName;
    MsgBox(name + " already runs on the document \u201C" + path +
           "\u201D but does not answer. Wait until it answers, or end it, and open " + name + " again.");
    endCode = 1;
    return false;
}

void Application::AnswerLaterLaunch(const std::vector<std::string>& fileArguments) {
    for (const std::string& file : fileArguments) {
        if (std::find(mLaterFilesAsked.begin(), mLaterFilesAsked.end(), file) != mLaterFilesAsked.end()) continue;
        mLaterFilesAsked.push_back(file);
        mLaterFiles.push_back(file);
    }
    // An answer is under way (its alert waits for the user): this launch
    // waits for it, never a second alert over the first. The user, who
    // launched again, sees the program come forward with that alert in
    // front, taking the clicks and keys.
    if (mAnsweringLaterLaunch) {
        if (!Busy::Active()) Dispatch([] { BringWindowsForward(); });
        return;
    }
    // The answer comes from the event loop, and when the program works (the
    // launch's own update of the document, a long list) only once the work
    // is done, never in the middle of it. Every launch taken before it (by
    // the work's ticks, or waiting in the event loop) is answered with it.
    if (!std::exchange(mLaterLaunchWaiting, true)) {
        AfterBusy([] {
            if (Application* app = Current()) app->answerLaterLaunches();
        });
    }
}

void Application::answerLaterLaunches() {
    mLaterLaunchWaiting = false;
    mAnsweringLaterLaunch = true;
    Dispatch([] { BringWindowsForward(); });
    // Launches that come while a file is answered add theirs to the end.
    while (!mLaterFiles.empty() && !gQuitRequested) {
        auto item = FolderItem::FromShellPath(mLaterFiles.front());
        mLaterFiles.erase(mLaterFiles.begin());
        Dispatch([this, item] { RaiseOpenDocument(item); });
    }
    mLaterFiles.clear();
    mLaterFilesAsked.clear();
    mAnsweringLaterLaunch = false;
    LaunchHooks::AfterLaterLaunch();
}

// Shows every open window, back to front, so that they come forward in the
// order they had (minimised ones restored); sheets not yet shown stay so.
void Application::BringWindowsForward() {
    const std::vector<std::shared_ptr<platform::Window>> open = windows();
    for (auto it = open.rbegin(); it != open.rend(); ++it) {
        if ((*it)->Visible()) (*it)->Show();
    }
    // An open alert or modal dialog stays in front of the windows it
    // blocks (the one in charge in front of all), so the user still sees
    // what the program waits for.
    // Offscreen nothing is stacked, but the keyboard is still handed.
    const bool stacked = QGuiApplication::platformName() != QLatin1String("offscreen");
    QWidget* active = QApplication::activeModalWidget();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (stacked && top != active && top->isVisible() && top->isModal()) top->raise();
    }
    if (active) {
        if (stacked) active->raise();
        active->activateWindow();
    }
}

void Application::RaiseOpen() {
    PrepareLaunchEvent();
    Event_Open();
}
void Application::RaiseNewDocument() {
    PrepareLaunchEvent();
    Event_NewDocument();
}
void Application::RaiseOpenDocument(const std::shared_ptr<FolderItem>& item) {
    PrepareLaunchEvent();
    Event_OpenDocument(item);
}

void Application::RaiseLaunchEvents() {
    Dispatch([this] { RaiseOpen(); });
    if (gQuitRequested) return;
    // The document road runs first, so a file named on the command line is
    // offered (OpenDocument) with the application already standing.
    Dispatch([this] { RaiseNewDocument(); });
    // The document now exists (made, or replaced by an upgrade): every path
    // to this file, a hard link included, is to meet the claim.
    InstanceClaim::ClaimDocumentIdentity();
    for (const std::string& file : fileArguments()) {
        if (gQuitRequested) break;
        auto item = FolderItem::FromShellPath(file);
        Dispatch([this, item] { RaiseOpenDocument(item); });
    }
    if (!gQuitRequested) LaunchHooks::AfterLaunch();
}

void Application::AddMenuHandler(const std::string& itemName, std::function<bool()> handler) {
    mMenuHandlers[itemName] = std::move(handler);
}
bool Application::HasMenuHandler(const std::string& itemName) const {
    return mMenuHandlers.count(itemName) > 0;
}
bool Application::HandleMenuCommand(const std::string& itemName) {
    auto found = mMenuHandlers.find(itemName);
    if (found == mMenuHandlers.end() || !found->second) return false;
    auto handler = found->second;
    return handler();
}

void Application::Quit(int exitCode) {
    if (gQuitting) return;
    // An open sheet (or other modal window) holds what the user is typing
    // and waits for an answer: nothing is closed, asked or thrown away. As
    // on desktops with sheets, the quit is refused with a beep and the
    // sheet comes forward; the user finishes or cancels it, then quits.
    if (auto modal = frontModalWindow()) {
        Beep();
        modal->BringModalForward();
        return;
    }
    gQuitting = true;
    Application* app = Current();
    struct Reset {
        ~Reset() { gQuitting = false; }
    } reset;
    if (app && app->Event_CancelClose()) return;
    gQuitRequested = true;
    gExitCode = exitCode;
    // Close front to back; a window that refuses cancels the quit.
    while (WindowCount() > 0) {
        auto front = Window(0);
        front->Close();
        if (!front->IsClosed()) {
            gQuitRequested = false;
            return;
        }
    }
    if (app) app->Event_Close();
    if (gLoopRunning) QCoreApplication::exit(exitCode);
}

bool Application::QuitRequested() { return gQuitRequested; }
int Application::ExitCode() { return gExitCode; }
void Application::ResetQuit() {
    gQuitRequested = false;
    gExitCode = 0;
}

void Application::DoEvents(int milliseconds) {
    EnsureQtApplication();
    if (milliseconds <= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } else {
        QCoreApplication::processEvents(QEventLoop::AllEvents, milliseconds);
    }
}

int Application::WindowCount() { return static_cast<int>(windows().size()); }

std::shared_ptr<Window> Application::Window(int index) {
    if (index < 0 || index >= WindowCount()) return nullptr;
    return windows()[static_cast<size_t>(index)];
}

std::shared_ptr<Window> Application::FrontWindow() {
    for (const auto& w : windows()) {
        if (w->Visible()) return w;
    }
    return nullptr;
}

namespace {

// An exception from outside the framework (the standard library, a plain
// throw): its text is technical, so it goes after a plain sentence.
class ForeignException : public RuntimeException {
public:
    using RuntimeException::RuntimeException;
};

bool isDefaultMessage(const std::string& text) {
    for (const char* d : {RuntimeException::DefaultMessage, NilObjectException::DefaultMessage,
                          TypeMismatchException::DefaultMessage, OutOfBoundsException::DefaultMessage,
                          IOException::DefaultMessage, DatabaseException::DefaultMessage}) {
        if (text == d) return true;
    }
    return false;
}

// Why a save failed, in the user's words, from SQLite's result code, as a
// sentence to follow the alert's first; empty when the code tells nothing a
// user can act on.
std::string SaveFailureReason(int code) {
    std::string reason = detail::describeResultCode(code, "the document");
    if (reason.empty()) return reason;
    if (reason[0] >= 'a' && reason[0] <= 'z') reason[0] = char(reason[0] - 'a' + 'A');
    // A save that another program's lock refused goes through once it lets go.
    if (detail::isBusyCode(code)) reason += "; try again when it has finished";
    return " " + reason + ".";
}

}  // namespace

std::string UnhandledExceptionText(const RuntimeException& error) {
    const std::string detail = error.what();
    const std::string inParentheses = detail.empty() ? std::string() : "\n\n(" + detail + ")";
    if (const auto* failedSave = dynamic_cast<const DatabaseException*>(&error)) {
        // A document the store names is told by its path and what befell
        // it, which says more than SQLite's message.
        if (const std::string& document = failedSave->Document(); !document.empty()) {
            const std::string named = "document \u201C" + document + "\u201D";
            if (detail::isBusyCode(failedSave->Code()))
                return "The change could not be saved. Another program is using the " + named +
                       "; try again when it has finished.";
            const std::string& cause = failedSave->Cause();
            return "The change could not be saved. The " + named + " " +
                   (cause.empty() ? std::string("could not be written") : cause) + ".";
        }
        return "The change could not be saved." + SaveFailureReason(failedSave->Code()) + inParentheses;
    }
    // The program's own messages are written for the user ("The trip could
    // not be saved."): shown as they stand.
    if (!dynamic_cast<const ForeignException*>(&error) && !detail.empty() &&
        !isDefaultMessage(detail)) {
        return detail;
    }
    std::string plain;
    if (dynamic_cast<const IOException*>(&error)) {
        plain = "A file could not be read or written.";
    } else if (dynamic_cast<const NilObjectException*>(&error)) {
        plain = "The command could not be completed because something it needed was missing.";
    } else {
        plain = "The command could not be completed because of an unexpected error.";
    }
    return isDefaultMessage(detail) ? plain : plain + inParentheses;
}

void SetUnhandledAlert(std::function<void(const std::string&)> show) {
    alertFunction() = std::move(show);
}

namespace {
void handleUnhandled(const RuntimeException& error) noexcept {
    bool handled = false;
    if (Application* app = Application::Current()) {
        try {
            handled = app->Event_UnhandledException(error);
        } catch (...) {
            handled = false;
        }
    }
    if (handled) return;
    try {
        showAlert(UnhandledExceptionText(error));
    } catch (...) {
        // Nothing more can be done without risking an exception into Qt.
    }
}
}  // namespace

bool Dispatch(const std::function<void()>& call) noexcept {
    // Long work keeps its busy window drawn from inside (platform/Busy.h):
    // what Qt delivers then (the drawing of another window, its activation)
    // runs without the program, which is in the middle of that work.
    if (BusyHandlingWindowSystem()) {
        BusyDeclined();
        return false;
    }
    try {
        if (call) call();
        return true;
    } catch (const RuntimeException& error) {
        handleUnhandled(error);
    } catch (const std::bad_alloc&) {
        handleUnhandled(RuntimeException("The computer ran out of memory."));
    } catch (const std::exception& error) {
        handleUnhandled(ForeignException(error.what()));
    } catch (...) {
        handleUnhandled(ForeignException("An unknown error occurred."));
    }
    return false;
}

}  // namespace platform
