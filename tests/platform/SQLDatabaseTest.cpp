#include <gtest/gtest.h>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/DatabaseRecord.h"
#include "platform/Date.h"
#include "platform/FileDescriptor.h"
#include "platform/FileHooks.h"
#include "platform/FileIdentity.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/SQLStatement.h"
#include "platform/testing/FileFaults.h"
#include "support/AnotherProgram.h"
#include "support/FileBytes.h"
#include "support/FileLimits.h"
#include "support/ForeignLog.h"
#include "support/HotJournal.h"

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
    // Columns are found by name in any letter case, whichever way the table
    // spells them.
    db->SQLExecute("CREATE TABLE upper ( ID integer PRIMARY KEY, LABEL text, odo integer )");
    db->SQLExecute("INSERT INTO upper ( LABEL, odo ) VALUES ( 'Work', 7 )");
    rs = db->SQLSelect("SELECT id, label, ODO FROM upper");
    ASSERT_FALSE(db->Error()) << db->ErrorMessage();
    ASSERT_NE(rs->Field("label"), nullptr);
    EXPECT_EQ(rs->Field("label")->StringValue(), "Work");
    ASSERT_NE(rs->Field("Odo"), nullptr);
    EXPECT_EQ(rs->Field("Odo")->IntegerValue(), 7);
    rs->Edit();
    rs->Field("label")->SetStringValue("Errand");
    rs->Update();
    ASSERT_FALSE(db->Error()) << db->ErrorMessage();
    EXPECT_EQ(db->SQLSelect("SELECT LABEL FROM upper")->IdxField(1)->StringValue(), "Errand");
    // Nor once the row has gone meanwhile: the update changes nothing, and
    // says so.
    rs = db->SQLSelect("SELECT id, name FROM t WHERE id = 1 LIMIT 1");
    rs->Edit();
    rs->Field("name")->SetStringValue("a2");
    db->SQLExecute("DELETE FROM t WHERE id = 1");
    ASSERT_FALSE(db->Error()) << db->ErrorMessage();
    rs->Update();
    EXPECT_TRUE(db->Error());
    EXPECT_EQ(db->ErrorMessage(), "The row to update no longer exists.");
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
    return testsupport::LeaveInALog(path, "CREATE TABLE t ( x text ); INSERT INTO t VALUES ( 'logged' )", close);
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

    // A read that cannot start within the timeout fails as busy: it is not
    // taken for a read that found no rows.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(db.SQLSelect("SELECT id FROM t"), nullptr);
    EXPECT_TRUE(db.ErrorIsBusy());
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);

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
    EXPECT_TRUE(hold->CopyFileTo(copy));
    EXPECT_TRUE(testsupport::ReadBytes(copy->ShellPath()) == bytes);
    EXPECT_EQ(testsupport::WriteFromAnotherProgram(file->ShellPath(), kWrite), testsupport::OtherWrite::Busy);

    // A copy that cannot be made is told as BackupTo tells its failure:
    // false, and the error kept on the connection in plain words.
    EXPECT_FALSE(hold->CopyFileTo(copy));
    EXPECT_TRUE(hold->Error());
    EXPECT_EQ(hold->ErrorCause(), "a file of that name is already there");
    EXPECT_TRUE(testsupport::ReadBytes(copy->ShellPath()) == bytes);

    // The held connection only reads: a change through it is refused (its
    // journal is in memory, and a crash in the middle of its commit would
    // leave the file half written).
    hold->SQLExecute("INSERT INTO kv ( key, value ) VALUES ( 'through', 'the hold' )");
    EXPECT_TRUE(hold->Error());
    hold->Commit();
    auto rs = hold->SQLSelect("SELECT count(*) FROM kv");
    ASSERT_NE(rs, nullptr) << hold->ErrorMessage();
    EXPECT_EQ(rs->IdxField(1)->IntegerValue(), 1);
    rs.reset();

    hold.reset();
    EXPECT_TRUE(testsupport::ReadBytes(file->ShellPath()) == bytes);
    EXPECT_EQ(testsupport::WriteFromAnotherProgram(file->ShellPath(), kWrite), testsupport::OtherWrite::Written);
}

