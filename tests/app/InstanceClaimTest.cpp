// One running program per document, seen from outside: the test build of the
// program (tarvo_test, the same main as build/tarvo with the launch seams of
// platform/testing/LaunchSeam.h) is started as a user starts it, left
// running, and launched again beside it in other environments.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/FileHooks.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/testing/LaunchSeam.h"
#include "support/VersionOneSchema.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Environment = std::map<std::string, std::optional<std::string>>;  // nullopt: unset

// The exit code of a child that ends by itself within 30 seconds; -1 when
// it does not (it is then killed) or does not exit normally.
int exitCodeOf(pid_t pid) {
    const int handle = int(syscall(SYS_pidfd_open, pid, 0));
    pollfd ended{handle, POLLIN, 0};
    const bool done = handle >= 0 && poll(&ended, 1, 30000) == 1;
    if (handle >= 0) close(handle);
    if (!done) kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    return done && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class InstanceClaimTest : public ::testing::Test {
protected:
    fs::path root;
    fs::path home;
    fs::path documents;
    fs::path document;
    fs::path program;
    std::vector<pid_t> started;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::path(std::getenv("TARVO_TEST_ROOT")) / "claim" / info->name();
        home = root / "home";
        documents = home / "Documents";
        document = documents / "Tarvo Database.tarvo";
        fs::create_directories(documents);
        program = fs::path(std::getenv("TARVO_BUILD_DIR")) / "tarvo_test";
    }

    // What a later launch reports beside a running program that does not
    // answer: the alert, then its failure status.
    std::vector<std::string> notAnswering() const {
        return {"alert Tarvo already runs on the document \u201C" + document.string() +
                    "\u201D but does not answer. Wait until it answers, or end it, and open Tarvo again.",
                "exit 1"};
    }

    void TearDown() override {
        for (pid_t pid : started) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // The environment of a launch: the test host's, with a home of this
    // test's own, offscreen, and the given changes.
    std::vector<std::string> environment(const Environment& changes) const {
        Environment all;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const auto equals = entry.find('=');
            if (equals != std::string::npos) all[entry.substr(0, equals)] = entry.substr(equals + 1);
        }
        all["HOME"] = home.string();
        all["XDG_CONFIG_HOME"] = (home / ".config").string();
        all["XDG_DATA_HOME"] = (home / ".local/share").string();
        all["XDG_DOCUMENTS_DIR"] = documents.string();
        all["QT_QPA_PLATFORM"] = "offscreen";
        for (const auto& [name, value] : changes) all[name] = value;
        std::vector<std::string> result;
        for (const auto& [name, value] : all)
            if (value) result.push_back(name + "=" + *value);
        return result;
    }

    // Starts the program (working in the test's folder) and leaves it
    // running; killed at the end of the test if it still runs.
    pid_t start(const Environment& changes, const std::vector<std::string>& arguments = {},
                const fs::path& binary = {}) {
        const std::string path = (binary.empty() ? program : binary).string();
        std::vector<std::string> env = environment(changes);
        std::vector<char*> envp, argv{const_cast<char*>(path.c_str())};
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> args = arguments;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            if (chdir(root.c_str()) != 0) _exit(126);
            execve(path.c_str(), argv.data(), envp.data());
            _exit(127);
        }
        started.push_back(pid);
        return pid;
    }

    // Waits (at most 30 seconds) for the process to end; its exit code, or
    // -1 when it did not end (it is then killed) or did not exit normally.
    int finish(pid_t pid) {
        const int code = exitCodeOf(pid);
        std::erase(started, pid);
        return code;
    }

    bool stillRuns(pid_t pid) const { return waitpid(pid, nullptr, WNOHANG) == 0; }

    static std::vector<std::string> lines(const fs::path& file) {
        std::vector<std::string> result;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }

    // Starts the program on the test's document and waits (at most 20
    // seconds, woken by the folder's changes, never by a clock) until its
    // launch events have run: by then it holds its claim. `readyName` names
    // the file it then makes in the test's folder.
    pid_t startRunning(Environment changes = {}, const std::string& readyName = "ready") {
        const fs::path ready = root / readyName;
        fs::remove(ready);
        const int watch = watchRoot();
        changes["TARVO_TEST_READY"] = ready.string();
        const pid_t pid = start(changes);
        waitUntilMade(watch, ready, pid);
        return pid;
    }

    // What waitUntilMade watches: the files closed or moved into the test's
    // folder.
    int watchRoot() const {
        const int watch = inotify_init1(IN_CLOEXEC);
        inotify_add_watch(watch, root.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
        return watch;
    }
    // Waits (at most 20 seconds, woken by the folder's changes) until the
    // process has made `ready`; closes `watch`.
    void waitUntilMade(int watch, const fs::path& ready, pid_t pid) {
        while (!fs::exists(ready) && stillRuns(pid)) {
            pollfd changed{watch, POLLIN, 0};
            if (poll(&changed, 1, 20000) <= 0) break;
            char events[4096];
            if (read(watch, events, sizeof events) <= 0) break;
        }
        close(watch);
        EXPECT_TRUE(fs::exists(ready)) << "the running program never finished its launch";
    }

    struct Run {
        int exitCode = -1;
        std::vector<std::string> report;
        bool has(const std::string& line) const {
            return std::find(report.begin(), report.end(), line) != report.end();
        }
    };

    // A launch beside the running program, waited for; it quits by itself
    // once launched, should it run.
    Run launch(Environment changes = {}, const std::vector<std::string>& arguments = {},
               const fs::path& binary = {}) {
        const fs::path reportFile = root / "report.txt";
        fs::remove(reportFile);
        changes["TARVO_TEST_REPORT"] = reportFile.string();
        changes["TARVO_QUIT_AFTER_LAUNCH"] = "1";
        Run run;
        run.exitCode = finish(start(changes, arguments, binary));
        run.report = lines(reportFile);
        return run;
    }

    // The test's document at version 1, as the earlier program left it,
    // with `trips` trips.
    void makeVersionOne(int trips = 0) {
        platform::SQLDatabase db;
        db.SetDatabaseFile(platform::FolderItem::FromShellPath(document.string()));
        ASSERT_TRUE(db.CreateDatabaseFile());
        testsupport::WriteVersionOneSchema(db);
        db.SQLExecute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) INSERT INTO trip "
                      "( date, label, odo_start, odo_end ) SELECT '2024-02-10 00:00:00', 'Trip ' || i, i, i + 5 FROM "
                      "n WHERE ? > 0",
                      {int64_t(trips), int64_t(trips)});
        db.Commit();
        ASSERT_FALSE(db.Error()) << db.ErrorMessage();
    }

    // A copy of the program in a folder of its own, beside the build's
    // Resources and a devuser folder.
    fs::path devuserCopy() {
        const fs::path folder = root / "copy";
        fs::create_directories(folder / "devuser");
        const fs::path binary = folder / "tarvo_test";
        std::error_code linked;
        fs::create_hard_link(program, binary, linked);
        if (linked) fs::copy_file(program, binary, fs::copy_options::overwrite_existing);
        fs::create_directory_symlink(program.parent_path() / "Resources", folder / "Resources");
        return binary;
    }
};

