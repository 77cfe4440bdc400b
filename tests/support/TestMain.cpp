// Test host: every test process gets its own HOME, XDG folders and TMPDIR
// under a fresh temporary folder, so no test reads or writes the real home.
// Qt runs offscreen; the locale is pinned by CTest's environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/QtRuntime.h"
#include "platform/TestSeams.h"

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

void setPrivateHome() {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "tarvo-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (!made) std::abort();
    fs::path root(made);
    fs::create_directories(root / "home");
    fs::create_directories(root / "tmp");
    fs::permissions(root / "tmp", fs::perms::owner_all, fs::perm_options::replace);
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "home/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "home/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "home/.cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root / "tmp").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (root / "home/Documents").c_str(), 1);
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    setenv("TARVO_TEST_ROOT", root.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// Seams start clean in every test, and what they see go wrong fails the
// running test.
class SeamReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { platform::TestSeams::ResetAll(); }
};

}  // namespace

int main(int argc, char** argv) {
    setPinnedEnvironment();
    setPrivateHome();
    ::testing::InitGoogleTest(&argc, argv);
    platform::SetCommandLine(argc, argv);
    platform::EnsureQtApplication();
    platform::TestSeams::EnableTestMode();
    platform::TestSeams::SetFailureHandler(
        [](const std::string& message) { ADD_FAILURE() << message; });
    ::testing::UnitTest::GetInstance()->listeners().Append(new SeamReset);
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(getenv("TARVO_TEST_ROOT"), ignored);
    return result;
}