namespace {
// Whether another process could take a write lock on the file at `path`
// now: no POSIX lock of this process's stands in the way. A child asks the
// system, through a descriptor of its own (whose close ends no lock of
// this process's).
bool anotherProcessCouldLock(const std::string& path) {
    const pid_t child = fork();
    if (child == 0) {
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (fd < 0 || ::fcntl(fd, F_GETLK, &lock) != 0) _exit(2);
        _exit(lock.l_type == F_UNLCK ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Writes `bytes` at `offset` into the file as another process would: this
// process opens no descriptor of it (whose close would end its locks).
void overwriteFromAnotherProcess(const std::string& path, int64_t offset, const std::string& bytes) {
    const pid_t child = fork();
    if (child == 0) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        _exit(fd >= 0 && ::pwrite(fd, bytes.data(), bytes.size(), offset) == ssize_t(bytes.size()) ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}
}  // namespace

// A file refused at Connect is looked at (does it even begin as a
// database?) through SQLite's own handle of it: POSIX locks belong to the
// process, and closing any other descriptor of the file would end the locks
// the process's other connections hold on it.
TEST(SQLDatabaseTest, AFileRefusedAtConnectKeepsTheLocksOfTheProcesssOtherConnections) {
    const struct {
        const char* what;
        int64_t at;
        std::string bytes;
        bool damaged;
        const char* cause;
    } cases[] = {
        {"a damaged header (no page size)", 16, std::string("\0\3", 2), true, "the file is damaged"},
        {"no database at all", 0, "This is no database.", false, "the file is not a database at all"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "refused" + std::to_string(++n) + ".db";
        const std::string path = dbFile(name)->ShellPath();
        created(name).reset();
        // Another connection of this process reads the file: it holds a
        // shared lock, which keeps other programs from writing.
        SQLDatabase reader;
        reader.SetDatabaseFile(dbFile(name));
        ASSERT_TRUE(reader.Connect());
        reader.SQLExecute("BEGIN");
        auto reading = reader.SQLSelect("SELECT count(*) FROM kv");
        ASSERT_NE(reading, nullptr);
        ASSERT_FALSE(anotherProcessCouldLock(path));

        overwriteFromAnotherProcess(path, c.at, c.bytes);
        SQLDatabase refused;
        refused.SetDatabaseFile(dbFile(name));
        EXPECT_FALSE(refused.Connect());
        EXPECT_EQ(refused.ErrorIsDamage(), c.damaged);
        EXPECT_EQ(refused.ErrorCause(), c.cause);
        EXPECT_FALSE(anotherProcessCouldLock(path));

        reading.reset();
        reader.Close();
        EXPECT_TRUE(anotherProcessCouldLock(path));
    }
}

// Every opening starts afresh: one refused before SQLite is asked (a
// folder where the file should be) leaves no connection to the file opened
// before, nor that file's words on an earlier failure (a cause, a log
// told as another database's).
TEST(SQLDatabaseTest, AnOpeningRefusedOutrightLeavesNoConnectionOrCauseFromBefore) {
    auto db = created("before.db");
    ASSERT_TRUE(db->IsConnected());
    db->SetDatabaseFile(FolderItem::FromShellPath(std::getenv("TARVO_TEST_ROOT")));
    EXPECT_FALSE(db->CreateDatabaseFile());
    EXPECT_FALSE(db->IsConnected());
    EXPECT_TRUE(db->Error());
    db->SQLExecute("INSERT INTO kv ( key, value ) VALUES ( 'into', 'the file before' )");
    EXPECT_TRUE(db->Error());
    EXPECT_EQ(countRows("before.db", "kv"), 0);

    std::ofstream(dbFile("words.db")->ShellPath()) << "This is a text file, not a database.\n";
    db->SetDatabaseFile(dbFile("words.db"));
    EXPECT_FALSE(db->Connect());
    ASSERT_EQ(db->ErrorCause(), "the file is not a database at all");
    // With a log beside it, the log is told as another database's; neither
    // file is a damaged database, nor is one with a folder at its log's name.
    std::ofstream(dbFile("words.db")->ShellPath() + "-wal") << "Some log.\n";
    EXPECT_FALSE(db->Connect());
    ASSERT_TRUE(db->ErrorIsForeignLog());
    EXPECT_FALSE(db->ErrorIsDamage());
    created("folder-at-log.db").reset();
    ASSERT_EQ(::mkdir((dbFile("folder-at-log.db")->ShellPath() + "-wal").c_str(), 0700), 0);
    db->SetDatabaseFile(dbFile("folder-at-log.db"));
    EXPECT_FALSE(db->Connect());
    EXPECT_NE(db->ErrorCause().find("is a folder, not a log file"), std::string::npos) << db->ErrorCause();
    EXPECT_FALSE(db->ErrorIsDamage());
    for (const bool create : {false, true}) {
        SCOPED_TRACE(create ? "CreateDatabaseFile" : "Connect");
        db->SetDatabaseFile(create ? FolderItem::FromShellPath(std::getenv("TARVO_TEST_ROOT")) : dbFile("gone.db"));
        EXPECT_FALSE(create ? db->CreateDatabaseFile() : db->Connect());
        EXPECT_TRUE(db->Error());
        EXPECT_EQ(db->ErrorCause(), "the file could not be opened");
        EXPECT_FALSE(db->ErrorIsDamage());
        EXPECT_FALSE(db->ErrorIsForeignLog());
    }
}

namespace {
std::string foreignJournal(int pageSize, int commits) {
    return testsupport::ForeignHotJournal(std::getenv("TARVO_TEST_ROOT"), pageSize, commits);
}
}  // namespace

// A hot journal beside a file (one a crash in a commit left) is played back
// at the first read only when it can be the file's own, as the file's own is
// after a crash: what the cut commit wrote is undone. A journal beside a
// file that is not a database, another database's, and one of a later state
// beside an earlier copy of the file (a backup restored after the crash) are
// refused before SQLite reads the file, which stays as it was with the
// journal beside it. A journal SQLite would not play back (empty, its first
// byte zero, or one another connection holds the file's RESERVED lock for)
// lets the file open as it is.
TEST(SQLDatabaseTest, AHotJournalIsPlayedBackOnlyWhenItCanBeTheFilesOwn) {
    const std::string untouched = "Nothing of the journal is played back and neither file is changed";
    const std::string anotherState =
        ": it would undo a change made to another state of the file than the one there now (a journal left by a "
        "crash before the document was restored from a backup, or another database's), and playing it back would "
        "damage the document. " + untouched + "; move the journal file out of the folder to use the document";
    const std::string insert = "INSERT INTO kv ( key, value ) VALUES ( 'lost', 'x' )";
    sqlite3* other = nullptr;  // another connection to the file, for the case that needs one
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;  // the file and what lies beside it
        // Its cause after the journal's name ("" when the file connects,
        // with one row 'kept').
        std::function<std::string(const std::string& journal)> cause;
        bool foreign = true;
    };
    // The file, with one row 'kept' committed.
    const auto keep = [](const std::string& path) {
        auto db = created(path.substr(path.rfind('/') + 1));
        db->SQLExecute("INSERT INTO kv ( key, value ) VALUES ( 'kept', 'x' )");
        db->Commit();
        ASSERT_FALSE(db->Error()) << db->ErrorMessage();
    };
    const auto put = [](const std::string& at, const std::string& bytes) {
        ASSERT_FALSE(bytes.empty());
        std::ofstream(at, std::ios::binary | std::ios::trunc) << bytes;
    };
    const auto opens = [](const std::string&) { return std::string(); };
    const auto notADatabase = [&](const std::string& what) {
        return [&, what](const std::string& journal) {
            return what + ", so the journal file beside it, \u201C" + journal + "\u201D, cannot be its own. " +
                   untouched;
        };
    };
    const auto foreign = [&](const std::string& why) {
        return [&, why](const std::string& journal) {
            return "a journal file that does not belong to it lies beside it, \u201C" + journal + "\u201D" + why;
        };
    };
    std::vector<Case> cases = {
        {"its own, left by a crash in a commit",
         [&](const std::string& path) {
             keep(path);
             ASSERT_TRUE(testsupport::CrashAtCommit(path, insert));
         },
         opens},
        {"a text file",
         [&](const std::string& path) {
             std::ofstream(path) << std::string(24000, 't');
             put(path + "-journal", foreignJournal(4096, 3));
         },
         notADatabase("the file is not a database at all")},
        {"a file shorter than a header",
         [&](const std::string& path) {
             std::ofstream(path) << std::string(60, 't');
             put(path + "-journal", foreignJournal(4096, 3));
         },
         notADatabase("the file is too short to be a database (60 bytes)")},
        // It begins as a database, and is still none.
        {"a database cut short within its header",
         [&](const std::string& path) {
             keep(path);
             ASSERT_EQ(::truncate(path.c_str(), 60), 0);
             put(path + "-journal", foreignJournal(4096, 3));
         },
         notADatabase("the file is too short to be a database (60 bytes)")},
        {"another database's, of pages of the same size",
         [&](const std::string& path) {
             keep(path);
             put(path + "-journal", foreignJournal(4096, 12));
         },
         foreign(anotherState)},
        {"another database's, of its first change, which would cut the file to nothing",
         [&](const std::string& path) {
             keep(path);
             put(path + "-journal", foreignJournal(4096, 0));
         },
         foreign(anotherState)},
        {"another database's, of smaller pages",
         [&](const std::string& path) {
             keep(path);
             put(path + "-journal", foreignJournal(1024, 3));
         },
         foreign(": it holds pages of 1024 bytes where the document's are 4096 bytes, so another database left that "
                 "file there. " + untouched + "; move the journal file out of the folder to use the document")},
        {"an earlier copy of the file, with the journal of a crash after it",
         [&](const std::string& path) {
             keep(path);
             const std::string backup = testsupport::ReadBytes(path);
             SQLDatabase db;
             db.SetDatabaseFile(FolderItem::FromShellPath(path));
             ASSERT_TRUE(db.Connect());
             db.SQLExecute("INSERT INTO kv ( key, value ) VALUES ( 'later', 'x' )");
             db.Commit();
             db.Close();
             ASSERT_TRUE(testsupport::CrashAtCommit(path, insert));
             put(path, backup);
         },
         foreign(anotherState)},
        {"a journal that is not one",
         [&](const std::string& path) {
             keep(path);
             put(path + "-journal", "These are notes, not a journal.");
         },
         foreign(": it does not begin as a journal that SQLite writes. " + untouched +
                 "; move the journal file out of the folder to use the document")},
        // SQLite plays back nothing of a header whose page size it takes
        // from no journal, and removes the journal as done.
        {"a journal whose header gives a page size no journal has",
         [&](const std::string& path) {
             keep(path);
             put(path + "-journal", foreignJournal(4096, 3).replace(24, 4, std::string("\0\0\3\xe8", 4)));
         },
         foreign(": it does not begin as a journal that SQLite writes. " + untouched +
                 "; move the journal file out of the folder to use the document")},
        {"an empty journal",
         [&](const std::string& path) {
             keep(path);
             std::ofstream(path + "-journal").close();
         },
         opens},
        {"a journal whose first byte is zero",
         [&](const std::string& path) {
             keep(path);
             put(path + "-journal", '\0' + foreignJournal(4096, 3).substr(1));
         },
         opens},
        {"another database's, while another connection holds the file's RESERVED lock",
         [&](const std::string& path) {
             keep(path);
             ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
             put(path + "-journal", foreignJournal(4096, 12));
         },
         opens},
        {"a folder at the journal's name",
         [&](const std::string& path) {
             keep(path);
             ASSERT_EQ(::mkdir((path + "-journal").c_str(), 0700), 0);
         },
         [](const std::string& journal) {
             return "\u201C" + journal + "\u201D, where SQLite keeps the document's journal file, is a folder, not a "
                    "journal file, and SQLite cannot open the document while it is there. Nothing is changed; move "
                    "or rename it to use the document";
         },
         false},
    };
    if (::geteuid() != 0)  // the superuser reads any file
        cases.push_back({"another database's, that cannot be read",
                         [&](const std::string& path) {
                             keep(path);
                             put(path + "-journal", foreignJournal(4096, 12));
                             ASSERT_EQ(::chmod((path + "-journal").c_str(), 0), 0);
                         },
                         foreign(": it cannot be read: permission was denied. " + untouched +
                                 "; move the journal file out of the folder to use the document")});
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "journal" + std::to_string(++n) + ".db";
        const std::string path = dbFile(name)->ShellPath();
        c.make(path);
        if (HasFatalFailure()) return;
        const std::string journal = dbFile(name)->Resolved()->ShellPath() + "-journal";
        const std::string before = testsupport::ReadBytes(path);
        const std::string journalBefore = testsupport::ReadBytes(journal);
        const std::string cause = c.cause(journal);
        {
            SQLDatabase db;
            db.SetDatabaseFile(dbFile(name));
            const bool connected = db.Connect();
            EXPECT_EQ(connected, cause.empty()) << db.ErrorCause();
            if (connected) {
                auto rs = db.SQLSelect("SELECT group_concat(key) FROM kv");
                const bool read = rs && !rs->AtEOF();
                EXPECT_TRUE(read) << db.ErrorMessage();
                EXPECT_EQ(read ? rs->IdxField(1)->StringValue() : std::string(), "kept");
            } else {
                EXPECT_EQ(db.ErrorCause(), cause);
                EXPECT_EQ(db.ErrorIsForeignLog(), c.foreign);
                EXPECT_FALSE(db.ErrorIsDamage());
            }
        }
        if (other) {
            sqlite3_close(other);
            other = nullptr;
        }
        // Its own journal is played back and goes; any other stays, and the
        // file with it.
        if (std::string(c.what).rfind("its own", 0) == 0) {
            EXPECT_FALSE(FileIdentity::Of(journal).Exists());
        } else {
            EXPECT_TRUE(testsupport::ReadBytes(path) == before) << "the file was changed";
            EXPECT_TRUE(FileIdentity::Of(journal).Exists());
            EXPECT_TRUE(testsupport::ReadBytes(journal) == journalBefore) << "its journal was changed";
        }
    }
}

// Another program's lock is waited for as long as the busy timeout, by a
// statement (here Connect's first read) and by HoldExclusively while it
// takes the file out of the write-ahead log: a lock let go within the wait
// lets the work go on; one held past it is told busy once the whole wait
// is over.
TEST(SQLDatabaseTest, ALockLetGoWithinTheBusyTimeoutIsWaitedForAndOneHeldPastItIsBusy) {
    enum class Wait { Statement, LeavingTheLog };
    const struct {
        const char* what;
        Wait wait;
        bool letGo;
    } cases[] = {
        {"a statement, the lock let go within the wait", Wait::Statement, true},
        {"a statement, the lock held past it", Wait::Statement, false},
        {"leaving the log, the other connection closed within the wait", Wait::LeavingTheLog, true},
        {"leaving the log, the other connection kept open past it", Wait::LeavingTheLog, false},
    };
    using Clock = std::chrono::steady_clock;
    const auto msSince = [](Clock::time_point from) {
        return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
    };
    constexpr int kTimeout = 400, kLetGoAfter = 150;
    SQLDatabase::SetDefaultBusyTimeout(kTimeout);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "wait" + std::to_string(++n) + ".db";
        created(name).reset();
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(dbFile(name)->ShellPath().c_str(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other,
                               c.wait == Wait::Statement ? "BEGIN EXCLUSIVE"
                                                         : "PRAGMA journal_mode = WAL; INSERT INTO kv VALUES ( 'k', 'v' )",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        SQLDatabase db;
        db.SetDatabaseFile(dbFile(name));
        if (c.wait == Wait::LeavingTheLog) {
            ASSERT_TRUE(db.Connect());
        }

        std::optional<Clock::time_point> firstRetry;
        double waited = 0;
        bool endless = false;
        FileHooks::Install([&](const char* operation, const std::string&) {
            if (std::string(operation) != FileHooks::kLockWait) return 0;
            if (!firstRetry) firstRetry = Clock::now();
            waited = msSince(*firstRetry);
            // A wait that would never end is ended here, and fails the test.
            endless = endless || waited > 20 * kTimeout;
            if (other && ((c.letGo && waited >= kLetGoAfter) || endless)) {
                sqlite3_close(other);
                other = nullptr;
            }
            return 0;
        });
        const auto started = Clock::now();
        const bool done = c.wait == Wait::Statement ? db.Connect() : db.HoldExclusively();
        const double took = msSince(started);
        FileHooks::Install(nullptr);
        if (other) sqlite3_close(other);

        EXPECT_FALSE(endless);
        EXPECT_EQ(done, c.letGo) << db.ErrorMessage();
        EXPECT_EQ(db.ErrorIsBusy(), !c.letGo);
        if (c.letGo) {
            EXPECT_GE(waited, kLetGoAfter);
        } else {
            EXPECT_GE(took, kTimeout);
        }
    }
    SQLDatabase::SetDefaultBusyTimeout(3000);
}

// A failure is told where it lies. A file that cannot be made is told by
// the folder that refuses it (not by what SQLite met when it then tried to
// open the file for reading: "no such file"); a copy that fails (a backup,
// or a compacted copy) is told by its source for a lock or damage, and by
// its destination for anything else, in that side's own words.
TEST(SQLDatabaseTest, AFailureIsToldWhereItLies) {
    RefusingFolder refusing(std::string(std::getenv("TARVO_TEST_ROOT")) + "/refusing");
    ASSERT_TRUE(refusing.refuses);
    const auto inRefusing = FolderItem::FromShellPath(refusing.dir.string() + "/made.db");
    {
        SQLDatabase db;
        db.SetDatabaseFile(inRefusing);
        EXPECT_FALSE(db.CreateDatabaseFile());
        EXPECT_EQ(db.ErrorCause(), "permission was denied");
    }

    sqlite3* other = nullptr;
    int damage = 0;
    const struct {
        const char* what;
        std::function<void()> before;  // with the source connected
        std::shared_ptr<FolderItem> destination;
        bool diskFull;  // no file may grow past 1 KB meanwhile
        const char* cause;
        bool busy, damaged;
        bool (SQLDatabase::*copy)(const std::shared_ptr<FolderItem>&) = &SQLDatabase::BackupTo;
    } copies[] = {
        {"into a folder that takes no new file", nullptr, inRefusing, false, "permission was denied", false, false},
        {"onto a disk that takes no more bytes", nullptr, dbFile("copy-large.db"), true, "the file is too large",
         false, false},
        {"from a file another program holds",
         [&] {
             ASSERT_EQ(sqlite3_open(dbFile("source.db")->ShellPath().c_str(), &other), SQLITE_OK);
             ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
         },
         dbFile("copy-busy.db"), false, "another program is using it", true, false},
        {"from a file damaged since it was connected",
         [&] {
             // No page size, and another change counter: SQLite reads the
             // header again.
             overwriteFromAnotherProcess(dbFile("source.db")->ShellPath(), 16, std::string("\0\3", 2));
             overwriteFromAnotherProcess(dbFile("source.db")->ShellPath(), 24, "\x7f\x7f\x7f\x7f");
         },
         dbFile("copy-damaged.db"), false, "the file is damaged", false, true},
        {"compacted into a folder that takes no new file", nullptr, inRefusing, false, "permission was denied", false,
         false, &SQLDatabase::CompactInto},
        {"compacted onto a disk that takes no more bytes", nullptr, dbFile("compact-large.db"), true,
         "the file is too large", false, false, &SQLDatabase::CompactInto},
    };
    SQLDatabase::SetDefaultBusyTimeout(50);
    for (const auto& c : copies) {
        SCOPED_TRACE(c.what);
        created("source.db").reset();
        SQLDatabase source;
        source.SetDatabaseFile(dbFile("source.db"));
        source.SetDamageHandler([&] { ++damage; });
        ASSERT_TRUE(source.Connect());
        if (c.before) c.before();
        damage = 0;
        bool copied = false;
        {
            std::optional<FileSizeLimit> full;
            if (c.diskFull) full.emplace(1024);
            copied = (source.*c.copy)(c.destination);
        }
        EXPECT_FALSE(copied);
        EXPECT_EQ(source.ErrorCause(), c.cause);
        EXPECT_EQ(source.ErrorIsBusy(), c.busy);
        EXPECT_EQ(source.ErrorIsDamage(), c.damaged);
        EXPECT_EQ(damage, c.damaged ? 1 : 0);
        if (other) sqlite3_close(other);
        other = nullptr;
        source.Close();
        dbFile("source.db")->Delete();
        dbFile("source.db-journal")->Delete();
    }
    SQLDatabase::SetDefaultBusyTimeout(3000);
}

// A reading another program stored as text reads as its leading integer, as
// SQL reads text as a number: the sign, then the digits up to the first
// character that is not one; nothing of the kind reads as 0.
// A document that cannot be made or opened is told by its path's length
// only when that path is longer than SQLite takes; one exactly as long is
// told by what went wrong (here: its folder is not there).
TEST(SQLDatabaseTest, OnlyAPathLongerThanSQLiteTakesIsToldByItsLength) {
    const int longest = platform::detail::longestDatabasePath();
    const std::string folder = std::string(std::getenv("TARVO_TEST_ROOT")) + "/gone/" + std::string(200, 'f') + "/";
    for (const int length : {longest, longest + 1}) {
        SCOPED_TRACE(length);
        const std::string path = folder + std::string(size_t(length) - folder.size() - 3, 'n') + ".db";
        ASSERT_EQ(int(path.size()), length);
        SQLDatabase db;
        db.SetDatabaseFile(FolderItem::FromShellPath(path));
        EXPECT_FALSE(db.CreateDatabaseFile());
        const std::string byLength = "its path is " + std::to_string(length) + " characters long, longer than the " +
                                     std::to_string(longest) +
                                     " that the database library can open; move it to a folder with a shorter path";
        if (length > longest) {
            EXPECT_EQ(db.ErrorCause(), byLength);
        } else {
            EXPECT_EQ(db.ErrorCause(), "it does not exist");
        }
    }
}

TEST(SQLDatabaseTest, TextReadAsANumberGivesItsLeadingInteger) {
    const struct {
        const char* text;
        int64_t number;
    } cases[] = {
        {"-50", -50},   {"+12", 12},  {"  -7 km", -7}, {"\t42", 42}, {"3.9", 3}, {"-3.9", -3},
        {"12abc", 12},  {"abc", 0},   {"-", 0},        {"- 5", 0},   {"", 0},    {"-0", 0},
        {"-4294967301", -4294967301},
    };
    auto db = created("texts.db");
    db->SQLExecute("CREATE TABLE x ( id integer primary key, v )");  // no affinity: text stays text
    for (const auto& c : cases) db->SQLExecute("INSERT INTO x ( v ) VALUES ( ? )", {std::string(c.text)});
    db->Commit();
    ASSERT_FALSE(db->Error()) << db->ErrorMessage();
    auto rs = db->SQLSelect("SELECT id, v, typeof(v) AS kind FROM x ORDER BY id");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        ASSERT_TRUE(rs && !rs->AtEOF());
        ASSERT_EQ(rs->Field("kind")->StringValue(), "text");
        EXPECT_EQ(rs->Field("v")->Int64Value(), c.number);
        EXPECT_EQ(rs->Field("v")->IntegerValue(), int32_t(uint32_t(uint64_t(c.number))));
        // The same text set on the row being edited reads the same.
        rs->Edit();
        rs->Field("v")->SetStringValue(c.text);
        EXPECT_EQ(rs->Field("v")->Int64Value(), c.number);
        rs->MoveNext();
    }
}

// The trip list reads each stored date through a fast path of its own
// (ReadTotalSeconds): whatever another program stored, it takes exactly the
// texts that the full reading (DateValue) takes, as the same moment, and
// refuses the others.
TEST(SQLDatabaseTest, AStoredDateReadsFastAsItReadsInFull) {
    const char* const texts[] = {
        "2026-03-01",          "2026-03-01 00:00:00", "2026-03-01 23:59:59", "2026-03-01 24:00:00",
        "2026-03-01 23:60:00", "2026-03-01 23:59:60", "2026-03-01T12:00:00", "2026-03-01 12-00-00",
        "2026-03-01 12:00",    "2026-03-01 /2:00:00", "2026-03-01 1a:00:00", "2026-03-01 12:0a:00",
        "2026-03-01 12:00:0a", "2026-02-30 12:00:00", "x026-03-01 12:00:00", "2026-03-01 12:00:00 ",
        "2026-03-01 12:00-00",
    };
    auto db = created("dates.db");
    for (const char* text : texts) db->SQLExecute("INSERT INTO t ( d ) VALUES ( ? )", {std::string(text)});
    db->Commit();
    ASSERT_FALSE(db->Error()) << db->ErrorMessage();
    auto rs = db->SQLSelect("SELECT d FROM t ORDER BY id");
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(rs && !rs->AtEOF());
        int64_t seconds = -1;
        const bool fast = rs->Field("d")->ReadTotalSeconds(seconds);
        const auto full = rs->Field("d")->DateValue();
        ASSERT_EQ(fast, full != nullptr);
        if (full) {
            EXPECT_EQ(seconds, full->TotalSeconds());
        }
        rs->MoveNext();
    }
}

// What lies at the names SQLite keeps beside a file is judged by what SQLite
// would make of it. Anything but a file at the log's name is told by what
// it is, and the file is left as it was; a folder at the index's name of a
// file kept in no log (whose index SQLite never opens), and a log of the
// file's own pages of 64 KiB beside a file kept in one, stand in no way.
TEST(SQLDatabaseTest, WhatLiesBesideAFileIsJudgedByWhatSQLiteWouldMakeOfIt) {
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> make;  // the file and what lies beside it
        std::string kind;  // what stands at the log's name; "": the file connects
    };
    const auto made = [](const std::string& path) { created(path.substr(path.rfind('/') + 1)).reset(); };
    std::vector<Case> cases = {
        {"a named pipe at the log's name",
         [&](const std::string& path) {
             made(path);
             ASSERT_EQ(::mkfifo((path + "-wal").c_str(), 0600), 0);
         },
         "a named pipe (FIFO)"},
        {"a socket at the log's name",
         [&](const std::string& path) {
             made(path);
             const FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const std::string name = path + "-wal";
             ASSERT_LT(name.size(), sizeof address.sun_path);
             std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
             ASSERT_EQ(::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         },
         "a socket"},
        {"a folder at the index's name of a file kept in no log",
         [&](const std::string& path) {
             made(path);
             ASSERT_EQ(::mkdir((path + "-shm").c_str(), 0700), 0);
         },
         ""},
        {"its own log, of pages of 64 KiB",
         [&](const std::string& path) {
             sqlite3* db = nullptr;
             ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
             const int rc = sqlite3_exec(db, "PRAGMA page_size = 65536; CREATE TABLE kv ( key text, value text )",
                                         nullptr, nullptr, nullptr);
             sqlite3_close(db);
             ASSERT_EQ(rc, SQLITE_OK);
             ASSERT_TRUE(testsupport::LeaveInALog(path, "INSERT INTO kv ( key, value ) VALUES ( 'logged', 'x' )"));
             std::remove((path + "-shm").c_str());
         },
         ""},
    };
    if (::geteuid() == 0)  // only the superuser makes a device
        cases.push_back({"a device at the log's name",
                         [&](const std::string& path) {
                             made(path);
                             ASSERT_EQ(::mknod((path + "-wal").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
                         },
                         "a device"});
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "beside" + std::to_string(++n) + ".db";
        const std::string path = dbFile(name)->ShellPath();
        c.make(path);
        if (HasFatalFailure()) return;
        const std::string before = testsupport::ReadBytes(path);
        SQLDatabase db;
        db.SetDatabaseFile(dbFile(name));
        db.SetKeepLog(true);
        const bool connected = db.Connect();
        ASSERT_EQ(connected, c.kind.empty()) << db.ErrorCause();
        if (connected) {
            auto rs = db.SQLSelect("SELECT count(*) FROM kv WHERE key = 'logged'");
            ASSERT_TRUE(rs && !rs->AtEOF()) << db.ErrorMessage();
            EXPECT_EQ(rs->IdxField(1)->IntegerValue(), FileIdentity::Of(path + "-wal").Exists() ? 1 : 0);
            continue;
        }
        EXPECT_EQ(db.ErrorCause(), "\u201C" + path + "-wal\u201D, where SQLite keeps the document's log file, is " +
                                       c.kind +
                                       ", not a log file, and SQLite cannot open the document while it is there. "
                                       "Nothing is changed; move or rename it to use the document");
        EXPECT_FALSE(db.ErrorIsForeignLog());
        EXPECT_FALSE(db.ErrorIsDamage());
        EXPECT_TRUE(testsupport::ReadBytes(path) == before);
    }
}

// Holding a file kept in a log writes the log into it first: a disk that
// takes no more of it is told as such at once, not waited on as another
// program's lock, and the log keeps what it held.
TEST(SQLDatabaseTest, ALogThatAFullDiskKeepsOutOfTheFileIsToldAtOnceAndKept) {
    const std::string path = dbFile("full-log.db")->ShellPath();
    ASSERT_TRUE(madeKeptInALog(path, false));
    std::remove((path + "-shm").c_str());
    // (Installed first: SQLite's writes reach it through the connection's
    // file layer.)
    bool full = false;
    int waits = 0;
    FileFaults::Install([&](const std::string& operation, const std::string& at) {
        waits += operation == FileHooks::kLockWait;
        return full && operation == "write" && at == path ? ENOSPC : 0;
    });
    SQLDatabase db;
    db.SetDatabaseFile(dbFile("full-log.db"));
    const bool connected = db.Connect();
    full = true;
    const bool held = connected && db.HoldExclusively();
    FileFaults::Install(nullptr);  // before any assertion can leave the test
    ASSERT_TRUE(connected) << db.ErrorCause();
    EXPECT_FALSE(held);
    EXPECT_EQ(waits, 0);
    EXPECT_FALSE(db.ErrorIsBusy());
    EXPECT_EQ(db.ErrorCause(), "the disk is full");
    db.Close();
    SQLDatabase reader;
    reader.SetDatabaseFile(dbFile("full-log.db"));
    reader.SetKeepLog(true);
    ASSERT_TRUE(reader.Connect()) << reader.ErrorCause();
    auto rs = reader.SQLSelect("SELECT x FROM t");
    ASSERT_TRUE(rs && !rs->AtEOF());
    EXPECT_EQ(rs->IdxField(1)->StringValue(), "logged");
}
