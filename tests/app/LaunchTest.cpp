// The real program, started offscreen the way a user starts it, driven and
// observed through the launch seams (platform/testing/LaunchSeam.h): the binary is
// tarvo_test, the same main as build/tarvo with the seams linked in.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"

namespace fs = std::filesystem;

namespace {

class LaunchTest : public ::testing::Test {
protected:
    fs::path root;
    fs::path documents;
    fs::path document;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::path(std::getenv("TARVO_TEST_ROOT")) / "launch" / info->name();
        // A home of its own for each launch, so no test sees another's
        // document; the test process's own is given back in TearDown.
        for (const char* name : kHomeVariables) {
            const char* value = std::getenv(name);
            saved.emplace_back(name, value ? value : "");
        }
        const fs::path home = root / "home";
        documents = home / "Documents";
        fs::create_directories(documents);
        document = documents / "Tarvo Database.tarvo";
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }

    void TearDown() override {
        for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
    }

    static constexpr const char* kHomeVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                                     "XDG_DOCUMENTS_DIR"};
    std::vector<std::pair<std::string, std::string>> saved;

    struct Run {
        int exitCode = -1;
        std::vector<std::string> report;
        bool has(const std::string& line) const {
            for (const auto& l : report)
                if (l == line) return true;
            return false;
        }
        bool anyWindow() const {
            for (const auto& l : report)
                if (l.rfind("window ", 0) == 0) return true;
            return false;
        }
    };

    // Starts the test build of the program with the given seam settings and
    // waits for it.
    Run launch(const std::string& seams, const std::string& arguments = "") {
        const fs::path reportFile = root / "report.txt";
        fs::remove(reportFile);
        const std::string binary = std::string(std::getenv("TARVO_BUILD_DIR")) + "/tarvo_test";
        const std::string command = "TARVO_TEST_REPORT='" + reportFile.string() + "' " + seams +
                                    " timeout 30 '" + binary + "' " + arguments + " 2>/dev/null";
        const int status = std::system(command.c_str());
        Run run;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(reportFile);
        for (std::string line; std::getline(in, line);) run.report.push_back(line);
        return run;
    }

    std::unique_ptr<platform::SQLDatabase> database(bool create) {
        auto db = std::make_unique<platform::SQLDatabase>();
        db->SetDatabaseFile(platform::FolderItem::FromShellPath(document.string()));
        EXPECT_TRUE(create ? db->CreateDatabaseFile() : db->Connect());
        return db;
    }

    std::string setting(const std::string& key) {
        auto db = database(false);
        auto rs = db->SQLSelect("SELECT value FROM settings WHERE key = ?", {key});
        if (!rs || rs->AtEOF()) return "<none>";
        return rs->IdxField(1)->StringValue();
    }

    void makeVersion(int version) {
        auto db = database(true);
        db->SQLExecute("CREATE TABLE trip ( id integer primary key autoincrement, date date, from_loc "
                       "string, to_loc string, odo_end integer, odo_start integer, label string, memo "
                       "string, purpose string )");
        db->SQLExecute("CREATE TABLE location ( id integer primary key autoincrement, name string, "
                       "street string, street2 string, city string, state string, zip string )");
        db->SQLExecute("CREATE TABLE settings ( key string, value string )");
        db->SQLExecute("INSERT INTO settings ( key, value ) VALUES ( 'version', ? )",
                       {std::to_string(version)});
        db->Commit();
        ASSERT_FALSE(db->Error()) << db->ErrorMessage();
    }

    std::string bytes() {
        std::ifstream in(document, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

const char* kFailure =
    "alert The document version could not be properly updated.  The application cannot continue.";

}  // namespace

TEST_F(LaunchTest, FirstLaunchCreatesTheDocumentAndCtrlWQuitsStoringTheSettings) {
    const Run run = launch("TARVO_TEST_KEYS=Ctrl+W");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.has("window Tarvo"));
    EXPECT_EQ(run.report.size(), 2u);  // the window and the exit, nothing else shown
    EXPECT_EQ(setting("version"), "2");
    EXPECT_EQ(setting("lastfilter"), "This Year");
    EXPECT_EQ(setting("totalmode"), "1");
}

TEST_F(LaunchTest, VersionOneAsksBeforeAnyWindowAndQuitExitsCleanly) {
    makeVersion(1);
    const std::string before = bytes();
    // Should a window open after all, the run still ends.
    const Run run = launch("TARVO_TEST_ANSWERS=Cancel TARVO_QUIT_AFTER_LAUNCH=1");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_GE(run.report.size(), 1u);
    EXPECT_EQ(run.report[0].rfind("dialog ", 0), 0u);
    EXPECT_FALSE(run.anyWindow());
    EXPECT_FALSE(run.has(kFailure));  // Quit quits without the failure message
    EXPECT_EQ(bytes(), before);
}

TEST_F(LaunchTest, VersionOneUpdatedOpensTheMainWindow) {
    makeVersion(1);
    const Run run = launch("TARVO_TEST_ANSWERS=Action TARVO_QUIT_AFTER_LAUNCH=1");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.has("window Tarvo"));
    EXPECT_EQ(setting("version"), "2");
}