const std::vector<std::string> kHandedOver = {"exit 0"};

// The names of the abstract sockets the process listens on for later
// launches: the sockets among its open files that /proc/net/unix lists with
// a name of ours.
std::vector<std::string> claimSocketsOf(pid_t pid) {
    std::vector<std::string> inodes;
    const fs::path fds = fs::path("/proc") / std::to_string(pid) / "fd";
    std::error_code error;
    for (const auto& fd : fs::directory_iterator(fds, error)) {
        const std::string target = fs::read_symlink(fd.path(), error).string();
        if (target.rfind("socket:[", 0) == 0) inodes.push_back(target.substr(8, target.size() - 9));
    }
    std::vector<std::string> names;
    std::ifstream table("/proc/net/unix");
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string slot, refs, protocol, flags, type, state, inode, path;
        fields >> slot >> refs >> protocol >> flags >> type >> state >> inode >> path;
        if (path.rfind("@tarvo-", 0) == 0 && std::find(inodes.begin(), inodes.end(), inode) != inodes.end())
            names.push_back(path.substr(1));
    }
    return names;
}

// Whether the process comes to hold one of `names` within ten seconds
// (looked at every 20 ms: the socket table gives no change to be woken by).
bool comesToHold(pid_t pid, const std::vector<std::string>& names) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const auto& name : claimSocketsOf(pid))
            if (std::find(names.begin(), names.end(), name) != names.end()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// How many sockets the process holds.
size_t socketCountOf(pid_t pid) {
    size_t count = 0;
    std::error_code error;
    for (const auto& fd : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "fd", error))
        if (fs::read_symlink(fd.path(), error).string().rfind("socket:[", 0) == 0) ++count;
    return count;
}

// Whether the process comes to hold `count` sockets within ten seconds
// (looked at as comesToHold looks).
bool comesToHoldSockets(pid_t pid, size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (socketCountOf(pid) == count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

ino_t inodeOf(const fs::path& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

// The user another user's processes run as here (nobody).
constexpr uid_t kOtherUser = 65534;

// Runs `body` in a child process that has become kOtherUser, which ends
// with what `body` answers (120: it could not become that user). Root only.
// The child makes system calls only: it is forked from a process with
// threads.
pid_t asAnotherUser(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) _exit(120);
        _exit(body());
    }
    return pid;
}


// The address of an abstract socket name.
std::pair<sockaddr_un, socklen_t> abstractAddress(const std::string& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), std::min(name.size(), sizeof address.sun_path - 1));
    return {address, socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size())};
}

