// The real program, started offscreen the way a user starts it, driven and
// observed through the launch seams (platform/testing/LaunchSeam.h): the binary is
// tarvo_test, the same main as build/tarvo with the seams linked in.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/App.h"
#include "docstore/TarvoDocument.h"
#include "platform/Application.h"
#include "platform/FolderItem.h"
#include "platform/MessageDialog.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/Window.h"
#include "platform/testing/MessageDialogSeam.h"
#include "platform/testing/MsgBoxSeam.h"
#include "support/ForeignLog.h"
#include "support/HotJournal.h"
#include "support/TestProgramRun.h"

namespace fs = std::filesystem;

namespace {

// The application as Startup makes it, in this process, its document in
// `folder`; on the way out its windows closed, its quit undone and the
// application and the folder let go of.
struct StartedInTheTestsFolder {
    explicit StartedInTheTestsFolder(const fs::path& folder) {
        Startup();
        TarvoDocument::SetDocumentsFolderProvider(
            [path = folder.string()] { return platform::FolderItem::FromShellPath(path); });
    }
    ~StartedInTheTestsFolder() {
        using platform::Application;
        while (Application::WindowCount() > 0) Application::Window(0)->Close();
        Application::ResetQuit();
        Application::Register(nullptr);
        TarvoDocument::SetDocumentsFolderProvider(nullptr);
    }
};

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

    struct Run : testsupport::ProgramRun {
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
        return {testsupport::RunTestProgram(root, seams, "", "", false, arguments)};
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

    std::string bytes() { return bytesOf(document); }
    // Overwrites the root page of the document's trip table and gives the
    // damaged file's bytes.
    std::string damageTripTable() {
        int64_t page = 0, size = 0;
        {
            auto db = database(false);
            page = db->SQLSelect("SELECT rootpage FROM sqlite_master WHERE name = 'trip'")->IdxField(1)->Int64Value();
            size = db->SQLSelect("PRAGMA page_size")->IdxField(1)->Int64Value();
        }
        std::string damaged = bytes();
        EXPECT_LE(page * size, int64_t(damaged.size()));
        std::fill(damaged.begin() + (page - 1) * size, damaged.begin() + page * size, '\xAB');
        std::ofstream(document, std::ios::binary | std::ios::trunc) << damaged;
        return damaged;
    }
    static std::string bytesOf(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // A document of the given version with enough trips (about 200 KB) that
    // a disk with little more room than the document fills while it is
    // upgraded or rebuilt.
    void makeLargeVersion(int version) {
        makeVersion(version);
        auto db = database(false);
        for (int i = 0; i < 300; ++i)
            db->SQLExecute("INSERT INTO trip ( date, label, memo, odo_start, odo_end ) VALUES "
                           "( '2020-01-01 00:00:00', '02134', ?, 0, 1 )",
                           {std::string(600, char('a' + i % 26))});
        db->Commit();
        ASSERT_FALSE(db->Error()) << db->ErrorMessage();
    }

    static bool namespaces() { return testsupport::MountNamespaces(); }

    // Runs the test build as launch does, inside a user and mount namespace
    // of its own: `setup` (shell commands) runs first and `after` once the
    // program has ended.
    Run launchIn(const std::string& setup, const std::string& after, const std::string& seams) {
        return {testsupport::RunTestProgram(root, seams, setup, after, true)};
    }
};

// The version message, with the document's path and what it holds between
// its two sentences.
const std::string kFailure = "alert The document version could not be properly updated.  ";
bool toldFailure(const std::vector<std::string>& report) {
    for (const auto& line : report)
        if (line.rfind(kFailure, 0) == 0) return true;
    return false;
}

using testsupport::AlertsOf;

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
    EXPECT_FALSE(toldFailure(run.report));  // Quit quits without the failure message
    EXPECT_EQ(bytes(), before);
}

TEST_F(LaunchTest, VersionOneUpdatedOpensTheMainWindow) {
    makeVersion(1);
    const Run run = launch("TARVO_TEST_ANSWERS=Action TARVO_QUIT_AFTER_LAUNCH=1");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.has("window Tarvo"));
    EXPECT_EQ(setting("version"), "2");
}

// The upgrade question is the application's, asked here in this process
// (the runs above see only its message): its texts and buttons; "Quit"
// quits with exit code 0, opening nothing and leaving the document as it
// was; "Update" updates it and opens the main window.
TEST_F(LaunchTest, TheApplicationAsksBeforeTheUpdateAndActsOnTheAnswer) {
    using platform::Application;
    using platform::MessageDialog;
    using platform::MessageDialogSeam;
    const StartedInTheTestsFolder started(documents);
    makeVersion(1);
    const std::string before = bytes();

    MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Cancel);
    App()->RaiseNewDocument();
    ASSERT_EQ(MessageDialogSeam::ShownDialogs().size(), 1u);
    const auto shown = MessageDialogSeam::ShownDialogs()[0];
    EXPECT_EQ(shown.message, "Tarvo database must be updated to use this version.");
    EXPECT_EQ(shown.explanation,
              "The document will be updated and will no longer work with earlier versions of Tarvo.  Are you sure "
              "you want to proceed?");
    EXPECT_EQ(shown.buttons, (std::vector<std::string>{"Update", "Quit"}));
    EXPECT_EQ(shown.defaultButton, "Update");
    EXPECT_EQ(shown.cancelButton, "Quit");
    EXPECT_TRUE(Application::QuitRequested());
    EXPECT_EQ(Application::ExitCode(), 0);
    EXPECT_EQ(Application::WindowCount(), 0);
    EXPECT_TRUE(platform::MsgBoxSeam::Texts().empty());
    EXPECT_EQ(bytes(), before);

    Application::ResetQuit();
    MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Action);
    App()->RaiseNewDocument();
    EXPECT_EQ(MessageDialogSeam::ShownDialogs().size(), 2u);
    EXPECT_FALSE(Application::QuitRequested());
    EXPECT_EQ(Application::WindowCount(), 1);
    EXPECT_TRUE(platform::MsgBoxSeam::Texts().empty());
    EXPECT_EQ(setting("version"), "2");
}

