#pragma once
// A connection to an SQLite database file. Errors are not thrown: each
// statement, insert, update and commit sets Error() (and the code and
// message) for the caller to test. Changes made on a connection are kept in
// one transaction that Commit ends; a connection dropped without Commit
// rolls them back. Statements take outside values only as bound parameters.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/SQLValue.h"

namespace platform {

class DatabaseRecord;
class FolderItem;
class RecordSet;
namespace detail {
struct SQLConnection;
struct OpeningRefusal;
}  // namespace detail

class SQLDatabase {
public:
    SQLDatabase();
    ~SQLDatabase();
    SQLDatabase(const SQLDatabase&) = delete;
    SQLDatabase& operator=(const SQLDatabase&) = delete;

    void SetDatabaseFile(std::shared_ptr<FolderItem> file) { mFile = std::move(file); }
    std::shared_ptr<FolderItem> DatabaseFile() const { return mFile; }

    // Opens the existing file and checks that it is a database (a file that
    // is not one, or that stays locked past the busy timeout, is refused).
    // A write-ahead log beside the file that cannot be its own is refused
    // before SQLite reads it, the file and the log left as they are
    // (ErrorIsForeignLog; ErrorCause names the log): a log is the file's
    // only while the file begins as a database whose header says it keeps
    // one, and only when the log's pages are the size of the file's. So is a
    // hot rollback journal (one SQLite would play back into the file at its
    // first read) that cannot be the file's own: beside a file that is not a
    // database, of pages of another size, or of another state of the file
    // (its change counter neither the file's nor one less; without page 1,
    // of another size of the file). And so is anything else at the log's,
    // the journal's or (for a file kept in a log) the log index's name (a
    // folder), which SQLite could not use. Never creates a file.
    bool Connect();
    // Connect opens the file for reading only (writes then fail) when set
    // before it.
    void SetReadOnly(bool readOnly) { mReadOnly = readOnly; }
    // When set before Connect, the connection leaves the file and its
    // write-ahead log as they are when it closes. SQLite otherwise writes
    // the log into the file and removes it when its last connection closes,
    // whatever the file turns out to be; a file that is yet to be accepted,
    // or that was found damaged, keeps both as they are. Nor does the
    // connection leave a file beside it that was not there: a file kept in
    // a log, without SQLite's shared index ("-shm") beside it, is read with
    // the index in memory (which takes SQLite's exclusive lock for as long
    // as the connection is open), and a log SQLite makes for it is removed
    // again at the close while it holds nothing. Such a file is opened for
    // writing also when it is to be read only (SQLite needs that for both),
    // and its statements may then only read.
    void SetKeepLog(bool keep) { mKeepLog = keep; }
    // Called when SQLite reports the file damaged (or not a database) to any
    // operation of this connection, its record sets or Connect itself.
    void SetDamageHandler(std::function<void()> handler);
    // Creates the file when missing (an existing one is opened) and connects.
    // A file its folder refuses is told by the folder's reason (ErrorCause:
    // "permission was denied").
    bool CreateDatabaseFile();
    // Rolls back uncommitted changes and closes the connection.
    void Close();
    bool IsConnected() const { return mConnection != nullptr; }

    void SQLExecute(const std::string& sql);
    void SQLExecute(const std::string& sql, const std::vector<SQLValue>& parameters);
    // Nil, with Error set, when the statement fails.
    std::shared_ptr<RecordSet> SQLSelect(const std::string& sql);
    std::shared_ptr<RecordSet> SQLSelect(const std::string& sql, const std::vector<SQLValue>& parameters);
    void InsertRecord(const std::string& table, const DatabaseRecord& record);
    void Commit();
    void Rollback();

    bool Error() const;
    int ErrorCode() const;
    std::string ErrorMessage() const;
    int64_t LastRowID() const;
    // What the last failure (of Connect too) was: the file is locked by
    // another connection past the busy timeout, or SQLite found it damaged
    // (a file that does not even begin as a database is not counted as
    // damaged: ErrorCause tells it).
    bool ErrorIsBusy() const;
    bool ErrorIsDamage() const;
    // The last statement was refused for what it says (SQLite's plain SQL
    // error: no such table, a column already there), not for the file.
    bool ErrorIsInStatement() const;
    // Connect refused the file for a log or a journal beside it that is not
    // its own.
    bool ErrorIsForeignLog() const { return Error() && mNoConnectionError && mForeignLog; }
    // The last failure (of Connect too) in plain words for the user ("the
    // disk is full", "another program is using it"), "" when there is none.
    std::string ErrorCause() const;

