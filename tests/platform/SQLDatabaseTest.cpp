#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/DatabaseRecord.h"
#include "platform/Date.h"
#include "platform/FileHooks.h"
#include "platform/FileIdentity.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "support/AnotherProgram.h"
#include "support/FileBytes.h"

using namespace platform;

namespace {
std::shared_ptr<FolderItem> dbFile(const std::string& name) {
    return FolderItem::FromShellPath(std::string(std::getenv("TARVO_TEST_ROOT")) + "/" + name);
}

std::unique_ptr<SQLDatabase> created(const std::string& name) {
    auto db = std::make_unique<SQLDatabase>();
    db->SetDatabaseFile(dbFile(name));
    EXPECT_TRUE(db->CreateDatabaseFile());
    db->SQLExecute("CREATE TABLE t ( id integer primary key autoincrement, name text, n integer, d date )");
    db->SQLExecute("CREATE TABLE kv ( key text, value text )");
    db->Commit();
    EXPECT_FALSE(db->Error()) << db->ErrorMessage();
    return db;
}

int countRows(const std::string& name, const std::string& table) {
    SQLDatabase db;
    db.SetDatabaseFile(dbFile(name));
    if (!db.Connect()) return -1;
    auto rs = db.SQLSelect("SELECT count(*) AS c FROM " + table);
    return rs ? rs->Field("c")->IntegerValue() : -1;
}
}  // namespace

TEST(SQLDatabaseTest, InsertAndReadBackWithConversions) {
    auto db = created("a.db");
    DatabaseRecord record;
    record.Column("name", "O'Brien \"x\"\nline");
    record.IntegerColumn("n", -7);
    record.DateColumn("d", std::make_shared<Date>(2026, 3, 7, 14, 5, 9));
    db->InsertRecord("t", record);
    ASSERT_FALSE(db->Error()) << db->ErrorMessage();
    EXPECT_EQ(db->LastRowID(), 1);
    DatabaseRecord empty;
    empty.Column("name", "");
    db->InsertRecord("t", empty);  // n and d stay NULL
    EXPECT_EQ(db->LastRowID(), 2);
    db->Commit();
    ASSERT_FALSE(db->Error());

    auto rs = db->SQLSelect("SELECT id, name, n, d FROM t ORDER BY id");
    ASSERT_NE(rs, nullptr);
    ASSERT_FALSE(rs->AtEOF());
    EXPECT_EQ(rs->Field("id")->IntegerValue(), 1);
    EXPECT_EQ(rs->Field("NAME")->StringValue(), "O'Brien \"x\"\nline");
    EXPECT_EQ(rs->Field("n")->IntegerValue(), -7);
    EXPECT_EQ(rs->Field("n")->StringValue(), "-7");
    ASSERT_NE(rs->Field("d")->DateValue(), nullptr);
    EXPECT_EQ(rs->Field("d")->DateValue()->SQLDateTime(), "2026-03-07 14:05:09");
    EXPECT_EQ(rs->Field("missing"), nullptr);
    EXPECT_EQ(rs->IdxField(2)->Name(), "name");
    rs->MoveNext();
    ASSERT_FALSE(rs->AtEOF());
    EXPECT_EQ(rs->Field("name")->StringValue(), "");
    EXPECT_FALSE(rs->Field("name")->IsNull());  // empty text is not NULL
    EXPECT_TRUE(rs->Field("n")->IsNull());
    EXPECT_EQ(rs->Field("n")->IntegerValue(), 0);
    EXPECT_EQ(rs->Field("n")->StringValue(), "");
    EXPECT_EQ(rs->Field("d")->DateValue(), nullptr);
    rs->MoveNext();
    EXPECT_TRUE(rs->AtEOF());
    EXPECT_EQ(rs->Field("name")->StringValue(), "");
}

TEST(SQLDatabaseTest, BoundParametersAndIntegerReadsOfText) {
    auto db = created("b.db");
    const std::string key = "it's'; DROP TABLE kv; --";
    db->SQLExecute("INSERT INTO kv ( key, value ) VALUES ( ?, ? )", {key, std::string("0042")});
    db->SQLExecute("INSERT INTO kv ( key, value ) VALUES ( ?, ? )", {std::string("big"), int64_t(1) << 32 | 5});
    db->Commit();
    auto rs = db->SQLSelect("SELECT value FROM kv WHERE key = ?", {key});
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->Field("value")->StringValue(), "0042");  // text affinity keeps the zeros
    EXPECT_EQ(rs->Field("value")->IntegerValue(), 42);
    rs = db->SQLSelect("SELECT value FROM kv WHERE key = 'big'");
    EXPECT_EQ(rs->Field("value")->IntegerValue(), 5);  // low 32 bits
    EXPECT_EQ(rs->Field("value")->Int64Value(), (int64_t(1) << 32) + 5);
}