// The upgrade question shown for real, answered from the keyboard or its
// window: Return takes the default button, Update; Escape and closing the
// dialog take Quit, which leaves the document as it was.
TEST_F(LaunchTest, TheUpdateQuestionTakesReturnAsUpdateAndEscapeOrClosingAsQuit) {
    using platform::Application;
    using Gesture = platform::MessageDialogSeam::Gesture;
    const StartedInTheTestsFolder started(documents);
    const struct {
        const char* what;
        Gesture gesture;
        bool updated;
    } cases[] = {
        {"Escape", Gesture::Escape, false},
        {"the close box", Gesture::CloseBox, false},
        {"Return", Gesture::Return, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(document);
        makeVersion(1);
        const std::string before = bytes();
        Application::ResetQuit();
        platform::MessageDialogSeam::SetNextGesture(c.gesture);
        App()->RaiseNewDocument();
        ASSERT_FALSE(platform::MessageDialogSeam::ShownDialogs().empty());
        EXPECT_EQ(platform::MessageDialogSeam::ShownDialogs().back().message,
                  "Tarvo database must be updated to use this version.");
        EXPECT_TRUE(platform::MsgBoxSeam::Texts().empty());
        EXPECT_EQ(Application::QuitRequested(), !c.updated);
        EXPECT_EQ(Application::WindowCount(), c.updated ? 1 : 0);
        if (c.updated) {
            EXPECT_EQ(setting("version"), "2");
        } else {
            EXPECT_EQ(Application::ExitCode(), 0);
            EXPECT_TRUE(bytes() == before) << "the document was changed";
        }
    }
}

// A document whose version this program cannot use gets the version
// message, which names the document and says what it holds.
TEST_F(LaunchTest, UnusableDocumentFailsWithTheMessageAndIsLeftUntouched) {
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string holds;
    };
    const auto setVersion = [this](const std::string& value) {
        auto db = database(false);
        db->SQLExecute("UPDATE settings SET value = ? WHERE key = 'version'", {value});
        db->Commit();
    };
    const std::vector<Case> cases = {
        {"later version", [this] { makeVersion(3); },
         "is at version 3 of the format, a later one than this version of Tarvo can read"},
        {"no version",
         [this] {
             makeVersion(2);
             auto db = database(false);
             db->SQLExecute("DELETE FROM settings");
             db->Commit();
         },
         "holds no version of its format (its settings have no \u201Cversion\u201D)"},
        {"no settings",
         [this] {
             makeVersion(2);
             auto db = database(false);
             db->SQLExecute("DROP TABLE settings");
             db->Commit();
         },
         "holds no settings, where the version of its format is kept"},
        {"a version that is no number",
         [&] {
             makeVersion(2);
             setVersion("two");
         },
         "is marked as version \u201Ctwo\u201D, which is no version of the format"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(document);
        c.make();
        const std::string before = bytes();
        const Run run = launch("TARVO_QUIT_AFTER_LAUNCH=1");
        EXPECT_NE(run.exitCode, 0);
        EXPECT_EQ(AlertsOf(run.report),
                  std::vector<std::string>{"The document version could not be properly updated.  The document \u201C" +
                                           document.string() + "\u201D " + c.holds +
                                           ".  The application cannot continue."});
        EXPECT_FALSE(run.anyWindow());
        EXPECT_EQ(bytes(), before);
    }
}

// A document marked version 1 whose tables are not those of version 1 gets
// the version message, with the document's path and what it holds.
TEST_F(LaunchTest, AVersionOneDocumentWithAVehicleTableIsToldWhyItCannotBeUpdated) {
    makeVersion(1);
    {
        auto db = database(false);
        db->SQLExecute("CREATE TABLE vehicle ( plate text )");
        db->Commit();
        ASSERT_FALSE(db->Error()) << db->ErrorMessage();
    }
    const std::string before = bytes();
    const Run run = launch("TARVO_TEST_ANSWERS=Action TARVO_QUIT_AFTER_LAUNCH=1");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.has("alert The document version could not be properly updated.  The document \u201C" +
                        document.string() +
                        "\u201D is marked as version 1, yet it already holds a table named \u201Cvehicle\u201D, "
                        "which the update makes.  The application cannot continue."))
        << ::testing::PrintToString(run.report);
    EXPECT_FALSE(run.anyWindow());
    EXPECT_EQ(bytes(), before);
}

namespace {
// Another program that turned the document to the write-ahead log and ran
// `sql`: ended without closing, the change stays in the log (as a crash
// leaves it); closed, the log is merged and removed and the file stays in
// the log's mode. SQLite's index beside it is removed (as a copy of the two
// files lacks it), so that a run that makes one shows. False when that could
// not be done.
bool leaveInALog(const fs::path& document, const std::string& sql, bool close = false) {
    if (!testsupport::LeaveInALog(document, sql, close)) return false;
    fs::remove(document.string() + "-shm");
    return close != fs::exists(document.string() + "-wal");
}
}  // namespace

