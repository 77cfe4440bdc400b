#include "support/DocFixture.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <filesystem>

#include "platform/Application.h"
#include "platform/Date.h"
#include "platform/FileHooks.h"
#include "platform/SpecialFolder.h"
#include "platform/testing/ClockSeam.h"
#include "support/AnotherProgram.h"
#include "support/FileLimits.h"
#include "support/PartWayRead.h"
#include "support/ForeignLog.h"

namespace fs = std::filesystem;
namespace FileHooks = platform::FileHooks;

namespace {

class UpgradeTest : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        resetQuestion();
        // The application's part: the user's answer, queued by the test.
        TarvoDocument::SetUpgradeQuestion([this] {
            ++asked;
            if (answers.empty()) {
                ADD_FAILURE() << "The upgrade question was asked with no answer queued.";
                return false;
            }
            const bool answer = answers.front();
            answers.pop_front();
            return answer;
        });
        // The Trash and the temporary folder are the process's; start clean
        // also when one process runs every test.
        fs::remove_all(std::string(std::getenv("XDG_DATA_HOME")) + "/Trash");
        fs::remove_all(copyPath());
    }
    void TearDown() override {
        TarvoDocument::SetUpgradeQuestion(nullptr);
        DocFixture::TearDown();
    }

    // A version-1 document: no vehicle table, no trip.vehicle_id.
    void makeVersion1(int trips, bool withVehicleColumn = false) {
        auto db = create();
        db->SQLExecute(std::string("CREATE TABLE trip ( id integer primary key autoincrement, date date, from_loc "
                                   "string, to_loc string, odo_end integer, odo_start integer, label string, memo "
                                   "string, purpose string") +
                       (withVehicleColumn ? ", vehicle_id integer )" : " )"));
        db->SQLExecute("CREATE TABLE location ( id integer primary key autoincrement, name string, street string, "
                       "street2 string, city string, state string, zip string )");
        db->SQLExecute("CREATE TABLE settings ( key string, value string )");
        db->SQLExecute("INSERT INTO settings ( key, value ) VALUES ( 'version', '1' )");
        for (int i = 0; i < trips; ++i)
            db->SQLExecute("INSERT INTO trip ( date, odo_start, odo_end, label ) VALUES ( ?, ?, ?, 'old' )",
                           {std::string("2020-01-0") + char('1' + i) + " 00:00:00", int64_t(10 * i),
                            int64_t(10 * i + 5)});
        db->Commit();
        ASSERT_FALSE(db->Error()) << db->ErrorMessage();
    }

    std::string copyPath() { return TarvoDocument::TemporaryCopyOf(file)->ShellPath(); }
    // What the private temporary folder holds (a copy, a journal).
    std::vector<std::string> leftInTemporary() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(platform::SpecialFolder::Temporary()->ShellPath()))
            names.push_back(entry.path().filename());
        return names;
    }
    std::vector<std::string> inFolder() {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder->ShellPath())) names.push_back(entry.path().filename());
        return names;
    }
    std::vector<std::string> trashed() {
        std::vector<std::string> names;
        const std::string files = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/files";
        if (fs::exists(files))
            for (const auto& entry : fs::directory_iterator(files)) names.push_back(entry.path().filename());
        return names;
    }
    // Everything in the Trash, its files ("files/x") and their records
    // ("info/x.trashinfo"), sorted: a failed upgrade leaves neither.
    std::vector<std::string> inTrash() {
        std::vector<std::string> names;
        const std::string trash = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash";
        for (const char* part : {"files", "info"})
            if (fs::is_directory(trash + "/" + part))
                for (const auto& entry : fs::directory_iterator(trash + "/" + part))
                    names.push_back(std::string(part) + "/" + entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Runs an accepted upgrade in a child process that ends, as a kill
    // would, at the first file operation or step `endsAt` picks; true when
    // it ended there.
    bool upgradeCutShortAt(const std::function<bool(const std::string& operation, const std::string& path)>& endsAt) {
        const pid_t child = fork();
        if (child < 0) return false;
        if (child == 0) {
            platform::FileFaults::Install([&](const std::string& operation, const std::string& path) {
                if (endsAt(operation, path)) _exit(0);
                return 0;
            });
            answerUpgrade(true);
            TarvoDocument upgrading;
            upgrading.checkOrUpdateVersion();
            _exit(3);  // the point never came
        }
        int status = 0;
        return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // The next answers to the upgrade question (true: update), and how often
    // it was asked.
    void answerUpgrade(bool update) { answers.push_back(update); }
    void resetQuestion() {
        answers.clear();
        asked = 0;
    }
    std::deque<bool> answers;
    int asked = 0;
};

}  // namespace

TEST_F(UpgradeTest, MissingDocumentIsCreatedCurrentWithoutAsking) {
    EXPECT_TRUE(doc.checkOrUpdateVersion());
    EXPECT_TRUE(file->Exists());
    EXPECT_TRUE(asked == 0);
    EXPECT_FALSE(fs::exists(copyPath()));
}

TEST_F(UpgradeTest, DocumentsThatAreNotVersion1Or2AreRefusedUntouched) {
    struct Case {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"no version row",
         [&] {
             auto db = create();
             db->SQLExecute("CREATE TABLE settings ( key text, value text )");
             db->Commit();
         }},
        {"later version",
         [&] {
             auto db = create();
             db->SQLExecute("CREATE TABLE settings ( key text, value text )");
             db->SQLExecute("INSERT INTO settings VALUES ( 'version', '3' )");
             db->Commit();
         }},
        {"not a database", [&] { writeBytes("SQLite format 2? no: plain text, long enough to be read as a header"); }},
        {"empty file", [&] { writeBytes(""); }},
    };
    for (const auto& c : cases) {
        file->Delete();
        c.make();
        const std::string before = fileBytes();
        TarvoDocument fresh;
        EXPECT_FALSE(fresh.checkOrUpdateVersion()) << c.what;
        EXPECT_TRUE(fileBytes() == before) << c.what;
        EXPECT_TRUE(asked == 0) << c.what;
        EXPECT_FALSE(fs::exists(copyPath())) << c.what;
    }
}

TEST_F(UpgradeTest, LockedDocumentWaitsThenFailsUntouched) {
    makeVersion1(1);
    const std::string before = fileBytes();
    platform::SQLDatabase::SetDefaultBusyTimeout(100);
    auto holder = connect();
    holder->SQLExecute("BEGIN EXCLUSIVE");  // another process writing
    ASSERT_FALSE(holder->Error());
    EXPECT_FALSE(doc.checkOrUpdateVersion());
    EXPECT_TRUE(asked == 0);
    holder.reset();
    EXPECT_TRUE(fileBytes() == before);
    platform::SQLDatabase::SetDefaultBusyTimeout(3000);
}

// The question's texts and what the application does on each answer are
// the application's (LaunchTest).
TEST_F(UpgradeTest, DecliningIsToldToTheApplicationAndChangesNothing) {
    makeVersion1(2);
    const std::string before = fileBytes();
    answerUpgrade(false);
    EXPECT_FALSE(doc.checkOrUpdateVersion());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(doc.CheckProblem().kind, TarvoDocument::Problem::Kind::Declined);
    EXPECT_TRUE(fileBytes() == before);
    EXPECT_FALSE(fs::exists(copyPath()));
    EXPECT_EQ(inTrash(), std::vector<std::string>{});
    // With no question to ask, the document is not updated either.
    TarvoDocument::SetUpgradeQuestion(nullptr);
    TarvoDocument unasked;
    EXPECT_FALSE(unasked.checkOrUpdateVersion());
    EXPECT_EQ(unasked.CheckProblem().kind, TarvoDocument::Problem::Kind::Declined);
    EXPECT_TRUE(fileBytes() == before);
}

