// The test build's stops (TARVO_TEST_STOP_AT) at the program's steps: a name
// the program does not have ends the launch at once, saying so, rather than
// leave a test waiting for a stop that cannot come.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/FileHooks.h"
#include "platform/testing/LaunchSeam.h"
#include "support/TestProgramRun.h"

namespace fs = std::filesystem;

TEST(LaunchStop, AStopAtAStepTheProgramDoesNotHaveEndsTheLaunchBeforeItDoesAnything) {
    const fs::path root = std::getenv("TARVO_TEST_ROOT");
    const fs::path document = fs::path(std::getenv("HOME")) / "Documents" / "Tarvo Database.tarvo";
    // Beside steps it has (which this launch would not meet).
    const std::string known = std::string(platform::FileHooks::kUpgradeConfirmed) + "," +
                              platform::LaunchSeam::kAlertStop + "," + platform::FileHooks::CreateStep(99);
    const auto run = testsupport::RunTestProgram(
        root, "TARVO_QUIT_AFTER_LAUNCH=1 TARVO_TEST_STOP_AT='" + known + ",claim:identiy'");
    EXPECT_EQ(run.exitCode, platform::LaunchSeam::kUnknownStopExit);
    EXPECT_EQ(run.report,
              (std::vector<std::string>{
                  "error TARVO_TEST_STOP_AT names \"claim:identiy\", which is no step of the program.",
                  "exit " + std::to_string(platform::LaunchSeam::kUnknownStopExit)}));
    EXPECT_FALSE(fs::exists(document));

    // A step built at run time is taken (this launch does not meet it: a
    // creation has no 99th statement).
    fs::remove_all(document.parent_path());
    const auto ran = testsupport::RunTestProgram(
        root, "TARVO_QUIT_AFTER_LAUNCH=1 TARVO_TEST_STOP_AT='" + platform::FileHooks::CreateStep(99) + "'");
    EXPECT_EQ(ran.exitCode, 0);
    EXPECT_EQ(ran.report, (std::vector<std::string>{"window Tarvo", "exit 0"}));
    EXPECT_TRUE(fs::exists(document));
}
