#pragma once
// Write-ahead logs beside a database, as other programs leave them: a log
// that another database left behind (another program's crash, a restored
// copy, a sync tool), to put beside a document; and a database's own log,
// left by a program that ended without closing it.
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/FileBytes.h"

namespace testsupport {

// The log of a database of its own in write-ahead-log mode, taken while
// that database was open with committed changes in its log. Its table is
// `other`, with one row 'theirs'; it holds that database's first page too,
// as a log that would take the document's place does.
// Writes such a log to `logPath`; `scratch` is a folder where the other
// database is made and removed again; its pages are `pageSize` bytes (0:
// SQLite's default, which is the document's). Its bytes ("" when none was
// made).
inline std::string PutForeignLog(const std::filesystem::path& scratch, const std::filesystem::path& logPath,
                                 int pageSize = 0) {
    const std::filesystem::path other = scratch / "other-database.sqlite";
    std::string bytes;
    sqlite3* db = nullptr;
    const std::string sql = (pageSize ? "PRAGMA page_size = " + std::to_string(pageSize) + "; " : std::string()) +
                            "PRAGMA journal_mode = WAL; CREATE TABLE other ( x text ); INSERT INTO other ( x ) "
                            "VALUES ( 'theirs' )";
    if (sqlite3_open(other.c_str(), &db) == SQLITE_OK &&
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
        bytes = ReadBytes(other.string() + "-wal");
    sqlite3_close(db);
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(other.string() + suffix);
    if (!bytes.empty()) std::ofstream(logPath, std::ios::binary | std::ios::trunc) << bytes;
    return bytes;
}

// Turns the database at `path` (made when missing) to write-ahead-log mode
// and runs `sql` on it through SQLite alone, in a child process that ends
// without closing it, as a crash ends it: what it committed stays in the log
// beside the file, with SQLite's index. With `close`, the child closes it
// first, which merges the log and removes both. True when `sql` ran.
inline bool LeaveInALog(const std::string& path, const std::string& sql, bool close = false) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        const std::string all = "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; " + sql;
        const int rc = sqlite3_exec(db, all.c_str(), nullptr, nullptr, nullptr);
        if (close) sqlite3_close(db);
        _exit(rc == SQLITE_OK ? 0 : 3);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace testsupport