TEST(SQLDatabaseTest, ErrorsAreFlaggedAndCleared) {
    auto db = created("c.db");
    EXPECT_EQ(db->SQLSelect("SELECT name FROM nowhere"), nullptr);
    EXPECT_TRUE(db->Error());
    EXPECT_NE(db->ErrorMessage().find("nowhere"), std::string::npos) << db->ErrorMessage();
    db->SQLExecute("INSERT INTO t ( name ) VALUES ( 'x' )");
    EXPECT_FALSE(db->Error());
    DatabaseRecord record;
    record.Column("nosuchcolumn", "x");
    db->InsertRecord("t", record);
    EXPECT_TRUE(db->Error());
    db->SQLExecute("INSERT INTO t ( name ) VALUES ( ? )", {});  // missing value
    EXPECT_TRUE(db->Error());

    SQLDatabase unconnected;
    unconnected.SQLExecute("SELECT 1");
    EXPECT_TRUE(unconnected.Error());
    unconnected.Commit();
    EXPECT_TRUE(unconnected.Error());
}

TEST(SQLDatabaseTest, ChangesLastOnlyWhenCommitted) {
    {
        auto db = created("d.db");
        db->SQLExecute("INSERT INTO t ( name ) VALUES ( 'kept' )");
        db->Commit();
        db->SQLExecute("INSERT INTO t ( name ) VALUES ( 'dropped' )");
        // dropped without a commit
    }
    EXPECT_EQ(countRows("d.db", "t"), 1);
}

TEST(SQLDatabaseTest, EditAndUpdateChangeTheRowByItsKey) {
    auto db = created("e.db");
    db->SQLExecute("INSERT INTO t ( name, n ) VALUES ( 'a', 1 )");
    db->SQLExecute("INSERT INTO t ( name, n ) VALUES ( 'b', 2 )");
    db->SQLExecute("INSERT INTO kv ( key, value ) VALUES ( 'k', 'v1' )");
    db->SQLExecute("INSERT INTO kv ( key, value ) VALUES ( 'k', 'v2' )");
    db->Commit();

    auto rs = db->SQLSelect("SELECT id, name, n, d FROM t WHERE id = 2 LIMIT 1");
    ASSERT_NE(rs, nullptr);
    rs->Edit();
    rs->Field("name")->SetStringValue("b2");
    rs->Field("d")->SetDateValue(std::make_shared<Date>(2026, 1, 2));
    EXPECT_EQ(rs->Field("name")->StringValue(), "b2");
    rs->Update();
    ASSERT_FALSE(db->Error()) << db->ErrorMessage();
    rs.reset();
    db->Commit();
    rs = db->SQLSelect("SELECT name, d FROM t ORDER BY id");
    EXPECT_EQ(rs->Field("name")->StringValue(), "a");
    rs->MoveNext();
    EXPECT_EQ(rs->Field("name")->StringValue(), "b2");
    EXPECT_EQ(rs->Field("d")->StringValue(), "2026-01-02 00:00:00");

    // A table without a key column is edited through its rowid; only the
    // first of two rows with the same key changes.
    rs = db->SQLSelect("SELECT rowid, value FROM kv WHERE key = ? LIMIT 1", {std::string("k")});
    rs->Edit();
    rs->Field("value")->SetStringValue("new");
    rs->Update();
    ASSERT_FALSE(db->Error()) << db->ErrorMessage();
    db->Commit();
    rs = db->SQLSelect("SELECT value FROM kv ORDER BY rowid");
    EXPECT_EQ(rs->Field("value")->StringValue(), "new");
    rs->MoveNext();
    EXPECT_EQ(rs->Field("value")->StringValue(), "v2");

    // Without the key in the select the row cannot be written.
    rs = db->SQLSelect("SELECT value FROM kv LIMIT 1");
    rs->Edit();
    rs->Field("value")->SetStringValue("x");
    rs->Update();
    EXPECT_TRUE(db->Error());
    // Nor at the end of the rows.
    rs = db->SQLSelect("SELECT id, name FROM t WHERE id = 99");
    ASSERT_TRUE(rs->AtEOF());
    rs->Edit();
    EXPECT_TRUE(db->Error());
}