// A write-ahead log beside the document that the document's header does not
// call for (another database's) is never applied: the launch names both
// files, ends, and leaves both as they were, whatever the document's
// version. A log that the header calls for is the document's own: what
// another program committed into it is the document's.
TEST_F(LaunchTest, ALogFileThatIsNotTheDocumentsIsNeverAppliedAndItsOwnIs) {
    const fs::path log = document.string() + "-wal";
    for (const int version : {2, 1}) {
        SCOPED_TRACE(version);
        fs::remove(document);
        if (version == 2)
            launch("TARVO_QUIT_AFTER_LAUNCH=1");
        else
            makeVersion(1);
        const std::string before = bytes();
        const std::string logged = testsupport::PutForeignLog(root, log);
        ASSERT_FALSE(logged.empty());
        const Run run = launch("TARVO_TEST_ANSWERS=Action TARVO_QUIT_AFTER_LAUNCH=1");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_FALSE(run.anyWindow());
        EXPECT_EQ(AlertsOf(run.report),
                  std::vector<std::string>{
                      "The document \u201C" + document.string() +
                      "\u201D cannot be opened: a log file that does not belong to it lies beside it, \u201C" +
                      log.string() +
                      "\u201D: its own header says it keeps no such log, so another database left that file there. "
                      "Nothing of the log is applied and neither file is changed; move the log file out of the "
                      "folder to use the document."});
        EXPECT_TRUE(bytes() == before);
        EXPECT_TRUE(bytesOf(log) == logged);
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(documents)) left.push_back(entry.path().filename());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"Tarvo Database.tarvo", "Tarvo Database.tarvo-wal"}));
        fs::remove(log);
    }

    // The document kept in a log by another program that ended with a
    // committed trip in it: the trip is the document's, and once the
    // program has ended it is in the one file, the log merged and removed.
    fs::remove(document);
    launch("TARVO_QUIT_AFTER_LAUNCH=1");
    ASSERT_TRUE(leaveInALog(
        document, "INSERT INTO trip ( date, label, vehicle_id ) VALUES ( '2026-01-02 00:00:00', 'logged', 1 )"));
    const Run run = launch("TARVO_QUIT_AFTER_LAUNCH=1");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.has("window Tarvo"));
    EXPECT_TRUE(AlertsOf(run.report).empty());
    EXPECT_FALSE(fs::exists(log));
    EXPECT_FALSE(fs::exists(document.string() + "-shm"));
    auto db = database(false);
    auto rs = db->SQLSelect("SELECT label FROM trip");
    ASSERT_TRUE(rs && !rs->AtEOF());
    EXPECT_EQ(rs->IdxField(1)->StringValue(), "logged");
}


