#pragma once
// A point where a test build watches and steers the program's work on files
// (see platform/testing/FileFaults.h, linked into tests only, and the test
// build's TARVO_TEST_STOP_AT in platform/testing/LaunchSeam.h). The shipped
// program installs no hook, and then Before does nothing and answers 0.
//
// Before is called ahead of each change that the framework makes to the
// file system (creating, writing, syncing, renaming, linking and removing
// files) and ahead of the steps of the program that a test needs to stop at
// (named below), with the file concerned.
// "sync" is passed only on the way to the real fsync of the file, in the
// same call: a file the framework names without syncing it shows none.
#include <cstddef>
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

// The program's steps, each named once here: the program passes these names
// to Before and the tests stop or fail it at them by the same constants, so
// that a name misspelt on either side does not compile. The test seams take
// no other step name (platform/testing/FileFaults.h, IsStep): a test that
// asks to stop at a point the program does not have fails at once, and so
// does a program that passes a step not named here.

// A later launch has handed its request to the running program and not yet
// read the answer.
inline constexpr char kClaimAsked[] = "claim:asked";
// The document is open (after an update, the new file in its place) and its
// identity not yet claimed.
inline constexpr char kClaimIdentity[] = "claim:identity";
// A scratch file is made at its name and not yet held.
inline constexpr char kScratchMade[] = "scratch:made";
// A wait for another program's lock on a database, at each of its tries.
inline constexpr char kLockWait[] = "lock:wait";
// The creation of a new document: before its commit (its statements are
// numbered steps: CreateStep).
inline constexpr char kCreateCommit[] = "create:commit";
// Before the document's `string` columns are rebuilt as `text`.
inline constexpr char kRebuild[] = "rebuild";
// The update of a version-1 document: the user has agreed (the document not
// yet locked); the copy in the temporary folder is made; the copy is
// updated; it is placed beside the document; the old file's copy is in the
// Trash under its working name; the updated document has taken its place.
inline constexpr char kUpgradeConfirmed[] = "upgrade:confirmed";
inline constexpr char kUpgradeCopied[] = "upgrade:copied";
inline constexpr char kUpgradeUpgraded[] = "upgrade:upgraded";
inline constexpr char kUpgradePlaced[] = "upgrade:placed";
inline constexpr char kUpgradeTrashed[] = "upgrade:trashed";
inline constexpr char kUpgradeReplaced[] = "upgrade:replaced";

// Every step above.
inline constexpr const char* kSteps[] = {kClaimAsked,       kClaimIdentity,  kScratchMade,     kLockWait,
                                         kCreateCommit,     kRebuild,        kUpgradeConfirmed, kUpgradeCopied,
                                         kUpgradeUpgraded,  kUpgradePlaced,  kUpgradeTrashed,  kUpgradeReplaced};

// The prefix of the creation's numbered steps: "create:1" before its first
// statement, and so on, one for each statement that makes the document.
inline constexpr char kCreatePrefix[] = "create:";
inline std::string CreateStep(size_t number) { return kCreatePrefix + std::to_string(number); }

}  // namespace platform::FileHooks
