#pragma once
// A point where a test build watches and steers the program's work on files
// (see platform/testing/FileFaults.h, linked into tests only, and the test
// build's TARVO_TEST_STOP_AT in platform/testing/LaunchSeam.h). The shipped
// program installs no hook, and then Before does nothing and answers 0.
//
// Before is called ahead of each change that the framework makes to the
// file system (creating, writing, syncing, renaming, linking and removing
// files) and ahead of the steps of the program that a test needs to stop at
// ("create:3", "upgrade:placed", "scratch:made", "claim:identity"), with the
// file concerned.
// "sync" is passed only on the way to the real fsync of the file, in the
// same call: a file the framework names without syncing it shows none.
#include <functional>
#include <string>

namespace platform::FileHooks {

// Answers 0 to let the operation go on, or an errno value that the
// operation then fails with, as though the system had answered it: the
// caller goes the way it goes for that answer (a rename answered EXDEV
// copies across file systems instead).
using Hook = std::function<int(const char* operation, const std::string& path)>;

void Install(Hook hook);
int Before(const char* operation, const std::string& path);

}  // namespace platform::FileHooks
