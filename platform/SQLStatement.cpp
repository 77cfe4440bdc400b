#include "platform/SQLStatement.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/FolderItem.h"

namespace platform::detail {

SQLConnection::~SQLConnection() {
    if (db) {
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        struct stat log {};
        if (!madeLog.empty() && ::lstat(madeLog.c_str(), &log) == 0 && S_ISREG(log.st_mode) && log.st_size == 0)
            sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        sqlite3_close_v2(db);
    }
    // folderHandle, a member, is closed after this: once SQLite is done.
}

void SQLConnection::clearError() {
    error = false;
    errorCode = 0;
    errorMessage.clear();
    systemError = 0;
}

void SQLConnection::setError(int code) { setError(code, db ? sqlite3_errmsg(db) : sqlite3_errstr(code)); }

void SQLConnection::setError(int code, const std::string& message) {
    error = true;
    errorCode = code;
    errorMessage = message;
    systemError = db ? sqlite3_system_errno(db) : 0;
    if (isDamageCode(code) && onDamage) onDamage();
}

bool isDamageCode(int code) {
    const int primary = code & 0xff;
    // SQLite sizes what it allocates to read a file by what the file says:
    // a damaged length (in the schema, say) asks for more than SQLite will
    // ever allocate, and SQLite answers "out of memory". A real shortage of
    // memory in this program shows as std::bad_alloc long before.
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_NOMEM;
}

int longestDatabasePath() {
    // SQLite opens a database only when the name of its journal (the full
    // path and "-journal") fits within its limit: it refuses a longer path
    // outright, since it could not look for a journal left beside the file.
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    return (vfs ? vfs->mxPathname : 512) - int(sizeof "-journal" - 1);
}

int longestPathLength(const std::string& path) {
    std::string longest = path;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        if (std::strlen(real) > longest.size()) longest = real;
        std::free(real);
    }
    return int(longest.size());
}

namespace {

// The file layer for names through an open folder: SQLite's own default
// layer in every respect but one, that it takes a full name as given
// instead of following the links in it (which would lead back to the long
// path). One layer per default layer it stands on (a test build may put a
// layer of its own under SQLite), made on first use and kept.
sqlite3_vfs* base(sqlite3_vfs* layer) { return static_cast<sqlite3_vfs*>(layer->pAppData); }
int literalOpen(sqlite3_vfs* v, const char* name, sqlite3_file* f, int flags, int* out) {
    return base(v)->xOpen(base(v), name, f, flags, out);
}
int literalDelete(sqlite3_vfs* v, const char* name, int syncDir) { return base(v)->xDelete(base(v), name, syncDir); }
int literalAccess(sqlite3_vfs* v, const char* name, int flags, int* out) {
    return base(v)->xAccess(base(v), name, flags, out);
}
int literalFullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    const size_t length = std::strlen(name);
    if (name[0] != '/' || length + 1 > size_t(size)) return SQLITE_CANTOPEN;
    std::memcpy(out, name, length + 1);
    return SQLITE_OK;
}
void* literalDlOpen(sqlite3_vfs* v, const char* name) { return base(v)->xDlOpen(base(v), name); }
void literalDlError(sqlite3_vfs* v, int size, char* out) { base(v)->xDlError(base(v), size, out); }
void (*literalDlSym(sqlite3_vfs* v, void* handle, const char* symbol))(void) {
    return base(v)->xDlSym(base(v), handle, symbol);
}
void literalDlClose(sqlite3_vfs* v, void* handle) { base(v)->xDlClose(base(v), handle); }
int literalRandomness(sqlite3_vfs* v, int size, char* out) { return base(v)->xRandomness(base(v), size, out); }
int literalSleep(sqlite3_vfs* v, int microseconds) { return base(v)->xSleep(base(v), microseconds); }
int literalCurrentTime(sqlite3_vfs* v, double* out) { return base(v)->xCurrentTime(base(v), out); }
int literalGetLastError(sqlite3_vfs* v, int size, char* out) { return base(v)->xGetLastError(base(v), size, out); }
int literalCurrentTimeInt64(sqlite3_vfs* v, sqlite3_int64* out) {
    return base(v)->xCurrentTimeInt64(base(v), out);
}

const char* literalLayerOver(sqlite3_vfs* under) {
    // Registered with SQLite for the whole run: never freed.
    static auto& layers = *new std::vector<std::unique_ptr<std::pair<sqlite3_vfs, std::string>>>();
    for (const auto& layer : layers)
        if (layer->first.pAppData == under) return layer->second.c_str();
    auto made = std::make_unique<std::pair<sqlite3_vfs, std::string>>();
    made->second = "tarvo-literal-names-" + std::to_string(layers.size());
    sqlite3_vfs& v = made->first;
    std::memset(&v, 0, sizeof v);
    v.iVersion = 2;
    v.szOsFile = under->szOsFile;
    v.mxPathname = under->mxPathname;
    v.zName = made->second.c_str();
    v.pAppData = under;
    v.xOpen = literalOpen;
    v.xDelete = literalDelete;
    v.xAccess = literalAccess;
    v.xFullPathname = literalFullPathname;
    v.xDlOpen = literalDlOpen;
    v.xDlError = literalDlError;
    v.xDlSym = literalDlSym;
    v.xDlClose = literalDlClose;
    v.xRandomness = literalRandomness;
    v.xSleep = literalSleep;
    v.xCurrentTime = literalCurrentTime;
    v.xGetLastError = literalGetLastError;
    v.xCurrentTimeInt64 = under->iVersion >= 2 && under->xCurrentTimeInt64 ? literalCurrentTimeInt64 : nullptr;
    if (sqlite3_vfs_register(&v, 0) != SQLITE_OK) return nullptr;
    layers.push_back(std::move(made));
    return layers.back()->second.c_str();
}

}  // namespace