// A request as a later launch sends it (its length, then a QDataStream of
// the leading word and the file list), with the given leading word.
std::string requestWith(const std::string& magic, const std::vector<std::string>& files) {
    const auto number = [](uint32_t n) {
        return std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
    };
    const auto text = [&](const std::string& latin1) {  // UTF-16, big-endian
        std::string units;
        for (char c : latin1) units += std::string{'\0', c};
        return number(uint32_t(units.size())) + units;
    };
    std::string body = text(magic) + number(uint32_t(files.size()));
    for (const auto& file : files) body += text(file);
    return number(uint32_t(body.size())) + body;
}

// Connects to an abstract socket; -1 when it cannot.
int connectAbstract(const std::string& name) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    auto [address, length] = abstractAddress(name);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0) {
        if (fd >= 0) close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// Something other than a launch that connects to the running program (a
// stray client, a request too long to be one, one of the right form with
// another leading word) is cut off at once and opens nothing, and the
// program goes on taking later launches.
TEST_F(InstanceClaimTest, AConnectionThatIsNotALaunchIsCutOff) {
    const fs::path firstReport = root / "first.txt";
    const pid_t running =
        startRunning({{"TARVO_TEST_REPORT", firstReport.string()}, {"TARVO_QUIT_AFTER_LATER_LAUNCH", "1"}});
    const std::vector<std::string> names = claimSocketsOf(running);
    ASSERT_FALSE(names.empty());
    const std::vector<std::string> files = {(root / "other.tarvo").string()};
    ASSERT_EQ(requestWith("tarvo-shut", files).size(), requestWith("tarvo-open", files).size());
    // The leading word and a count of files (no files follow), in a message
    // whose length says `length` bytes.
    const auto countOf = [](uint32_t length, uint32_t count) {
        std::string bytes = requestWith("tarvo-open", {});
        const auto put = [&bytes](size_t at, uint32_t n) {
            for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char(n >> (24 - 8 * i));
        };
        put(0, length);
        put(bytes.size() - 4, count);
        return bytes;
    };
    const std::string head = countOf(28, 0);
    ASSERT_EQ(head.size(), 32u);  // the length, the leading word, the count
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a length no request has", std::string("\xFF\xFF\xFF\xFF", 4)},
        {"a whole message that is not a request", std::string("\0\0\0\x08", 4) + "not ours"},
        {"a request of the right size with another leading word", requestWith("tarvo-shut", files)},
        // Judged as it comes: the rest of these is never sent.
        {"another leading word, cut off at its first wrong letter",
         requestWith("tarvo-shut", files).substr(0, 4 + 4 + 2 * 7)},
        {"the leading word and more files than the length leaves room for", countOf(1000, 244)},
        {"a whole message of the leading word alone", countOf(24, 0).substr(0, 28)},
        // A count no message can hold is never believed, nor read before
        // the leading word.
        {"twelve bytes: no leading word and the largest count",
         std::string("\0\0\0\x08\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 12)},
        {"a whole message with the leading word and the largest count", countOf(28, 0xFFFFFFFF)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int fd = connectAbstract(names.front());
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, c.bytes.data(), c.bytes.size()), ssize_t(c.bytes.size()));
        pollfd answer{fd, POLLIN, 0};
        ASSERT_EQ(poll(&answer, 1, 20000), 1) << "the connection was kept open";
        char byte;
        EXPECT_LE(read(fd, &byte, 1), 0);  // closed, with no answer
        close(fd);
    }
    // A launch that goes away half way through its request (ended, or
    // crashed): the running program lets go of its connection.
    const size_t sockets = socketCountOf(running);
    {
        const int fd = connectAbstract(names.front());
        ASSERT_GE(fd, 0);
        const std::string half = requestWith("tarvo-open", files).substr(0, 10);
        ASSERT_EQ(write(fd, half.data(), half.size()), ssize_t(half.size()));
        ASSERT_TRUE(comesToHoldSockets(running, sockets + 1));  // taken, waiting for the rest
        close(fd);
    }
    EXPECT_TRUE(comesToHoldSockets(running, sockets)) << "the connection of a launch gone half way was kept";
    const Run later = launch();
    EXPECT_EQ(later.exitCode, 0);
    EXPECT_EQ(later.report, kHandedOver);
    // The running program answered that launch alone: no alert for a file
    // argument it was offered by the others.
    EXPECT_EQ(finish(running), 0);
    EXPECT_EQ(lines(firstReport), (std::vector<std::string>{"window Tarvo", "exit 0"}));
}

TEST_F(InstanceClaimTest, ALaterLaunchOnTheDocumentHandsOverWhateverItsEnvironment) {
    const pid_t running = startRunning();
    fs::create_directory_symlink(home, root / "linked-home");
    const struct {
        const char* what;
        Environment changes;
    } cases[] = {
        {"the same environment", {}},
        {"no XDG_RUNTIME_DIR", {{"XDG_RUNTIME_DIR", std::nullopt}}},
        {"another runtime folder and temporary folder",
         {{"XDG_RUNTIME_DIR", (root / "runtime2").string()}, {"TMPDIR", (root / "tmp2").string()}}},
        {"the home reached through a link",
         {{"HOME", (root / "linked-home").string()},
          {"XDG_DOCUMENTS_DIR", (root / "linked-home/Documents").string()}}},
    };
    fs::create_directories(root / "runtime2");
    fs::create_directories(root / "tmp2");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Run later = launch(c.changes);
        EXPECT_EQ(later.exitCode, 0);
        EXPECT_EQ(later.report, kHandedOver);  // no window, no alert of its own
        EXPECT_TRUE(stillRuns(running));
    }
}

