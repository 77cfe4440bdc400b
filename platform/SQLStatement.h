#pragma once
// Private to platform/: the one place where sqlite3 statements are prepared,
// bound, stepped and finalized. A statement is finalized by its destructor,
// whatever path leaves the scope. SQLConnection is the open handle shared by
// a database object and the record sets it hands out, so that a record set
// that outlives its SQLDatabase still reads from an open connection.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileDescriptor.h"
#include "platform/SQLValue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform::detail {

struct SQLConnection {
    explicit SQLConnection(sqlite3* handle) : db(handle) {}
    ~SQLConnection();
    SQLConnection(const SQLConnection&) = delete;
    SQLConnection& operator=(const SQLConnection&) = delete;

    // Records the outcome of the last operation for SQLDatabase::Error. An
    // error that says the file is damaged also calls onDamage.
    void clearError();
    void setError(int code);
    void setError(int code, const std::string& message);
    // Opens a transaction when none is open, so that a series of changes
    // ends together at Commit. False (and the error set) when that fails.
    bool beginIfNeeded();

    sqlite3* db;
    bool error = false;
    int errorCode = 0;
    std::string errorMessage;
    // The operating system's errno behind the error, where SQLite knew one.
    int systemError = 0;
    std::function<void()> onDamage;
    // The folder held open for a connection made through a shorter name of
    // it (see ShortPathFor); closed after the connection; none when unused.
    FileDescriptor folderHandle;
    // A write-ahead log that SQLite made for a connection that keeps the
    // log as it is at its close (SQLDatabase::SetKeepLog), where there was
    // none: while it holds nothing, the close lets SQLite remove it again
    // (the checkpoint of an empty log writes nothing into the file). "" for
    // every other connection.
    std::string madeLog;
};

// True for SQLite's result codes that mean the file is damaged or is not a
// database at all.
bool isDamageCode(int code);
bool isBusyCode(int code);
// The longest path SQLite opens, and the length of `path` as SQLite would
// open it (symbolic links followed, where they can be).
int longestDatabasePath();
int longestPathLength(const std::string& path);

// SQLite opens no path longer than its own limit (far below the system's),
// and it follows symbolic links to their long targets first. For a file
// whose path is too long, this opens its folder (into `folderHandle`) and
// gives the file's name through that open folder ("/proc/self/fd/N/name"),
// with the name of an SQLite file layer that takes such a name as it is;
// empty (and no folder) when the path is not too long or the folder cannot
// be had.
struct ShortPath {
    std::string path;
    const char* layer = nullptr;
    FileDescriptor folderHandle;
};
ShortPath ShortPathFor(const std::string& path);
// SQLite's result code in the user's words, as a clause about `thing` ("the
// document"): "the disk is full", "the document is damaged"; "" where the
// code alone tells nothing a user can act on. The one wording of these
// codes: the causes below and the alert of a failed save both use it.
std::string describeResultCode(int code, const std::string& thing);
// An SQLite result code (and the errno behind it, 0 when none) in plain
// words for the user, as the cause of a failure with a file: "the file is
// damaged"; `message` is SQLite's own, used where no plainer words fit.
std::string describeError(int code, int systemError, const std::string& message);

class SQLStatement {
public:
    SQLStatement() = default;
    ~SQLStatement();
    SQLStatement(const SQLStatement&) = delete;
    SQLStatement& operator=(const SQLStatement&) = delete;

    // Prepares one statement; false with the connection's error set.
    bool prepare(SQLConnection& connection, const std::string& sql);
    bool bind(SQLConnection& connection, const std::vector<SQLValue>& values);
    // sqlite3_step; the result code (SQLITE_ROW, SQLITE_DONE or an error).
    int step();
    bool readOnly() const;
    void finalize();

    sqlite3_stmt* handle() const { return mStmt; }

private:
    sqlite3_stmt* mStmt = nullptr;
};

// Runs a statement that returns no rows, with bound values. Opens a
// transaction first when the statement changes data. Sets the error.
bool executeStatement(SQLConnection& connection, const std::string& sql, const std::vector<SQLValue>& values);

// Quotes an identifier ("table", "column") for statement text.
std::string quoteIdentifier(const std::string& name);

}  // namespace platform::detail
