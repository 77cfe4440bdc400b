#pragma once
// The application object and the framework's run loop.
//
// One Application subclass instance is registered per process (Register);
// program code reaches it through Current(). Its events are virtual methods
// named Event_<Name>; the defaults do nothing and Boolean events answer
// false. Launch: Run() raises Open, then NewDocument, then OpenDocument for
// each file named on the command line, inside the event loop, and returns
// the exit code once the loop ends.
//
// Dispatch: every call from Qt into program code (events, control and menu
// handlers, timers) goes through platform::Dispatch, which catches every
// exception and raises UnhandledException. When that answers false, one
// alert in plain words says what failed and the program keeps running.
// While long work draws its busy window from inside (platform/Busy.h),
// Dispatch declines every call: the program's code never runs in the middle
// of its own work.
//
// The window list: the framework keeps the open windows in front-to-back
// order (WindowCount, Window(i)); a window is in it from its creation until
// it closes.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Exceptions.h"

namespace platform {

class Window;
class MenuBar;
class FolderItem;
class AppleEvent;

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The registered application object; nullptr before Register.
    static void Register(std::shared_ptr<Application> app);
    static Application* Current();
    static std::shared_ptr<Application> CurrentShared();

    // Launch events and the event loop; returns the process exit code.
    int Run();

    // Events (the launch ones are raised by Run).
    virtual void Event_Open() {}
    virtual void Event_NewDocument() {}
    virtual void Event_OpenDocument(const std::shared_ptr<FolderItem>& item) { (void)item; }
    virtual void Event_Activate() {}
    virtual void Event_Deactivate() {}
    virtual void Event_Close() {}
    virtual bool Event_CancelClose() { return false; }
    virtual void Event_EnableMenuItems() {}
    virtual bool Event_HandleAppleEvent(const std::shared_ptr<AppleEvent>& event,
                                        const std::string& eventClass,
                                        const std::string& eventID) {
        (void)event, (void)eventClass, (void)eventID;
        return false;
    }
    virtual bool Event_UnhandledException(const RuntimeException& error) {
        (void)error;
        return false;
    }

    // When on, the application quits as soon as its last open window closes.
    bool AutoQuit() const { return mAutoQuit; }
    void AutoQuit(bool on) { mAutoQuit = on; }

    // When on, the program runs once per document: Run first claims the
    // file that ClaimedDocument names (links followed). A later launch on
    // the same file, whatever its environment, hands its file arguments to
    // the running process and returns 0 without raising any launch event;
    // the running process brings its windows forward and raises
    // OpenDocument for each file, as its own launch does (AnswerLaterLaunch),
    // once the work under way is done when a later launch comes while it
    // works (platform/Busy.h): the later launch is taken at once all the
    // same and ends.
    // Launches on other files (another copy of the program with a document
    // of its own) run side by side. A claim left by a crashed run never
    // blocks a launch for long; a running process that holds the document
    // but does not answer within a few seconds (stopped, or busy) is told
    // to the user, and the later launch ends with exit code 1.
    bool SingleInstance() const { return mSingleInstance; }
    void SingleInstance(bool on) { mSingleInstance = on; }
    // The file the running program is claimed by; nil (the default) claims
    // nothing. Asked once, before the launch events; an exception counts as
    // nil (the launch events report what failed).
    virtual std::shared_ptr<FolderItem> ClaimedDocument() { return nullptr; }
    // What the running program does for a later launch on its document:
    // brings its windows forward, then raises OpenDocument for each of that
    // launch's file arguments; while a Busy is alive, only after it ends.
    // The answer comes from the event loop. Later launches are answered one
    // at a time, never one inside another: those taken before an answer
    // begins (a burst, or those taken while a Busy is alive), and those
    // that come while it is under way (its alert is up), are answered
    // together, each file once (a file asked for again before its answer
    // has ended is answered by it). One that comes while an answer is under
    // way brings the windows forward at once, the alert in front with the
    // keyboard.
    void AnswerLaterLaunch(const std::vector<std::string>& fileArguments);