TEST_F(InstanceClaimTest, ACopyWithADocumentOfItsOwnRunsBesideTheRunningProgram) {
    const pid_t running = startRunning();
    const fs::path copy = devuserCopy();
    const fs::path own = copy.parent_path() / "devuser" / "Tarvo Database.tarvo";

    Run run = launch({}, {}, copy);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.has("window Tarvo"));
    EXPECT_TRUE(fs::exists(own));
    EXPECT_TRUE(stillRuns(running));

    // Its document a link to the running program's: the same document.
    fs::remove(own);
    fs::create_symlink(document, own);
    run = launch({}, {}, copy);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.report, kHandedOver);
    EXPECT_TRUE(stillRuns(running));
}

TEST_F(InstanceClaimTest, TheRunningProgramAnswersTheFileArgumentsOfALaterLaunch) {
    const struct {
        std::vector<std::string> arguments;
        int alerts;
    } cases[] = {
        {{}, 0},  // only brought forward
        {{"other.tarvo", "Tarvo Database.tarvo"}, 2},
        {{document.string()}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.size());
        const fs::path firstReport = root / "first.txt";
        fs::remove(firstReport);
        const pid_t running = startRunning(
            {{"TARVO_TEST_REPORT", firstReport.string()}, {"TARVO_QUIT_AFTER_LATER_LAUNCH", "1"}});
        const Run later = launch({}, c.arguments);
        EXPECT_EQ(later.exitCode, 0);
        EXPECT_EQ(later.report, kHandedOver);

        // The running program showed the alerts and went on running until
        // the switch quit it.
        EXPECT_EQ(finish(running), 0);
        std::vector<std::string> expected = {"window Tarvo"};
        expected.insert(expected.end(), size_t(c.alerts), "alert Cannot open this way yet!");
        expected.push_back("exit 0");
        EXPECT_EQ(lines(firstReport), expected);
    }
}

TEST_F(InstanceClaimTest, ASecondLaunchBringsTheRunningOneForwardAndEndsAndACrashBlocksNothing) {
    const pid_t first = startRunning();

    // No seam quits it: a second launch that opened its own window would
    // run until the timeout. It ends at once, once the running one has come
    // forward, and shows nothing.
    const fs::path reportFile = root / "second.txt";
    const int code = finish(start({{"TARVO_TEST_REPORT", reportFile.string()}}));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(lines(reportFile), kHandedOver);
    EXPECT_TRUE(stillRuns(first));

    // The first crashes, leaving its claim behind; the next launch runs.
    const std::vector<std::string> names = claimSocketsOf(first);
    ASSERT_FALSE(names.empty());
    kill(first, SIGKILL);
    EXPECT_EQ(finish(first), -1);
    const Run third = launch();
    EXPECT_EQ(third.exitCode, 0);
    EXPECT_TRUE(third.has("window Tarvo"));

    // So does one when the claim's name is held by a socket that takes no
    // connections (not a running program).
    const int squatter = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    auto [address, length] = abstractAddress(names.front());
    ASSERT_EQ(bind(squatter, reinterpret_cast<sockaddr*>(&address), length), 0);
    const Run fourth = launch();
    close(squatter);
    EXPECT_EQ(fourth.exitCode, 0);
    EXPECT_TRUE(fourth.has("window Tarvo"));
}