// A document the program refuses (damaged, not a database, a log that is
// not its own, a version it cannot use, an update declined) keeps its file
// and its write-ahead log byte for byte through the whole run and its close,
// and gets no index or log beside it that was not there. The log of one it
// accepts is applied and merged (ALogFileThatIsNotTheDocumentsIsNeverAppliedAndItsOwnIs).
TEST_F(LaunchTest, ARefusedDocumentKeepsItsFileAndItsLogByteForByte) {
    const fs::path log = document.string() + "-wal";
    const std::string named = "The document \u201C" + document.string() + "\u201D ";
    const std::string notItsOwn = ", so the log file beside it, \u201C" + log.string() +
                                  "\u201D, cannot be its own. Nothing of the log is applied and neither file is "
                                  "changed.";
    const std::string version = "The document version could not be properly updated.  " + named;
    const std::string readWithLog = ", as SQLite reads it together with the log file beside it, \u201C" +
                                    log.string() +
                                    "\u201D, which may be another database's. Neither file is changed.  The "
                                    "application cannot continue.";
    const std::string logged = "INSERT INTO location ( name ) VALUES ( 'logged' )";
    const auto current = [&] {
        launch("TARVO_QUIT_AFTER_LAUNCH=1");
        auto db = database(false);
        db->SQLExecute("INSERT INTO trip ( label, vehicle_id, date ) VALUES ( 'x', 1, '2026-01-01 00:00:00' )");
        db->Commit();
        ASSERT_FALSE(db->Error()) << db->ErrorMessage();
    };
    const auto overwrite = [&](const std::string& bytes) {
        std::fstream file(document, std::ios::binary | std::ios::in | std::ios::out);
        file.write(bytes.data(), std::streamsize(bytes.size()));
    };
    // A document kept in a log, with another database's log of pages of
    // `size` bytes beside it, and what it is told.
    const auto foreignPages = [&](int size) {
        return [&, size] {
            current();
            ASSERT_TRUE(leaveInALog(document, "", true));
            ASSERT_FALSE(testsupport::PutForeignLog(root, log, size).empty());
        };
    };
    const auto foreignPagesAlert = [&](int size) {
        return named + "cannot be opened: a log file that does not belong to it lies beside it, \u201C" +
               log.string() + "\u201D: it holds pages of " + std::to_string(size) +
               " bytes where the document's are 4096 bytes, so another database left that file there. Nothing of "
               "the log is applied and neither file is changed; move the log file out of the folder to use the "
               "document.";
    };
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string seams;
        int exitCode;
        bool window;
        std::vector<std::string> alerts;
    };
    const std::vector<Case> cases = {
        {"damaged in a page its log does not hold",
         [&] {
             current();
             damageTripTable();
             ASSERT_TRUE(leaveInALog(document, logged));
         },
         "TARVO_TEST_KEYS=Ctrl+W", 0, true,
         {named + "is damaged, so Tarvo cannot read all of it. Nothing will be written into it; restore it from a "
                  "backup."}},
        {"its first 16 bytes damaged",
         [&] {
             current();
             ASSERT_TRUE(leaveInALog(document, logged));
             overwrite("Not a database!!");
         },
         "TARVO_QUIT_AFTER_LAUNCH=1", 1, false,
         {named + "cannot be opened: the file is not a database at all" + notItsOwn}},
        {"shorter than a header",
         [&] {
             current();
             ASSERT_TRUE(leaveInALog(document, logged));
             fs::resize_file(document, 60);
         },
         "TARVO_QUIT_AFTER_LAUNCH=1", 1, false,
         {named + "cannot be opened: the file is too short to be a database (60 bytes)" + notItsOwn}},
        {"another database's log beside a document kept in a log",
         [&] {
             current();
             ASSERT_TRUE(leaveInALog(document, "", true));
             ASSERT_FALSE(testsupport::PutForeignLog(root, log).empty());
         },
         "TARVO_QUIT_AFTER_LAUNCH=1", 1, false,
         {version + "holds no settings, where the version of its format is kept" + readWithLog}},
        // SQLite would take it for an empty log and remove it.
        {"a file that is not a log at the log's name of a document kept in a log",
         [&] {
             current();
             ASSERT_TRUE(leaveInALog(document, "", true));
             std::ofstream(log, std::ios::binary) << "Notes for the trip to the coast, kept here.\n";
         },
         "TARVO_QUIT_AFTER_LAUNCH=1", 1, false,
         {named + "cannot be opened: a file that is not a log lies beside it at the log's name, \u201C" +
          log.string() +
          "\u201D: it does not begin as a log that SQLite writes, and SQLite would take it for an empty log and "
          "remove it. Nothing of the log is applied and neither file is changed; move that file out of the folder "
          "to use the document."}},
        {"another database's log whose pages are smaller", foreignPages(1024), "TARVO_QUIT_AFTER_LAUNCH=1", 1,
         false, {foreignPagesAlert(1024)}},
        {"another database's log whose pages are larger", foreignPages(8192), "TARVO_QUIT_AFTER_LAUNCH=1", 1, false,
         {foreignPagesAlert(8192)}},
        {"a version this program cannot use",
         [&] {
             makeVersion(3);
             ASSERT_TRUE(leaveInALog(document, logged));
         },
         "TARVO_QUIT_AFTER_LAUNCH=1", 1, false,
         {version + "is at version 3 of the format, a later one than this version of Tarvo can read" + readWithLog}},
        // A log of its header alone holds no page: nothing in it to name.
        {"a version this program cannot use, with a log of a header alone",
         [&] {
             makeVersion(3);
             ASSERT_TRUE(leaveInALog(document, logged));
             fs::resize_file(log, 32);
         },
         "TARVO_QUIT_AFTER_LAUNCH=1", 1, false,
         {version + "is at version 3 of the format, a later one than this version of Tarvo can read.  The "
                    "application cannot continue."}},
        {"an update declined",
         [&] {
             makeVersion(1);
             ASSERT_TRUE(leaveInALog(document, logged));
         },
         "TARVO_TEST_ANSWERS=Cancel TARVO_QUIT_AFTER_LAUNCH=1", 0, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(documents);
        fs::create_directories(documents);
        c.make();
        if (::testing::Test::HasFatalFailure()) return;
        const std::string before = bytes();
        const std::string logBefore = bytesOf(log);
        ASSERT_FALSE(logBefore.empty());
        const Run run = launch(c.seams);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.anyWindow(), c.window);
        EXPECT_EQ(AlertsOf(run.report), c.alerts);
        EXPECT_TRUE(bytes() == before) << "the document was changed";
        EXPECT_TRUE(bytesOf(log) == logBefore) << "its log was changed";
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(documents)) left.push_back(entry.path().filename());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"Tarvo Database.tarvo", "Tarvo Database.tarvo-wal"}));
    }
}

