// Where the launch finds the user's Documents folder, through the real
// program (tarvo_test, started offscreen with a home of the test's own): a
// home whose name is not UTF-8 is used as it is, a missing HOME is the
// account's home, and a Documents folder that cannot be had is told by name
// with nothing made anywhere else.
#include <gtest/gtest.h>
#include <pwd.h>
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

#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "support/FileBytes.h"
#include "support/TestProgramRun.h"

namespace fs = std::filesystem;

namespace {

// A byte that is not UTF-8 in the middle of a folder name.
const std::string kNotUTF8 = "ho\xFFme";

class HomeFolderLaunch : public ::testing::Test {
protected:
    fs::path root;
    std::vector<std::pair<std::string, std::string>> saved;

    void SetUp() override {
        root = fs::path(std::getenv("TARVO_TEST_ROOT")) / "home-launch" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(root);
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
            const char* value = std::getenv(name);
            saved.emplace_back(name, value ? value : "");
        }
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) setenv(name.c_str(), value.c_str(), 1);
    }

    // HOME and the XDG folders under it, as a user's login sets them.
    void homeAt(const fs::path& home) {
        setenv("HOME", home.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_DATA_HOME");
    }

    struct Run : testsupport::ProgramRun {
        std::vector<std::string> alerts() const { return testsupport::AlertsOf(report); }
    };

    // Runs the test build with the seams given, after the shell commands of
    // `setup`; with `inNamespace`, all of it inside a user and mount
    // namespace of its own (for a mount that only this launch sees).
    Run launch(const std::string& seams, const std::string& setup = "", bool inNamespace = false) {
        return {testsupport::RunTestProgram(root, seams, setup, "", inNamespace)};
    }

    static bool namespaces() { return testsupport::MountNamespaces(); }

    static std::unique_ptr<platform::SQLDatabase> open(const fs::path& document) {
        auto db = std::make_unique<platform::SQLDatabase>();
        db->SetDatabaseFile(platform::FolderItem::FromShellPath(document.string()));
        EXPECT_TRUE(db->Connect()) << document;
        return db;
    }
    static std::string scalar(const fs::path& document, const std::string& sql) {
        auto rs = open(document)->SQLSelect(sql);
        return rs && !rs->AtEOF() ? rs->IdxField(1)->StringValue() : "<none>";
    }

    // A document of the given version with one trip, labelled "Mine".
    static void makeDocument(const fs::path& document, int version) {
        fs::create_directories(document.parent_path());
        auto db = std::make_unique<platform::SQLDatabase>();
        db->SetDatabaseFile(platform::FolderItem::FromShellPath(document.string()));
        ASSERT_TRUE(db->CreateDatabaseFile());
        db->SQLExecute("CREATE TABLE trip ( id integer primary key autoincrement, date date, from_loc string, "
                       "to_loc string, odo_end integer, odo_start integer, label string, memo string, purpose "
                       "string" + std::string(version == 2 ? ", vehicle_id integer" : "") + " )");
        db->SQLExecute("CREATE TABLE location ( id integer primary key autoincrement, name string, street string, "
                       "street2 string, city string, state string, zip string )");
        db->SQLExecute("CREATE TABLE settings ( key string, value string )");
        if (version == 2) {
            db->SQLExecute("CREATE TABLE vehicle ( id integer primary key autoincrement, name string, auto_make "
                           "string, auto_model string )");
            db->SQLExecute("INSERT INTO vehicle ( name ) VALUES ( 'Default' )");
        }
        db->SQLExecute("INSERT INTO settings ( key, value ) VALUES ( 'version', ? )", {std::to_string(version)});
        db->SQLExecute("INSERT INTO trip ( date, label, odo_start, odo_end" +
                       std::string(version == 2 ? ", vehicle_id ) VALUES ( '2024-02-10 00:00:00', 'Mine', 1, 2, 1 )"
                                                : " ) VALUES ( '2024-02-10 00:00:00', 'Mine', 1, 2 )"));
        db->Commit();
        ASSERT_FALSE(db->Error()) << db->ErrorMessage();
    }

    // A launch that went wrong could make /Documents (a home taken as the
    // root folder): fails the test and takes away what it made there.
    static void expectNothingAtRootDocuments(bool existedBefore) {
        if (existedBefore || !fs::exists("/Documents")) return;
        ADD_FAILURE() << "a document was made at /Documents";
        fs::remove("/Documents/Tarvo Database.tarvo");
        fs::remove("/Documents");
    }

    // Every path under the folder, for a check that nothing else was made.
    static std::vector<std::string> everythingIn(const fs::path& folder) {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) found.push_back(entry.path().string());
        std::sort(found.begin(), found.end());
        return found;
    }
};

}  // namespace