// However a later launch reaches the document's file, it meets the running
// program's claim: through a hard link in another profile's Documents
// folder, whether the running program made the document or found it.
TEST_F(InstanceClaimTest, AHardLinkToTheDocumentMeetsTheClaim) {
    const fs::path otherDocuments = root / "other-home/Documents";
    fs::create_directories(otherDocuments);
    const Environment otherProfile = {{"HOME", (root / "other-home").string()},
                                      {"XDG_DOCUMENTS_DIR", otherDocuments.string()}};
    for (const bool madeByTheRunningProgram : {true, false}) {
        SCOPED_TRACE(madeByTheRunningProgram ? "made by the running program" : "there before it started");
        fs::remove(document);
        fs::remove(otherDocuments / document.filename());
        if (!madeByTheRunningProgram) {
            ASSERT_EQ(launch().exitCode, 0);
        }
        ASSERT_EQ(fs::exists(document), !madeByTheRunningProgram);
        const fs::path firstReport = root / "first.txt";
        const pid_t running =
            startRunning({{"TARVO_TEST_REPORT", firstReport.string()}, {"TARVO_QUIT_AFTER_LATER_LAUNCH", "1"}});
        fs::create_hard_link(document, otherDocuments / document.filename());

        const Run later = launch(otherProfile);
        EXPECT_EQ(later.exitCode, 0);
        EXPECT_EQ(later.report, kHandedOver);
        EXPECT_EQ(finish(running), 0);  // it answered that launch
    }
}

// A bind mount of the Documents folder (made in a mount namespace of the
// later launch's own) reaches the document, and its place once it is gone,
// by other paths than the running program's: it meets the claim all the same.
TEST_F(InstanceClaimTest, ABindMountedDocumentsFolderMeetsTheClaim) {
    if (geteuid() != 0) GTEST_SKIP() << "a bind mount needs root (in a mount namespace of its own)";
    const fs::path mounted = root / "other-home/Documents";
    fs::create_directories(mounted);
    const std::string probe = "unshare -m --propagation private mount --bind '" + mounted.string() + "' '" +
                              mounted.string() + "' >/dev/null 2>&1";
    if (std::system(probe.c_str()) != 0)
        GTEST_SKIP() << "no mount namespace can be had here (unshare -m with a bind mount fails, as in a "
                        "container or chroot)";
    const Environment otherProfile = {{"HOME", (root / "other-home").string()},
                                      {"XDG_DOCUMENTS_DIR", mounted.string()}};
    const std::vector<std::string> inMountNamespace = {
        "-m", "--propagation", "private", "sh", "-c", "mount --bind \"$1\" \"$2\" && exec \"$3\"", "sh",
        documents.string(), mounted.string(), program.string()};
    for (const bool documentGone : {false, true}) {
        SCOPED_TRACE(documentGone ? "the document gone from its place" : "the document in place");
        const fs::path firstReport = root / "first.txt";
        const pid_t running =
            startRunning({{"TARVO_TEST_REPORT", firstReport.string()}, {"TARVO_QUIT_AFTER_LATER_LAUNCH", "1"}});
        if (documentGone) fs::remove(document);

        const Run later = launch(otherProfile, inMountNamespace, "/usr/bin/unshare");
        EXPECT_EQ(later.exitCode, 0);
        EXPECT_EQ(later.report, kHandedOver);
        EXPECT_EQ(finish(running), 0);  // it answered that launch
    }
}

// A running program that holds the document but does not answer (stopped,
// or busy past the wait) is told to the user; the later launch never runs
// beside it and ends with a failure status.
TEST_F(InstanceClaimTest, ALaterLaunchBesideARunningProgramThatDoesNotAnswerTellsTheUserAndEnds) {
    const pid_t stopped = startRunning();
    ASSERT_EQ(kill(stopped, SIGSTOP), 0);
    const Run run = launch();
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.report, notAnswering());

    // Going on, it answers again.
    ASSERT_EQ(kill(stopped, SIGCONT), 0);
    const Run later = launch();
    EXPECT_EQ(later.exitCode, 0);
    EXPECT_EQ(later.report, kHandedOver);
    EXPECT_TRUE(stillRuns(stopped));
}

// A stopped running program whose queues of waiting connections are full
// (connections that came while it took none): a later launch's connection is
// refused for the full queue (EAGAIN), never as though no program were
// there. It is told as not answering and does not open the document: two
// programs would write one document.
TEST_F(InstanceClaimTest, ARunningProgramWhoseQueueIsFullIsToldAsNotAnsweringNeverAsGone) {
    const pid_t stopped = startRunning();
    const std::vector<std::string> names = claimSocketsOf(stopped);
    ASSERT_EQ(names.size(), 2u);  // the document's identity and its place
    ASSERT_EQ(kill(stopped, SIGSTOP), 0);
    std::vector<int> waiting;
    for (const std::string& name : names) {
        auto [address, length] = abstractAddress(name);
        int error = 0;
        // The queue holds a few dozen connections; a thousand is far past it.
        for (int i = 0; i < 1000 && error == 0; ++i) {
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            ASSERT_GE(fd, 0);
            if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
                waiting.push_back(fd);
            } else {
                error = errno;
                close(fd);
            }
        }
        ASSERT_EQ(error, EAGAIN) << name << ": the queue never filled";
    }

    const Run run = launch();
    for (const int fd : waiting) close(fd);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.report, notAnswering());
    ASSERT_EQ(kill(stopped, SIGCONT), 0);
    EXPECT_TRUE(stillRuns(stopped));
}