ShortPath ShortPathFor(const std::string& path) {
    ShortPath result;
    if (longestPathLength(path) <= longestDatabasePath()) return result;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash + 1 >= path.size()) return result;
    sqlite3_initialize();
    sqlite3_vfs* under = sqlite3_vfs_find(nullptr);
    const char* layer = under ? literalLayerOver(under) : nullptr;
    if (!layer) return result;
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    FileDescriptor handle(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!handle) return result;
    const std::string handlePath = "/proc/self/fd/" + std::to_string(handle.get());
    result.path = handlePath + path.substr(slash);
    // Without /proc the name leads nowhere.
    if (result.path.size() > size_t(longestDatabasePath()) || ::access(handlePath.c_str(), F_OK) != 0)
        return ShortPath();
    result.layer = layer;
    result.folderHandle = std::move(handle);
    return result;
}

bool isBusyCode(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

std::string describeResultCode(int code, const std::string& thing) {
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "another program is using " + thing;
    case SQLITE_FULL: return "the disk is full";
    case SQLITE_READONLY:
    case SQLITE_PERM: return thing + " cannot be written";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return thing + " is damaged";
    case SQLITE_IOERR: return "the disk could not be read or written";
    case SQLITE_CANTOPEN: return thing + " could not be opened";
    default: return std::string();
    }
}

std::string describeError(int code, int systemError, const std::string& message) {
    const std::string own = message.empty() ? sqlite3_errstr(code) : message;
    switch (code & 0xff) {
    case SQLITE_OK: return "no error was reported";
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        // The file system's own reason says more than "disk I/O error".
        return systemError ? DescribeFileError(systemError) : own;
    case SQLITE_PERM: return own;
    // "Out of memory" is a damaged length in the file (see isDamageCode).
    case SQLITE_NOMEM: return describeResultCode(SQLITE_CORRUPT, "the file");
    // A cause follows the file's name and a colon: this one refers back.
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return describeResultCode(code, "it");
    default: break;
    }
    const std::string words = describeResultCode(code, "the file");
    return words.empty() ? own : words;
}

bool SQLConnection::beginIfNeeded() {
    if (!sqlite3_get_autocommit(db)) return true;
    const int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        setError(rc);
        return false;
    }
    return true;
}

SQLStatement::~SQLStatement() { finalize(); }

void SQLStatement::finalize() {
    if (mStmt) sqlite3_finalize(mStmt);
    mStmt = nullptr;
}

bool SQLStatement::prepare(SQLConnection& connection, const std::string& sql) {
    finalize();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(connection.db, sql.c_str(), int(sql.size()), &mStmt, &tail);
    if (rc != SQLITE_OK) {
        connection.setError(rc);
        finalize();
        return false;
    }
    if (!mStmt) {  // only blanks or a comment
        connection.setError(SQLITE_MISUSE, "The statement is empty.");
        return false;
    }
    return true;
}

bool SQLStatement::bind(SQLConnection& connection, const std::vector<SQLValue>& values) {
    if (int(values.size()) != sqlite3_bind_parameter_count(mStmt)) {
        connection.setError(SQLITE_RANGE, "The statement takes a different number of values.");
        return false;
    }
    for (size_t i = 0; i < values.size(); ++i) {
        const int at = int(i) + 1;
        const int rc = std::visit(
            [&](const auto& v) -> int {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::monostate>)
                    return sqlite3_bind_null(mStmt, at);
                else if constexpr (std::is_same_v<T, int64_t>)
                    return sqlite3_bind_int64(mStmt, at, v);
                else if constexpr (std::is_same_v<T, double>)
                    return sqlite3_bind_double(mStmt, at, v);
                else  // empty text stays text, never NULL
                    return sqlite3_bind_text(mStmt, at, v.data(), int(v.size()), SQLITE_TRANSIENT);
            },
            values[i]);
        if (rc != SQLITE_OK) {
            connection.setError(rc);
            return false;
        }
    }
    return true;
}

int SQLStatement::step() { return sqlite3_step(mStmt); }

bool SQLStatement::readOnly() const { return sqlite3_stmt_readonly(mStmt) != 0; }

namespace {
// BEGIN, COMMIT, END, ROLLBACK, SAVEPOINT and RELEASE manage transactions
// themselves; no transaction is opened around them.
bool controlsTransactions(const std::string& sql) {
    size_t i = 0;
    while (i < sql.size() && (sql[i] == ' ' || sql[i] == '\t' || sql[i] == '\n' || sql[i] == '\r')) ++i;
    std::string word;
    while (i < sql.size() && ((sql[i] >= 'a' && sql[i] <= 'z') || (sql[i] >= 'A' && sql[i] <= 'Z')))
        word += char(sql[i] >= 'a' ? sql[i] - 'a' + 'A' : sql[i]), ++i;
    return word == "BEGIN" || word == "COMMIT" || word == "END" || word == "ROLLBACK" || word == "SAVEPOINT" ||
           word == "RELEASE";
}
}  // namespace

bool executeStatement(SQLConnection& connection, const std::string& sql, const std::vector<SQLValue>& values) {
    SQLStatement statement;
    if (!statement.prepare(connection, sql)) return false;
    if (!statement.bind(connection, values)) return false;
    if (!statement.readOnly() && !controlsTransactions(sql) && !connection.beginIfNeeded()) return false;
    int rc;
    while ((rc = statement.step()) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        connection.setError(rc);
        return false;
    }
    return true;
}

std::string quoteIdentifier(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

}  // namespace platform::detail
