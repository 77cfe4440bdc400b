#pragma once
// A hot rollback journal, as a crash in the middle of a commit leaves one:
// SQLite has written the change into the file and not yet removed the
// journal, which holds the pages as they were (and so is played back at the
// next read of the file).
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/testing/FileFaults.h"

namespace testsupport {

// Runs `sql` on the database at `path` through SQLite alone, in a child
// process that ends as SQLite removes the journal of its (last) commit, the
// way a kill at that moment ends it. The file is made when missing; `sql`
// may set its page size first. True when the child ended there.
inline bool CrashAtCommit(const std::string& path, const std::string& sql) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        const std::string journal = path + "-journal";
        platform::FileFaults::Install([journal](const std::string& operation, const std::string& file) {
            if (operation == "remove" && file == journal) _exit(0);
            return 0;
        });
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        _exit(3);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testsupport