// A hot journal beside the document (one a crash in a commit left) that
// cannot be the document's own is never played back into it: beside a file
// that is not a database, another database's of pages of the same size, and
// one of a later state beside a backup restored after the crash. The launch
// names both files, says what to do, ends, and leaves both byte for byte. The
// document's own journal after a crash is played back: the document opens
// with exactly its committed trips.
TEST_F(LaunchTest, AJournalThatCannotBeTheDocumentsIsNeverPlayedBackIntoIt) {
    const fs::path journal = document.string() + "-journal";
    const std::string named = "The document \u201C" + document.string() + "\u201D cannot be opened: ";
    const auto notItsOwn = [&](const std::string& what) {
        return named + what + ", so the journal file beside it, \u201C" + journal.string() +
               "\u201D, cannot be its own. Nothing of the journal is played back and neither file is changed.";
    };
    const std::string anotherState =
        named + "a journal file that does not belong to it lies beside it, \u201C" + journal.string() +
        "\u201D: it would undo a change made to another state of the file than the one there now (a journal left "
        "by a crash before the document was restored from a backup, or another database's), and playing it back "
        "would damage the document. Nothing of the journal is played back and neither file is changed; move the "
        "journal file out of the folder to use the document.";
    const auto addTrip = [&](const std::string& label) {
        return "INSERT INTO trip ( date, label, vehicle_id ) VALUES ( '2026-01-02 00:00:00', '" + label + "', 1 )";
    };
    const auto current = [&] {
        launch("TARVO_QUIT_AFTER_LAUNCH=1");
        auto db = database(false);
        db->SQLExecute(addTrip("saved"));
        db->Commit();
        ASSERT_FALSE(db->Error()) << db->ErrorMessage();
    };
    const auto foreignJournal = [&] {
        const std::string bytes = testsupport::ForeignHotJournal(root.string(), 4096, 12);
        ASSERT_FALSE(bytes.empty());
        std::ofstream(journal, std::ios::binary | std::ios::trunc) << bytes;
    };
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string alert;
    };
    const std::vector<Case> cases = {
        {"a text file",
         [&] {
             std::ofstream(document) << std::string(24000, 't');
             foreignJournal();
         },
         notItsOwn("the file is not a database at all")},
        {"a file shorter than a header",
         [&] {
             std::ofstream(document) << std::string(60, 't');
             foreignJournal();
         },
         notItsOwn("the file is too short to be a database (60 bytes)")},
        {"another database's journal of pages of the same size",
         [&] {
             current();
             foreignJournal();
         },
         anotherState},
        {"a backup restored after a crash, with the journal of a later state",
         [&] {
             current();
             const std::string backup = bytes();
             {
                 auto db = database(false);
                 db->SQLExecute(addTrip("later"));
                 db->Commit();
             }
             ASSERT_TRUE(testsupport::CrashAtCommit(document, addTrip("cut")));
             std::ofstream(document, std::ios::binary | std::ios::trunc) << backup;
         },
         anotherState},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(documents);
        fs::create_directories(documents);
        c.make();
        if (HasFatalFailure()) return;
        const std::string before = bytes();
        const std::string journalBefore = bytesOf(journal);
        ASSERT_FALSE(journalBefore.empty());
        const Run run = launch("TARVO_QUIT_AFTER_LAUNCH=1");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_FALSE(run.anyWindow());
        EXPECT_EQ(AlertsOf(run.report), std::vector<std::string>{c.alert});
        EXPECT_TRUE(bytes() == before) << "the document was changed";
        EXPECT_TRUE(bytesOf(journal) == journalBefore) << "its journal was changed";
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(documents)) left.push_back(entry.path().filename());
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, (std::vector<std::string>{"Tarvo Database.tarvo", "Tarvo Database.tarvo-journal"}));
    }

    // Its own journal, left by a crash in a commit: played back, the cut
    // trip undone.
    fs::remove_all(documents);
    fs::create_directories(documents);
    current();
    ASSERT_TRUE(testsupport::CrashAtCommit(document, addTrip("cut")));
    ASSERT_TRUE(fs::exists(journal));
    const Run run = launch("TARVO_QUIT_AFTER_LAUNCH=1");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.has("window Tarvo"));
    EXPECT_TRUE(AlertsOf(run.report).empty());
    EXPECT_FALSE(fs::exists(journal));
    auto db = database(false);
    auto rs = db->SQLSelect("SELECT group_concat(label) FROM trip");
    ASSERT_TRUE(rs && !rs->AtEOF());
    EXPECT_EQ(rs->IdxField(1)->StringValue(), "saved");
}

