// Test host: every test gets its own HOME, XDG folders and TMPDIR, fresh
// for each test under one temporary folder of the process, so no test
// reads or writes the real home, and a test run with others in one process
// starts from the same empty folders as one run alone under CTest.
// Qt runs offscreen; the locale and time zone are pinned.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/QtRuntime.h"
#include "platform/testing/TestSeams.h"

namespace {

// The pinned environment of every test, also when a test is run by hand:
// dates and numbers are checked in one locale and time zone, whatever the
// machine's.
void setPinnedEnvironment() {
    setenv("LANG", "en_US.UTF-8", 1);
    setenv("LC_ALL", "en_US.UTF-8", 1);
    setenv("TZ", "America/New_York", 1);
    tzset();
    setenv("TARVO_BUILD_DIR", TARVO_BUILD_DIR_DEFAULT, 0);
    setenv("TARVO_SOURCE_DIR", TARVO_SOURCE_DIR_DEFAULT, 0);
}

namespace fs = std::filesystem;

fs::path gProcessRoot;
int gTestNumber = 0;

// Where the process's folder goes: a memory file system where the machine
// has one with room to spare, since the tests make, sync and remove many
// small files (the upgrade test syncs at every step it cuts); else, or with
// TARVO_TEST_ON_DISK=1, the temporary directory. A small one (a container's
// 64 MB /dev/shm) is passed over: a run filling it would fail tests that
// have nothing to do with a full disk.
bool roomyMemoryFolder(const char* path) {
    std::error_code error;
    if (!fs::is_directory(path, error) || access(path, W_OK | X_OK) != 0) return false;
    struct statvfs room {};
    if (statvfs(path, &room) != 0) return false;
    const unsigned long long kEnough = 1ULL << 30;
    return static_cast<unsigned long long>(room.f_bavail) * room.f_frsize >= kEnough;
}

fs::path testParent() {
    const char* onDisk = std::getenv("TARVO_TEST_ON_DISK");
    const bool wantDisk = onDisk && *onDisk && std::string(onDisk) != "0";
    if (!wantDisk && roomyMemoryFolder("/dev/shm")) return "/dev/shm";
    return fs::temp_directory_path();
}

// A process killed (a timeout, a crash) leaves its folder behind, which on a
// memory file system holds memory until the machine restarts: the folders
// of this user's test processes that no longer run are removed.
void removeLeftRoots(const fs::path& parent) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(parent, error)) {
        const std::string name = entry.path().filename().string();
        const std::string prefix = "tarvo-test-";
        if (name.rfind(prefix, 0) != 0) continue;
        const pid_t pid = static_cast<pid_t>(std::atol(name.c_str() + prefix.size()));
        struct stat info {};
        if (pid <= 0 || lstat(entry.path().c_str(), &info) != 0 || info.st_uid != getuid()) continue;
        if (kill(pid, 0) == 0 || errno != ESRCH) continue;  // still running (or not ours to ask)
        fs::remove_all(entry.path(), error);
    }
}

// The folder of the whole process, removed when it ends; Qt's runtime
// folder stays the same for every test.
void makeProcessRoot() {
    const fs::path parent = testParent();
    removeLeftRoots(parent);
    std::string pattern = (parent / ("tarvo-test-" + std::to_string(getpid()) + "-XXXXXX")).string();
    char* made = mkdtemp(pattern.data());
    if (!made) std::abort();
    gProcessRoot = made;
    fs::create_directories(gProcessRoot / "runtime");
    fs::permissions(gProcessRoot / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", (gProcessRoot / "runtime").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// A fresh private home for the next test.
void setPrivateHome() {
    const fs::path root = gProcessRoot / std::to_string(++gTestNumber);
    fs::create_directories(root / "home");
    fs::create_directories(root / "tmp");
    fs::permissions(root / "tmp", fs::perms::owner_all, fs::perm_options::replace);
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "home/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "home/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "home/.cache").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (root / "home/Documents").c_str(), 1);
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    setenv("TARVO_TEST_ROOT", root.c_str(), 1);
}

// Every test starts in fresh folders with clean seams; what a seam sees go
// wrong fails the running test.
class FreshStart : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        setPrivateHome();
        platform::TestSeams::ResetAll();
    }
};

}  // namespace

int main(int argc, char** argv) {
    setPinnedEnvironment();
    makeProcessRoot();
    setPrivateHome();  // for what runs before the first test
    ::testing::InitGoogleTest(&argc, argv);
    platform::SetCommandLine(argc, argv);
    platform::EnsureQtApplication();
    platform::TestSeams::EnableTestMode();
    platform::TestSeams::SetFailureHandler(
        [](const std::string& message) { ADD_FAILURE() << message; });
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStart);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    fs::remove_all(gProcessRoot, ignored);
    return result;
}