// Once the running program has upgraded a version-1 document, the upgraded
// file (a new file at the same path) is the document: a later launch
// through a hard link to it hands over and ends. So also when, as the
// running program comes to claim the new file, another launch holds that
// claim (it found the new file unclaimed and runs on it): the running
// program takes the claim once the other lets go.
TEST_F(InstanceClaimTest, TheClaimFollowsTheDocumentToItsUpgradedFile) {
    const fs::path otherHome = root / "other-home";
    const fs::path link = otherHome / "Documents" / document.filename();
    fs::create_directories(link.parent_path());
    const Environment otherProfile = {{"HOME", otherHome.string()},
                                      {"XDG_DOCUMENTS_DIR", link.parent_path().string()}};
    const fs::path firstReport = root / "first.txt";
    for (const bool heldMeanwhile : {false, true}) {
        SCOPED_TRACE(heldMeanwhile ? "the new file's claim held by another launch meanwhile" : "no one else there");
        fs::remove(document);
        fs::remove(link);
        makeVersionOne();
        const ino_t versionOne = inodeOf(document);
        Environment running = {{"TARVO_TEST_ANSWERS", "Action"},
                               {"TARVO_TEST_REPORT", firstReport.string()},
                               {"TARVO_QUIT_AFTER_LATER_LAUNCH", "1"}};
        pid_t first = -1;
        if (!heldMeanwhile) {
            first = startRunning(running);
            ASSERT_NE(inodeOf(document), versionOne);  // upgraded into a new file
            fs::create_hard_link(document, link);
        } else {
            // Stopped once the upgraded file has taken its place and the
            // upgrade has let go of it, before its identity is claimed.
            const fs::path ready = root / "ready";
            fs::remove(ready);
            running["TARVO_TEST_STOP_AT"] = platform::FileHooks::kClaimIdentity;
            running["TARVO_TEST_READY"] = ready.string();
            first = start(running);
            int status = 0;
            ASSERT_EQ(waitpid(first, &status, WUNTRACED), first);
            if (!WIFSTOPPED(status)) std::erase(started, first);  // ended, and reaped
            ASSERT_TRUE(WIFSTOPPED(status)) << "the running program ended before its upgrade";
            ASSERT_NE(inodeOf(document), versionOne);
            fs::create_hard_link(document, link);
            const pid_t other = startRunning(otherProfile, "ready-other");
            const std::vector<std::string> otherNames = claimSocketsOf(other);
            ASSERT_EQ(otherNames.size(), 2u);  // the new file's identity and the link's place

            const int watch = watchRoot();
            ASSERT_EQ(kill(first, SIGCONT), 0);
            waitUntilMade(watch, ready, first);
            // It found the new file's claim taken, and let go of the old
            // file's: its place alone is left.
            EXPECT_EQ(claimSocketsOf(first).size(), 1u);
            kill(other, SIGKILL);
            finish(other);
            EXPECT_TRUE(comesToHold(first, otherNames)) << "the new file's claim was never taken up again";
        }

        const Run later = launch(otherProfile);
        EXPECT_EQ(later.exitCode, 0);
        EXPECT_EQ(later.report, kHandedOver);
        EXPECT_EQ(finish(first), 0);  // it answered that launch
        EXPECT_EQ(lines(firstReport), (std::vector<std::string>{"window Tarvo",
                                                                "dialog Tarvo database must be updated to use this "
                                                                "version.",
                                                                "exit 0"}));
    }
}