// The user's document, version 2 or 1, in a home whose name is not UTF-8:
// it is found where it is and used (the update of version 1 included, its
// old file in the Trash under the same home); no other folder is made.
TEST_F(HomeFolderLaunch, AHomeWhoseNameIsNotUTF8IsUsedAsItIs) {
    const fs::path home = root / kNotUTF8;
    const fs::path document = home / "Documents" / "Tarvo Database.tarvo";
    for (const int version : {2, 1}) {
        SCOPED_TRACE("version " + std::to_string(version));
        fs::remove_all(home);
        makeDocument(document, version);
        homeAt(home);
        const Run run = launch(version == 1 ? "TARVO_TEST_ANSWERS=Action TARVO_TEST_KEYS=Ctrl+W"
                                            : "TARVO_TEST_KEYS=Ctrl+W");
        EXPECT_EQ(run.exitCode, 0);
        const std::vector<std::string> shown{"window Tarvo", "exit 0"};
        const std::vector<std::string> asked{"window Tarvo", "dialog Tarvo database must be updated to use this version.",
                                             "exit 0"};
        EXPECT_EQ(run.report, version == 1 ? asked : shown);
        // The document was the one used: its trip is there, and the window
        // stored its settings into it at the close.
        EXPECT_EQ(scalar(document, "SELECT value FROM settings WHERE key = 'version'"), "2");
        EXPECT_EQ(scalar(document, "SELECT label FROM trip"), "Mine");
        EXPECT_EQ(scalar(document, "SELECT value FROM settings WHERE key = 'lastfilter'"), "This Year");
        // Nothing beside the home (no folder with U+FFFD in its name).
        for (const auto& path : everythingIn(root)) {
            const bool inHome = path.rfind(home.string(), 0) == 0;
            const bool launchFile = path == (root / "report.txt").string() || path == (root / "launch.sh").string();
            EXPECT_TRUE(inHome || launchFile) << path;
        }
        if (version == 1) {
            // The old file went to the Trash of that home, its record
            // naming where it came from, byte for byte.
            const fs::path trash = home / ".local/share/Trash";
            int trashed = 0;
            for (const auto& entry : fs::directory_iterator(trash / "files")) {
                ++trashed;
                std::ifstream info(trash / "info" / (entry.path().filename().string() + ".trashinfo"));
                std::stringstream text;
                text << info.rdbuf();
                EXPECT_NE(text.str().find("/ho%FFme/Documents/Tarvo%20Database.tarvo"), std::string::npos)
                    << text.str();
            }
            EXPECT_EQ(trashed, 1);
        }
    }
}

// HOME unset: the home is the account's own, as the user database names it
// (inside a namespace of the test's own, a folder of the test's stands
// there). The document is made in its Documents folder, never at
// /Documents.
TEST_F(HomeFolderLaunch, WithoutHOMETheAccountsHomeHoldsTheDocument) {
    if (!namespaces()) GTEST_SKIP() << "no user and mount namespace to be had here";
    // Inside the namespace the program runs as user 0.
    const struct passwd* account = ::getpwuid(0);
    ASSERT_NE(account, nullptr);
    const fs::path accountHome = account->pw_dir;
    ASSERT_TRUE(fs::is_directory(accountHome));
    const fs::path standIn = root / "account";
    fs::create_directories(standIn);
    const bool rootDocumentsBefore = fs::exists("/Documents");
    homeAt(root / "unused");
    const Run run = launch("TARVO_QUIT_AFTER_LAUNCH=1", "mount --bind '" + standIn.string() + "' '" +
                                                             accountHome.string() + "'\nunset HOME",
                           true);
    expectNothingAtRootDocuments(rootDocumentsBefore);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.report, (std::vector<std::string>{"window Tarvo", "exit 0"}));
    const fs::path document = standIn / "Documents" / "Tarvo Database.tarvo";
    ASSERT_TRUE(fs::exists(document));
    EXPECT_EQ(scalar(document, "SELECT value FROM settings WHERE key = 'version'"), "2");
    EXPECT_FALSE(fs::exists(root / "unused"));
}

