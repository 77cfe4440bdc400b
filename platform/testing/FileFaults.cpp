#include "platform/testing/FileFaults.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>

#include "platform/FileHooks.h"
#include "platform/testing/TestSeams.h"

namespace platform::FileFaults {

namespace {

Hook& hook() {
    static Hook installed;
    return installed;
}

ReadHook& readHook() {
    static ReadHook installed;
    return installed;
}

int before(const char* operation, const std::string& path) {
    return hook() ? hook()(operation, path) : 0;
}

// The bridge from the framework's hook point: the name is looked at first.
int watched(const char* operation, const std::string& path) {
    if (const std::string failure = UndeclaredStep(operation); !failure.empty()) TestSeams::ReportFailure(failure);
    return before(operation, path);
}

bool isFileOperation(const std::string& operation) {
    static const char* const kOperations[] = {"open",   "create", "write", "sync",    "rename",
                                              "link",   "remove", "mkdir", "truncate"};
    return std::find(std::begin(kOperations), std::end(kOperations), operation) != std::end(kOperations);
}

// The pass-through file layer: each file opened through it carries the real
// file right behind it, in the same allocation.
struct ShimFile {
    sqlite3_file base;
    sqlite3_file* real;
    const char* path;  // owned by SQLite for the file's life, may be null
};

sqlite3_vfs* gReal = nullptr;
sqlite3_vfs gShim;
sqlite3_io_methods gMethods;

sqlite3_file* realOf(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }
std::string pathOf(sqlite3_file* f) {
    const char* p = reinterpret_cast<ShimFile*>(f)->path;
    return p ? p : "";
}

int xClose(sqlite3_file* f) {
    sqlite3_file* real = realOf(f);
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    real->pMethods = nullptr;
    return rc;
}
int xRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    if (readHook()) {
        if (const int error = readHook()(pathOf(f))) {
            errno = error;  // what SQLite asks of the system next
            return SQLITE_IOERR_READ;
        }
    }
    return realOf(f)->pMethods->xRead(realOf(f), buffer, amount, offset);
}
int xWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    if (const int error = before("write", pathOf(f)))
        return error == ENOSPC ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    return realOf(f)->pMethods->xWrite(realOf(f), buffer, amount, offset);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
    if (before("truncate", pathOf(f))) return SQLITE_IOERR_TRUNCATE;
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}
int xSync(sqlite3_file* f, int flags) {
    if (before("sync", pathOf(f))) return SQLITE_IOERR_FSYNC;
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* size) { return realOf(f)->pMethods->xFileSize(realOf(f), size); }
int xLock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xLock(realOf(f), level); }
int xUnlock(sqlite3_file* f, int level) { return realOf(f)->pMethods->xUnlock(realOf(f), level); }
int xCheckReservedLock(sqlite3_file* f, int* out) {
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}
int xFileControl(sqlite3_file* f, int op, void* arg) { return realOf(f)->pMethods->xFileControl(realOf(f), op, arg); }
int xSectorSize(sqlite3_file* f) { return realOf(f)->pMethods->xSectorSize(realOf(f)); }
int xDeviceCharacteristics(sqlite3_file* f) { return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f)); }
int xShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return realOf(f)->pMethods->xShmMap(realOf(f), region, size, extend, out);
}
int xShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}
void xShmBarrier(sqlite3_file* f) { realOf(f)->pMethods->xShmBarrier(realOf(f)); }
int xShmUnmap(sqlite3_file* f, int deleteFlag) { return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag); }
int xFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
    return realOf(f)->pMethods->xUnfetch(realOf(f), offset, page);
}

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* shim = reinterpret_cast<ShimFile*>(f);
    shim->base.pMethods = nullptr;
    shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
    shim->real->pMethods = nullptr;
    shim->path = name;
    // A failed open is told as the real layer tells it: SQLite asks the
    // system's errno next (sqlite3_system_errno), and a journal or log that
    // its folder refuses to make for want of permission is
    // SQLITE_READONLY_DIRECTORY.
    const auto fail = [](int error, bool journal) {
        errno = error;
        return journal && error == EACCES ? SQLITE_READONLY_DIRECTORY : SQLITE_CANTOPEN;
    };
    if (name) {
        if (const int error = before("open", name)) return fail(error, false);
        const bool journal = (flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL | SQLITE_OPEN_SUPER_JOURNAL)) != 0;
        if (flags & SQLITE_OPEN_CREATE)
            if (const int error = before("create", name)) return fail(error, journal);
    }
    const int rc = gReal->xOpen(gReal, name, shim->real, flags, outFlags);
    // SQLite calls xClose only on a file whose pMethods is set.
    if (shim->real->pMethods) shim->base.pMethods = &gMethods;
    return rc;
}
// SQLite's own layer opens a file's folder only to sync it, right after
// the opening: once a journal is made (at its first sync) and after a file
// is removed where SQLite is asked to sync its folder too (synchronous =
// EXTRA, as a commit's journal goes). Its open is taken over (one of the
// system calls SQLite lets a program replace) to pass "sync" for the folder
// on the way to that real sync. An answer makes the open fail, and SQLite
// then leaves the folder unsynced, as it does where a folder cannot be
// opened.
using OpenDirectory = int (*)(const char* file, int* descriptor);
OpenDirectory gRealOpenDirectory = nullptr;
int openDirectory(const char* file, int* descriptor) {
    std::string folder = file ? file : "";
    const size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    if (before("sync", folder) != 0) {
        *descriptor = -1;
        return SQLITE_CANTOPEN;
    }
    return gRealOpenDirectory(file, descriptor);
}

