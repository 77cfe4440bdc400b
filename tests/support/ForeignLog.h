#pragma once
// A write-ahead log that another database left behind (another program's
// crash, a restored copy, a sync tool), to put beside a document: the log of
// a database of its own in write-ahead-log mode, taken while that database
// was open with committed changes in its log. Its table is `other`, with one
// row 'theirs'; it holds that database's first page too, as a log that
// would take the document's place does.
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/FileBytes.h"

namespace testsupport {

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

}  // namespace testsupport