// No Documents folder to be had: the launch says so, naming the folder (an
// undecodable byte shown as U+FFFD), and nothing is made anywhere.
TEST_F(HomeFolderLaunch, ADocumentsFolderThatCannotBeHadIsToldByNameAndNothingIsMade) {
    // The home is a file, so no folder can be made in it.
    const fs::path home = root / kNotUTF8;
    std::ofstream(home) << "not a folder";
    homeAt(home);
    const auto before = everythingIn(root);
    const Run run = launch("TARVO_QUIT_AFTER_LAUNCH=1");
    EXPECT_EQ(run.exitCode, 1);
    const std::string shownHome = (root / "ho\uFFFDme").string();
    const auto alerts = run.alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find("its folder \u201C" + shownHome +
                             "/Documents\u201D cannot be made: a part of its path is not a folder."),
              std::string::npos)
        << alerts[0];
    fs::remove(root / "report.txt");
    fs::remove(root / "launch.sh");
    auto after = everythingIn(root);
    EXPECT_EQ(after, before);

    // Neither HOME nor the account names a home: nothing is made either.
    // (A user with no entry in the user database, inside a namespace.)
    if (!namespaces() || std::system("unshare -r --map-user=4000017 true >/dev/null 2>&1") != 0) return;
    if (::getpwuid(4000017)) return;
    const auto root0 = everythingIn(root);
    const bool rootDocumentsBefore = fs::exists("/Documents");
    const fs::path reportFile = root / "report.txt";
    const std::string binary = std::string(std::getenv("TARVO_BUILD_DIR")) + "/tarvo_test";
    const std::string command = "env -u HOME -u XDG_CONFIG_HOME -u XDG_DATA_HOME TARVO_QUIT_AFTER_LAUNCH=1 "
                                "TARVO_TEST_REPORT='" + reportFile.string() + "' unshare -r --map-user=4000017 "
                                "timeout 30 '" + binary + "' 2>/dev/null";
    const int status = std::system(command.c_str());
    expectNothingAtRootDocuments(rootDocumentsBefore);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    std::ifstream in(reportFile);
    std::vector<std::string> report;
    for (std::string line; std::getline(in, line);) report.push_back(line);
    ASSERT_EQ(report.size(), 2u);
    EXPECT_NE(report[0].find("there is no home folder to hold it: HOME is not set, and the user's account names no "
                             "home folder."),
              std::string::npos)
        << report[0];
    EXPECT_EQ(report[1], "exit 1");
    fs::remove(reportFile);
    EXPECT_EQ(everythingIn(root), root0);
}