// Our file names go to a program of this user only, and ours takes none
// from another user's: a launch of another user is cut off unanswered, and
// a claim's name held by a process of another user is never handed a
// request (the launch connects, sees whose it is, and runs on its own).
TEST_F(InstanceClaimTest, FileNamesNeverCrossBetweenUsers) {
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can run a process as another user (uid " << kOtherUser << ") beside this one";
    const std::vector<std::string> files = {(root / "other.tarvo").string()};
    const fs::path firstReport = root / "first.txt";
    const pid_t running =
        startRunning({{"TARVO_TEST_REPORT", firstReport.string()}, {"TARVO_QUIT_AFTER_LATER_LAUNCH", "1"}});
    const std::vector<std::string> names = claimSocketsOf(running);
    ASSERT_EQ(names.size(), 2u);  // the document's identity and its place

    // Another user's launch on the running program: cut off, unanswered
    // (0); 1: answered; 2: kept waiting; 3: could not connect.
    const std::string request = requestWith("tarvo-open", files);
    const auto [address, length] = abstractAddress(names.front());
    const int asked = exitCodeOf(asAnotherUser([&, address = address, length = length] {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) return 3;
        // Cut off already (no SIGPIPE: the child would die of it).
        if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) return 0;
        pollfd answer{fd, POLLIN, 0};
        if (poll(&answer, 1, 20000) != 1) return 2;
        char byte;
        return read(fd, &byte, 1) > 0 ? 1 : 0;
    }));
    EXPECT_EQ(asked, 0);
    // Our own later launch ends the running program, which showed nothing
    // for the other user's request.
    EXPECT_EQ(launch().report, kHandedOver);
    EXPECT_EQ(finish(running), 0);
    EXPECT_EQ(lines(firstReport), (std::vector<std::string>{"window Tarvo", "exit 0"}));

    // The claim's names held by a process of another user, which reads what
    // comes on them until the test is done. It ends with the number of
    // connections times two, plus one when any byte came.
    int ready[2], done[2];
    ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
    ASSERT_EQ(pipe2(done, O_CLOEXEC), 0);
    const std::pair<sockaddr_un, socklen_t> addresses[] = {abstractAddress(names[0]), abstractAddress(names[1])};
    const pid_t holder = asAnotherUser([&] {
        close(ready[0]);
        close(done[1]);
        pollfd watched[3] = {{done[0], POLLIN, 0}, {-1, POLLIN, 0}, {-1, POLLIN, 0}};
        for (size_t i = 0; i < 2; ++i) {
            const auto& [at, size] = addresses[i];
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&at), size) != 0 || listen(fd, 8) != 0)
                return 121;
            watched[i + 1].fd = fd;
        }
        if (write(ready[1], "r", 1) != 1) return 122;
        int connections = 0;
        bool bytes = false;
        // Every connection waiting is taken, also those still waiting when
        // the test is done.
        bool finished = false;
        while (!finished) {
            finished = poll(watched, 3, 30000) <= 0 || watched[0].revents;
            for (size_t i = 1; i < 3; ++i) {
                int connection;
                while ((connection = accept4(watched[i].fd, nullptr, nullptr, SOCK_CLOEXEC)) >= 0) {
                    ++connections;
                    // Until the launch closes it (or 10 seconds pass).
                    char chunk[256];
                    pollfd more{connection, POLLIN, 0};
                    while (poll(&more, 1, 10000) == 1) {
                        const ssize_t got = read(connection, chunk, sizeof chunk);
                        if (got <= 0) break;
                        bytes = true;
                    }
                    close(connection);
                }
            }
        }
        return std::min(connections, 60) * 2 + (bytes ? 1 : 0);
    });
    close(ready[1]);
    close(done[0]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the other user's process could not hold the names";
    close(ready[0]);

    const Run later = launch({}, files);
    close(done[1]);
    const int held = exitCodeOf(holder);
    ASSERT_GE(held, 0);
    EXPECT_GE(held / 2, 1) << "the launch never met the other user's claim";
    EXPECT_EQ(held % 2, 0) << "the launch handed its request to another user's process";
    EXPECT_EQ(later.exitCode, 0);
    EXPECT_EQ(later.report,
              (std::vector<std::string>{"window Tarvo", "alert Cannot open this way yet!", "exit 0"}));
}

// A document under a folder whose name is not UTF-8 is claimed by its bytes:
// a launch through a hard link to it meets the claim (the file's identity),
// and a launch on a folder whose name differs only in that byte is another
// document, which runs beside it.
TEST_F(InstanceClaimTest, AFolderNameThatIsNotUTF8IsClaimedByItsBytes) {
    const auto homeAt = [](const fs::path& folder) {
        return Environment{{"HOME", folder.string()},
                           {"XDG_CONFIG_HOME", (folder / ".config").string()},
                           {"XDG_DATA_HOME", (folder / ".local/share").string()},
                           {"XDG_DOCUMENTS_DIR", std::nullopt}};
    };
    const fs::path ours = root / "a\xFF" "b";
    const fs::path near = root / "a\xFE" "b";
    const fs::path linked = root / "linked";
    for (const auto& home : {ours, near, linked}) fs::create_directories(home / "Documents");
    const fs::path firstReport = root / "first.txt";
    Environment running = homeAt(ours);
    running["TARVO_TEST_REPORT"] = firstReport.string();
    running["TARVO_QUIT_AFTER_LATER_LAUNCH"] = "1";
    const pid_t first = startRunning(running);
    const fs::path ourDocument = ours / "Documents" / document.filename();
    ASSERT_TRUE(fs::exists(ourDocument));

    const Run beside = launch(homeAt(near));
    EXPECT_EQ(beside.exitCode, 0);
    EXPECT_EQ(beside.report, (std::vector<std::string>{"window Tarvo", "exit 0"}));
    EXPECT_TRUE(fs::exists(near / "Documents" / document.filename()));
    EXPECT_TRUE(stillRuns(first));

    fs::create_hard_link(ourDocument, linked / "Documents" / document.filename());
    const Run later = launch(homeAt(linked));
    EXPECT_EQ(later.exitCode, 0);
    EXPECT_EQ(later.report, kHandedOver);
    EXPECT_EQ(finish(first), 0);  // it answered that launch
    EXPECT_EQ(lines(firstReport), (std::vector<std::string>{"window Tarvo", "exit 0"}));
}

