#pragma once
// Test-only: one hook that sees every file operation of the program, so a
// test can fail any of them with an errno value or end the process at any of
// them. It covers the framework's own changes to files (FolderItem: create,
// write, sync, rename, link, remove, mkdir), the program's named steps
// (platform/FileHooks.h) and SQLite's work on database files and journals
// (open, create, write, sync, truncate, delete, and the sync of a folder
// after a journal is made or removed), which reaches the hook through a
// pass-through SQLite file layer that Install makes the default.
#include <functional>
#include <string>

namespace platform::FileFaults {

// `operation` is "create", "write", "sync", "rename", "link", "remove",
// "mkdir", "truncate" or one of the program's steps (platform/FileHooks.h,
// whose constants a test names them by); `path` the file. "sync" stands for
// the real sync of the file (the framework's fsync, or SQLite's): it is seen
// only where the file is synced. A folder's sync is "sync" with the
// folder's path (the framework's after it names or removes a file there,
// SQLite's after it makes or removes a journal there). The hook answers 0
// to let the operation go on, or an errno value to make it fail (ENOSPC
// reads to SQLite as a full disk; a folder's sync that fails is left
// undone, as the framework and SQLite leave a folder they cannot sync).
// SQLite's opening of a file is "open" (then "create" when it may make the
// file): an answer fails it as the system's would (EACCES: permission
// denied; for a journal's "create", the folder that refuses it).
// Installing nil removes the hook (the watch on step names stays:
// WatchStepNames).
using Hook = std::function<int(const std::string& operation, const std::string& path)>;
void Install(Hook hook);

// Reads are not passed to the hook above, which counts and stops at the
// operations that change files: a test that fails a read installs a hook
// of its own for SQLite's reads. It is given the file's path ("" for the
// temporary files SQLite makes unnamed, where a sort that outgrows its
// memory keeps its rows) and answers 0 to let the read go on, or an errno
// value to make it fail as the disk's would (EIO: the disk reported an
// error). Installing nil removes it.
using ReadHook = std::function<int(const std::string& path)>;
void InstallReadFault(ReadHook hook);

// A hook that counts the file operations and ends the process (_exit with
// `exitCode`) just before the `n`th one (1 = the first), the way a kill
// would. Step names and "open" (which changes nothing) are not counted.
Hook EndProcessBefore(int n, int exitCode);
// True for the names of the program's steps (platform/FileHooks.h: one of
// its constants, or a creation step CreateStep gives), which are not file
// operations; false for any other name, a misspelt one included.
bool IsStep(const std::string& operation);

// Watches the names the program passes to the hook point, with or without
// a hook installed: a step that platform/FileHooks.h does not name (nor a
// file operation) is reported as a test failure (TestSeams::ReportFailure),
// since no test could stop at it by name. TestSeams::Install puts it in
// place; Install keeps it.
void WatchStepNames();
// What that watch says of `operation`: nothing for a file operation or a
// step, else the failure's text.
std::string UndeclaredStep(const std::string& operation);

}  // namespace platform::FileFaults