// A home that cannot hold the Documents folder (not there: a typo, a disk
// not mounted; not a full path, which would be taken from wherever the
// program was started), or a Documents folder whose own folder is not there:
// the launch says so, naming the folder, and quits; nothing is made, in the
// home, above it or in the folder the program was started from.
TEST_F(HomeFolderLaunch, AHomeOrAFolderAboveDocumentsThatIsNotThereIsToldAndNothingIsMade) {
    const fs::path start = root / "start";
    fs::create_directories(start);
    const fs::path cloudHome = root / "cloud-home";
    fs::create_directories(cloudHome / ".config");
    std::ofstream(cloudHome / ".config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Cloud/Docs\"\n";
    std::ofstream(root / "a-file") << "not a folder";
    struct Case {
        const char* what;
        std::string home, alert;
    };
    const Case cases[] = {
        {"not there", (root / "gone/deep").string(),
         "Tarvo cannot open its document: the home folder \u201C" + (root / "gone/deep").string() +
             "\u201D cannot be reached: it does not exist. Tarvo does not make a home folder: check that HOME "
             "names yours and that its disk is mounted."},
        {"below a file", (root / "a-file/home").string(),
         "Tarvo cannot open its document: the home folder \u201C" + (root / "a-file/home").string() +
             "\u201D cannot be reached: a part of its path is not a folder. Tarvo does not make a home folder: "
             "check that HOME names yours and that its disk is mounted."},
        {"not a full path", "relh",
         "Tarvo cannot open its document: the home folder \u201Crelh\u201D is not a full path (one that begins "
         "with \u201C/\u201D), so Tarvo makes nothing there. Set HOME to the full path of your home folder."},
        {"the folder above Documents not there", cloudHome.string(),
         "Tarvo cannot open its document: its folder \u201C" + (cloudHome / "Cloud/Docs").string() +
             "\u201D cannot be made: the folder \u201C" + (cloudHome / "Cloud").string() +
             "\u201D that would hold it does not exist."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        homeAt(c.home);
        const auto before = everythingIn(root);
        const Run run = launch("TARVO_QUIT_AFTER_LAUNCH=1", "cd '" + start.string() + "'");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.report, (std::vector<std::string>{"alert " + c.alert, "exit 1"}));
        fs::remove(root / "report.txt");
        fs::remove(root / "launch.sh");
        EXPECT_EQ(everythingIn(root), before);
    }
}

// A first start in a home that is there but holds no Documents folder yet
// makes that folder and the document in it. The folder is the user's like
// any folder they make, not a private one of the program's: its mode is
// what their umask gives.
TEST_F(HomeFolderLaunch, AFirstStartInAnExistingHomeMakesItsDocumentsFolder) {
    const struct {
        const char* umask;
        mode_t mode;
    } cases[] = {{"022", 0755}, {"077", 0700}, {"002", 0775}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("umask ") + c.umask);
        const fs::path home = root / (std::string("new-user-") + c.umask);
        fs::create_directories(home);
        homeAt(home);
        const Run run = launch("TARVO_QUIT_AFTER_LAUNCH=1", std::string("umask ") + c.umask);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.report, (std::vector<std::string>{"window Tarvo", "exit 0"}));
        const fs::path document = home / "Documents" / "Tarvo Database.tarvo";
        ASSERT_TRUE(fs::exists(document));
        EXPECT_EQ(scalar(document, "SELECT value FROM settings WHERE key = 'version'"), "2");
        struct stat folder {};
        ASSERT_EQ(::stat((home / "Documents").c_str(), &folder), 0);
        EXPECT_EQ(folder.st_mode & 07777, c.mode);
    }
}