TEST_F(UpgradeTest, AcceptedUpgradeSwapsInTheUpgradedCopyAndTrashesTheOldFile) {
    for (int trips : {3, 0}) {
        SCOPED_TRACE(trips);
        file->Delete();
        fs::remove_all(std::string(std::getenv("XDG_DATA_HOME")) + "/Trash");
        makeVersion1(trips);
        const std::string old = fileBytes();
        // A copy left by an earlier attempt is replaced.
        { std::ofstream(copyPath()) << "stale"; }
        platform::ClockSeam::SetTestNow(platform::Date(2026, 12, 14, 6, 0, 0));
        TarvoDocument fresh;
        answerUpgrade(true);
        EXPECT_TRUE(fresh.checkOrUpdateVersion());
        platform::ClockSeam::SetTestNow(std::nullopt);

        EXPECT_EQ(fresh.version(), 2);
        EXPECT_EQ(scalar("SELECT value FROM settings WHERE key = 'version'"), "2");
        auto vehicles = fresh.vehicles();
        ASSERT_EQ(vehicles.size(), 1u);
        EXPECT_EQ(vehicles[0]->id, 1);
        EXPECT_EQ(vehicles[0]->name, "Default");
        EXPECT_EQ(scalar("SELECT auto_make IS NULL FROM vehicle"), "1");
        EXPECT_EQ(scalar("SELECT count(*) FROM trip WHERE vehicle_id = 1"), std::to_string(trips));
        EXPECT_EQ(fresh.trips(1).size(), size_t(trips));
        // The old tables got text columns before the swap.
        EXPECT_EQ(columnType("trip", "label"), "text");
        EXPECT_EQ(columnType("location", "zip"), "text");
        EXPECT_EQ(columnType("settings", "value"), "text");
        EXPECT_EQ(scalar("SELECT group_concat(name, ',') FROM pragma_table_info('trip')"),
                  "id,date,from_loc,to_loc,odo_end,odo_start,label,memo,purpose,vehicle_id");

        const std::string trashName =
            "Tarvo Database.tarvo" + std::to_string(platform::Date(2026, 12, 14, 6, 0, 0).TotalSeconds());
        EXPECT_EQ(trashed(), std::vector<std::string>{trashName});
        std::ifstream in(std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/files/" + trashName, std::ios::binary);
        EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == old);
        EXPECT_TRUE(fs::exists(std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/info/" + trashName + ".trashinfo"));
        EXPECT_FALSE(fs::exists(copyPath()));

        EXPECT_TRUE(fresh.checkOrUpdateVersion());
        EXPECT_EQ(asked, trips == 3 ? 1 : 2);
        if (trips == 3) expectTypedTextReadsBack(fresh);
    }
}

// The update rebuilds every table of its copy, which leaves the old tables'
// pages free (half the file); the document that takes the old one's place is
// as compact as a compacted copy of itself (SQLite's VACUUM), and keeps every
// trip's id and the sequence of ids to come.
TEST_F(UpgradeTest, TheUpdatedDocumentIsAsCompactAsACompactedCopyOfItself) {
    makeVersion1(0);
    {
        auto db = connect();
        db->SQLExecute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) INSERT INTO "
                       "trip ( date, label, memo, odo_start, odo_end ) SELECT '2024-02-10 00:00:00', 'Trip ' || i, "
                       "'a memo of some length for trip ' || i, i, i + 5 FROM n");
        // Gaps in the ids, and the sequence past the last one.
        db->SQLExecute("DELETE FROM trip WHERE id % 7 = 0 OR id > 2990");
        db->Commit();
        ASSERT_FALSE(db->Error()) << db->ErrorMessage();
    }
    const std::string ids = scalar("SELECT group_concat(id) FROM trip");
    ASSERT_EQ(scalar("SELECT seq FROM sqlite_sequence WHERE name = 'trip'"), "3000");
    answerUpgrade(true);
    ASSERT_TRUE(doc.checkOrUpdateVersion()) << doc.CheckProblem().cause;
    EXPECT_EQ(scalar("SELECT group_concat(id) FROM trip"), ids);
    EXPECT_EQ(scalar("SELECT seq FROM sqlite_sequence WHERE name = 'trip'"), "3000");
    EXPECT_EQ(scalar("PRAGMA integrity_check"), "ok");

    const std::string compacted = folder->ShellPath() + "/compacted";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file->ShellPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* vacuum = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &vacuum, nullptr), SQLITE_OK);
    sqlite3_bind_text(vacuum, 1, compacted.c_str(), -1, SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(vacuum), SQLITE_DONE) << sqlite3_errmsg(db);
    sqlite3_finalize(vacuum);
    sqlite3_close(db);
    const double pages = std::stod(scalar("PRAGMA page_count"));
    ASSERT_EQ(sqlite3_open_v2(compacted.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* count = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &count, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    const double compactPages = sqlite3_column_double(count, 0);
    sqlite3_finalize(count);
    sqlite3_close(db);
    ASSERT_GT(compactPages, 40);  // enough trips that the rebuild's free pages show
    EXPECT_LE(pages, 1.15 * compactPages) << scalar("PRAGMA freelist_count") << " free pages";
}

// A document marked version 1 whose tables are not those of version 1: the
// upgrade's statements fail, and the version is told as the trouble, with
// what the document holds in plain words (never SQLite's).
TEST_F(UpgradeTest, FailedUpgradeStepsLeaveTheDocumentAndNoCopy) {
    struct Case {
        const char* what;
        bool withVehicleColumn;
        const char* extra;
        std::string cause;
    };
    const Case cases[] = {
        {"trips with a vehicle column", true, nullptr,
         "is marked as version 1, yet its trips already have a vehicle (a column \u201Cvehicle_id\u201D)"},
        {"a table of the user's named vehicle", false, "CREATE TABLE Vehicle ( plate text )",
         "is marked as version 1, yet it already holds a table named \u201CVehicle\u201D, which the update makes"},
        {"no table of trips", false, "DROP TABLE trip",
         "is marked as version 1, yet its tables are not those of version 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        file->Delete();
        makeVersion1(2, c.withVehicleColumn);
        if (c.extra) {
            auto db = connect();
            db->SQLExecute(c.extra);
            db->Commit();
        }
        const std::string before = fileBytes();
        TarvoDocument fresh;
        answerUpgrade(true);
        EXPECT_FALSE(fresh.checkOrUpdateVersion());
        EXPECT_EQ(fresh.CheckProblem().kind, TarvoDocument::Problem::Kind::Version);
        EXPECT_EQ(fresh.CheckProblem().cause, c.cause);
        EXPECT_FALSE(fresh.IsBusy());
        EXPECT_TRUE(fileBytes() == before);
        EXPECT_FALSE(fs::exists(copyPath()));
        EXPECT_EQ(inTrash(), std::vector<std::string>{});
    }
}

// A copy, or its journal, left by an earlier attempt that cannot be removed
// stops the upgrade before it writes that copy again, and says which file
// stays: a journal left beside the new copy would be rolled into it.
TEST_F(UpgradeTest, UndeletableStaleCopyStopsBeforeCopying) {
    struct Case {
        const char* what;
        std::string stays;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"a folder at the copy's place", copyPath(), [&] { fs::create_directories(copyPath() + "/inside"); }},
        {"a folder at the compacted copy's place", copyPath() + ".compact",
         [&] { fs::create_directories(copyPath() + ".compact/inside"); }},
        {"a journal that cannot be removed", copyPath() + "-journal",
         [&] {
             std::ofstream(copyPath()) << "an earlier copy";
             std::ofstream(copyPath() + "-journal") << "its journal";
             platform::FileFaults::Install([this](const std::string& op, const std::string& path) {
                 return op == "remove" && path == copyPath() + "-journal" ? EACCES : 0;
             });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* suffix : {"", "-journal", ".compact"}) fs::remove_all(copyPath() + suffix);
        file->Delete();
        makeVersion1(1);
        const std::string before = fileBytes();
        c.leave();
        TarvoDocument fresh;
        answerUpgrade(true);
        EXPECT_FALSE(fresh.checkOrUpdateVersion());
        platform::FileFaults::Install(nullptr);
        EXPECT_EQ(fresh.CheckProblem().kind, TarvoDocument::Problem::Kind::Upgrade);
        EXPECT_EQ(fresh.CheckProblem().cause.rfind("a copy left by an earlier attempt, \u201C" + c.stays +
                                                       "\u201D, cannot be removed: ",
                                                   0),
                  0u)
            << fresh.CheckProblem().cause;
        EXPECT_TRUE(fileBytes() == before);
        EXPECT_TRUE(fs::exists(c.stays));
        if (fs::is_directory(c.stays)) {
            EXPECT_TRUE(fs::is_empty(c.stays + "/inside"));
        }
        EXPECT_EQ(inTrash(), std::vector<std::string>{});
    }
    fs::remove_all(copyPath());
    fs::remove_all(copyPath() + ".compact");
}

TEST_F(UpgradeTest, SwapStepsThatFailLeaveTheOldDocumentAndNothingBeside) {
    for (const char* failing :
         {FileHooks::kUpgradeUpgraded, FileHooks::kUpgradePlaced, FileHooks::kUpgradeTrashed}) {
        SCOPED_TRACE(failing);
        file->Delete();
        makeVersion1(2);
        const std::string before = fileBytes();
        platform::FileFaults::Install(
            [&](const std::string& step, const std::string&) { return step == failing ? EIO : 0; });
        TarvoDocument fresh;
        answerUpgrade(true);
        EXPECT_FALSE(fresh.checkOrUpdateVersion());
        ASSERT_TRUE(file->Exists());
        EXPECT_TRUE(fileBytes() == before);
        EXPECT_EQ(inTrash(), std::vector<std::string>{});
        EXPECT_EQ(std::distance(fs::directory_iterator(folder->ShellPath()), fs::directory_iterator()), 1);
        EXPECT_TRUE(leftInTemporary().empty());
        // The document object names the document again, not the copy's place.
        EXPECT_EQ(fresh.version(), 1);
        EXPECT_TRUE(leftInTemporary().empty());
    }
}

TEST_F(UpgradeTest, ProcessEndedAtAnyStepOfTheSwapLeavesADocumentWithEveryTrip) {
    for (const char* step :
         {FileHooks::kUpgradeCopied, FileHooks::kUpgradeUpgraded, FileHooks::kUpgradePlaced,
          FileHooks::kUpgradeTrashed, FileHooks::kUpgradeReplaced}) {
        SCOPED_TRACE(step);
        file->Delete();
        fs::remove_all(std::string(std::getenv("XDG_DATA_HOME")) + "/Trash");
        makeVersion1(3);
        // A child process runs the upgrade and ends right after the step.
        ASSERT_TRUE(upgradeCutShortAt([step](const std::string& at, const std::string&) { return at == step; }));

        // The next launch finds a document at the path (old or upgraded)
        // and ends with every trip in a current one.
        // (A later launch: its Trash name differs from the child's.)
        ASSERT_TRUE(file->Exists());
        platform::ClockSeam::SetTestNow(platform::Date(2026, 12, 14, 7, 0, 0));
        TarvoDocument next;
        answerUpgrade(true);
        EXPECT_TRUE(next.checkOrUpdateVersion());
        platform::ClockSeam::SetTestNow(std::nullopt);
        EXPECT_EQ(next.trips(1).size(), 3u);
        EXPECT_EQ(next.version(), 2);
        resetQuestion();
    }
}

// Two copies of the program, each with its own document, may start side by
// side: one's upgrade (its clean-up of leftovers included) must not remove
// or replace the temporary copy the other is upgrading.
TEST_F(UpgradeTest, TwoDocumentsUpgradedSideBySideKeepTheirOwnCopies) {
    const auto otherFolder = folder->Child("other");
    otherFolder->CreateAsFolder();
    const auto other = otherFolder->Child(file->Name());
    makeVersion1(3);
    fs::rename(file->ShellPath(), other->ShellPath());
    makeVersion1(2);
    EXPECT_NE(TarvoDocument::TemporaryCopyOf(other)->ShellPath(), copyPath());

    // While this document's copy is being upgraded, the other document's
    // launch runs its whole check and upgrade.
    bool otherRan = false, otherUpgraded = false;
    TarvoDocument otherDoc;
    platform::FileFaults::Install([&](const std::string& op, const std::string&) {
        if (op != FileHooks::kUpgradeCopied || otherRan) return 0;
        otherRan = true;
        TarvoDocument::SetDocumentsFolderProvider([&] { return otherFolder; });
        answerUpgrade(true);
        otherUpgraded = otherDoc.checkOrUpdateVersion();
        return 0;
    });
    answerUpgrade(true);
    EXPECT_TRUE(doc.checkOrUpdateVersion());
    platform::FileFaults::Install(nullptr);
    ASSERT_TRUE(otherRan);
    EXPECT_TRUE(otherUpgraded);
    EXPECT_EQ(doc.version(), 2);
    EXPECT_EQ(doc.trips(1).size(), 2u);
    EXPECT_EQ(otherDoc.version(), 2);
    EXPECT_EQ(otherDoc.trips(1).size(), 3u);
    EXPECT_EQ(leftInTemporary(), std::vector<std::string>{});
}

TEST_F(UpgradeTest, DocumentReachedThroughALinkIsUpgradedWhereTheLinkLeads) {
    const auto real = folder->Child("real");
    real->CreateAsFolder();
    const std::string target = real->ShellPath() + "/trips.tarvo";
    makeVersion1(2);
    fs::rename(file->ShellPath(), target);
    fs::create_symlink(target, file->ShellPath());

    answerUpgrade(true);
    EXPECT_TRUE(doc.checkOrUpdateVersion());
    EXPECT_TRUE(fs::is_symlink(file->ShellPath()));
    EXPECT_EQ(fs::read_symlink(file->ShellPath()), target);
    EXPECT_EQ(scalar("SELECT value FROM settings WHERE key = 'version'"), "2");
    EXPECT_EQ(doc.trips(1).size(), 2u);
    // The old version-1 file went to the Trash, recorded as the target.
    ASSERT_EQ(trashed().size(), 1u);
    std::ifstream info(std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/info/" + trashed()[0] + ".trashinfo");
    const std::string infoText(std::istreambuf_iterator<char>(info), {});
    EXPECT_NE(infoText.find("/real/trips.tarvo\n"), std::string::npos) << infoText;
    EXPECT_EQ(std::distance(fs::directory_iterator(real->ShellPath()), fs::directory_iterator()), 1);
}

// The upgraded file takes the old one's place and is never readable by more
// people than the old one: a document only its owner could read stays so,
// one its group could read too.
TEST_F(UpgradeTest, TheUpgradedDocumentKeepsThePermissionsOfTheOldOne) {
    for (const auto mode : {fs::perms(0600), fs::perms(0640)}) {
        SCOPED_TRACE(static_cast<int>(mode));
        file->Delete();
        makeVersion1(2);
        fs::permissions(file->ShellPath(), mode);
        TarvoDocument fresh;
        answerUpgrade(true);
        ASSERT_TRUE(fresh.checkOrUpdateVersion());
        EXPECT_EQ(scalar("SELECT value FROM settings WHERE key = 'version'"), "2");
        EXPECT_EQ(fs::status(file->ShellPath()).permissions() & fs::perms::all, mode);
    }
}

TEST_F(UpgradeTest, TrashEntryOfTheSameNameKeepsItsPlaceAndTheOldFileTakesTheNextName) {
    makeVersion1(2);
    const std::string old = fileBytes();
    const platform::Date moment(2026, 12, 14, 6, 30, 0);
    const std::string stamped = "Tarvo Database.tarvo" + std::to_string(moment.TotalSeconds());
    const std::string files = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/files/";
    fs::create_directories(files);
    { std::ofstream(files + stamped) << "another document's backup"; }
    platform::ClockSeam::SetTestNow(moment);
    answerUpgrade(true);
    EXPECT_TRUE(doc.checkOrUpdateVersion());
    platform::ClockSeam::SetTestNow(std::nullopt);

    EXPECT_EQ(doc.version(), 2);
    std::ifstream other(files + stamped, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(other), {}), "another document's backup");
    std::ifstream in(files + stamped + "-2", std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(in), {}) == old);
    EXPECT_TRUE(fs::exists(std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/info/" + stamped + "-2.trashinfo"));
}

TEST_F(UpgradeTest, FailuresOnTheCopyDeleteItAndLeaveTheDocument) {
    // Each case spoils the fresh copy so that a later step fails: the
    // connection, one of the upgrade statements, or the version read back.
    struct Case {
        const char* what;
        std::function<void(const std::string& copy)> spoil;
    } cases[] = {
        {"copy is not a database", [](const std::string& copy) { std::ofstream(copy) << "garbage, not a database"; }},
        {"vehicle table already there",
         [](const std::string& copy) {
             platform::SQLDatabase db;
             db.SetDatabaseFile(platform::FolderItem::FromShellPath(copy));
             ASSERT_TRUE(db.Connect());
             db.SQLExecute("CREATE TABLE vehicle ( id integer )");
             db.Commit();
         }},
        {"version does not read back as 2",
         [](const std::string& copy) {
             platform::SQLDatabase db;
             db.SetDatabaseFile(platform::FolderItem::FromShellPath(copy));
             ASSERT_TRUE(db.Connect());
             db.SQLExecute("CREATE TRIGGER keep AFTER UPDATE ON settings BEGIN UPDATE settings SET value = '7'; END");
             db.Commit();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        file->Delete();
        makeVersion1(2);
        const std::string before = fileBytes();
        platform::FileFaults::Install([&](const std::string& step, const std::string&) {
            if (step == FileHooks::kUpgradeCopied) c.spoil(copyPath());
            return 0;
        });
        TarvoDocument fresh;
        answerUpgrade(true);
        EXPECT_FALSE(fresh.checkOrUpdateVersion());
        EXPECT_TRUE(fileBytes() == before);
        EXPECT_FALSE(fs::exists(copyPath()));
        EXPECT_EQ(inTrash(), std::vector<std::string>{});
        EXPECT_EQ(fresh.version(), 1);
        EXPECT_FALSE(fs::exists(copyPath()));
    }
}

namespace {
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

// A run ended at any file operation of the upgrade (the copy, SQLite's
// writes, syncs and journals, the Trash, the swap) leaves a document that
// the next launch, within the same second, opens with every trip, and
// nothing of the cut run is left beside the document or in the temporary
// folder. The same for the rebuild of an earlier program's text columns.
// The runs are split into cases that CTest runs side by side (each kind of
// document, the odd and the even operations): under the sanitizers one case
// of all runs takes minutes.
class UpgradeCutTest : public UpgradeTest, public ::testing::WithParamInterface<int> {};

TEST_P(UpgradeCutTest, ARunEndedAtAnyFileOperationLeavesADocumentTheNextLaunchOpensWhole) {
    struct Fixture {
        const char* what;
        std::function<void()> make;
        bool upgrades;
    };
    const Fixture fixtures[] = {
        {"version 1", [this] { makeVersion1(3); }, true},
        {"string columns",
         [this] {
             makeStringSchemaDocument();
             auto db = connect();
             for (int i = 0; i < 3; ++i)
                 db->SQLExecute("INSERT INTO trip ( date, label, vehicle_id ) VALUES ( '2020-01-01 00:00:00', '0' || ?, 1 )",
                                {int64_t(i)});
             db->Commit();
         },
         false},
    };
    const std::string trash = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash";
    // Every run of a fixture in one second, the next launch's included.
    platform::ClockSeam::SetTestNow(platform::Date(2026, 12, 14, 8, 0, 0));
    {
        const Fixture& f = fixtures[GetParam() / 2];
        int n = 1 + GetParam() % 2;
        for (bool finished = false; !finished && n < 1000; n += 2) {
            SCOPED_TRACE(std::string(f.what) + ", ended before file operation " + std::to_string(n));
            file->Delete();
            fs::remove_all(trash);
            f.make();
            const std::string old = fileBytes();
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                platform::FileFaults::Install(platform::FileFaults::EndProcessBefore(n, 0));
                answerUpgrade(true);
                TarvoDocument upgrading;
                upgrading.checkOrUpdateVersion();
                _exit(3);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            finished = WEXITSTATUS(status) == 3;

            ASSERT_TRUE(file->Exists());
            if (f.upgrades) {
                // A launch whose user declines the upgrade finds no part of
                // the cut run's Trash copy, and no whole one under its
                // working name, while the document is still the old one.
                TarvoDocument declining;
                answerUpgrade(false);
                declining.checkOrUpdateVersion();
                resetQuestion();
                if (declining.version() == 1) {
                    EXPECT_EQ(inTrash(), std::vector<std::string>{});
                }
            }
            TarvoDocument next;
            answerUpgrade(true);  // asked only while at version 1
            EXPECT_TRUE(next.checkOrUpdateVersion()) << next.CheckProblem().cause;
            resetQuestion();
            EXPECT_EQ(next.version(), 2);
            EXPECT_EQ(next.trips(1).size(), 3u);
            EXPECT_EQ(columnType("trip", "label"), "text");
            EXPECT_EQ(inFolder(), std::vector<std::string>{"Tarvo Database.tarvo"});
            EXPECT_EQ(leftInTemporary(), std::vector<std::string>{});
            if (f.upgrades) {
                // One whole copy of the old file, never a part of one nor a second.
                const auto names = trashed();
                ASSERT_EQ(names.size(), 1u);
                EXPECT_EQ(names[0].rfind("Tarvo Database.tarvo", 0), 0u) << names[0];  // its own Trash name
                EXPECT_TRUE(readAll(trash + "/files/" + names[0]) == old);
                EXPECT_TRUE(fs::exists(trash + "/info/" + names[0] + ".trashinfo"));
            }
            // No record in the Trash without its file.
            std::vector<std::string> records, expected;
            if (fs::exists(trash + "/info"))
                for (const auto& entry : fs::directory_iterator(trash + "/info")) records.push_back(entry.path().filename());
            for (const auto& name : trashed()) expected.push_back(name + ".trashinfo");
            std::sort(records.begin(), records.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(records, expected);
        }
        EXPECT_GT(n, 20) << f.what;  // the runs were cut at each of many operations
        EXPECT_LT(n, 1000) << f.what;
    }
    platform::ClockSeam::SetTestNow(std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(EachDocument, UpgradeCutTest, ::testing::Values(0, 1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param / 2 == 0 ? "Version1" : "StringColumns") +
                                    (info.param % 2 == 0 ? "OddOperations" : "EvenOperations");
                         });

// SQLite finds the version-1 document damaged while the upgrade works on
// its copy: the alert names the document the user knows, not the copy.
TEST_F(UpgradeTest, ADamagedVersion1DocumentIsToldByItsOwnPathAndLeftAsItWas) {
    makeVersion1(3);
    {
        const int64_t page = std::stoll(scalar("SELECT rootpage FROM sqlite_master WHERE name = 'trip'"));
        const int64_t size = std::stoll(scalar("PRAGMA page_size"));
        std::string bytes = fileBytes();
        std::fill(bytes.begin() + (page - 1) * size, bytes.begin() + page * size, '\xAB');
        writeBytes(bytes);
    }
    const std::string before = fileBytes();
    std::vector<std::string> reported;
    TarvoDocument::SetDamageReport([&](const std::string& path) { reported.push_back(path); });
    answerUpgrade(true);
    EXPECT_FALSE(doc.checkOrUpdateVersion());
    EXPECT_TRUE(doc.IsDamaged());
    EXPECT_EQ(reported, std::vector<std::string>{file->ShellPath()});
    EXPECT_EQ(doc.DocumentPath(), file->ShellPath());
    EXPECT_TRUE(fileBytes() == before);
    EXPECT_EQ(leftInTemporary(), std::vector<std::string>{});
    EXPECT_EQ(inTrash(), std::vector<std::string>{});
}

// A version-1 document whose header an SQLite before 3.7.0 left without its
// page count (bytes 28-31) and the change counter that goes with it (bytes
// 92-95): a write transaction puts them in. Where the upgrade fails, for the
// document (damaged in a page the version read does not touch, or holding a
// `vehicle` table already) or for want of room, it has written nothing: the
// lock it holds through the upgrade is taken without a write.
TEST_F(UpgradeTest, AnUpgradeThatFailsLeavesAnOldHeaderByteForByte) {
    using Kind = TarvoDocument::Problem::Kind;
    struct Case {
        const char* what;
        std::function<void()> spoil;
        std::function<int(const std::string& operation, const std::string& path)> fault;
        Kind kind;
        bool damaged;
    };
    const Case cases[] = {
        {"damaged where the version read does not look",
         [&] {
             const int64_t page = std::stoll(scalar("SELECT rootpage FROM sqlite_master WHERE name = 'location'"));
             const int64_t size = std::stoll(scalar("PRAGMA page_size"));
             std::string bytes = fileBytes();
             std::fill(bytes.begin() + (page - 1) * size, bytes.begin() + page * size, '\xAB');
             writeBytes(bytes);
         },
         nullptr, Kind::None, true},
        {"a vehicle table already there",
         [&] {
             auto db = connect();
             db->SQLExecute("CREATE TABLE vehicle ( plate text )");
             db->Commit();
         },
         nullptr, Kind::Version, false},
        {"no room for the copy", nullptr,
         [&](const std::string& op, const std::string& path) {
             return op == "write" && path == copyPath() ? ENOSPC : 0;
         },
         Kind::Upgrade, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        file->Delete();
        makeVersion1(3);
        if (c.spoil) c.spoil();
        std::string bytes = fileBytes();
        std::fill(bytes.begin() + 28, bytes.begin() + 32, '\0');
        std::fill(bytes.begin() + 92, bytes.begin() + 96, '\0');
        writeBytes(bytes);
        std::vector<std::string> reported;
        TarvoDocument::SetDamageReport([&](const std::string& path) { reported.push_back(path); });
        platform::FileFaults::Install(c.fault);
        TarvoDocument fresh;
        answerUpgrade(true);
        EXPECT_FALSE(fresh.checkOrUpdateVersion());
        platform::FileFaults::Install(nullptr);
        EXPECT_EQ(fresh.CheckProblem().kind, c.kind);
        EXPECT_EQ(fresh.IsDamaged(), c.damaged);
        EXPECT_EQ(reported, c.damaged ? std::vector<std::string>{file->ShellPath()} : std::vector<std::string>{});
        EXPECT_TRUE(fileBytes() == bytes);
        EXPECT_EQ(inFolder(), std::vector<std::string>{"Tarvo Database.tarvo"});
        EXPECT_EQ(leftInTemporary(), std::vector<std::string>{});
        EXPECT_EQ(inTrash(), std::vector<std::string>{});
    }
}

// From its copy of the document to the swap and after it, the upgrade holds
// the document: at each of its steps another program's write into the
// document at its path waits, and is refused as busy. The upgrade then ends
// with the document as it was copied: nothing another program wrote is lost
// with the old file.
TEST_F(UpgradeTest, TheUpgradeHoldsTheDocumentFromItsCopyToTheSwap) {
    makeVersion1(3);
    const std::string path = file->ShellPath();
    std::vector<std::string> refused, written;
    platform::FileFaults::Install([&](const std::string& step, const std::string&) {
        if (step.rfind("upgrade:", 0) != 0 || step == FileHooks::kUpgradeConfirmed) return 0;
        const auto outcome = testsupport::WriteFromAnotherProgram(
            path, "INSERT INTO settings ( key, value ) VALUES ( 'other', 'program' )");
        (outcome == testsupport::OtherWrite::Busy ? refused : written).push_back(step);
        return 0;
    });
    answerUpgrade(true);
    EXPECT_TRUE(doc.checkOrUpdateVersion());
    platform::FileFaults::Install(nullptr);
    EXPECT_EQ(refused, (std::vector<std::string>{FileHooks::kUpgradeCopied, FileHooks::kUpgradeUpgraded,
                                                 FileHooks::kUpgradePlaced, FileHooks::kUpgradeTrashed,
                                                 FileHooks::kUpgradeReplaced}));
    EXPECT_TRUE(written.empty()) << ::testing::PrintToString(written);
    EXPECT_EQ(scalar("SELECT group_concat(key) FROM settings"), "version");
    EXPECT_EQ(doc.version(), 2);
    EXPECT_EQ(doc.trips(1).size(), 3u);
}

// A write-ahead log of another database put beside the document while the
// user answers the question: the upgrade's own connection applies none of
// it, and the upgrade stops, telling the log by its path, with the document,
// the log and the folders as they were.
TEST_F(UpgradeTest, ALogFileThatIsNotTheDocumentsStopsTheUpgradeAndIsNotApplied) {
    makeVersion1(3);
    const std::string before = fileBytes();
    const std::string log = file->ShellPath() + "-wal";
    std::string logged;
    platform::FileFaults::Install([&](const std::string& step, const std::string&) {
        if (step == FileHooks::kUpgradeConfirmed) logged = testsupport::PutForeignLog(folder->ShellPath(), log);
        return 0;
    });
    answerUpgrade(true);
    EXPECT_FALSE(doc.checkOrUpdateVersion());
    platform::FileFaults::Install(nullptr);
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(doc.CheckProblem().kind, TarvoDocument::Problem::Kind::Upgrade);
    const std::string cause = "a log file that does not belong to it lies beside it, \u201C" + log + "\u201D";
    EXPECT_EQ(doc.CheckProblem().cause.substr(0, cause.size()), cause);
    EXPECT_TRUE(fileBytes() == before);
    EXPECT_TRUE(testsupport::ReadBytes(log) == logged);
    EXPECT_EQ(leftInTemporary(), std::vector<std::string>{});
    EXPECT_EQ(inTrash(), std::vector<std::string>{});
}

// An upgrade that cannot finish tells why; the document stays as it was and
// nothing the upgrade made is left: no copy, nothing beside the document,
// nothing in the Trash.
TEST_F(UpgradeTest, AnUpgradeThatCannotFinishSaysWhyAndLeavesNothingBehind) {
    const std::string temporary = platform::SpecialFolder::Temporary()->ShellPath();
    const std::string data = std::getenv("XDG_DATA_HOME");
    bool copied = false;
    // The old file's copy in the Trash, under its working name.
    const auto isTrashCopy = [&](const std::string& path) {
        const std::string start = data + "/Trash/files/.Tarvo Database.tarvo.", end = ".trashing";
        return path.rfind(start, 0) == 0 && path.size() > start.size() + end.size() &&
               path.compare(path.size() - end.size(), end.size(), end) == 0;
    };
    struct Case {
        const char* what;
        std::function<int(const std::string& operation, const std::string& path)> fault;
        // What stands in the way, for as long as what it gives lives
        // (nullptr: it cannot be had here).
        std::function<std::shared_ptr<void>()> prepare;
        std::string cause;
        bool copyStays = false;  // what prepare left in the Trash stays there
    };
    // The old file's copy that a run ended after writing it leaves in the
    // Trash under its working name.
    const auto leaveACopyInTheTrash = [&]() -> std::shared_ptr<void> {
        EXPECT_TRUE(upgradeCutShortAt(
            [](const std::string& at, const std::string&) { return at == FileHooks::kUpgradeTrashed; }));
        const auto left = trashed();
        EXPECT_TRUE(left.size() == 1 && isTrashCopy(data + "/Trash/files/" + left[0]));
        return std::make_shared<int>(0);
    };
    const Case cases[] = {
        {"no room for the copy",
         [&](const std::string& op, const std::string& path) {
             return op == "write" && path == copyPath() ? ENOSPC : 0;
         },
         nullptr, "it could not be copied to the temporary folder \u201C" + temporary + "\u201D: the disk is full"},
        {"the disk fills while the copy is upgraded",
         [&](const std::string& op, const std::string& path) {
             return copied && op == "write" && path.rfind(copyPath(), 0) == 0 ? ENOSPC : 0;
         },
         nullptr, "the disk is full"},
        {"the disk fills while the upgraded copy is compacted",
         [&](const std::string& op, const std::string& path) {
             return op == "write" && path == copyPath() + ".compact" ? ENOSPC : 0;
         },
         nullptr, "it could not be copied to the temporary folder \u201C" + temporary + "\u201D: the disk is full"},
        // TMPDIR names a file (or another user holds the folder's name).
        {"no private temporary folder to work in",
         nullptr,
         [&]() -> std::shared_ptr<void> {
             const char* was = std::getenv("TMPDIR");
             const std::string saved = was ? was : "";
             const std::string blocked = temporary + "/not a folder";
             std::ofstream(blocked) << "a file where the temporary folder would be";
             ::setenv("TMPDIR", blocked.c_str(), 1);
             return std::shared_ptr<void>(new int(0), [saved, blocked](void* p) {
                 delete static_cast<int*>(p);
                 ::setenv("TMPDIR", saved.c_str(), 1);
                 fs::remove(blocked);
             });
         },
         "there is no private temporary folder to work in"},
        {"the folder refuses the updated document",
         [&](const std::string& op, const std::string& path) {
             return op == "create" && path == folder->ShellPath() + "/.Tarvo Database.tarvo.upgrading" ? EROFS : 0;
         },
         nullptr,
         "the updated document cannot be written into its folder \u201C" + folder->ShellPath() +
             "\u201D: the disk is read-only"},
        {"the updated document cannot take the old one's place",
         [&](const std::string& op, const std::string& path) {
             return op == "rename" && path == file->ShellPath() ? EIO : 0;
         },
         nullptr, "the updated document cannot take its place: the disk reported an error"},
        {"the Trash refuses the old file",
         [&](const std::string& op, const std::string& path) {
             return op == "create" && path.rfind(data + "/Trash/", 0) == 0 ? EACCES : 0;
         },
         nullptr,
         "the old version cannot be put into the Trash, \u201C" + data + "/Trash/files\u201D: permission was denied"},
        // The copy of the old file in the Trash fails after its record
        // was written: neither stays.
        {"the disk fills while the old version is copied into the Trash",
         [&](const std::string& op, const std::string& path) {
             return op == "write" && isTrashCopy(path) ? ENOSPC : 0;
         },
         nullptr, "the old version cannot be put into the Trash, \u201C" + data + "/Trash/files\u201D: the disk is full"},
        {"the old version's copy in the Trash cannot take its name",
         [&](const std::string& op, const std::string& path) {
             return op == "link" && isTrashCopy(path) ? EIO : 0;
         },
         nullptr,
         "the old version cannot be put into the Trash, \u201C" + data +
             "/Trash/files\u201D: the disk reported an error"},
        {"no Trash folder can be made",
         nullptr,
         [&] {
             fs::create_directories(data);
             std::ofstream(data + "/Trash") << "not a folder";
             return std::make_shared<int>(0);
         },
         "the old version cannot be put into the Trash, \u201C" + data +
             "/Trash/files\u201D: a part of its path is not a folder"},
        {"a file where the Trash keeps its records",
         nullptr,
         [&] {
             fs::create_directories(data + "/Trash/files");
             std::ofstream(data + "/Trash/info") << "not a folder";
             return std::make_shared<int>(0);
         },
         "the old version cannot be put into the Trash, \u201C" + data + "/Trash/info\u201D: it is a file, not a folder"},
        {"a data folder that takes no new folder",
         nullptr,
         [&]() -> std::shared_ptr<void> {
             auto refusing = std::make_shared<RefusingFolder>(data);
             return refusing->refuses ? refusing : nullptr;
         },
         "the old version cannot be put into the Trash, \u201C" + data + "/Trash/files\u201D: permission was denied"},
        // The copy a run cut short left: it goes before the new one is made.
        {"a copy a cut run left in the Trash cannot be removed",
         [&](const std::string& op, const std::string& path) {
             return op == "remove" && isTrashCopy(path) ? EIO : 0;
         },
         leaveACopyInTheTrash,
         "the old version cannot be put into the Trash, \u201C" + data +
             "/Trash/files\u201D: the disk reported an error",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        file->Delete();
        fs::remove_all(data + "/Trash");
        makeVersion1(2);
        std::shared_ptr<void> standing;
        if (c.prepare && !(standing = c.prepare())) {
            std::printf("[  SKIPPED ] %s: no folder can refuse its owner a new folder here\n", c.what);
            continue;
        }
        // What the Trash held before: nothing, or what cannot be removed.
        const auto trashBefore = inTrash();
        const std::string before = fileBytes();
        copied = false;
        platform::FileFaults::Install([&](const std::string& op, const std::string& path) {
            if (op == FileHooks::kUpgradeCopied) copied = true;
            return c.fault ? c.fault(op, path) : 0;
        });
        TarvoDocument fresh;
        answerUpgrade(true);
        EXPECT_FALSE(fresh.checkOrUpdateVersion());
        platform::FileFaults::Install(nullptr);
        standing.reset();
        EXPECT_EQ(fresh.CheckProblem().kind, TarvoDocument::Problem::Kind::Upgrade);
        EXPECT_EQ(fresh.CheckProblem().cause.substr(0, c.cause.size()), c.cause);
        EXPECT_GT(fresh.CheckProblem().cause.size(), c.cause.size() - 1);
        EXPECT_FALSE(fresh.IsBusy());
        EXPECT_TRUE(fileBytes() == before);
        EXPECT_EQ(inFolder(), std::vector<std::string>{"Tarvo Database.tarvo"});
        EXPECT_EQ(leftInTemporary(), std::vector<std::string>{});
        EXPECT_EQ(trashBefore.empty(), !c.copyStays);
        EXPECT_EQ(inTrash(), trashBefore);
        EXPECT_EQ(fresh.version(), 1);
        EXPECT_EQ(leftInTemporary(), std::vector<std::string>{});
    }
    fs::remove_all(data + "/Trash");
}

// A copy of the document that the temporary folder cannot take is told by
// the folder's own trouble, in the system's words: the folder refuses the
// new file, or the disk takes no more of it.
TEST_F(UpgradeTest, ACopyTheTemporaryFolderCannotTakeIsToldInTheSystemsWords) {
    const std::string temporary = platform::SpecialFolder::Temporary()->ShellPath();
    // Each condition starts when the user has agreed and lasts to the end of
    // the attempt, which runs in a child process: the folder's refusal
    // cannot be taken back by anyone (the program sets its temporary
    // folder's mode itself), and it ends with the child.
    const struct {
        const char* what;
        std::function<std::shared_ptr<void>()> start;  // nullptr: the condition cannot be had here
        std::string cause;
    } cases[] = {
        {"the disk takes no more bytes", [] { return std::make_shared<FileSizeLimit>(1024); },
         "the file is too large"},
        {"the temporary folder takes no new file",
         [&]() -> std::shared_ptr<void> {
             // The document's folder and the Trash's stay open to new files.
             const fs::path data = std::getenv("XDG_DATA_HOME");
             fs::create_directories(data);
             if (!AllowNewFilesOnlyIn({folder->ShellPath(), data})) return nullptr;
             return std::make_shared<int>(0);
         },
         "permission was denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        file->Delete();
        makeVersion1(2);
        const std::string before = fileBytes();
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipe[0]);
            bool had = true;
            std::shared_ptr<void> condition;
            platform::FileFaults::Install([&](const std::string& step, const std::string&) {
                if (step == FileHooks::kUpgradeConfirmed) had = (condition = c.start()) != nullptr;
                return 0;
            });
            TarvoDocument fresh;
            answerUpgrade(true);
            const bool done = fresh.checkOrUpdateVersion();
            condition.reset();
            if (!had) _exit(77);
            const auto& problem = fresh.CheckProblem();
            const std::string said = std::string(done ? "done" : "refused") +
                                     (problem.kind == TarvoDocument::Problem::Kind::Upgrade ? " upgrade" : " other") +
                                     (fresh.IsBusy() ? " busy" : "") + (fresh.IsDamaged() ? " damaged" : "") + "\n" +
                                     problem.cause;
            const bool written = ::write(pipe[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
            _exit(written ? 0 : 1);
        }
        ::close(pipe[1]);
        std::string said;
        char buffer[512];
        for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
        ::close(pipe[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        // Last in the table, so that a skip leaves no case untried.
        if (WEXITSTATUS(status) == 77)
            GTEST_SKIP() << "no folder can refuse new files to its owner here (the system has no Landlock)";
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(said, "refused upgrade\nit could not be copied to the temporary folder \u201C" + temporary +
                            "\u201D: " + c.cause);
        EXPECT_TRUE(fileBytes() == before);
        EXPECT_EQ(leftInTemporary(), std::vector<std::string>{});
        EXPECT_EQ(inTrash(), std::vector<std::string>{});
    }
}

// A run cut short while SQLite changed the temporary copy leaves the copy's
// journal behind. Should the document change before the next launch (the
// user goes on with an earlier version of the program), that journal must
// not be rolled into the next copy: every trip of the document as it now
// is comes through the upgrade.
TEST_F(UpgradeTest, AJournalLeftByACutRunIsNeverRolledIntoTheNextCopy) {
    makeVersion1(3);
    bool copied = false;
    const std::string copy = copyPath();
    ASSERT_TRUE(upgradeCutShortAt([&](const std::string& op, const std::string& path) {
        if (op == FileHooks::kUpgradeCopied) copied = true;
        // The journal is written and synced: the copy's own pages change next.
        return copied && op == "write" && path == copy;
    }));
    ASSERT_TRUE(fs::exists(copyPath() + "-journal"));
    {
        auto db = connect();
        for (int i = 0; i < 60; ++i)
            db->SQLExecute("INSERT INTO trip ( date, label, memo ) VALUES ( '2021-01-01 00:00:00', 'later', ? )",
                           {std::string(500, 'm')});
        db->Commit();
        ASSERT_FALSE(db->Error());
    }
    answerUpgrade(true);
    EXPECT_TRUE(doc.checkOrUpdateVersion());
    EXPECT_EQ(doc.trips(1).size(), 63u);
    EXPECT_EQ(scalar("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(leftInTemporary(), std::vector<std::string>{});
}

namespace {
// Another program's connection to the document, through SQLite alone.
struct OtherProgram {
    sqlite3* db = nullptr;
    explicit OtherProgram(const std::string& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 100);
    }
    ~OtherProgram() { sqlite3_close(db); }
    int run(const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
};
}  // namespace

// Another program uses the document while the user answers Update. The
// upgrade works under SQLite's own lock on the document from before its copy
// until after the swap: when it cannot have the lock within the busy wait,
// the document is told busy and nothing changes, and the other program's
// work ends as it would have (its rollback rolls back, its commit commits).
TEST_F(UpgradeTest, ADocumentAnotherProgramIsUsingIsToldBusyAndKeepsItsWork) {
    std::unique_ptr<OtherProgram> other;
    struct Case {
        const char* what;
        std::function<void()> take;    // while the user answers
        std::function<void()> finish;  // afterwards
        const char* memos;             // trips with a memo at the end
        const char* trips;
    };
    const Case cases[] = {
        {"a write transaction whose changes spilled into the file",
         [&] {
             const std::string before = fileBytes();
             ASSERT_EQ(other->run("BEGIN EXCLUSIVE"), SQLITE_OK);
             ASSERT_EQ(other->run("PRAGMA cache_size = 1"), SQLITE_OK);
             ASSERT_EQ(other->run("UPDATE trip SET memo = 'x' || hex(zeroblob(50000))"), SQLITE_OK);
             ASSERT_FALSE(fileBytes() == before);  // spilled
         },
         [&] { ASSERT_EQ(other->run("ROLLBACK"), SQLITE_OK); }, "0", "3"},
        {"a committed trip in a write-ahead log",
         [&] {
             ASSERT_EQ(other->run("PRAGMA journal_mode = WAL"), SQLITE_OK);
             ASSERT_EQ(other->run("INSERT INTO trip ( date, label, memo ) VALUES ( '2021-01-01 00:00:00', 'logged', 'm' )"),
                       SQLITE_OK);
             ASSERT_TRUE(fs::exists(file->ShellPath() + "-wal"));
         },
         nullptr, "1", "4"},
        {"a pending insert",
         [&] {
             ASSERT_EQ(other->run("BEGIN IMMEDIATE"), SQLITE_OK);
             ASSERT_EQ(other->run("INSERT INTO trip ( date, label, memo ) VALUES ( '2021-01-01 00:00:00', 'pending', 'p' )"),
                       SQLITE_OK);
         },
         [&] { ASSERT_EQ(other->run("COMMIT"), SQLITE_OK); }, "1", "4"},
    };
    platform::SQLDatabase::SetDefaultBusyTimeout(100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        file->Delete();
        makeVersion1(3);
        other = std::make_unique<OtherProgram>(file->ShellPath());
        platform::FileFaults::Install([&](const std::string& step, const std::string&) {
            if (step == FileHooks::kUpgradeConfirmed) c.take();
            return 0;
        });
        TarvoDocument fresh;
        answerUpgrade(true);
        EXPECT_FALSE(fresh.checkOrUpdateVersion());
        platform::FileFaults::Install(nullptr);
        EXPECT_TRUE(fresh.IsBusy());
        EXPECT_EQ(fresh.CheckProblem().kind, TarvoDocument::Problem::Kind::None);
        EXPECT_EQ(leftInTemporary(), std::vector<std::string>{});
        EXPECT_EQ(inTrash(), std::vector<std::string>{});
        if (c.finish) c.finish();
        other.reset();
        EXPECT_EQ(scalar("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(scalar("SELECT value FROM settings WHERE key = 'version'"), "1");
        EXPECT_EQ(scalar("SELECT count(*) FROM trip"), c.trips);
        EXPECT_EQ(scalar("SELECT count(*) FROM trip WHERE memo IS NOT NULL"), c.memos);
    }
    platform::SQLDatabase::SetDefaultBusyTimeout(3000);
}

// A program that ended with a committed trip in its write-ahead log (the
// log left beside the document): the upgrade's copy is SQLite's own, so the
// trip is in the upgraded document and in the old file in the Trash, and no
// log of the old file is left beside the new one.
TEST_F(UpgradeTest, ATripInALogLeftByAnotherProgramComesThroughTheUpgrade) {
    makeVersion1(3);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(file->ShellPath().c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; INSERT INTO trip ( date, label ) "
                         "VALUES ( '2021-01-01 00:00:00', 'logged' )",
                     nullptr, nullptr, nullptr);
        _exit(0);  // ends without closing: the trip stays in the log
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(fs::exists(file->ShellPath() + "-wal"));
    answerUpgrade(true);
    EXPECT_TRUE(doc.checkOrUpdateVersion());
    EXPECT_EQ(doc.trips(1).size(), 4u);
    EXPECT_EQ(scalar("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(inFolder(), std::vector<std::string>{"Tarvo Database.tarvo"});
    ASSERT_EQ(trashed().size(), 1u);
    platform::SQLDatabase old;
    old.SetDatabaseFile(platform::FolderItem::FromShellPath(std::string(std::getenv("XDG_DATA_HOME")) +
                                                            "/Trash/files/" + trashed()[0]));
    ASSERT_TRUE(old.Connect());
    auto rs = old.SQLSelect("SELECT count(*) FROM trip WHERE label = 'logged'");
    ASSERT_TRUE(rs && !rs->AtEOF());
    EXPECT_EQ(rs->IdxField(1)->IntegerValue(), 1);
}

// What a cut-short upgrade left is found however the document is reached:
// the temporary copy is named from the document's real path (the run that
// was cut reached it by that path, this launch through a link), and the
// upgraded copy placed beside the file the link leads to goes too.
TEST_F(UpgradeTest, LeftoversOfACutUpgradeAreFoundThroughAnotherNameOfTheDocument) {
    const auto real = folder->Child("real");
    real->CreateAsFolder();
    makeStringSchemaDocument();  // current: no upgrade runs that would clear them on its way
    const std::string target = real->ShellPath() + "/Tarvo Database.tarvo";
    fs::rename(file->ShellPath(), target);
    fs::create_symlink(target, file->ShellPath());
    const std::string copy = TarvoDocument::TemporaryCopyOf(platform::FolderItem::FromShellPath(target))->ShellPath();
    const std::string beside = real->ShellPath() + "/.Tarvo Database.tarvo.upgrading";
    for (const std::string& left : {copy, copy + "-journal", beside, beside + "-journal"})
        std::ofstream(left) << "left by the cut run";

    EXPECT_TRUE(doc.checkOrUpdateVersion());
    EXPECT_EQ(doc.CheckProblem().kind, TarvoDocument::Problem::Kind::None);
    EXPECT_EQ(leftInTemporary(), std::vector<std::string>{});
    std::vector<std::string> inReal;
    for (const auto& entry : fs::directory_iterator(real->ShellPath())) inReal.push_back(entry.path().filename());
    EXPECT_EQ(inReal, std::vector<std::string>{"Tarvo Database.tarvo"});
    EXPECT_TRUE(fs::is_symlink(file->ShellPath()));
}

// The old version's copy in the Trash takes its Trash name last, by a move
// within the Trash. When that move fails the upgrade is done all the same:
// the copy keeps its working name and its record, no record of the Trash
// name is left without its file, and the next launch gives it the name.
TEST_F(UpgradeTest, AnOldVersionThatCannotTakeItsTrashNameLeavesNoRecordOfThatName) {
    makeVersion1(2);
    const std::string old = fileBytes();
    const platform::Date moment(2026, 12, 14, 9, 0, 0);
    const std::string stamped = "Tarvo Database.tarvo" + std::to_string(moment.TotalSeconds());
    const std::string files = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/files/";
    bool refused = false;
    platform::FileFaults::Install([&](const std::string& op, const std::string& path) {
        if (op != "rename" || path != files + stamped) return 0;
        refused = true;
        return EIO;
    });
    platform::ClockSeam::SetTestNow(moment);
    answerUpgrade(true);
    EXPECT_TRUE(doc.checkOrUpdateVersion());
    platform::FileFaults::Install(nullptr);
    EXPECT_TRUE(refused);
    EXPECT_EQ(doc.version(), 2);
    const auto left = inTrash();
    ASSERT_EQ(left.size(), 2u) << ::testing::PrintToString(left);
    const std::string working = left[0].substr(std::string("files/").size());
    EXPECT_EQ(working.rfind(".Tarvo Database.tarvo.", 0), 0u) << working;
    EXPECT_EQ(left[1], "info/" + working + ".trashinfo");
    EXPECT_TRUE(readAll(files + working) == old);

    TarvoDocument next;
    EXPECT_TRUE(next.checkOrUpdateVersion());
    platform::ClockSeam::SetTestNow(std::nullopt);
    EXPECT_EQ(inTrash(), (std::vector<std::string>{"files/" + stamped, "info/" + stamped + ".trashinfo"}));
    EXPECT_TRUE(readAll(files + stamped) == old);
}

// A run cut short while the old version's copy took its Trash name leaves
// the record of that name without its file. The names are of the
// document's own making: its name and the seconds, and "-2", "-3"... after
// them where the Trash held the name already. The next launch removes such
// a record under any of them; a record of another name, of another
// document's file, or whose file is there, stays.
TEST_F(UpgradeTest, ALaunchRemovesARecordLeftWithoutItsFileUnderAnyTrashNameOfTheDocument) {
    {
        TarvoDocument made;
        ASSERT_EQ(made.version(), 2);
    }
    const std::string trash = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash";
    fs::create_directories(trash + "/files");
    fs::create_directories(trash + "/info");
    const std::string document = file->Resolved()->ShellPath();
    const std::string another = folder->Resolved()->ShellPath() + "/other/Tarvo Database.tarvo";
    struct Record {
        const char* name;
        const std::string& origin;
        bool withFile;
        bool removed;
    };
    const Record records[] = {
        {"Tarvo Database.tarvo3849000000", document, false, true},
        {"Tarvo Database.tarvo3849000000-2", document, false, true},
        {"Tarvo Database.tarvo3849000000-3", document, false, true},
        {"Tarvo Database.tarvo3849000000-17", document, false, true},
        {"Tarvo Database.tarvo3849000001", document, true, false},
        {"Tarvo Database.tarvo3849000002", another, false, false},
        {"Tarvo Database.tarvo3849000002-2", another, false, false},
        {"Tarvo Database.tarvo", document, false, false},
        {"Tarvo Database.tarvo-2", document, false, false},
        {"Tarvo Database.tarvo3849000000-", document, false, false},
        {"Tarvo Database.tarvo3849000000-2-3", document, false, false},
        {"Tarvo Database.tarvo3849000000-x", document, false, false},
        {"Tarvo Database.tarvo.3849000000", document, false, false},
        {"Tarvo Database.tarvo 3849000000", document, false, false},
        {"Other.tarvo3849000000", document, false, false},
    };
    for (const auto& r : records) {
        std::ofstream(trash + "/info/" + r.name + ".trashinfo")
            << "[Trash Info]\nPath=" << platform::EncodeTrashInfoPath(r.origin) << "\nDeletionDate=2026-12-14T06:00:00\n";
        if (r.withFile) std::ofstream(trash + "/files/" + r.name) << "an old version";
    }

    TarvoDocument next;
    EXPECT_TRUE(next.checkOrUpdateVersion());
    for (const auto& r : records) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(fs::exists(trash + "/info/" + r.name + ".trashinfo"), !r.removed);
        EXPECT_EQ(fs::exists(trash + "/files/" + r.name), r.withFile);
    }
}

// Every file the upgrade names is on the disk before it takes its name: the
// updated document, beside the old one and then in its place, the old
// version's copy in the Trash, its record, and the record of its Trash name.
// A sync point comes only with the real fsync (platform/FileHooks.h), so a
// file written and named without the call fails here.
TEST_F(UpgradeTest, EveryFileTheUpgradeNamesIsSyncedAfterItsLastWrite) {
    makeVersion1(3);
    using Event = std::pair<std::string, std::string>;  // operation, path
    std::vector<Event> seen;
    platform::FileFaults::Install([&](const std::string& op, const std::string& path) {
        seen.emplace_back(op, path);
        return 0;
    });
    const platform::Date moment(2026, 12, 14, 10, 0, 0);
    platform::ClockSeam::SetTestNow(moment);
    answerUpgrade(true);
    EXPECT_TRUE(doc.checkOrUpdateVersion());
    platform::ClockSeam::SetTestNow(std::nullopt);
    platform::FileFaults::Install(nullptr);

    const std::string trash = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash";
    std::string copy;  // the old version's copy in the Trash, under its working name
    for (const auto& [op, path] : seen)
        if (op == "link" && path.rfind(trash + "/files/.", 0) == 0) copy = path;
    ASSERT_FALSE(copy.empty());
    const std::string document = file->Resolved()->ShellPath();
    const std::string beside = file->Resolved()->Parent()->ShellPath() + "/.Tarvo Database.tarvo.upgrading";
    const std::string copyRecord = trash + "/info/" + fs::path(copy).filename().string() + ".trashinfo";
    const std::string stampedRecord =
        trash + "/info/Tarvo Database.tarvo" + std::to_string(moment.TotalSeconds()) + ".trashinfo";
    struct Named {
        const char* what;
        std::string written;
        const char* naming;
        std::string named;
    };
    const Named named[] = {
        {"the updated document beside the old one", beside, "link", beside},
        {"the updated document in the old one's place", beside, "rename", document},
        {"the old version's copy in the Trash", copy, "link", copy},
        {"its record", copyRecord, "link", copyRecord},
        {"the record of its Trash name", stampedRecord, "link", stampedRecord},
    };
    for (const auto& n : named) {
        SCOPED_TRACE(n.what);
        const auto naming = std::find(seen.begin(), seen.end(), Event(n.naming, n.named));
        ASSERT_NE(naming, seen.end());
        auto lastWrite = naming;
        for (auto it = seen.begin(); it != naming; ++it)
            if (*it == Event("write", n.written)) lastWrite = it;
        ASSERT_NE(lastWrite, naming);  // written before it was named
        EXPECT_NE(std::find(lastWrite, naming, Event("sync", n.written)), naming);
    }
}

// A disk that reports an error at any read of the temporary copy, from
// then on (the copy is read as it is updated, when its version is read back
// after the commit, and as it is compacted): the upgrade says why, with the
// disk's cause, and the document, its folder, the temporary folder and the
// Trash are as they were.
TEST_F(UpgradeTest, ADiskErrorAtAnyReadOfTheCopyIsToldAndChangesNothing) {
    makeVersion1(2);
    const std::string copy = copyPath();
    answerUpgrade(true);
    const int reads = PartWayReadFault::CountReads(copy, [] { TarvoDocument().checkOrUpdateVersion(); });
    file->Delete();
    makeVersion1(2);
    const std::string before = fileBytes();
    ASSERT_GT(reads, 3);
    for (int allowed = 0; allowed < reads; ++allowed) {
        SCOPED_TRACE("reads of the copy before the error: " + std::to_string(allowed));
        fs::remove_all(std::string(std::getenv("XDG_DATA_HOME")) + "/Trash");
        TarvoDocument upgrading;
        answerUpgrade(true);
        {
            PartWayReadFault fault(copy, allowed);
            EXPECT_FALSE(upgrading.checkOrUpdateVersion());
        }
        EXPECT_EQ(upgrading.CheckProblem().kind, TarvoDocument::Problem::Kind::Upgrade);
        EXPECT_NE(upgrading.CheckProblem().cause.find("the disk reported an error"), std::string::npos)
            << upgrading.CheckProblem().cause;
        EXPECT_TRUE(fileBytes() == before);
        EXPECT_EQ(inFolder(), std::vector<std::string>{"Tarvo Database.tarvo"});
        EXPECT_EQ(leftInTemporary(), std::vector<std::string>{});
        EXPECT_EQ(inTrash(), std::vector<std::string>{});
    }
}
