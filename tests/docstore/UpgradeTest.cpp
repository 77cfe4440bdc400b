#include "DocFixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/Application.h"
#include "platform/Date.h"
#include "platform/MessageDialog.h"
#include "platform/SpecialFolder.h"

using platform::MessageDialog;
namespace fs = std::filesystem;

namespace {

class UpgradeTest : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        quitRequests = 0;
        TarvoDocument::SetQuitRequest([this] { ++quitRequests; });
        MessageDialog::ResetTestSeam();
        // The Trash and the temporary folder are the process's; start clean
        // also when one process runs every test.
        fs::remove_all(std::string(std::getenv("XDG_DATA_HOME")) + "/Trash");
        fs::remove_all(copyPath());
    }
    void TearDown() override {
        TarvoDocument::SetQuitRequest(nullptr);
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

    std::string copyPath() { return platform::SpecialFolder::Temporary()->Child(file->Name())->ShellPath(); }
    std::vector<std::string> trashed() {
        std::vector<std::string> names;
        const std::string files = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/files";
        if (fs::exists(files))
            for (const auto& entry : fs::directory_iterator(files)) names.push_back(entry.path().filename());
        return names;
    }

    int quitRequests = 0;
};

}  // namespace

TEST_F(UpgradeTest, MissingDocumentIsCreatedCurrentWithoutAsking) {
    EXPECT_TRUE(doc.checkOrUpdateVersion());
    EXPECT_TRUE(file->Exists());
    EXPECT_TRUE(MessageDialog::ShownDialogs().empty());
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
        EXPECT_TRUE(MessageDialog::ShownDialogs().empty()) << c.what;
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
    EXPECT_TRUE(MessageDialog::ShownDialogs().empty());
    holder.reset();
    EXPECT_TRUE(fileBytes() == before);
    platform::SQLDatabase::SetDefaultBusyTimeout(3000);
}

TEST_F(UpgradeTest, DecliningAsksTheApplicationToQuitAndChangesNothing) {
    makeVersion1(2);
    const std::string before = fileBytes();
    MessageDialog::SetNextAnswer(MessageDialog::Answer::Cancel);
    EXPECT_FALSE(doc.checkOrUpdateVersion());
    EXPECT_EQ(quitRequests, 1);
    ASSERT_EQ(MessageDialog::ShownDialogs().size(), 1u);
    const auto& shown = MessageDialog::ShownDialogs()[0];
    EXPECT_EQ(shown.message, "Tarvo database must be updated to use this version.");
    EXPECT_EQ(shown.explanation,
              "The document will be updated and will no longer work with earlier versions of Tarvo.  Are you sure "
              "you want to proceed?");
    EXPECT_EQ(shown.buttons, (std::vector<std::string>{"Update", "Quit"}));
    EXPECT_TRUE(fileBytes() == before);
    EXPECT_FALSE(fs::exists(copyPath()));
    EXPECT_TRUE(trashed().empty());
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
        platform::Date::SetTestNow(platform::Date(2026, 12, 14, 6, 0, 0));
        TarvoDocument fresh;
        MessageDialog::SetNextAnswer(MessageDialog::Answer::Action);
        EXPECT_TRUE(fresh.checkOrUpdateVersion());
        platform::Date::SetTestNow(std::nullopt);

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
        EXPECT_EQ(MessageDialog::ShownDialogs().size(), size_t(trips == 3 ? 1 : 2));
        if (trips == 3) expectTypedTextReadsBack(fresh);
    }
}

TEST_F(UpgradeTest, FailedUpgradeStepsLeaveTheDocumentAndNoCopy) {
    makeVersion1(2, /*withVehicleColumn=*/true);  // the first statement fails
    const std::string before = fileBytes();
    MessageDialog::SetNextAnswer(MessageDialog::Answer::Action);
    EXPECT_FALSE(doc.checkOrUpdateVersion());
    EXPECT_TRUE(fileBytes() == before);
    EXPECT_FALSE(fs::exists(copyPath()));
    EXPECT_TRUE(trashed().empty());
    EXPECT_EQ(quitRequests, 0);
}

TEST_F(UpgradeTest, UndeletableStaleCopyStopsBeforeCopying) {
    makeVersion1(1);
    const std::string before = fileBytes();
    fs::create_directories(copyPath() + "/inside");  // a folder that will not go
    MessageDialog::SetNextAnswer(MessageDialog::Answer::Action);
    EXPECT_FALSE(doc.checkOrUpdateVersion());
    EXPECT_TRUE(fileBytes() == before);
    EXPECT_TRUE(fs::is_empty(copyPath() + "/inside"));
    EXPECT_TRUE(trashed().empty());
}