// The document's path a relative symbolic link: it leads where it says from
// the link's folder, never from the folder the program was started from,
// where a decoy stands at the same relative path. The update of version 1
// and the settings stored at the close land in the file the link leads to,
// the old version goes to the Trash recorded by that file's path, the link
// stays the same link, and the decoy is left byte for byte.
TEST_F(HomeFolderLaunch, ARelativeLinkAsTheDocumentLeadsFromTheLinksFolder) {
    const fs::path home = root / "home";
    const fs::path start = root / "start";
    const fs::path link = home / "Documents" / "Tarvo Database.tarvo";
    const std::string linkText = "store/trips.tarvo";
    const fs::path target = link.parent_path() / linkText;
    const fs::path decoy = start / linkText;
    for (const int version : {2, 1}) {
        SCOPED_TRACE("version " + std::to_string(version));
        fs::remove_all(home);
        fs::remove_all(start);
        makeDocument(target, version);
        makeDocument(decoy, 2);
        fs::create_symlink(linkText, link);
        const std::string decoyBytes = testsupport::ReadBytes(decoy);
        homeAt(home);
        const Run run = launch(version == 1 ? "TARVO_TEST_ANSWERS=Action TARVO_TEST_KEYS=Ctrl+W"
                                            : "TARVO_TEST_KEYS=Ctrl+W",
                               "cd '" + start.string() + "'");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.report, version == 1 ? (std::vector<std::string>{"window Tarvo", "dialog Tarvo database must be "
                                                                        "updated to use this version.", "exit 0"})
                                            : (std::vector<std::string>{"window Tarvo", "exit 0"}));
        ASSERT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link).string(), linkText);
        EXPECT_EQ(scalar(target, "SELECT value FROM settings WHERE key = 'version'"), "2");
        EXPECT_EQ(scalar(target, "SELECT label FROM trip"), "Mine");
        EXPECT_EQ(scalar(target, "SELECT value FROM settings WHERE key = 'lastfilter'"), "This Year");
        EXPECT_EQ(testsupport::ReadBytes(decoy), decoyBytes);
        EXPECT_EQ(everythingIn(start), (std::vector<std::string>{(start / "store").string(), decoy.string()}));
        if (version == 1) {
            const fs::path trash = home / ".local/share/Trash";
            std::vector<std::string> records;
            for (const auto& entry : fs::directory_iterator(trash / "info")) {
                std::ifstream info(entry.path());
                std::stringstream text;
                text << info.rdbuf();
                records.push_back(text.str());
            }
            ASSERT_EQ(records.size(), 1u);
            EXPECT_NE(records[0].find("Path=" + platform::EncodeTrashInfoPath(target.string()) + "\n"),
                      std::string::npos)
                << records[0];
        }
    }
}

// A home that is there but cannot be reached is told by its own cause, and
// the launch quits with nothing made: a folder above the home that the user
// may not enter, a home that is a link leading round in a loop, a home the
// user may not enter (no Documents folder can be made in it). (A home that
// is a file: ADocumentsFolderThatCannotBeHadIsToldByNameAndNothingIsMade.)
// Root may enter any folder: as root the program runs in a user namespace
// with no user mapped, where root's folders refuse it as they refuse others.
TEST_F(HomeFolderLaunch, AHomeThatCannotBeReachedIsToldByItsCause) {
    const bool asRoot = ::geteuid() == 0;
    if (asRoot && std::system("unshare -U true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "root enters every folder, and no user namespace can be had here to run the program "
                        "where it may not";
    const fs::path locked = root / "locked";
    const fs::path shut = root / "shut-home";
    const fs::path loop = root / "loop-home";
    fs::create_directories(locked / "home" / "Documents");
    fs::create_directories(shut / "Documents");
    fs::create_symlink("loop-home", loop);
    const std::string start = "Tarvo cannot open its document: ";
    const struct {
        const char* what;
        fs::path home, noEntry;
        std::string alert;
    } cases[] = {
        {"a folder above it may not be entered", locked / "home", locked,
         start + "the home folder \u201C" + (locked / "home").string() +
             "\u201D cannot be reached: permission was denied."},
        {"a link in a loop", loop, fs::path(),
         start + "the home folder \u201C" + loop.string() +
             "\u201D cannot be reached: too many levels of symbolic links."},
        {"it may not be entered", shut, shut,
         start + "its folder \u201C" + (shut / "Documents").string() + "\u201D cannot be made: permission was denied."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        homeAt(c.home);
        const auto before = everythingIn(root);
        if (!c.noEntry.empty()) fs::permissions(c.noEntry, fs::perms::none);
        // (As root the launch's command runs under "unshare -U".)
        const Run run = launch(std::string("TARVO_QUIT_AFTER_LAUNCH=1") + (asRoot ? " unshare -U" : ""));
        if (!c.noEntry.empty()) fs::permissions(c.noEntry, fs::perms::owner_all);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.report, (std::vector<std::string>{"alert " + c.alert, "exit 1"}));
        fs::remove(root / "report.txt");
        fs::remove(root / "launch.sh");
        EXPECT_EQ(everythingIn(root), before);
    }
}