    // Takes SQLite's exclusive lock on the file and keeps it until the
    // connection closes, so that no other connection reads or writes the
    // file meanwhile: a copy or a replacement of the whole file then sees it
    // complete and committed. A file in write-ahead-log mode is first turned
    // to the rollback journal (its log written into it), which SQLite allows
    // only while no other connection has the file open. Apart from that,
    // taking the lock writes nothing into the file and makes no journal, and
    // the connection then only reads (a statement that would write fails).
    // Each retry of the wait for other connections is the step "lock:wait",
    // as in a statement's wait. False with Error set (ErrorIsBusy when
    // another connection holds the file past the busy timeout); the file is
    // then as it was.
    bool HoldExclusively();
    // Writes the whole database as this connection reads it into a new
    // database file at `destination` through SQLite's online backup, which
    // honours locks, journals and the log, a few pages at a time (long work
    // keeps its busy window drawn meanwhile); a new file gets the permissions
    // of this connection's file. False with Error set: a lock or damage is
    // told as the source's, anything else as the destination's, in its own
    // words ("the disk is full"; a folder that takes no new file: "permission
    // was denied"); what was made of the destination is then the caller's to
    // remove.
    bool BackupTo(const std::shared_ptr<FolderItem>& destination);

    // Writes a compacted copy of the database to a new file at
    // `destination` (SQLite's VACUUM INTO, in one read transaction): the
    // same tables, rows, ids and schema, without the free pages, each table
    // and index in order. A new file gets the permissions of this
    // connection's file; the busy window stays drawn meanwhile. False with
    // Error set (ErrorCause: "the disk is full"); what was made of the
    // destination is then the caller's to remove.
    bool CompactInto(const std::shared_ptr<FolderItem>& destination);

    // Copies the database file as it lies on the disk, byte for byte, to a
    // new file at `destination`, as FolderItem::CopyFileTo does (a copy into
    // the Trash records the file as where it came from). The bytes are read
    // through this connection's own handle of the file: POSIX locks belong
    // to the process, and a descriptor opened for the copy would end this
    // connection's locks when it is closed. For a connection that holds the
    // file (HoldExclusively), whose pages are then all in the file. False
    // with Error set when no copy is made (ErrorCause says why: "the disk is
    // full"), as BackupTo; nothing is then put at `destination`.
    bool CopyFileTo(const std::shared_ptr<FolderItem>& destination);

    // A table or column name quoted for statement text ("a ""b""").
    static std::string QuoteName(const std::string& name);

    // How long a statement waits for another connection's lock before it
    // fails (milliseconds; default 3000). Tests shorten it. A wait that
    // lasts longer than a moment shows the busy cursor (platform/Busy.h).
    static void SetDefaultBusyTimeout(int milliseconds);
    static int DefaultBusyTimeout();

private:
    // `readsOnly`: statements may only read (PRAGMA query_only) on a
    // connection opened for writing.
    bool open(int flags, bool readsOnly = false);
    // The steps of open that end it: SQLite could not open or read the file
    // (`code`, the handle's words on it), or the checks before its first
    // read refused it. Each records why, and answers false.
    bool failOpening(const detail::SQLConnection& connection, int code);
    bool refuseOpening(const detail::OpeningRefusal& refusal);
    // Reads the schema, SQLite's first read of the file; false (failOpening)
    // when that fails.
    bool readSchema(detail::SQLConnection& connection);
    // Closes the connection and clears what the last opening found: the
    // state every opening (Connect, CreateDatabaseFile) starts from, also
    // one refused before SQLite is asked.
    void startOpening();
    void failNotConnected();

    std::shared_ptr<FolderItem> mFile;
    std::shared_ptr<detail::SQLConnection> mConnection;
    bool mNoConnectionError = false;
    bool mReadOnly = false;
    bool mKeepLog = false;
    // Why the last Connect or CreateDatabaseFile failed (0: no file given).
    int mOpenErrorCode = 0;
    int mOpenSystemError = 0;
    std::string mOpenErrorMessage;
    // Words for a failed opening that SQLite's code would tell wrongly.
    std::string mOpenCause;
    // The file Connect refused does not even begin as a database.
    bool mNotADatabase = false;
    // Connect refused the file for a write-ahead log or a hot journal beside
    // it that is not its own.
    bool mForeignLog = false;
    std::function<void()> mDamageHandler;
};

}  // namespace platform