TEST_F(UpgradeTest, SwapStepsThatFailLeaveTheOldDocumentAndNothingBeside) {
    for (const char* failing : {"upgrade:upgraded", "upgrade:placed", "upgrade:trashed"}) {
        SCOPED_TRACE(failing);
        file->Delete();
        makeVersion1(2);
        const std::string before = fileBytes();
        TarvoDocument::SetFaultHookForTesting([&](const std::string& step) { return step == failing; });
        TarvoDocument fresh;
        MessageDialog::SetNextAnswer(MessageDialog::Answer::Action);
        EXPECT_FALSE(fresh.checkOrUpdateVersion());
        ASSERT_TRUE(file->Exists());
        EXPECT_TRUE(fileBytes() == before);
        EXPECT_TRUE(trashed().empty());
        EXPECT_EQ(std::distance(fs::directory_iterator(folder->ShellPath()), fs::directory_iterator()), 1);
    }
}

TEST_F(UpgradeTest, ProcessEndedAtAnyStepOfTheSwapLeavesADocumentWithEveryTrip) {
    for (const char* step :
         {"upgrade:copied", "upgrade:upgraded", "upgrade:placed", "upgrade:trashed", "upgrade:replaced"}) {
        SCOPED_TRACE(step);
        file->Delete();
        fs::remove_all(std::string(std::getenv("XDG_DATA_HOME")) + "/Trash");
        makeVersion1(3);
        // A child process runs the upgrade and ends right after the step.
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            TarvoDocument::SetFaultHookForTesting([step](const std::string& at) {
                if (at == step) _exit(0);
                return false;
            });
            MessageDialog::SetNextAnswer(MessageDialog::Answer::Action);
            TarvoDocument upgrading;
            upgrading.checkOrUpdateVersion();
            _exit(3);  // the step never came
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

        // The next launch finds a document at the path (old or upgraded)
        // and ends with every trip in a current one.
        // (A later launch: its Trash name differs from the child's.)
        ASSERT_TRUE(file->Exists());
        platform::Date::SetTestNow(platform::Date(2026, 12, 14, 7, 0, 0));
        TarvoDocument next;
        MessageDialog::SetNextAnswer(MessageDialog::Answer::Action);
        EXPECT_TRUE(next.checkOrUpdateVersion());
        platform::Date::SetTestNow(std::nullopt);
        EXPECT_EQ(next.trips(1).size(), 3u);
        EXPECT_EQ(next.version(), 2);
        MessageDialog::ResetTestSeam();
    }
}

TEST_F(UpgradeTest, DocumentReachedThroughALinkIsUpgradedWhereTheLinkLeads) {
    const auto real = folder->Child("real");
    real->CreateAsFolder();
    const std::string target = real->ShellPath() + "/trips.tarvo";
    makeVersion1(2);
    fs::rename(file->ShellPath(), target);
    fs::create_symlink(target, file->ShellPath());

    MessageDialog::SetNextAnswer(MessageDialog::Answer::Action);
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

TEST_F(UpgradeTest, TrashEntryOfTheSameNameStopsTheSwapBeforeTheDocumentMoves) {
    makeVersion1(2);
    const std::string before = fileBytes();
    const platform::Date moment(2026, 12, 14, 6, 30, 0);
    const std::string trashFile = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/files/Tarvo Database.tarvo" +
                                  std::to_string(moment.TotalSeconds());
    fs::create_directories(fs::path(trashFile).parent_path());
    { std::ofstream(trashFile) << "another document's backup"; }
    platform::Date::SetTestNow(moment);
    MessageDialog::SetNextAnswer(MessageDialog::Answer::Action);
    EXPECT_FALSE(doc.checkOrUpdateVersion());
    platform::Date::SetTestNow(std::nullopt);

    ASSERT_TRUE(file->Exists());
    EXPECT_TRUE(fileBytes() == before);
    std::ifstream in(trashFile, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "another document's backup");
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
         [this](const std::string& copy) {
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
        TarvoDocument::SetFaultHookForTesting([&](const std::string& step) {
            if (step == "upgrade:copied") c.spoil(copyPath());
            return false;
        });
        TarvoDocument fresh;
        MessageDialog::SetNextAnswer(MessageDialog::Answer::Action);
        EXPECT_FALSE(fresh.checkOrUpdateVersion());
        EXPECT_TRUE(fileBytes() == before);
        EXPECT_FALSE(fs::exists(copyPath()));
        EXPECT_TRUE(trashed().empty());
    }
}
