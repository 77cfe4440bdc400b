#include "platform/SQLStatement.h"

#include <sqlite3.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <type_traits>

#include "platform/FolderItem.h"

namespace platform::detail {

SQLConnection::~SQLConnection() {
    if (!db) return;
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(db);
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

bool beginsAsDatabase(const std::string& path) {
    static const char kHeader[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    char start[16] = {};
    std::ifstream in(path, std::ios::binary);
    return in.read(start, sizeof start) && std::memcmp(start, kHeader, sizeof start) == 0;
}

int longestDatabasePath() {
    const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    return vfs ? vfs->mxPathname : 512;
}

int longestPathLength(const std::string& path) {
    std::string longest = path;
    if (char* real = ::realpath(path.c_str(), nullptr)) {
        if (std::strlen(real) > longest.size()) longest = real;
        std::free(real);
    }
    return int(longest.size());
}

bool isBusyCode(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

std::string describeError(int code, int systemError, const std::string& message) {
    switch (code & 0xff) {
    case SQLITE_OK: return "no error was reported";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "another program is using it";
    case SQLITE_FULL: return "the disk is full";
    case SQLITE_READONLY: return "the file cannot be written";
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_NOMEM: return "the file is damaged";
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
        // The file system's own reason says more than "disk I/O error".
        if (systemError) return DescribeFileError(systemError);
        break;
    default: break;
    }
    return message.empty() ? sqlite3_errstr(code) : message;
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
