// The program's own scratch files where the file system holds no locks.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "platform/FolderItem.h"
#include "platform/ScratchFile.h"
#include "support/FileLimits.h"

namespace fs = std::filesystem;

// Where the file system holds no locks (a network disk without them), a
// file that must be held (a new document being built) cannot be: none is
// made, and the one made at its name to be held is not left behind, since
// no later clean-up could tell it from a file another maker is using.
TEST(ScratchFile, AFileThatCannotBeHeldIsNotMadeNorLeft) {
    const fs::path folder = fs::path(std::getenv("TMPDIR")) / "no-locks";
    fs::create_directories(folder);
    const pid_t child = ::fork();
    if (child == 0) {
        if (!FailSystemCall(__NR_fcntl, ENOLCK, F_OFD_SETLK)) ::_exit(2);
        int error = 0;
        const auto made = platform::ScratchFile::Make(platform::FolderItem::FromShellPath(folder.string()),
                                                      ".Tarvo Database.tarvo.", ".new", error);
        ::_exit(made ? 1 : error == ENOLCK ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "this system lets no process filter its system calls";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: made; 3: failed otherwise";
    EXPECT_TRUE(fs::is_empty(folder));
}