int xDelete(sqlite3_vfs*, const char* name, int syncDir) {
    if (before("remove", name ? name : "")) return SQLITE_IOERR_DELETE;
    return gReal->xDelete(gReal, name, syncDir);
}
int xAccess(sqlite3_vfs*, const char* name, int flags, int* out) { return gReal->xAccess(gReal, name, flags, out); }
int xFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return gReal->xFullPathname(gReal, name, size, out);
}
void* xDlOpen(sqlite3_vfs*, const char* name) { return gReal->xDlOpen(gReal, name); }
void xDlError(sqlite3_vfs*, int size, char* out) { gReal->xDlError(gReal, size, out); }
void (*xDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return gReal->xDlSym(gReal, handle, symbol); }
void xDlClose(sqlite3_vfs*, void* handle) { gReal->xDlClose(gReal, handle); }
int xRandomness(sqlite3_vfs*, int size, char* out) { return gReal->xRandomness(gReal, size, out); }
int xSleep(sqlite3_vfs*, int microseconds) { return gReal->xSleep(gReal, microseconds); }
int xCurrentTime(sqlite3_vfs*, double* out) { return gReal->xCurrentTime(gReal, out); }
int xGetLastError(sqlite3_vfs*, int size, char* out) { return gReal->xGetLastError(gReal, size, out); }
int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return gReal->xCurrentTimeInt64(gReal, out); }

// Makes the pass-through layer SQLite's default, once.
void registerShim() {
    if (gReal) return;
    sqlite3_initialize();
    gReal = sqlite3_vfs_find(nullptr);
    gMethods = sqlite3_io_methods{3,        xClose,        xRead,      xWrite,
                                  xTruncate, xSync,        xFileSize,  xLock,
                                  xUnlock,   xCheckReservedLock, xFileControl, xSectorSize,
                                  xDeviceCharacteristics, xShmMap, xShmLock, xShmBarrier,
                                  xShmUnmap, xFetch,       xUnfetch};
    std::memset(&gShim, 0, sizeof gShim);
    gShim.iVersion = 2;
    gShim.szOsFile = int(sizeof(ShimFile)) + gReal->szOsFile;
    gShim.mxPathname = gReal->mxPathname;
    gShim.zName = "tarvo-file-faults";
    gShim.xOpen = xOpen;
    gShim.xDelete = xDelete;
    gShim.xAccess = xAccess;
    gShim.xFullPathname = xFullPathname;
    gShim.xDlOpen = xDlOpen;
    gShim.xDlError = xDlError;
    gShim.xDlSym = xDlSym;
    gShim.xDlClose = xDlClose;
    gShim.xRandomness = xRandomness;
    gShim.xSleep = xSleep;
    gShim.xCurrentTime = xCurrentTime;
    gShim.xGetLastError = xGetLastError;
    gShim.xCurrentTimeInt64 = xCurrentTimeInt64;
    sqlite3_vfs_register(&gShim, 1);
    if (gReal->iVersion >= 3 && gReal->xGetSystemCall && gReal->xSetSystemCall) {
        gRealOpenDirectory = reinterpret_cast<OpenDirectory>(gReal->xGetSystemCall(gReal, "openDirectory"));
        if (gRealOpenDirectory)
            gReal->xSetSystemCall(gReal, "openDirectory", reinterpret_cast<sqlite3_syscall_ptr>(openDirectory));
    }
}

}  // namespace

void Install(Hook h) {
    registerShim();
    hook() = std::move(h);
    WatchStepNames();
}

void InstallReadFault(ReadHook h) {
    registerShim();
    readHook() = std::move(h);
}

void WatchStepNames() { FileHooks::Install(watched); }

bool IsStep(const std::string& operation) {
    for (const char* step : FileHooks::kSteps)
        if (operation == step) return true;
    // A numbered creation step: the prefix, then a number from 1 on.
    const std::string prefix = FileHooks::kCreatePrefix;
    if (operation.size() <= prefix.size() || operation.compare(0, prefix.size(), prefix) != 0) return false;
    const std::string number = operation.substr(prefix.size());
    return number[0] != '0' && number.find_first_not_of("0123456789") == std::string::npos;
}

std::string UndeclaredStep(const std::string& operation) {
    if (isFileOperation(operation) || IsStep(operation)) return std::string();
    return "The program passed the step \"" + operation +
           "\", which platform/FileHooks.h does not name: no test can stop at it by name.";
}

Hook EndProcessBefore(int n, int exitCode) {
    auto seen = std::make_shared<int>(0);
    return [seen, n, exitCode](const std::string& operation, const std::string&) {
        if (IsStep(operation) || operation == "open") return 0;
        if (++*seen == n) ::_exit(exitCode);
        return 0;
    };
}

}  // namespace platform::FileFaults