TEST(SQLDatabaseTest, RecordSetOutlivesItsDatabaseObject) {
    std::shared_ptr<RecordSet> rs;
    {
        auto db = created("f.db");
        db->SQLExecute("INSERT INTO t ( name ) VALUES ( 'a' )");
        db->SQLExecute("INSERT INTO t ( name ) VALUES ( 'b' )");
        db->Commit();
        rs = db->SQLSelect("SELECT name FROM t ORDER BY id");
    }
    EXPECT_EQ(rs->Field("name")->StringValue(), "a");
    rs->MoveNext();
    EXPECT_EQ(rs->Field("name")->StringValue(), "b");
}

TEST(SQLDatabaseTest, ConnectRefusesWhatIsNotADatabaseAndChangesNothing) {
    SQLDatabase db;
    db.SetDatabaseFile(dbFile("missing.db"));
    EXPECT_FALSE(db.Connect());
    EXPECT_FALSE(dbFile("missing.db")->Exists());  // never created by Connect
    EXPECT_TRUE(db.Error());

    const std::string path = dbFile("text.db")->ShellPath();
    const std::string junk = "This is a text file, not a database.\n";
    std::ofstream(path) << junk;
    db.SetDatabaseFile(dbFile("text.db"));
    EXPECT_FALSE(db.Connect());
    EXPECT_EQ(testsupport::ReadBytes(path), junk);

    db.SetDatabaseFile(FolderItem::FromShellPath(std::getenv("TARVO_TEST_ROOT")));
    EXPECT_FALSE(db.Connect());
    EXPECT_FALSE(db.CreateDatabaseFile());

    // An empty file is an empty database: it connects and stays empty.
    std::ofstream(dbFile("empty.db")->ShellPath()).close();
    db.SetDatabaseFile(dbFile("empty.db"));
    EXPECT_TRUE(db.Connect());
    EXPECT_EQ(db.SQLSelect("SELECT value FROM settings"), nullptr);
    db.Close();
    EXPECT_EQ(dbFile("empty.db")->Length(), 0);

    // Creating in a folder that does not exist fails.
    db.SetDatabaseFile(dbFile("no/such/folder.db"));
    EXPECT_FALSE(db.CreateDatabaseFile());
}

namespace {
// A database in write-ahead-log mode, made by another process that ended
// with the row 'logged' committed in its log and SQLite's index beside it
// (as a crash leaves them); with `close`, one that closed it, which merged
// the log and removed both. False when that could not be done.
bool madeKeptInALog(const std::string& path, bool close) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        const int rc = sqlite3_exec(db,
                                    "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; CREATE TABLE t ( x "
                                    "text ); INSERT INTO t VALUES ( 'logged' )",
                                    nullptr, nullptr, nullptr);
        if (close) sqlite3_close(db);
        _exit(rc == SQLITE_OK ? 0 : 3);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}  // namespace

