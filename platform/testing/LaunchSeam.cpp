/*
 * Reads the TARVO_* switches from the environment and turns them into launch hooks, queued dialog
 * answers and process stops. Install runs first. It checks every stop name and installs the stop
 * hooks only when some name is given. It then hands the five launch callbacks and NoteWindowShown
 * to LaunchHooks. BeforeLaunch queues dialog answers, and AfterLaunch and AfterLaterLaunch post
 * their work behind the pending events. AtExit writes the report from the titles gathered here and
 * the records the dialog seams keep.
 */
#include "platform/testing/LaunchSeam.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "platform/Application.h"
#include "platform/DialogHooks.h"
#include "platform/FileHooks.h"
#include "platform/LaunchHooks.h"
#include "platform/Text.h"
#include "platform/Window.h"
#include "platform/testing/FileFaults.h"
#include "platform/testing/MessageDialogSeam.h"
#include "platform/testing/MsgBoxSeam.h"
#include "platform/testing/TestInput.h"
#include "platform/testing/TestSeams.h"

namespace platform::LaunchSeam {

namespace {

// A function-local static, so the list exists before any hook records a title, whatever the order
// of static initialisation.
std::vector<std::string>& shown() {
    static std::vector<std::string> titles;
    return titles;
}

// A variable that is unset and one set to the empty string both count as off.
const char* env(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// Splits on commas, trims each item and drops empty ones: " Action, ,Cancel" gives {"Action",
// "Cancel"}, and an unset variable gives an empty list.
std::vector<std::string> list(const char* name) {
    std::vector<std::string> items;
    if (const char* value = env(name)) {
        for (const std::string& item : Split(value, ",")) {
            if (!Trim(item).empty()) items.push_back(Trim(item));
        }
    }
    return items;
}

// Keeps each report entry on one line: a title with a line break is written with the two
// characters backslash and n in its place.
std::string oneLine(const std::string& text) { return ReplaceAll(text, "\n", "\\n"); }

// After the pending events (painting included) are done.
void whenIdle(std::function<void()> step) {
    // A zero-delay timer on qApp runs after the events already queued, and processEvents then
    // drains what those produced, paint events included, before the step runs.
    QTimer::singleShot(0, qApp, [step = std::move(step)] {
        QCoreApplication::processEvents();
        step();
    });
}

}  // namespace

void NoteWindowShown(const std::string& title) { shown().push_back(title); }
const std::vector<std::string>& WindowsShown() { return shown(); }

// Returns false when the switch is off, so the caller goes on with the real launch; otherwise the
// exec's return value becomes exitCode.
bool RunEmptyWindowInstead(int& exitCode) {
    if (!env("TARVO_EMPTY_WINDOW")) return false;
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tarvo"));
    window.resize(640, 430);
    window.show();
    // The exit is queued behind the first paint, so a timed run includes drawing the window.
    whenIdle([] { QCoreApplication::exit(0); });
    exitCode = QApplication::exec();
    return true;
}

void BeforeLaunch() {
    // Each recognised name queues one answer, in list order; a name spelt any other way, a
    // different case included, is skipped without notice.
    for (const std::string& answer : list("TARVO_TEST_ANSWERS")) {
        if (answer == "Action") MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Action);
        if (answer == "Cancel") MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Cancel);
        if (answer == "Alternate") MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Alternate);
    }
}

void AfterLaunch() {
    const auto keys = list("TARVO_TEST_KEYS");
    if (!keys.empty()) {
        // The front window is looked up again for each key. A key that closes a window sends the
        // next key to whichever window is then in front, and a key is dropped when no window is.
        whenIdle([keys] {
            for (const std::string& key : keys) {
                if (auto front = Application::FrontWindow()) TestInput::Shortcut(*front, key);
            }
        });
    }
    if (env("TARVO_QUIT_AFTER_LAUNCH")) {
        whenIdle([] { Dispatch([] { Application::Quit(0); }); });
    }
    // Written at once rather than when idle, truncating any earlier content of the file.
    if (const char* ready = env("TARVO_TEST_READY")) std::ofstream(ready, std::ios::trunc) << "ready\n";
}