    // The program's name as the user reads it; alerts carry it as their
    // window title, so a task bar or window switcher can name them.
    const std::string& Name() const { return mName; }
    void Name(const std::string& name) { mName = name; }
    // The registered application's Name, or "" without one.
    static std::string DisplayName();

    // The application's menu bar (a window may show its own).
    std::shared_ptr<platform::MenuBar> MenuBar() const { return mMenuBar; }
    void MenuBar(std::shared_ptr<platform::MenuBar> bar) { mMenuBar = std::move(bar); }

    // Menu handlers bound by menu item name; a handler answers true when it
    // handled the command. Commands reach the front window's handler first.
    void AddMenuHandler(const std::string& itemName, std::function<bool()> handler);
    bool HasMenuHandler(const std::string& itemName) const;
    // Runs the handler bound to the name; false when none is bound or it
    // declined.
    bool HandleMenuCommand(const std::string& itemName);

    // Version fields.
    int MajorVersion = 1;
    int MinorVersion = 0;
    int BugVersion = 0;
    int StageCode = 3;  // 0 development, 1 alpha, 2 beta, 3 final
    int NonReleaseVersion = 0;

    // Quits: asks CancelClose, closes every window front to back (a window
    // may refuse), raises Close, then ends the event loop with the exit
    // code. Returns to its caller. Outside a running loop (tests) the
    // request and code are only recorded. While a sheet is open (a window
    // in ShowModalWithin) nothing of this happens: the quit is refused with
    // a beep and the sheet comes forward, so what it holds is never lost.
    static void Quit(int exitCode = 0);
    static bool QuitRequested();
    static int ExitCode();
    // Test seam: forgets an earlier quit request.
    static void ResetQuit();

    // Processes pending events for up to the given time (0: only what is
    // pending now).
    static void DoEvents(int milliseconds = 0);

    // The open windows, front to back.
    static int WindowCount();
    static std::shared_ptr<platform::Window> Window(int index);
    // The frontmost visible window, or nullptr.
    static std::shared_ptr<platform::Window> FrontWindow();

    // Raises a launch event (Open, NewDocument, OpenDocument) as the
    // framework does: PrepareLaunchEvent first, then the event.
    void RaiseOpen();
    void RaiseNewDocument();
    void RaiseOpenDocument(const std::shared_ptr<FolderItem>& item);

protected:
    // Runs before each launch event reaches its Event_ method; a framework
    // layer between the platform and the program hooks its set-up here.
    virtual void PrepareLaunchEvent() {}

private:
    void RaiseLaunchEvents();
    bool ClaimDocument(int& endCode);
    static void BringWindowsForward();
    // Answers the later launches waiting (AnswerLaterLaunch), and those
    // that come meanwhile, until none waits.
    void answerLaterLaunches();

    // The files of the later launches waiting for their answer, in the
    // order asked, and every file of the launches answered since none
    // waited: a file among them is not answered again.
    std::vector<std::string> mLaterFiles;
    std::vector<std::string> mLaterFilesAsked;
    bool mLaterLaunchWaiting = false;    // an answer is due
    bool mAnsweringLaterLaunch = false;  // an answer is under way
    bool mAutoQuit = false;
    bool mSingleInstance = false;
    std::string mName;
    std::shared_ptr<platform::MenuBar> mMenuBar;
    std::map<std::string, std::function<bool()>> mMenuHandlers;
};

// Runs program code on behalf of Qt. Never throws: an exception is turned
// into the application's UnhandledException event (and, unhandled, one
// alert). Answers true when the call finished without an exception.
bool Dispatch(const std::function<void()>& call) noexcept;

// The same for a call with a result; gives fallback after an exception.
template <class T, class F>
T DispatchValue(T fallback, F&& call) noexcept {
    T result = fallback;
    if (!Dispatch([&] { result = call(); })) return fallback;
    return result;
}

// The plain-words text of the alert shown for an unhandled exception.
std::string UnhandledExceptionText(const RuntimeException& error);

// Test seam: where the unhandled-exception alert goes. Default: MsgBox.
void SetUnhandledAlert(std::function<void(const std::string&)> show);

}  // namespace platform