// A connection that keeps the log (SetKeepLog) reads a file kept in a
// write-ahead log with what its log holds, and leaves the file and the log
// as they were when it closes, the log neither merged nor removed; it
// leaves no log or index beside the file that was not there (an index that
// was there is SQLite's to keep). For reading only, it reads and every
// write is refused.
TEST(SQLDatabaseTest, AConnectionThatKeepsTheLogLeavesTheFileAndWhatLiesBesideItAsTheyWere) {
    struct Case {
        const char* what;
        bool merged;     // the log merged and removed by the program that made it
        bool keepIndex;  // SQLite's index left beside it
        bool readOnly;
    };
    const Case cases[] = {
        {"a log without its index", false, false, false},
        {"a log without its index, for reading only", false, false, true},
        {"a log with the index of a program that ended", false, true, false},
        {"no log", true, false, false},
        {"no log, for reading only", true, false, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dbFile("kept" + std::to_string(++n) + ".db")->ShellPath();
        ASSERT_TRUE(madeKeptInALog(path, c.merged));
        if (!c.keepIndex) std::remove((path + "-shm").c_str());
        const std::string before = testsupport::ReadBytes(path);
        const std::string logBefore = testsupport::ReadBytes(path + "-wal");
        const bool logThere = FileIdentity::Of(path + "-wal").Exists();
        ASSERT_NE(logThere, c.merged);
        {
            SQLDatabase db;
            db.SetDatabaseFile(FolderItem::FromShellPath(path));
            db.SetKeepLog(true);
            db.SetReadOnly(c.readOnly);
            ASSERT_TRUE(db.Connect()) << db.ErrorMessage();
            auto rs = db.SQLSelect("SELECT x FROM t");
            ASSERT_TRUE(rs && !rs->AtEOF());
            EXPECT_EQ(rs->IdxField(1)->StringValue(), "logged");
            rs.reset();
            if (c.readOnly) {
                db.SQLExecute("INSERT INTO t VALUES ( 'mine' )");
                EXPECT_TRUE(db.Error());
            }
        }
        EXPECT_TRUE(testsupport::ReadBytes(path) == before);
        EXPECT_EQ(FileIdentity::Of(path + "-wal").Exists(), logThere);
        EXPECT_TRUE(testsupport::ReadBytes(path + "-wal") == logBefore);
        EXPECT_EQ(FileIdentity::Of(path + "-shm").Exists(), c.keepIndex);
    }
}

TEST(SQLDatabaseTest, LockedDatabaseWaitsThenFails) {
    created("locked.db").reset();
    SQLDatabase::SetDefaultBusyTimeout(200);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dbFile("locked.db")->ShellPath().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    SQLDatabase db;
    db.SetDatabaseFile(dbFile("locked.db"));
    EXPECT_FALSE(db.Connect());

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    EXPECT_TRUE(db.Connect());

    // A writer that holds its lock past the timeout: Commit fails and the
    // change is not kept.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN; SELECT count(*) FROM t;", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* reading = nullptr;
    sqlite3_prepare_v2(other, "SELECT id FROM t", -1, &reading, nullptr);
    db.SQLExecute("INSERT INTO t ( name ) VALUES ( 'x' )");
    EXPECT_FALSE(db.Error());
    db.Commit();
    EXPECT_TRUE(db.Error());
    sqlite3_finalize(reading);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    SQLDatabase::SetDefaultBusyTimeout(3000);
}

TEST(SQLDatabaseTest, RealsReadAsTextAreSQLitesOwnTextAndWriteBackUnchanged) {
    auto db = created("reals.db");
    db->SQLExecute("CREATE TABLE r ( id integer primary key, v numeric )");
    const double values[] = {3.14159265358979, 0.1, 1e300, -2.5, 123456789.123456};
    for (double v : values) db->SQLExecute("INSERT INTO r ( v ) VALUES ( ? )", {v});
    db->Commit();
    auto rs = db->SQLSelect("SELECT id, v, CAST(v AS TEXT) AS cast FROM r");
    for (; rs && !rs->AtEOF(); rs->MoveNext()) {
        const std::string text = rs->Field("v")->StringValue();
        EXPECT_EQ(text, rs->Field("cast")->StringValue());
        // Written back as text, the numeric column stores the same real.
        db->SQLExecute("UPDATE r SET v = ? WHERE id = ?", {text, rs->Field("id")->Int64Value()});
    }
    db->Commit();
    auto check = db->SQLSelect("SELECT group_concat(v, ' ') AS v FROM r");
    EXPECT_EQ(check->Field("v")->StringValue(), "3.14159265358979 0.1 1.0e+300 -2.5 123456789.123456");
    rs = db->SQLSelect("SELECT count(*) AS c FROM r WHERE typeof(v) = 'real'");
    EXPECT_EQ(rs->Field("c")->IntegerValue(), 5);
}

TEST(SQLDatabaseTest, TextViewIsStringValueForEveryKindOfValue) {
    auto db = created("views.db");
    db->SQLExecute("CREATE TABLE v ( id integer primary key, x )");
    db->SQLExecute(
        "INSERT INTO v ( x ) VALUES ( 'Place 12' ), ( '' ), ( NULL ), ( -7 ), ( 9007199254740993 ), ( 0.1 ), "
        "( -2.5e300 ), ( x'41004243' ), ( '2026-03-07 14:05:09' )");
    db->Commit();
    std::vector<std::string> expected;
    for (auto rs = db->SQLSelect("SELECT x FROM v ORDER BY id"); rs && !rs->AtEOF(); rs->MoveNext())
        expected.push_back(rs->Field("x")->StringValue());
    ASSERT_EQ(expected.size(), 9u);
    EXPECT_EQ(expected[3], "-7");
    EXPECT_EQ(expected[7], std::string("A\0BC", 4));
    // Viewed first thing in each row, before anything else reads it.
    size_t row = 0;
    for (auto rs = db->SQLSelect("SELECT x FROM v ORDER BY id"); rs && !rs->AtEOF(); rs->MoveNext(), ++row) {
        ASSERT_LT(row, expected.size());
        EXPECT_EQ(rs->Field("x")->TextView(), expected[row]) << "row " << row;
    }
    EXPECT_EQ(row, expected.size());
}

TEST(SQLDatabaseTest, FastReadsOfAnEditedRowGiveThePendingValues) {
    auto db = created("pending.db");
    db->SQLExecute("INSERT INTO t ( name, n, d ) VALUES ( 'a', 1, '2026-01-02 03:04:05' )");
    db->Commit();
    auto rs = db->SQLSelect("SELECT id, name, n, d FROM t");
    ASSERT_NE(rs, nullptr);
    rs->Edit();
    rs->Field("name")->SetStringValue("edited");
    rs->Field("n")->SetInt64Value(int64_t(7) << 32 | 9);
    rs->Field("d")->SetDateValue(std::make_shared<Date>(2027, 5, 6, 7, 8, 9));
    // The edited fields read what was set, through every kind of read.
    EXPECT_EQ(rs->Field("name")->TextView(), "edited");
    std::string name;
    rs->Field("name")->ReadString(name);
    EXPECT_EQ(name, "edited");
    EXPECT_EQ(rs->Field("n")->Int64Value(), int64_t(7) << 32 | 9);
    EXPECT_EQ(rs->Field("n")->IntegerValue(), 9);
    int64_t seconds = 0;
    ASSERT_TRUE(rs->Field("d")->ReadTotalSeconds(seconds));
    EXPECT_EQ(seconds, Date(2027, 5, 6, 7, 8, 9).TotalSeconds());
    // A field not edited still reads the row.
    EXPECT_EQ(rs->Field("id")->Int64Value(), 1);
    EXPECT_EQ(rs->Field("id")->TextView(), "1");
}

TEST(SQLDatabaseTest, ConnectionsWaitForLocksAndTellBusyFromDamaged) {
    created("waits.db").reset();
    SQLDatabase db;
    db.SetDatabaseFile(dbFile("waits.db"));
    ASSERT_TRUE(db.Connect());
    // Another program's lock is waited for, not failed at once: for a few
    // seconds, retried until then (each retry a step the hooks see).
    EXPECT_GT(SQLDatabase::DefaultBusyTimeout(), 1000);
    db.Close();

    SQLDatabase::SetDefaultBusyTimeout(20);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dbFile("waits.db")->ShellPath().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    int damage = 0;
    db.SetDamageHandler([&] { ++damage; });
    int retries = 0;
    platform::FileHooks::Install([&](const char* operation, const std::string&) {
        retries += std::string(operation) == platform::FileHooks::kLockWait;
        return 0;
    });
    EXPECT_FALSE(db.Connect());
    platform::FileHooks::Install(nullptr);
    EXPECT_GT(retries, 0);
    EXPECT_TRUE(db.ErrorIsBusy());
    EXPECT_FALSE(db.ErrorIsDamage());
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    SQLDatabase::SetDefaultBusyTimeout(3000);

    // A database whose header is damaged is damaged...
    std::ofstream(dbFile("waits.db")->ShellPath(), std::ios::binary | std::ios::trunc)
        << std::string("SQLite format 3", 16) << std::string(8176, '\x5A');
    EXPECT_FALSE(db.Connect());
    EXPECT_TRUE(db.ErrorIsDamage());
    EXPECT_FALSE(db.ErrorIsBusy());
    EXPECT_EQ(damage, 1);
    EXPECT_EQ(db.ErrorMessage(), "file is not a database");
    EXPECT_EQ(db.ErrorCause(), "the file is damaged");

    // ...a file that does not begin as one is no database at all.
    std::ofstream(dbFile("waits.db")->ShellPath(), std::ios::binary | std::ios::trunc)
        << std::string(8192, '\x5A');
    EXPECT_FALSE(db.Connect());
    EXPECT_FALSE(db.ErrorIsDamage());
    EXPECT_FALSE(db.ErrorIsBusy());
    EXPECT_EQ(damage, 1);
    EXPECT_EQ(db.ErrorCause(), "the file is not a database at all");
}

// SQLite sizes what it allocates to read a file by what the file says, and
// answers "out of memory" when that cannot be had (a damaged length, on a
// machine short of it: here, a heap limit below the schema's size). That
// is told as a damaged file, never as the program running out of memory.
TEST(SQLDatabaseTest, OutOfMemoryWhileReadingTheFileIsToldAsDamage) {
    {
        auto db = created("schema.db");
        db->SQLExecute("CREATE TABLE big ( a, b DEFAULT '" + std::string(3000000, 'x') + "' )");
        db->Commit();
        ASSERT_FALSE(db->Error()) << db->ErrorMessage();
    }
    SQLDatabase db;
    db.SetDatabaseFile(dbFile("schema.db"));
    int damage = 0;
    db.SetDamageHandler([&] { ++damage; });
    const sqlite3_int64 before = sqlite3_hard_heap_limit64(1000000);
    const bool connected = db.Connect();
    sqlite3_hard_heap_limit64(before);
    EXPECT_FALSE(connected);
    EXPECT_EQ(db.ErrorCode() & 0xff, SQLITE_NOMEM);
    EXPECT_TRUE(db.ErrorIsDamage());
    EXPECT_EQ(db.ErrorCause(), "the file is damaged");
    EXPECT_EQ(damage, 1);
}

// Holding a file takes SQLite's exclusive lock without writing into it, also
// where an old SQLite left the header without its page count (which any
// write transaction puts in); the lock lasts until the connection closes,
// through the copy of the file made through the connection and through a
// held identity of the file let go (neither closes a descriptor that would
// end the process's locks).
TEST(SQLDatabaseTest, HoldingAFileWritesNothingAndKeepsItsLockUntilTheConnectionCloses) {
    const auto file = dbFile("held.db");
    const std::string kWrite = "INSERT INTO kv ( key, value ) VALUES ( 'other', 'program' )";
    {
        auto db = created("held.db");
        db->SQLExecute("INSERT INTO kv ( key, value ) VALUES ( 'k', 'v' )");
        db->Commit();
    }
    std::string bytes = testsupport::ReadBytes(file->ShellPath());
    ASSERT_GT(bytes.size(), 100u);
    std::fill(bytes.begin() + 28, bytes.begin() + 32, '\0');  // the page count
    std::fill(bytes.begin() + 92, bytes.begin() + 96, '\0');  // the change counter it belongs to
    std::ofstream(file->ShellPath(), std::ios::binary | std::ios::trunc) << bytes;

    auto hold = std::make_unique<SQLDatabase>();
    hold->SetDatabaseFile(file);
    ASSERT_TRUE(hold->Connect());
    ASSERT_TRUE(hold->HoldExclusively()) << hold->ErrorMessage();
    // (The file is not read here while it is held: reading it through a
    // descriptor of the test's own would end the lock.)
    EXPECT_FALSE(FolderItem::FromShellPath(file->ShellPath() + "-journal")->Exists());
    EXPECT_EQ(testsupport::WriteFromAnotherProgram(file->ShellPath(), kWrite), testsupport::OtherWrite::Busy);

    FileIdentity::Held(file->ShellPath());  // made and let go at once
    EXPECT_EQ(testsupport::WriteFromAnotherProgram(file->ShellPath(), kWrite), testsupport::OtherWrite::Busy);

    const auto copy = dbFile("held-copy.db");
    EXPECT_EQ(hold->CopyFileTo(copy), 0);
    EXPECT_TRUE(testsupport::ReadBytes(copy->ShellPath()) == bytes);
    EXPECT_EQ(testsupport::WriteFromAnotherProgram(file->ShellPath(), kWrite), testsupport::OtherWrite::Busy);

    hold.reset();
    EXPECT_TRUE(testsupport::ReadBytes(file->ShellPath()) == bytes);
    EXPECT_EQ(testsupport::WriteFromAnotherProgram(file->ShellPath(), kWrite), testsupport::OtherWrite::Written);
}
