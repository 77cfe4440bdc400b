// One running program per document, seen from outside: the test build of the
// program (tarvo_test, the same main as build/tarvo with the launch seams of
// platform/testing/LaunchSeam.h) is started as a user starts it, left
// running, and launched again beside it in other environments.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Environment = std::map<std::string, std::optional<std::string>>;  // nullopt: unset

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
        const int handle = int(syscall(SYS_pidfd_open, pid, 0));
        pollfd ended{handle, POLLIN, 0};
        const bool done = handle >= 0 && poll(&ended, 1, 30000) == 1;
        if (handle >= 0) close(handle);
        if (!done) kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        std::erase(started, pid);
        return done && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
    // launch events have run: by then it holds its claim.
    pid_t startRunning(Environment changes = {}) {
        const fs::path ready = root / "ready";
        fs::remove(ready);
        const int watch = inotify_init1(IN_CLOEXEC);
        inotify_add_watch(watch, root.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
        changes["TARVO_TEST_READY"] = ready.string();
        const pid_t pid = start(changes);
        while (!fs::exists(ready) && stillRuns(pid)) {
            pollfd changed{watch, POLLIN, 0};
            if (poll(&changed, 1, 20000) <= 0) break;
            char events[4096];
            if (read(watch, events, sizeof events) <= 0) break;
        }
        close(watch);
        EXPECT_TRUE(fs::exists(ready)) << "the running program never finished its launch";
        return pid;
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
    EXPECT_EQ(run.report, (std::vector<std::string>{
                              "alert Tarvo already runs on the document \u201C" + document.string() +
                                  "\u201D but does not answer. Wait until it answers, or end it, and open Tarvo again.",
                              "exit 1"}));

    // Going on, it answers again.
    ASSERT_EQ(kill(stopped, SIGCONT), 0);
    const Run later = launch();
    EXPECT_EQ(later.exitCode, 0);
    EXPECT_EQ(later.report, kHandedOver);
    EXPECT_TRUE(stillRuns(stopped));
}