// A later launch that comes while the running program updates its document
// is taken at once: it hands over and ends while the update still runs. The
// running program answers it only once its launch's work is done: the
// refusal of its file comes with the document updated and the main window
// shown, never in the middle of the update. Launches that come in a burst
// meanwhile are answered together, each file once: one alert for the file
// asked for three times, one for the other.
TEST_F(InstanceClaimTest, ALaterLaunchDuringTheUpdateIsTakenAtOnceAndAnsweredAfterIt) {
    makeVersionOne(3000);
    const fs::path firstReport = root / "first.txt";
    // Stopped as the update works on its copy, then again as it puts the old
    // file into the Trash (still in the middle of it), and at its alert.
    const std::string stopAt = std::string(platform::FileHooks::kUpgradeCopied) + "," +
                               platform::FileHooks::kUpgradeTrashed + "," + platform::LaunchSeam::kAlertStop;
    const pid_t first = start({{"TARVO_TEST_ANSWERS", "Action"},
                               {"TARVO_TEST_REPORT", firstReport.string()},
                               {"TARVO_QUIT_AFTER_LATER_LAUNCH", "1"},
                               {"TARVO_TEST_STOP_AT", stopAt}});
    const auto stops = [this](pid_t pid) {
        int status = 0;
        if (waitpid(pid, &status, WUNTRACED) != pid) return false;
        if (!WIFSTOPPED(status)) std::erase(started, pid);  // ended, and reaped
        return WIFSTOPPED(status);
    };
    ASSERT_TRUE(stops(first)) << "the running program ended before its update";

    // The later launches have handed their requests over and wait for the
    // answer.
    const std::vector<std::vector<std::string>> burst = {
        {"some.txt"}, {"some.txt"}, {}, {"other.txt", "some.txt"}};
    std::vector<pid_t> later;
    for (size_t i = 0; i < burst.size(); ++i) {
        const fs::path report = root / ("later" + std::to_string(i) + ".txt");
        later.push_back(start(
            {{"TARVO_TEST_REPORT", report.string()}, {"TARVO_TEST_STOP_AT", platform::FileHooks::kClaimAsked}},
            burst[i]));
        ASSERT_TRUE(stops(later.back())) << "the later launch ended before it asked";
    }
    ASSERT_EQ(kill(first, SIGCONT), 0);
    ASSERT_TRUE(stops(first)) << "the update did not go on to the Trash";

    // The running program, stopped in the middle of its update, has taken
    // the later launches: they end as soon as they go on.
    // (Not handed over, the running program would wait for a later launch
    // that never comes: the test ends here instead.)
    for (size_t i = 0; i < later.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(kill(later[i], SIGCONT), 0);
        ASSERT_EQ(finish(later[i]), 0);
        EXPECT_EQ(lines(root / ("later" + std::to_string(i) + ".txt")), kHandedOver);
    }

    // The refusal comes after the update: the document is at version 2.
    ASSERT_EQ(kill(first, SIGCONT), 0);
    ASSERT_TRUE(stops(first)) << "no alert came";
    {
        platform::SQLDatabase db;
        db.SetDatabaseFile(platform::FolderItem::FromShellPath(document.string()));
        ASSERT_TRUE(db.Connect());
        auto rs = db.SQLSelect("SELECT value FROM settings WHERE key = 'version'");
        ASSERT_TRUE(rs && !rs->AtEOF());
        EXPECT_EQ(rs->IdxField(1)->StringValue(), "2");
    }
    ASSERT_EQ(kill(first, SIGCONT), 0);
    EXPECT_EQ(finish(first), 0);
    EXPECT_EQ(lines(firstReport),
              (std::vector<std::string>{"window Tarvo", "alert Cannot open this way yet!",
                                        "alert Cannot open this way yet!",
                                        "dialog Tarvo database must be updated to use this version.", "exit 0"}));
}