TEST_F(LaunchTest, UnusableDocumentFailsWithTheMessageAndIsLeftUntouched) {
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const std::vector<Case> cases = {
        {"later version", [this] { makeVersion(3); }},
    };
    for (const auto& c : cases) {
        fs::remove(document);
        c.make();
        const std::string before = bytes();
        const Run run = launch("TARVO_QUIT_AFTER_LAUNCH=1");
        EXPECT_NE(run.exitCode, 0) << c.what;
        EXPECT_TRUE(run.has(kFailure)) << c.what;
        EXPECT_FALSE(run.anyWindow()) << c.what;
        EXPECT_EQ(bytes(), before) << c.what;
    }
}

TEST_F(LaunchTest, AFileOnTheCommandLineIsRefusedButTheAppStillOpens) {
    const Run run = launch("TARVO_QUIT_AFTER_LAUNCH=1", "'" + (root / "other.tarvo").string() + "'");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.has("window Tarvo"));
    EXPECT_TRUE(run.has("alert Cannot open this way yet!"));
    EXPECT_EQ(setting("version"), "2");
}

namespace {
// The one alert of a run that starts with `prefix`, or "" (and a failure)
// when there is none or more than one.
std::string onlyAlert(const std::vector<std::string>& report) {
    std::string found;
    int alerts = 0;
    for (const auto& line : report)
        if (line.rfind("alert ", 0) == 0) {
            ++alerts;
            found = line;
        }
    EXPECT_EQ(alerts, 1);
    return found;
}
}  // namespace

TEST_F(LaunchTest, DamagedDocumentIsToldByNameAndLeftByteIdentical) {
    // One page of the trip table overwritten: the window opens, the user is
    // told once, and nothing is written (not even the settings at quit).
    launch("TARVO_QUIT_AFTER_LAUNCH=1");
    {
        auto db = database(false);
        for (int i = 0; i < 3; ++i) db->SQLExecute("INSERT INTO trip ( label, vehicle_id ) VALUES ( 'x', 1 )");
        db->Commit();
    }
    auto number = [this](const std::string& sql) {
        auto db = database(false);
        return db->SQLSelect(sql)->IdxField(1)->Int64Value();
    };
    const int64_t page = number("SELECT rootpage FROM sqlite_master WHERE name = 'trip'");
    const int64_t size = number("PRAGMA page_size");
    std::string damaged = bytes();
    std::fill(damaged.begin() + (page - 1) * size, damaged.begin() + page * size, '\xAB');
    std::ofstream(document, std::ios::binary | std::ios::trunc) << damaged;

    const std::string expected = "alert The document \u201C" + document.string() +
                                 "\u201D is damaged, so Tarvo cannot read all of it. Nothing will be written into "
                                 "it; restore it from a backup.";
    Run run = launch("TARVO_TEST_KEYS=Ctrl+W");
    EXPECT_EQ(onlyAlert(run.report), expected);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(bytes() == damaged);

    // A file that is no database at all: told the same way, and no window.
    std::ofstream(document, std::ios::binary | std::ios::trunc) << "These are not the trips you are looking for.\n";
    const std::string junk = bytes();
    run = launch("TARVO_QUIT_AFTER_LAUNCH=1");
    EXPECT_EQ(onlyAlert(run.report), expected);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_FALSE(run.anyWindow());
    EXPECT_EQ(bytes(), junk);
}

TEST_F(LaunchTest, DocumentLockedByAnotherProgramIsCalledBusy) {
    launch("TARVO_QUIT_AFTER_LAUNCH=1");
    const std::string before = bytes();
    auto holder = database(false);
    holder->SQLExecute("BEGIN EXCLUSIVE");
    ASSERT_FALSE(holder->Error());
    const Run run = launch("TARVO_QUIT_AFTER_LAUNCH=1");
    holder.reset();
    EXPECT_EQ(onlyAlert(run.report), "alert The document \u201C" + document.string() +
                                         "\u201D is busy: another program is using it. Quit that program and "
                                         "open Tarvo again.");
    EXPECT_FALSE(run.has(kFailure));
    EXPECT_NE(run.exitCode, 0);
    EXPECT_FALSE(run.anyWindow());
    EXPECT_EQ(bytes(), before);
}

TEST_F(LaunchTest, DocumentsWithStringColumnsOpenWithTextColumns) {
    makeVersion(2);
    {
        auto db = database(false);
        db->SQLExecute("INSERT INTO location ( name, zip ) VALUES ( 'home', '02134' )");
        db->SQLExecute("CREATE TABLE vehicle ( id integer primary key autoincrement, name string, auto_make "
                       "string, auto_model string )");
        db->SQLExecute("INSERT INTO vehicle ( name ) VALUES ( 'Default' )");
        db->Commit();
    }
    const Run run = launch("TARVO_QUIT_AFTER_LAUNCH=1");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.has("window Tarvo"));
    auto db = database(false);
    auto rs = db->SQLSelect("SELECT count(*) FROM sqlite_master AS m, pragma_table_info(m.name) AS p "
                            "WHERE m.type = 'table' AND lower(p.type) = 'string'");
    EXPECT_EQ(rs->IdxField(1)->IntegerValue(), 0);
    db->SQLExecute("UPDATE location SET zip = '02134'");
    db->Commit();
    rs = db->SQLSelect("SELECT zip FROM location");
    EXPECT_EQ(rs->IdxField(1)->StringValue(), "02134");
    EXPECT_EQ(setting("version"), "2");
}