// A journal or log of an earlier document at the document's names (the
// document moved away to start anew, its journal left by a crash) is never
// read into a new document: none is made, and the launch names the file and
// says it can be moved away. The file stays as it was.
TEST_F(LaunchTest, NoNewDocumentIsMadeOverAJournalOrLogOfAnEarlierDocument) {
    const fs::path journal = document.string() + "-journal";
    const fs::path log = document.string() + "-wal";
    const fs::path away = root / "moved away.tarvo";
    const std::string named = "The document \u201C" + document.string() + "\u201D cannot be created: ";
    const auto earlier = [&](const std::string& what, const fs::path& file) {
        return named + "a " + what + " file that belongs to an earlier document lies where the new document's "
               "would be, \u201C" + file.string() + "\u201D, and SQLite would read it into the new document. "
               "Nothing is made; move that file out of the folder to start a new document.";
    };
    const std::string trip = "INSERT INTO trip ( date, label, vehicle_id ) VALUES ( '2026-01-02 00:00:00', 'x', 1 )";
    struct Case {
        const char* what;
        std::function<void()> make;
        fs::path left;
        std::string alert;
    };
    const std::vector<Case> cases = {
        {"its hot journal, left by a crash",
         [&] {
             launch("TARVO_QUIT_AFTER_LAUNCH=1");
             ASSERT_TRUE(testsupport::CrashAtCommit(document, trip));
         },
         journal, earlier("journal", journal)},
        {"its log",
         [&] {
             launch("TARVO_QUIT_AFTER_LAUNCH=1");
             ASSERT_TRUE(leaveInALog(document, trip));
         },
         log, earlier("log", log)},
        {"a folder where its journal would be", [&] { fs::create_directory(journal); }, journal,
         named + "\u201C" + journal.string() + "\u201D, where SQLite keeps the document's journal file, is a folder, "
                 "not a journal file. Nothing is made; move or rename it to start a new document."},
        {"a symbolic link to nothing where its log would be", [&] { fs::create_symlink("nowhere", log); }, log,
         named + "\u201C" + log.string() + "\u201D, where SQLite keeps the document's log file, is a symbolic "
                 "link, not a log file. Nothing is made; move or rename it to start a new document."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(documents);
        fs::create_directories(documents);
        c.make();
        if (HasFatalFailure()) return;
        if (fs::exists(document)) fs::rename(document, away);
        const std::string before = bytesOf(c.left);
        const Run run = launch("TARVO_QUIT_AFTER_LAUNCH=1");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_FALSE(run.anyWindow());
        EXPECT_EQ(AlertsOf(run.report), std::vector<std::string>{c.alert});
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(documents)) left.push_back(entry.path().filename());
        EXPECT_EQ(left, std::vector<std::string>{c.left.filename()});
        EXPECT_TRUE(bytesOf(c.left) == before);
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
    const std::string damaged = damageTripTable();

    const std::string expected = "alert The document \u201C" + document.string() +
                                 "\u201D is damaged, so Tarvo cannot read all of it. Nothing will be written into "
                                 "it; restore it from a backup.";
    Run run = launch("TARVO_TEST_KEYS=Ctrl+W");
    EXPECT_EQ(onlyAlert(run.report), expected);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(bytes() == damaged);

    // A file that is no database at all is not called damaged: it is told
    // for what it is, and no window opens.
    std::ofstream(document, std::ios::binary | std::ios::trunc) << "These are not the trips you are looking for.\n";
    const std::string junk = bytes();
    run = launch("TARVO_QUIT_AFTER_LAUNCH=1");
    EXPECT_EQ(onlyAlert(run.report), "alert The document \u201C" + document.string() +
                                         "\u201D cannot be opened: the file is not a database at all.");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_FALSE(run.anyWindow());
    EXPECT_EQ(bytes(), junk);
}

// A document of the earlier program's schema (`string` columns) whose trip
// table is damaged: the rebuild of its columns meets the damage, the user is
// told once, and the launch ends there: no main window, nothing written.
TEST_F(LaunchTest, ADamagedDocumentWithStringColumnsEndsTheLaunchAfterTheDamageAlert) {
    makeVersion(2);
    {
        auto db = database(false);
        db->SQLExecute("CREATE TABLE vehicle ( id integer primary key autoincrement, name string, auto_make "
                       "string, auto_model string )");
        db->SQLExecute("INSERT INTO vehicle ( name ) VALUES ( 'Default' )");
        for (int i = 0; i < 3; ++i)
            db->SQLExecute("INSERT INTO trip ( date, label, odo_start, odo_end ) VALUES ( '2020-01-01 00:00:00', "
                           "'02134', 0, 1 )");
        db->Commit();
        ASSERT_FALSE(db->Error()) << db->ErrorMessage();
    }
    const std::string damaged = damageTripTable();

    const Run run = launch("TARVO_QUIT_AFTER_LAUNCH=1");
    EXPECT_EQ(onlyAlert(run.report), "alert The document \u201C" + document.string() +
                                         "\u201D is damaged, so Tarvo cannot read all of it. Nothing will be written "
                                         "into it; restore it from a backup.");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_FALSE(run.anyWindow());
    EXPECT_TRUE(bytes() == damaged);
}

// A document whose trip table is found damaged at launch, before any
// vehicle was ever chosen in it: the launch would store its first choice
// of a vehicle, and the close the filter and the total. Nothing at all is
// written: the file stays byte for byte as it was.
TEST_F(LaunchTest, ADamagedDocumentFoundAtLaunchIsNeverWritten) {
    {
        auto db = database(true);
        for (const char* sql :
             {"CREATE TABLE trip ( id integer primary key autoincrement, date date, from_loc text, to_loc text, "
              "odo_end integer, odo_start integer, label text, memo text, purpose text, vehicle_id integer )",
              "CREATE TABLE location ( id integer primary key autoincrement, name text, street text, street2 text, "
              "city text, state text, zip text )",
              "CREATE TABLE vehicle ( id integer primary key autoincrement, name text, auto_make text, auto_model "
              "text )",
              "INSERT INTO vehicle ( name ) VALUES( 'Default' )", "CREATE TABLE settings ( key text, value text )",
              "INSERT INTO settings ( key, value ) VALUES ( 'version', 2 )",
              "INSERT INTO trip ( label, vehicle_id, date ) VALUES ( 'x', 1, '2026-01-01 00:00:00' )"})
            db->SQLExecute(sql);
        db->Commit();
        ASSERT_FALSE(db->Error()) << db->ErrorMessage();
    }
    ASSERT_EQ(setting("last_vehicle_selected"), "<none>");
    int64_t page = 0, size = 0;
    {
        auto db = database(false);
        page = db->SQLSelect("SELECT rootpage FROM sqlite_master WHERE name = 'trip'")->IdxField(1)->Int64Value();
        size = db->SQLSelect("PRAGMA page_size")->IdxField(1)->Int64Value();
    }
    std::string damaged = bytes();
    damaged.replace((page - 1) * size + 8, 4, "\xff\xff\xff\x7f");
    std::ofstream(document, std::ios::binary | std::ios::trunc) << damaged;

    const Run run = launch("TARVO_TEST_KEYS=Ctrl+W");
    EXPECT_EQ(onlyAlert(run.report), "alert The document \u201C" + document.string() +
                                         "\u201D is damaged, so Tarvo cannot read all of it. Nothing will be written "
                                         "into it; restore it from a backup.");
    EXPECT_TRUE(run.has("window Tarvo"));
    EXPECT_TRUE(bytes() == damaged);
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
    EXPECT_FALSE(toldFailure(run.report));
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

namespace {
// Shell words for a path.
std::string quotedPath(const fs::path& path) { return "'" + path.string() + "'"; }

}  // namespace

// A document the program cannot use is told by its path and the real cause
// in one alert; the program ends with status 1, shows no window, and leaves
// what is at the path as it was. Only another program's lock is called busy
// (LaunchTest.DocumentLockedByAnotherProgramIsCalledBusy).
TEST_F(LaunchTest, UnusableDocumentsAreToldByPathAndCauseAndLeftAsTheyWere) {
    const fs::path staged = root / "staged.tarvo";
    const fs::path after = root / "after.tarvo";
    const fs::path listing = root / "listing.txt";
    const std::string docs = quotedPath(documents);
    const std::string nowhere = (root / "nowhere" / "trips.tarvo").string();
    const std::string data = std::getenv("XDG_DATA_HOME");
    // A small disk for the documents folder, with the staged document on it.
    auto smallDisk = [&](const std::string& extraKilobytes) {
        return "size=$(( $(stat -c %s " + quotedPath(staged) + ") / 1024 + " + extraKilobytes +
               " ))\nmount -t tmpfs -o size=${size}k tmpfs " + docs + "\ncp " + quotedPath(staged) + " " +
               quotedPath(document);
    };
    const std::string readOnly = "mount --bind " + docs + " " + docs + "\nmount -o remount,bind,ro " + docs;
    const std::string keep =
        "cp " + quotedPath(document) + " " + quotedPath(after) + " 2>/dev/null || true\nls -A " + docs + " > " + quotedPath(listing);
    const std::string named = "The document \u201C" + document.string() + "\u201D ";
    const std::string updated = named + "could not be updated for this version of Tarvo: ";
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string setup, alert;  // `setup` non-empty: in a namespace of its own
    };
    const std::vector<Case> cases = {
        {"an empty file", [&] { std::ofstream(document).flush(); }, "",
         named + "cannot be opened: it is empty (0 bytes) and holds no trips. Restore it from a backup, or move it "
                 "away to start a new document."},
        {"a folder", [&] { fs::create_directory(document); }, "",
         named + "cannot be opened: it is a folder, not a document."},
        {"a link to nothing", [&] { fs::create_symlink(nowhere, document); }, "",
         named + "cannot be opened: it is a link to \u201C" + nowhere + "\u201D, where there is no file."},
        {"a link in a loop", [&] { fs::create_symlink(document.filename(), document); }, "",
         named + "cannot be opened: it is a symbolic link to \u201CTarvo Database.tarvo\u201D that leads round in a "
                 "loop of links, never to a file."},
        {"a named pipe", [&] { ::mkfifo(document.c_str(), 0600); }, "",
         named + "cannot be opened: it is a named pipe (FIFO), not a file that can hold a document."},
        {"a link to a device", [&] { fs::create_symlink("/dev/zero", document); }, "",
         named + "cannot be opened: it is a device, not a file that can hold a document."},
        {"a folder where its log would be",
         [&] {
             makeVersion(2);
             fs::create_directory(document.string() + "-wal");
         },
         "",
         named + "cannot be opened: \u201C" + document.string() + "-wal\u201D, where SQLite keeps the document's "
                 "log file, is a folder, not a log file, and SQLite cannot open the document while it is there. "
                 "Nothing is changed; move or rename it to use the document."},
        {"a symbolic link where its log would be",
         [&] {
             makeVersion(2);
             fs::create_symlink(nowhere, document.string() + "-wal");
         },
         "",
         named + "cannot be opened: \u201C" + document.string() + "-wal\u201D, where SQLite keeps the document's "
                 "log file, is a symbolic link, not a log file, and SQLite cannot open the document while it is "
                 "there. Nothing is changed; move or rename it to use the document."},
        {"a folder where its journal would be",
         [&] {
             makeVersion(2);
             fs::create_directory(document.string() + "-journal");
         },
         "",
         named + "cannot be opened: \u201C" + document.string() + "-journal\u201D, where SQLite keeps the "
                 "document's journal file, is a folder, not a journal file, and SQLite cannot open the document "
                 "while it is there. Nothing is changed; move or rename it to use the document."},
        // The index of a document kept in a log: without it SQLite could
        // read the document but write nothing into it.
        {"a folder where its log's index would be",
         [&] {
             makeVersion(2);
             ASSERT_TRUE(leaveInALog(document, "", true));
             fs::create_directory(document.string() + "-shm");
         },
         "",
         named + "cannot be opened: \u201C" + document.string() + "-shm\u201D, where SQLite keeps the document's "
                 "index of its log, is a folder, not an index file, and SQLite cannot write into the document "
                 "while it is there. Nothing is changed; move or rename it to use the document."},
        {"a Trash that cannot take the old file",
         [&] {
             makeVersion(1);
             fs::create_directories(data);
             std::ofstream(data + "/Trash") << "a file where the Trash would be";
         },
         "", updated + "the old version cannot be put into the Trash, \u201C" + data +
                 "/Trash/files\u201D: a part of its path is not a folder. It is left as it was."},
        {"a disk that fills during the upgrade", [&] { makeLargeVersion(1); }, smallDisk("24"),
         updated + "the updated document cannot be written into its folder \u201C" + documents.string() +
             "\u201D: the disk is full. It is left as it was."},
        {"a folder that cannot be written, at the upgrade", [&] { makeVersion(1); }, readOnly,
         updated + "the updated document cannot be written into its folder \u201C" + documents.string() +
             "\u201D: the disk is read-only. It is left as it was."},
        {"a folder that cannot be written, for a new document", [] {}, readOnly,
         named + "cannot be created: its folder \u201C" + documents.string() +
             "\u201D cannot take a new file: the disk is read-only."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* suffix : {"", "-wal", "-journal", "-shm"}) fs::remove_all(document.string() + suffix);
        fs::remove_all(data + "/Trash");
        fs::remove(after);
        fs::remove(staged);
        c.make();
        const auto type = fs::symlink_status(document).type();
        const auto logType = fs::symlink_status(document.string() + "-wal").type();
        const auto journalType = fs::symlink_status(document.string() + "-journal").type();
        const auto indexType = fs::symlink_status(document.string() + "-shm").type();
        std::error_code unreadable;  // a link in a loop leads nowhere
        const std::string before = fs::is_regular_file(document, unreadable) ? bytes() : std::string();
        Run run;
        if (c.setup.empty()) {
            run = launch("TARVO_TEST_ANSWERS=Action TARVO_QUIT_AFTER_LAUNCH=1");
        } else if (!namespaces()) {
            std::printf("[  SKIPPED ] %s: no mount namespace to be had here\n", c.what);
            continue;
        } else {
            if (fs::exists(document)) fs::copy_file(document, staged, fs::copy_options::overwrite_existing);
            run = launchIn(c.setup, keep, "TARVO_TEST_ANSWERS=Action TARVO_QUIT_AFTER_LAUNCH=1");
        }
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_FALSE(run.anyWindow());
        const auto told = AlertsOf(run.report);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].substr(0, c.alert.size()), c.alert);
        EXPECT_EQ(told[0].find("busy"), std::string::npos);
        EXPECT_EQ(told[0].find("version could not"), std::string::npos);
        // Left as it was.
        EXPECT_EQ(fs::symlink_status(document).type(), type);
        EXPECT_EQ(fs::symlink_status(document.string() + "-wal").type(), logType);
        EXPECT_EQ(fs::symlink_status(document.string() + "-journal").type(), journalType);
        EXPECT_EQ(fs::symlink_status(document.string() + "-shm").type(), indexType);
        if (!before.empty()) {
            EXPECT_TRUE((c.setup.empty() ? bytes() : bytesOf(after)) == before);
        }
        if (fs::is_directory(document, unreadable)) {
            EXPECT_TRUE(fs::is_empty(document));
        }
        if (!c.setup.empty()) {  // nothing left beside it
            EXPECT_EQ(bytesOf(listing), fs::exists(staged) ? "Tarvo Database.tarvo\n" : "");
        }
    }
    fs::remove_all(data + "/Trash");
}

