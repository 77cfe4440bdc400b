#pragma once
// Switches for tests and benchmarks that run the program binary. They are
// linked into the test build of the program only (tarvo_test, the same
// app/main.cpp built with TARVO_LAUNCH_SEAM), which installs them as launch
// hooks (platform/LaunchHooks.h); the shipped build/tarvo has none. Each is
// off unless its environment variable is set.
//
// TARVO_TEST_ANSWERS   comma-separated answers ("Action", "Cancel",
//                      "Alternate") queued for the message dialogs, in order.
// TARVO_TEST_KEYS      comma-separated shortcuts ("Ctrl+W") typed into the
//                      front window once the launch events have run.
// TARVO_TEST_REPORT    a file that receives, when the event loop ends, one
//                      line per window shown ("window <title>"), per alert
//                      ("alert <text>"), per message dialog ("dialog
//                      <message>") and the exit code ("exit <code>");
//                      line breaks inside texts are written as "\n".
// TARVO_QUIT_AFTER_LAUNCH  quits (exit 0) once the launch events have run
//                      and the windows have been drawn: a start-and-quit run.
// TARVO_TEST_READY     a file created once the launch events have run (the
//                      program has claimed its document before them): a
//                      test waits for it before it launches again.
// TARVO_QUIT_AFTER_LATER_LAUNCH  quits (exit 0) once the running program
//                      has answered a later launch on its document.
// TARVO_TEST_STOP_AT   stops the process (SIGSTOP) at the program's steps of
//                      those names (comma-separated), each the first time it
//                      comes to it; a test acts there, then continues it
//                      (SIGCONT). The names are the steps platform/FileHooks.h
//                      names (a test writes them with its constants), and
//                      kAlertStop below: an alert is being shown. A name that
//                      is none of these ends the launch at once with
//                      kUnknownStopExit, before it does anything, telling
//                      the name on standard error and in the report
//                      ("error <text>"): a test never waits for a stop that
//                      cannot come.
// TARVO_EMPTY_WINDOW   shows an empty 640 x 430 window instead of running the
//                      program, and quits once it is drawn: the baseline of
//                      the launch benchmark, built with the same flags.
#include <string>
#include <vector>

namespace platform::LaunchSeam {

// TARVO_TEST_STOP_AT's step for an alert being shown.
inline constexpr char kAlertStop[] = "alert";
// The exit code of a launch asked to stop at a step the program does not
// have.
inline constexpr int kUnknownStopExit = 2;

// Installs the switches as the launch hooks; the test build's main calls
// it before the start-up step.
void Install();

// Every window shown, by title, in order.
void NoteWindowShown(const std::string& title);
const std::vector<std::string>& WindowsShown();

// What the hooks run.
bool RunEmptyWindowInstead(int& exitCode);
void BeforeLaunch();
void AfterLaunch();
void AfterLaterLaunch();
void AtExit(int exitCode);

}  // namespace platform::LaunchSeam
