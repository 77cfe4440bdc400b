#include "platform/SQLDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/BusyPause.h"
#include "platform/BusyTick.h"
#include "platform/DatabaseRecord.h"
#include "platform/FileDescriptor.h"
#include "platform/FileHooks.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLStatement.h"

namespace platform {

namespace {
int gBusyTimeout = 3000;

// How long one retry of a wait for a lock sleeps (ms).
constexpr int kLockRetry = 10;
// The pages a copy of a whole database takes per step (BackupTo).
constexpr int kBackupPagesPerStep = 256;
// The virtual machine's operations between two of SQLite's progress calls
// in a compacting copy (CompactInto).
constexpr int kCompactOperationsPerTick = 1000;

// The wait for another connection's lock (SQLite's busy handler, called as
// each retry fails, `count` being the retries so far of this wait): retries
// until the busy timeout, showing the user that the program waits once the
// wait lasts longer than a moment (platform/Busy.h). Answers 0 to give up.
int waitForLock(void* handle, int count) {
    using Clock = std::chrono::steady_clock;
    static Clock::time_point started;
    const auto now = Clock::now();
    if (count == 0) started = now;
    const double waited = double(std::chrono::duration_cast<std::chrono::microseconds>(now - started).count());
    if (waited >= gBusyTimeout * 1000.0) {
        BusyLockWaitEnded();
        return 0;
    }
    // A step a test can watch the wait at.
    const char* file = sqlite3_db_filename(static_cast<sqlite3*>(handle), "main");
    (void)FileHooks::Before(FileHooks::kLockWait, file ? file : "");
    BusyWaitingForLock(waited);
    sqlite3_sleep(int(std::min<double>(kLockRetry, gBusyTimeout - waited / 1000.0 + 1)));
    return 1;
}
}  // namespace

void SQLDatabase::SetDefaultBusyTimeout(int milliseconds) { gBusyTimeout = milliseconds < 0 ? 0 : milliseconds; }
int SQLDatabase::DefaultBusyTimeout() { return gBusyTimeout; }

namespace {

// What the database file's header (its first 100 bytes) says of a log beside
// it, read through SQLite's own handle of the file, so that no descriptor of
// it is opened and closed here (which would end the POSIX locks other
// connections of this process hold on it).
struct DatabaseHeader {
    int64_t size = 0;         // the file's, in bytes
    bool begins = false;      // the file begins with SQLite's magic text (16 bytes)
    bool readable = false;    // the file holds a whole header
    bool database = false;    // which begins with SQLite's magic text
    bool keptInALog = false;  // and whose versions (bytes 18, 19) say write-ahead log
    uint32_t pageSize = 0;
};

DatabaseHeader headerOf(sqlite3_file* file) {
    DatabaseHeader header;
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK) return header;
    header.size = size;
    unsigned char bytes[100];
    if (size < 16 || file->pMethods->xRead(file, bytes, 16, 0) != SQLITE_OK) return header;
    header.begins = std::memcmp(bytes, "SQLite format 3", 16) == 0;  // the final zero too
    if (size < 100 || file->pMethods->xRead(file, bytes, sizeof bytes, 0) != SQLITE_OK) return header;
    header.readable = true;
    header.database = header.begins;
    header.keptInALog = bytes[18] == 2 && bytes[19] == 2;
    const uint32_t page = (uint32_t(bytes[16]) << 8) | bytes[17];
    header.pageSize = page == 1 ? 65536 : page;
    return header;
}

// The database file SQLite has open for a connection (nil when it has none).
sqlite3_file* mainFileOf(sqlite3* handle) {
    sqlite3_file* file = nullptr;
    if (!handle || sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return nullptr;
    return file;
}

// Whether the file a connection has open begins as a database (SQLite's
// magic text), read as headerOf reads it. A file SQLite has not opened
// counts as one: what went wrong is then told as SQLite tells it.
bool beginsAsDatabase(sqlite3* handle) {
    sqlite3_file* file = mainFileOf(handle);
    return !file || headerOf(file).begins;
}

// The size of the pages a write-ahead log holds, as its own header gives it;
// 0 when it has no header SQLite would take (SQLite then reads the log as
// empty). Read through a descriptor of its own: SQLite keeps no lock on a
// log file, so closing it ends none.
uint32_t logPageSize(const std::string& log) {
    const FileDescriptor handle(::open(log.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    unsigned char bytes[32];
    if (!handle || ::pread(handle.get(), bytes, sizeof bytes, 0) != ssize_t(sizeof bytes)) return 0;
    const auto word = [&bytes](int at) {
        return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) | (uint32_t(bytes[at + 2]) << 8) |
               bytes[at + 3];
    };
    if ((word(0) & ~1u) != 0x377f0682u || word(4) != 3007000u) return 0;
    const uint32_t page = word(8);
    if (page < 512 || page > 65536 || (page & (page - 1)) != 0) return 0;
    return page;
}

// What lies at the name of the database's write-ahead log, as SQLite would
// open it (symbolic links not followed, as SQLite does not follow them).
struct BesideLog {
    std::string path;  // "" when SQLite gives no name
    bool exists = false;
    bool regular = false;
    std::string kind;  // what it is when not a file, with its article
    int64_t size = 0;
};

BesideLog logBeside(sqlite3* handle) {
    BesideLog beside;
    const char* name = sqlite3_db_filename(handle, "main");
    const char* log = name && *name ? sqlite3_filename_wal(name) : nullptr;
    if (!log || !*log) return beside;
    beside.path = log;
    struct stat info {};
    if (::lstat(log, &info) != 0) return beside;
    beside.exists = true;
    beside.regular = S_ISREG(info.st_mode);
    beside.size = int64_t(info.st_size);
    beside.kind = S_ISDIR(info.st_mode)                        ? "a folder"
                  : S_ISLNK(info.st_mode)                      ? "a symbolic link"
                  : S_ISFIFO(info.st_mode)                     ? "a named pipe (FIFO)"
                  : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device"
                  : S_ISSOCK(info.st_mode)                     ? "a socket"
                                                               : "a file";
    return beside;
}

// Why SQLite could make no database file at `file`'s place: SQLite retries
// a file it could not create by opening it for reading, so its errno tells
// of the retry ("no such file"); the folder says why no file could be made
// in it. 0 when a file is there or the folder takes one.
int folderRefusal(const FolderItem& file) {
    if (file.Exists()) return 0;
    return ::access(file.Parent()->ShellPath().c_str(), W_OK | X_OK) != 0 ? errno : 0;
}

}  // namespace

SQLDatabase::SQLDatabase() = default;

SQLDatabase::~SQLDatabase() { Close(); }

void SQLDatabase::Close() { mConnection.reset(); }

void SQLDatabase::startOpening() {
    Close();
    mNoConnectionError = true;
    mOpenErrorCode = 0;
    mOpenSystemError = 0;
    mOpenErrorMessage.clear();
    mOpenCause.clear();
    mNotADatabase = false;
    mForeignLog = false;
}

bool SQLDatabase::open(int flags, bool readsOnly) {
    startOpening();
    if (!mFile) return false;
    sqlite3* handle = nullptr;
    // A connection is used by one thread at a time (the main thread): no
    // locking of its own on every call, which a long read makes millions of.
    // A path too long for SQLite is opened through a shorter name of its
    // folder.
    auto shorter = detail::ShortPathFor(mFile->ShellPath());
    const int rc = sqlite3_open_v2(shorter.layer ? shorter.path.c_str() : mFile->ShellPath().c_str(), &handle,
                                   flags | SQLITE_OPEN_NOMUTEX, shorter.layer);
    // The handle is closed also when opening failed (sqlite3 allocates one),
    // and the folder after it.
    auto connection = std::make_shared<detail::SQLConnection>(handle);
    connection->folderHandle = std::move(shorter.folderHandle);
    const auto failed = [&](int code) {
        mOpenErrorCode = code;
        mOpenErrorMessage = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code);
        mOpenSystemError = handle ? sqlite3_system_errno(handle) : 0;
        // SQLite calls any file without its header "not a database", like
        // a database whose header is damaged: a file that does not even
        // begin as a database (a text put there) is not a damaged one.
        if ((code & 0xff) == SQLITE_NOTADB && !beginsAsDatabase(handle)) {
            mOpenCause = "the file is not a database at all";
            mNotADatabase = true;
            return false;
        }
        // A path longer than SQLite takes (its own limit, well below the
        // system's) is told as a file that is not there.
        if ((code & 0xff) == SQLITE_CANTOPEN) {
            if (const int longest = detail::longestPathLength(mFile->ShellPath());
                longest > detail::longestDatabasePath()) {
                mOpenCause = "its path is " + std::to_string(longest) + " characters long, longer than the " +
                             std::to_string(detail::longestDatabasePath()) +
                             " that the database library can open; move it to a folder with a shorter path";
                return false;
            }
        }
        if (detail::isDamageCode(code) && mDamageHandler) mDamageHandler();
        return false;
    };
    if (rc != SQLITE_OK || !handle) return failed(rc == SQLITE_OK ? SQLITE_NOMEM : rc);
    sqlite3_busy_handler(handle, waitForLock, handle);
    sqlite3_extended_result_codes(handle, 1);
    if (mKeepLog) sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Before anything is read: SQLite replays a log it finds beside a
    // database whatever the database's header says (and removes it when the
    // file is empty), and nothing in a log names the database it belongs
    // to: a log left by another database (another program's, a restored
    // copy's, a sync tool's) would be read as this one's pages and written
    // into it at the close. A log is the file's own only while the file's
    // header says it is kept in one: SQLite writes that into the header
    // before it makes a log, and removes the log before it writes the header
    // back, so a log that belongs to the file never lies beside a header
    // without it, nor beside a file that has no header at all. And a log's
    // pages are the size of its database's: SQLite changes no page size
    // while a file is kept in a log.
    sqlite3_file* file = mainFileOf(handle);
    const BesideLog beside = file ? logBeside(handle) : BesideLog();
    DatabaseHeader header = file ? headerOf(file) : DatabaseHeader();
    // The log's place as the user knows the file (not the shorter name SQLite
    // may have been given).
    const auto logShown = [this] { return mFile->Resolved()->ShellPath() + "-wal"; };
    const auto refuse = [&](int code, const std::string& message, const std::string& cause) {
        mOpenErrorCode = code;
        mOpenErrorMessage = message;
        mOpenCause = cause;
        return false;
    };
    const std::string untouched = "Nothing of the log is applied and neither file is changed";
    if (beside.exists && !beside.regular)
        return refuse(SQLITE_CANTOPEN, "the name of the write-ahead log is taken by " + beside.kind,
                      "\u201C" + logShown() + "\u201D, where SQLite keeps the document's log file, is " + beside.kind +
                          ", not a log file, and SQLite cannot open the document while it is there. Nothing is "
                          "changed; move or rename it to use the document");
    if (beside.exists && (!header.readable || !header.database)) {
        mNotADatabase = true;
        mForeignLog = true;
        const std::string what = header.readable ? "the file is not a database at all"
                                                 : "the file is too short to be a database (" +
                                                       std::to_string(header.size) + " bytes)";
        return refuse(SQLITE_NOTADB, "a write-ahead log lies beside a file that is not a database",
                      what + ", so the log file beside it, \u201C" + logShown() + "\u201D, cannot be its own. " +
                          untouched);
    }
    // Read again when it says no log: another program may have turned the
    // file to the log meanwhile, and made the log.
    if (beside.exists && !header.keptInALog) header = headerOf(file);
    if (beside.exists && !header.keptInALog) {
        mForeignLog = true;
        return refuse(SQLITE_CANTOPEN, "a write-ahead log that does not belong to the database lies beside it",
                      "a log file that does not belong to it lies beside it, \u201C" + logShown() +
                          "\u201D: its own header says it keeps no such log, so another database left that file "
                          "there. " + untouched + "; move the log file out of the folder to use the document");
    }
    if (const uint32_t logPage = beside.exists ? logPageSize(beside.path) : 0;
        logPage != 0 && logPage != header.pageSize) {
        mForeignLog = true;
        return refuse(SQLITE_CANTOPEN, "a write-ahead log that does not belong to the database lies beside it",
                      "a log file that does not belong to it lies beside it, \u201C" + logShown() + "\u201D: it holds "
                          "pages of " + std::to_string(logPage) + " bytes where the document's are " +
                          std::to_string(header.pageSize) + " bytes, so another database left that file there. " +
                          untouched + "; move the log file out of the folder to use the document");
    }
    if (mKeepLog && header.keptInALog) {
        // SQLite takes the exclusive lock for its index in memory, and
        // removes a log it made, only through a descriptor that may write.
        if ((flags & SQLITE_OPEN_READONLY) != 0) {
            connection.reset();
            return open((flags & ~SQLITE_OPEN_READONLY) | SQLITE_OPEN_READWRITE, true);
        }
        struct stat index {};
        if (::lstat((std::string(sqlite3_db_filename(handle, "main")) + "-shm").c_str(), &index) != 0 &&
            !sqlite3_db_readonly(handle, "main"))
            sqlite3_exec(handle, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
        if (!beside.exists) connection->madeLog = beside.path;
    }
    if (readsOnly) sqlite3_exec(handle, "PRAGMA query_only = ON", nullptr, nullptr, nullptr);
    // A page whose cell pointers lead outside it is refused as damaged when
    // it is read; without the check SQLite follows such a pointer past the
    // page, and whether the damage is noticed then depends on what memory
    // lies beyond it.
    sqlite3_exec(handle, "PRAGMA cell_size_check = ON", nullptr, nullptr, nullptr);
    // A commit ends with the journal's removal: EXTRA syncs the folder after
    // it, so that a power cut soon after cannot bring the journal back as
    // hot and have the next start roll the saved change away.
    sqlite3_exec(handle, "PRAGMA synchronous = EXTRA", nullptr, nullptr, nullptr);
    // Opening is lazy: read the schema now so that a file that is not a
    // database, or one locked past the timeout, is refused here.
    {
        detail::SQLStatement probe;
        if (!probe.prepare(*connection, "SELECT count(*) FROM sqlite_master")) return failed(connection->errorCode);
        const int step = probe.step();
        if (step != SQLITE_ROW) return failed(step);
    }
    connection->onDamage = mDamageHandler;
    mConnection = std::move(connection);
    mNoConnectionError = false;
    return true;
}

void SQLDatabase::SetDamageHandler(std::function<void()> handler) {
    mDamageHandler = std::move(handler);
    if (mConnection) mConnection->onDamage = mDamageHandler;
}

bool SQLDatabase::Connect() {
    if (!mFile || !mFile->Exists() || mFile->Directory()) {
        startOpening();
        return false;
    }
    return open(mReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
}

bool SQLDatabase::CreateDatabaseFile() {
    if (mFile && mFile->Directory()) {
        startOpening();
        return false;
    }
    if (open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) return true;
    if (mOpenCause.empty() && mFile)
        if (const int refused = folderRefusal(*mFile)) mOpenSystemError = refused;
    return false;
}

void SQLDatabase::failNotConnected() { mNoConnectionError = true; }

void SQLDatabase::SQLExecute(const std::string& sql) { SQLExecute(sql, std::vector<SQLValue>()); }

void SQLDatabase::SQLExecute(const std::string& sql, const std::vector<SQLValue>& parameters) {
    if (!mConnection) return failNotConnected();
    mNoConnectionError = false;
    mConnection->clearError();
    detail::executeStatement(*mConnection, sql, parameters);
}

std::shared_ptr<RecordSet> SQLDatabase::SQLSelect(const std::string& sql) {
    return SQLSelect(sql, std::vector<SQLValue>());
}

std::shared_ptr<RecordSet> SQLDatabase::SQLSelect(const std::string& sql, const std::vector<SQLValue>& parameters) {
    if (!mConnection) {
        failNotConnected();
        return nullptr;
    }
    mNoConnectionError = false;
    mConnection->clearError();
    auto statement = std::make_unique<detail::SQLStatement>();
    if (!statement->prepare(*mConnection, sql) || !statement->bind(*mConnection, parameters)) return nullptr;
    if (!statement->readOnly() && !mConnection->beginIfNeeded()) return nullptr;
    std::shared_ptr<RecordSet> records(new RecordSet(mConnection, std::move(statement)));
    if (!records->step()) return nullptr;
    return records;
}

void SQLDatabase::InsertRecord(const std::string& table, const DatabaseRecord& record) {
    if (!mConnection) return failNotConnected();
    mNoConnectionError = false;
    mConnection->clearError();
    std::string sql = "INSERT INTO " + detail::quoteIdentifier(table);
    std::vector<SQLValue> values;
    if (record.Values().empty()) {
        sql += " DEFAULT VALUES";
    } else {
        std::string names, marks;
        for (const auto& [name, value] : record.Values()) {
            if (!values.empty()) {
                names += ", ";
                marks += ", ";
            }
            names += detail::quoteIdentifier(name);
            marks += "?";
            values.push_back(value);
        }
        sql += " (" + names + ") VALUES (" + marks + ")";
    }
    detail::executeStatement(*mConnection, sql, values);
}

void SQLDatabase::Commit() {
    if (!mConnection) return failNotConnected();
    mNoConnectionError = false;
    mConnection->clearError();
    if (sqlite3_get_autocommit(mConnection->db)) return;  // nothing pending
    const int rc = sqlite3_exec(mConnection->db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) mConnection->setError(rc);
}

void SQLDatabase::Rollback() {
    if (!mConnection) return failNotConnected();
    mNoConnectionError = false;
    mConnection->clearError();
    if (sqlite3_get_autocommit(mConnection->db)) return;
    const int rc = sqlite3_exec(mConnection->db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) mConnection->setError(rc);
}

bool SQLDatabase::Error() const { return mNoConnectionError || (mConnection && mConnection->error); }

int SQLDatabase::ErrorCode() const {
    if (mConnection && mConnection->error) return mConnection->errorCode;
    if (!mNoConnectionError) return 0;
    return mOpenErrorCode ? mOpenErrorCode : SQLITE_CANTOPEN;
}

std::string SQLDatabase::ErrorMessage() const {
    if (mConnection && mConnection->error) return mConnection->errorMessage;
    if (!mNoConnectionError) return std::string();
    return mOpenErrorMessage.empty() ? "The database is not connected." : mOpenErrorMessage;
}

bool SQLDatabase::ErrorIsBusy() const { return Error() && detail::isBusyCode(ErrorCode()); }
bool SQLDatabase::ErrorIsDamage() const {
    return Error() && detail::isDamageCode(ErrorCode()) && !(mNoConnectionError && mNotADatabase);
}
bool SQLDatabase::ErrorIsInStatement() const { return Error() && (ErrorCode() & 0xff) == SQLITE_ERROR; }

std::string SQLDatabase::ErrorCause() const {
    if (!Error()) return std::string();
    if (mConnection && mConnection->error) {
        const int code = mConnection->errorCode;
        // SQLite writes a journal beside the file for every change: a folder
        // that takes no new file refuses the change, not the file itself.
        // SQLite answers READONLY_DIRECTORY only when the folder refused to
        // make the journal (EACCES), whoever asks (root, for whom the folder's
        // mode bits alone would not tell).
        if (mFile && (code == SQLITE_READONLY_DIRECTORY || (code & 0xff) == SQLITE_CANTOPEN)) {
            const std::string folder = mFile->Resolved()->Parent()->ShellPath();
            const bool refused = ::access(folder.c_str(), W_OK | X_OK) != 0;
            const int why = refused ? errno : EACCES;
            if (refused || code == SQLITE_READONLY_DIRECTORY)
                return "its folder \u201C" + folder + "\u201D cannot take the journal SQLite writes beside it while it "
                       "changes it: " + DescribeFileError(why);
        }
        return detail::describeError(code, mConnection->systemError, mConnection->errorMessage);
    }
    if (!mOpenCause.empty()) return mOpenCause;
    if (!mOpenErrorCode) return "the file could not be opened";
    return detail::describeError(mOpenErrorCode, mOpenSystemError, mOpenErrorMessage);
}

namespace {
// The one-row answer of a pragma, as text ("" when there is none).
std::string pragmaText(detail::SQLConnection& connection, const char* sql) {
    detail::SQLStatement statement;
    if (!statement.prepare(connection, sql)) return std::string();
    const int rc = statement.step();
    if (rc != SQLITE_ROW) {
        connection.setError(rc);
        return std::string();
    }
    const auto* text = sqlite3_column_text(statement.handle(), 0);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

// Makes `to` an empty file with the permission bits of the file at `from`:
// SQLite would create it with the process's default ones (readable by
// everyone under the usual mask), and a copy of a private document must be
// as private. An existing `to`, or a `from` that cannot be read, is left to
// SQLite. Answers the system's refusal of the new file, or 0.
int createWithPermissionsOf(const std::string& from, const std::string& to) {
    struct stat source {};
    if (from.empty() || ::stat(from.c_str(), &source) != 0) return 0;
    const FileDescriptor made(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!made) return errno == EEXIST ? 0 : errno;
    ::fchmod(made.get(), source.st_mode & 0777);
    return 0;
}
}  // namespace

bool SQLDatabase::HoldExclusively() {
    if (!mConnection) {
        failNotConnected();
        return false;
    }
    mNoConnectionError = false;
    mConnection->clearError();
    sqlite3* db = mConnection->db;
    const auto run = [&](const char* sql) {
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) mConnection->setError(rc);
        return rc;
    };
    if (!sqlite3_get_autocommit(db) && run("ROLLBACK") != SQLITE_OK) return false;
    const std::string mode = pragmaText(*mConnection, "PRAGMA journal_mode");
    if (mConnection->error) return false;
    if (mode == "wal") {
        // Leaving the log needs the file to itself; SQLite does not wait for
        // that (no busy handler), so the wait is made here, as long as a
        // statement would wait for a lock.
        for (int waited = 0;; waited += 20) {
            mConnection->clearError();
            const int rc = run("PRAGMA journal_mode = DELETE");
            if (rc == SQLITE_OK) break;
            if (!detail::isBusyCode(rc) || waited >= gBusyTimeout) {
                if (detail::isBusyCode(rc)) BusyLockWaitEnded();
                return false;
            }
            // The same step as the connection's own wait (waitForLock).
            (void)FileHooks::Before(FileHooks::kLockWait, mFile ? mFile->ShellPath() : std::string());
            BusyWaitingForLock(waited * 1000.0);
            sqlite3_sleep(20);
        }
        mConnection->clearError();
    }
    // In exclusive locking mode the lock a transaction takes stays after it
    // ends: BEGIN EXCLUSIVE waits (the busy timeout) for every other
    // connection to let go, and the file is then this connection's alone.
    // The transaction is rolled back, its journal kept in memory: a write
    // transaction on a file whose header an old SQLite left (no page count)
    // puts the page count into the header, and a commit would write that
    // into the file; rolled back, nothing of the file changes, and no
    // journal is made beside it.
    if (run("PRAGMA locking_mode = EXCLUSIVE") != SQLITE_OK) return false;
    if (run("PRAGMA journal_mode = MEMORY") != SQLITE_OK || run("BEGIN EXCLUSIVE") != SQLITE_OK) {
        sqlite3_exec(db, "PRAGMA locking_mode = NORMAL", nullptr, nullptr, nullptr);
        return false;
    }
    if (run("ROLLBACK") != SQLITE_OK) return false;
    // Should another program have put the file back into the log meanwhile,
    // its readers would still go on beside this connection.
    if (pragmaText(*mConnection, "PRAGMA journal_mode") == "wal" && !mConnection->error)
        mConnection->setError(SQLITE_BUSY, "another connection uses the write-ahead log");
    if (mConnection->error) return false;
    // From here on the connection only reads: with its journal in memory, a
    // change made through it and cut short by a crash would leave the file
    // half written, with nothing beside it to roll it back.
    return run("PRAGMA query_only = 1") == SQLITE_OK;
}

bool SQLDatabase::BackupTo(const std::shared_ptr<FolderItem>& destination) {
    if (!mConnection) {
        failNotConnected();
        return false;
    }
    mNoConnectionError = false;
    mConnection->clearError();
    if (!destination) {
        mConnection->setError(SQLITE_CANTOPEN, "There is no file to copy into.");
        return false;
    }
    const int refused = createWithPermissionsOf(mFile ? mFile->ShellPath() : std::string(), destination->ShellPath());
    sqlite3* target = nullptr;
    int rc = sqlite3_open_v2(destination->ShellPath().c_str(), &target,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The destination's own words on a failure there (a full disk), the
    // source's on one here (a damaged page).
    const auto fail = [&](int code, sqlite3* from) {
        mConnection->setError(code, from ? sqlite3_errmsg(from) : sqlite3_errstr(code));
        if (from) mConnection->systemError = sqlite3_system_errno(from);
        if (target) sqlite3_close_v2(target);
        return false;
    };
    if (rc != SQLITE_OK) {
        fail(rc, target);
        // SQLite's last try opens the file to read, which answers that it
        // does not exist: the creation's own refusal tells why, where there
        // was one (a rule of the system that permission bits do not show).
        if (const int folder = refused ? refused : folderRefusal(*destination)) mConnection->systemError = folder;
        return false;
    }
    sqlite3_extended_result_codes(target, 1);
    // As every connection (open): its journal's removal reaches the disk.
    sqlite3_exec(target, "PRAGMA synchronous = EXTRA", nullptr, nullptr, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", mConnection->db, "main");
    if (!backup) return fail(sqlite3_extended_errcode(target), target);
    // Some pages at a time, so that the busy window stays drawn over a
    // large copy.
    do {
        rc = sqlite3_backup_step(backup, kBackupPagesPerStep);
        BusyTick();
    } while (rc == SQLITE_OK);
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        // A damaged page or a lock is the source's trouble; anything else
        // (a full disk) the destination's, whose handle finish has told.
        const bool atSource = detail::isDamageCode(rc) || detail::isBusyCode(rc);
        return fail(rc, atSource ? nullptr : target);
    }
    if (finished != SQLITE_OK) return fail(finished, target);
    rc = sqlite3_close_v2(target);
    target = nullptr;
    if (rc != SQLITE_OK) return fail(rc, nullptr);
    return true;
}

bool SQLDatabase::CompactInto(const std::shared_ptr<FolderItem>& destination) {
    if (!mConnection) {
        failNotConnected();
        return false;
    }
    mNoConnectionError = false;
    mConnection->clearError();
    if (!destination) {
        mConnection->setError(SQLITE_CANTOPEN, "There is no file to copy into.");
        return false;
    }
    // SQLite takes an empty file at the destination, and would make a new
    // one with the default permission bits.
    const int refused = createWithPermissionsOf(mFile ? mFile->ShellPath() : std::string(), destination->ShellPath());
    // The copy is one statement with no steps of its own: SQLite's progress
    // calls keep the busy window drawn.
    sqlite3_progress_handler(
        mConnection->db, kCompactOperationsPerTick,
        [](void*) {
            BusyTick();
            return 0;
        },
        nullptr);
    // Outside any transaction of the connection's own (VACUUM runs in none).
    detail::SQLStatement statement;
    if (!statement.prepare(*mConnection, "VACUUM INTO ?") ||
        !statement.bind(*mConnection, {destination->ShellPath()}))
        return false;
    const int rc = statement.step();
    if (rc == SQLITE_DONE) return true;
    mConnection->setError(rc);
    // The creation's own refusal tells why, where there was one.
    if (refused) mConnection->systemError = refused;
    return false;
}

bool SQLDatabase::CopyFileTo(const std::shared_ptr<FolderItem>& destination) {
    sqlite3_file* file = mConnection ? mainFileOf(mConnection->db) : nullptr;
    if (!file || !mFile) {
        failNotConnected();
        return false;
    }
    mNoConnectionError = false;
    mConnection->clearError();
    const auto read = [file](char* buffer, int64_t size, int64_t offset) -> int64_t {
        sqlite3_int64 length = 0;
        if (file->pMethods->xFileSize(file, &length) != SQLITE_OK) {
            errno = EIO;
            return -1;
        }
        if (offset >= length) return 0;
        const int count = int(std::min<int64_t>(size, length - offset));
        if (file->pMethods->xRead(file, buffer, count, offset) != SQLITE_OK) {
            errno = EIO;
            return -1;
        }
        return count;
    };
    if (mFile->CopyFileTo(destination, read)) return true;
    // Told as the system's failure with files (ErrorCause: "the disk is
    // full"), whichever side it was on.
    const int error = mFile->LastErrorCode() ? mFile->LastErrorCode() : EIO;
    mConnection->setError(SQLITE_IOERR, DescribeFileError(error));
    mConnection->systemError = error;
    return false;
}

std::string SQLDatabase::QuoteName(const std::string& name) { return detail::quoteIdentifier(name); }

int64_t SQLDatabase::LastRowID() const { return mConnection ? sqlite3_last_insert_rowid(mConnection->db) : 0; }

}  // namespace platform
