#pragma once
// A hot rollback journal, as a crash in the middle of a commit leaves one:
// SQLite has written the change into the file and not yet removed the
// journal, which holds the pages as they were (and so is played back at the
// next read of the file).
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/testing/FileFaults.h"
#include "support/FileBytes.h"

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

// The hot journal of another database (its table `o`), of pages of
// `pageSize` bytes, left by a crash in a commit after `commits` earlier ones
// (its change counter then `commits` or more); with none, by a crash in the
// commit that makes the database, a journal that cuts a file back to
// nothing. The database is made in the folder `scratch` and removed again.
// Its bytes ("" when none was made).
inline std::string ForeignHotJournal(const std::string& scratch, int pageSize, int commits) {
    const std::string other = scratch + "/other-journal.db";
    std::string setUp = "PRAGMA page_size = " + std::to_string(pageSize) + "; CREATE TABLE o ( x text );";
    for (int i = 0; i < commits; ++i) setUp += " INSERT INTO o VALUES ( 'theirs' );";
    const std::string cut = " INSERT INTO o VALUES ( 'cut' )";
    sqlite3* db = nullptr;
    const bool made = commits == 0 || (sqlite3_open(other.c_str(), &db) == SQLITE_OK &&
                                       sqlite3_exec(db, setUp.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK);
    sqlite3_close(db);
    std::string bytes;
    if (made && CrashAtCommit(other, commits == 0 ? setUp + cut : cut)) bytes = ReadBytes(other + "-journal");
    for (const char* suffix : {"", "-journal"}) std::remove((other + suffix).c_str());
    return bytes;
}

}  // namespace testsupport
