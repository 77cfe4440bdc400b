// The program's steps are named once (platform/FileHooks.h): the test seams
// take those names and no other, so that a misspelt name fails loudly
// instead of never stopping.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/FileHooks.h"
#include "platform/testing/FileFaults.h"

namespace FileHooks = platform::FileHooks;
namespace FileFaults = platform::FileFaults;

TEST(FileSteps, OnlyTheStepsTheProgramNamesAreSteps) {
    for (const char* step : FileHooks::kSteps) EXPECT_TRUE(FileFaults::IsStep(step)) << step;
    // Built at run time: the creation's statements, however many.
    for (const size_t number : {1, 6, 12}) EXPECT_TRUE(FileFaults::IsStep(FileHooks::CreateStep(number))) << number;
    for (const char* name : {"claim:identiy", "upgrade:copeid", "Claim:asked", "upgrade:", "rebuild:", "create:",
                             "create:0", "create:01", "create:1a", "create:-1", "create:commit ", "alert", "write",
                             "sync", ""}) {
        EXPECT_FALSE(FileFaults::IsStep(name)) << name;
    }
}

// The program passing a step that is not named there fails the running test,
// with or without a hook of the test's own: no test could stop at it.
TEST(FileSteps, AStepThatIsNotNamedFailsTheTest) {
    EXPECT_NONFATAL_FAILURE(FileHooks::Before("upgrade:copeid", "/a/file"), "upgrade:copeid");
    int seen = 0;
    FileFaults::Install([&](const std::string&, const std::string&) { return ++seen, 0; });
    EXPECT_NONFATAL_FAILURE(FileHooks::Before("claim:identiy", "/a/file"), "claim:identiy");
    // The names the program has, file operations included, pass.
    EXPECT_EQ(FileHooks::Before(FileHooks::kUpgradeCopied, "/a/file"), 0);
    EXPECT_EQ(FileHooks::Before(FileHooks::CreateStep(3).c_str(), "/a/file"), 0);
    EXPECT_EQ(FileHooks::Before("rename", "/a/file"), 0);
    FileFaults::Install(nullptr);
    EXPECT_EQ(seen, 4);
}