// The rebuild of an earlier program's text columns cannot run (the file
// cannot be written, the disk is full): one alert says why, the document
// opens as it is, and nothing of it is changed.
TEST_F(LaunchTest, ARebuildThatCannotRunIsToldAndTheDocumentStillOpens) {
    if (!namespaces()) GTEST_SKIP() << "no mount namespace to be had here";
    const fs::path staged = root / "staged.tarvo";
    const fs::path after = root / "after.tarvo";
    const std::string docs = quotedPath(documents);
    const std::string keep = "cp " + quotedPath(document) + " " + quotedPath(after);
    struct Case {
        const char* what;
        std::string setup, cause;
    };
    const Case cases[] = {
        {"a read-only folder", "mount --bind " + docs + " " + docs + "\nmount -o remount,bind,ro " + docs,
         "the file cannot be written"},
        {"a full disk",
         "size=$(( $(stat -c %s " + quotedPath(staged) + ") / 1024 + 24 ))\nmount -t tmpfs -o size=${size}k tmpfs " +
             docs + "\ncp " + quotedPath(staged) + " " + quotedPath(document),
         "the disk is full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(document);
        makeLargeVersion(2);
        fs::copy_file(document, staged, fs::copy_options::overwrite_existing);
        const Run run = launchIn(c.setup, keep, "TARVO_QUIT_AFTER_LAUNCH=1");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.has("window Tarvo"));
        const auto told = AlertsOf(run.report);
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told[0], "The document \u201C" + document.string() +
                               "\u201D could not be updated to keep every text exactly as typed: " + c.cause +
                               ". It opens as it is, and Tarvo tries again the next time it starts.");
        // The trips as they were, in the earlier program's columns (what
        // the main window stores at its close may have been written).
        auto db = std::make_unique<platform::SQLDatabase>();
        db->SetDatabaseFile(platform::FolderItem::FromShellPath(after.string()));
        ASSERT_TRUE(db->Connect());
        auto rs = db->SQLSelect("SELECT (SELECT count(*) FROM trip WHERE label = 2134), (SELECT type FROM "
                                "pragma_table_info('trip') WHERE name = 'label'), (SELECT * FROM pragma_integrity_check)");
        ASSERT_TRUE(rs);
        EXPECT_EQ(rs->IdxField(1)->IntegerValue(), 300);
        EXPECT_EQ(rs->IdxField(2)->StringValue(), "string");
        EXPECT_EQ(rs->IdxField(3)->StringValue(), "ok");
    }
}