void AfterLaterLaunch() {
    if (env("TARVO_QUIT_AFTER_LATER_LAUNCH")) {
        whenIdle([] { Dispatch([] { Application::Quit(0); }); });
    }
}

void AtExit(int exitCode) {
    const char* path = env("TARVO_TEST_REPORT");
    if (!path) return;
    // Truncates, so nothing from an earlier run stays; lines are grouped by kind: windows, then
    // alerts, then dialogs, with the exit line last.
    std::ofstream out(path, std::ios::trunc);
    for (const std::string& title : shown()) out << "window " << oneLine(title) << "\n";
    for (const std::string& text : MsgBoxSeam::Texts()) out << "alert " << oneLine(text) << "\n";
    for (const auto& dialog : MessageDialogSeam::ShownDialogs()) {
        out << "dialog " << oneLine(dialog.message) << "\n";
    }
    out << "exit " << exitCode << "\n";
}

void Install() {
    // The dialogs' seams record what the report lists; with test mode off
    // they let every dialog show as it would.
    TestSeams::Install();
    // Each step named stops the process the first time it comes to it. A
    // name the program does not have would never stop it: the launch ends
    // here instead, saying so.
    auto stops = std::make_shared<std::vector<std::string>>(list("TARVO_TEST_STOP_AT"));
    // Every name is checked before any hook is installed, so a bad name ends the launch before the
    // program touches a file.
    for (const std::string& step : *stops) {
        if (step == kAlertStop || FileFaults::IsStep(step)) continue;
        const std::string text = "TARVO_TEST_STOP_AT names \"" + step + "\", which is no step of the program.";
        std::fprintf(stderr, "%s\n", text.c_str());
        // The report gets the error and exit lines so a test reading it sees why the run ended;
        // std::_Exit then ends the process without running exit handlers, so AtExit never writes
        // over them.
        if (const char* path = env("TARVO_TEST_REPORT")) {
            std::ofstream(path, std::ios::trunc) << "error " << text << "\nexit " << kUnknownStopExit << "\n";
        }
        std::_Exit(kUnknownStopExit);
    }
    // The list is shared by both hooks below. Each stop erases one entry, so a name listed once
    // stops once, and a name listed twice stops at its first two arrivals.
    const auto stopAt = [stops](const std::string& step) {
        const auto found = std::find(stops->begin(), stops->end(), step);
        if (found == stops->end()) return;
        stops->erase(found);
        ::raise(SIGSTOP);
    };
    if (!stops->empty()) {
        // Installed only when stops remain, so a run without TARVO_TEST_STOP_AT keeps FileFaults'
        // own watch. The hook always answers 0: it pauses a file operation but never fails it.
        FileHooks::Install([stopAt](const char* operation, const std::string&) {
            // As FileFaults' own watch does, in whose place this stands.
            if (const std::string failure = FileFaults::UndeclaredStep(operation); !failure.empty())
                TestSeams::ReportFailure(failure);
            stopAt(operation);
            return 0;
        });
        // As an alert is shown, before it is answered.
        DialogHooks::Hooks dialogs = DialogHooks::Installed();
        // Wraps whatever alert hook is already in place: the stop comes first, then that hook
        // answers, and with none the answer is false.
        dialogs.alert = [stopAt, answer = dialogs.alert](const std::string& text, const std::string& title) {
            stopAt(kAlertStop);
            return answer ? answer(text, title) : false;
        };
        DialogHooks::Install(std::move(dialogs));
    }
    LaunchHooks::Install(
        {RunEmptyWindowInstead, BeforeLaunch, AfterLaunch, AtExit, NoteWindowShown, AfterLaterLaunch});
}

}  // namespace platform::LaunchSeam
