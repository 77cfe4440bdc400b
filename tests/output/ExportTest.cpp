// The Export command's file and its alerts, through the dialog seams.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <iostream>
#include <sstream>

#include "docstore/TRVTrip.h"
#include "output/TripExport.h"
#include "platform/Date.h"
#include "platform/FolderItem.h"
#include "platform/MsgBox.h"
#include "platform/SaveFileDialog.h"
#include "platform/ScratchFile.h"
#include "platform/Text.h"
#include "platform/TextOutputStream.h"
#include "platform/testing/FileFaults.h"
#include "platform/testing/MsgBoxSeam.h"
#include "platform/testing/SaveFileDialogSeam.h"
#include "support/FileLimits.h"
#include "support/FileBytes.h"

namespace fs = std::filesystem;

namespace {

const char* const kNote = "NOTE: This is an export-only format.  Tarvo cannot re-import this format.";
const char* const kNoData = "No data was found for export.";
const char* const kFailed = "File could not be written.  Check disk permissions.";
const char* const kDiskFull = "File could not be written.  The disk is full.";
const char* const kTooLarge = "File could not be written.  The file is too large for the disk.";

std::shared_ptr<TRVTrip> trip(int y, int m, int d, std::string from, std::string to,
                              std::string label, std::string memo, int32_t start, int32_t end,
                              std::string purpose) {
    auto t = std::make_shared<TRVTrip>();
    t->dateOfTrip = std::make_shared<platform::Date>(y, m, d);
    t->fromLocation = std::move(from);
    t->toLocation = std::move(to);
    t->label = std::move(label);
    t->memo = std::move(memo);
    t->odometerStart = start;
    t->odometerEnd = end;
    t->purpose = std::move(purpose);
    return t;
}

TripExport::TripList threeTrips() {
    return {trip(2026, 1, 5, "Home", "Office", "Commute", "morning", 1000, 1042, "Work"),
            trip(2026, 2, 10, "", "", "", "", 500, 480, ""),
            trip(2026, 3, 15, "Café Zürich", "Depot", "Run", "line\twith\ttabs", 0, 0, "Errand")};
}

const TripExport::RangeTest all = [](const TRVTrip&) { return true; };

// The exit code of a child process that the system lets filter no system
// calls.
constexpr int kNoFilter = 77;

fs::path target(const std::string& name) { return fs::path(std::getenv("TMPDIR")) / name; }

std::vector<std::string> alerts() { return platform::MsgBoxSeam::Texts(); }

// Enough trips for an export of a few pages of disk.
TripExport::TripList manyTrips() {
    TripExport::TripList list;
    for (int i = 0; i < 200; ++i)
        list.push_back(trip(2026, 1, 1 + i % 28, "Home", "Office", "Commute",
                            "a memo of some length, trip " + std::to_string(i), 1000 + i,
                            1042 + i, "Work"));
    return list;
}

// A small disk of its own (root only), filled up to its last byte after
// the caller has put its files on it.
struct SmallDisk {
    fs::path dir;
    bool mounted = false;
    explicit SmallDisk(fs::path at) : dir(std::move(at)) {
        fs::create_directories(dir);
        mounted = geteuid() == 0 && ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=256k") == 0;
    }
    void fill() {
        std::ofstream filler(dir / "filler", std::ios::binary);
        const std::string block(512, 'f');
        while (filler.write(block.data(), std::streamsize(block.size())) && filler.flush()) {
        }
    }
    ~SmallDisk() {
        if (mounted) ::umount2(dir.c_str(), MNT_DETACH);
    }
};

// Runs the export of manyTrips in a child process, saving to path, once
// `prepare` has set up the child (a fault of the system's: 0 when it could,
// else the exit code to end the child with); gives the alerts the child
// showed, or why there are none.
std::vector<std::string> exportInChild(const fs::path& path, const std::function<int()>& prepare) {
    int fds[2];
    if (pipe(fds) != 0) return {"no pipe"};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        if (const int code = prepare()) _exit(code);
        platform::SaveFileDialogSeam::SetNextAnswer(path.string());
        TripExport::Run(manyTrips, all, {});
        std::string out;
        for (const auto& text : platform::MsgBoxSeam::Texts()) out += text + '\n';
        const bool sent = write(fds[1], out.data(), out.size()) == ssize_t(out.size());
        _exit(sent ? 0 : 1);
    }
    close(fds[1]);
    std::string out;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status)) return {"the child failed"};
    if (WEXITSTATUS(status) == kNoFilter) return {"no filter"};
    if (WEXITSTATUS(status) != 0) return {"the child failed"};
    auto texts = platform::Split(out, "\n");
    texts.pop_back();  // after the last line end
    return texts;
}

// A preparation for exportInChild: the system call `call` fails with
// `error` in the child (FailSystemCall).
std::function<int()> failingCall(long call, int error, std::optional<uint32_t> secondArgument = std::nullopt) {
    return [=] { return FailSystemCall(call, error, secondArgument) ? 0 : kNoFilter; };
}

// The export in a child process whose files may not grow past limit bytes
// (the signal the kernel would send is ignored).
std::vector<std::string> exportInChildWithFileSizeLimit(const fs::path& path, rlim_t limit) {
    return exportInChild(path, [limit] {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small;
        getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &small);
        return 0;
    });
}

// Runs the export to `path` in a child process that the system kills at
// the rename of its written temporary file over the target: the moment a
// kill leaves that file behind. False when the system cannot kill it there
// (no seccomp).
bool exportKilledAtItsRename(const fs::path& path) {
    const pid_t child = fork();
    if (child == 0) {
        std::vector<sock_filter> program{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
        const std::vector<uint32_t> renames = {
#ifdef __NR_rename
            __NR_rename,
#endif
            __NR_renameat, __NR_renameat2};
        for (size_t i = 0; i < renames.size(); ++i)
            program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, renames[i], uint8_t(renames.size() - i), 0));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
        const sock_fprog filter{uint16_t(program.size()), program.data()};
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0)
            _exit(kNoFilter);
        platform::SaveFileDialogSeam::SetNextAnswer(path.string());
        TripExport::Run(threeTrips, all, {});
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS;
}

// The names in a folder, sorted.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(Export, WritesTheFileByteForByte) {
    const fs::path out = target("Tarvo Export.txt");
    platform::SaveFileDialogSeam::SetNextAnswer(out.string());
    TripExport::Run(threeTrips, all, {});
    const fs::path expected =
        fs::path(std::getenv("TARVO_SOURCE_DIR")) / "tests/output/data/export_three.txt";
    EXPECT_EQ(testsupport::ReadBytes(out), testsupport::ReadBytes(expected));
    EXPECT_EQ(alerts(), std::vector<std::string>{kNote});
    EXPECT_EQ(platform::SaveFileDialogSeam::LastDefaultName(), "Tarvo Export.txt");
}

TEST(Export, KeepsOnlyListedTripsInOrderWithoutTrailingLineEnd) {
    const fs::path out = target("one.txt");
    platform::SaveFileDialogSeam::SetNextAnswer(out.string());
    TripExport::Run(threeTrips, [](const TRVTrip& t) { return t.label == "Commute"; }, {});
    const std::string text = testsupport::ReadBytes(out);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_EQ(text.substr(text.find('\n') + 1),
              "2026-01-05\tHome\tOffice\tCommute\tmorning\t1000\t1042\tWork\t42");

    // Two passing trips keep the document's order.
    auto lines = TripExport::Lines(threeTrips(), [](const TRVTrip& t) { return !t.label.empty(); });
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].substr(0, 10), "2026-01-05");
    EXPECT_EQ(lines[2].substr(0, 10), "2026-03-15");
}

TEST(Export, NothingListedSaysSoAndAsksForNoFile) {
    TripExport::Run([] { return TripExport::TripList{}; }, all, {});
    TripExport::Run(threeTrips, [](const TRVTrip&) { return false; }, {});
    EXPECT_EQ(alerts(), (std::vector<std::string>{kNote, kNoData, kNote, kNoData}));
    EXPECT_EQ(platform::SaveFileDialogSeam::AnsweredCount(), 0);
}

TEST(Export, CancelledDialogWritesAndSaysNothingMore) {
    platform::SaveFileDialogSeam::SetNextAnswerCancel();
    TripExport::Run(threeTrips, all, {});
    EXPECT_EQ(alerts(), std::vector<std::string>{kNote});
    EXPECT_EQ(platform::SaveFileDialogSeam::AnsweredCount(), 1);
}

TEST(Export, FileThatCannotBeCreatedIsReported) {
    platform::SaveFileDialogSeam::SetNextAnswer("/nonexistent-folder/Tarvo Export.txt");
    TripExport::Run(threeTrips, all, {});
    EXPECT_EQ(alerts(), (std::vector<std::string>{kNote, kFailed}));
}

TEST(Export, WriteFailingAfterCreationIsReportedAndKeepsTheEarlierFile) {
    const fs::path out = target("earlier.txt");
    {
        std::ofstream old(out);
        old << "earlier export";
    }
    platform::SaveFileDialogSeam::SetNextAnswer(out.string());
    // Files may not grow past 64 bytes during the export, as on a full disk.
    {
        FileSizeLimit limit(64);
        TripExport::Run(threeTrips, all, {});
    }
    EXPECT_EQ(alerts(), (std::vector<std::string>{kNote, kTooLarge}));
    EXPECT_EQ(testsupport::ReadBytes(out), "earlier export");
}

TEST(Export, NumbersAreWrittenAsTheDistancePatternWritesThem) {
    for (int32_t v : {0, 1, -1, 42, -20, 1000000, INT32_MAX, INT32_MIN, INT32_MIN + 1})
        EXPECT_EQ(TripExport::number(v), platform::Format(static_cast<double>(v), "#;-#;0")) << v;
}

// A tab, a line break, NUL or a file, group or record separator in any text
// field is written as one space, so that every trip is one line of nine
// fields for every reader; every other character, look-alikes included, is
// written as it stands.
TEST(Export, TabsAndLineBreaksInFieldsAreWrittenAsSpacesOneLinePerTrip) {
    struct Case {
        const char* name;
        std::string text, written;
    };
    const std::vector<Case> cases = {
        {"tab", "a\tb", "a b"},
        {"line feed", "a\nb", "a b"},
        {"carriage return", "a\rb", "a b"},
        {"CR LF is one break", "a\r\nb", "a b"},
        {"LF CR are two", "a\n\rb", "a  b"},
        {"two line feeds", "a\n\nb", "a  b"},
        {"vertical tab and form feed", "a\vb\fc", "a b c"},
        {"next line", "a\u0085b", "a b"},
        {"line separator", "a\u2028b", "a b"},
        {"paragraph separator", "a\u2029b", "a b"},
        {"NUL", std::string("a\0b", 3), "a b"},
        {"file, group and record separators", "a\x1C" "b\x1D" "c\x1E" "d", "a b c d"},
        {"NUL and separators in a row", std::string("\0\x1E\x1C\0", 4), "    "},
        {"unit separator and other controls", "a\x1F" "b\x01" "c\x7F", "a\x1F" "b\x01" "c\x7F"},
        {"at both ends", "\tab\r\n", " ab "},
        {"carriage return last", "ab\r", "ab "},
        {"look-alikes", "\u00A0\u00C5\u2026\u2027\u202F\u2030", "\u00A0\u00C5\u2026\u2027\u202F\u2030"},
        {"cut-off characters", "a\xE2\x80", "a\xE2\x80"},
        {"plain", "Café Zürich", "Café Zürich"},
        // A break as a field's very last character, where no byte follows
        // it; the purpose is the last text field of its line, and the last
        // row is the file's last line.
        {"next line last", "ab\u0085", "ab "},
        {"line separator last", "ab\u2028", "ab "},
        {"paragraph separator last", "ab\u2029", "ab "},
        {"only separators", "\u2029\u2028", "  "},
        {"carriage return alone", "\r", " "},
    };
    TripExport::TripList list;
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string& t = cases[i].text;
        list.push_back(trip(2026, 1, 1 + int(i), t, t, t, t, 10, 15, t));
    }
    const fs::path out = target("breaks.txt");
    platform::SaveFileDialogSeam::SetNextAnswer(out.string());
    TripExport::Run([&] { return list; }, all, {});
    EXPECT_EQ(alerts(), std::vector<std::string>{kNote});

    const auto lines = platform::Split(testsupport::ReadBytes(out), "\n");
    ASSERT_EQ(lines.size(), cases.size() + 1);
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const auto fields = platform::Split(lines[i + 1], "\t");
        ASSERT_EQ(fields.size(), 9u);
        for (size_t column : {1u, 2u, 3u, 4u, 7u}) EXPECT_EQ(fields[column], cases[i].written) << column;
        EXPECT_EQ(fields[8], "5");
    }
}

// An export over an earlier file in a folder that refuses new files is
// written in place; when the disk cannot take it, the earlier file stays
// byte for byte and the alert tells the cause, not permissions.
TEST(Export, InPlaceExportThatFailsKeepsTheEarlierFileAndTellsWhy) {
    const std::string earlier = "Date\tFrom\n2025-12-01\tan earlier export\t\u00e9\n";
    struct Case {
        const char* name;
        bool fullDisk;  // else a file size limit in a child process
        const char* alert;
    };
    for (const Case& c : {Case{"full disk", true, kDiskFull},
                          Case{"file size limit", false, kTooLarge}}) {
        SCOPED_TRACE(c.name);
        platform::MsgBoxSeam::Reset();
        SmallDisk disk(target(std::string("disk-") + (c.fullDisk ? "full" : "limit")));
        if (c.fullDisk && !disk.mounted) {
            std::cout << "skipped: a small disk can be mounted by root only\n";
            continue;
        }
        const fs::path folder = disk.dir / "exports";
        fs::create_directories(folder);
        const fs::path out = folder / "Tarvo Export.txt";
        std::ofstream(out, std::ios::binary) << earlier;
        if (c.fullDisk) disk.fill();
        RefusingFolder refusing(folder);
        ASSERT_TRUE(refusing.refuses);

        std::vector<std::string> shown;
        if (c.fullDisk) {
            platform::SaveFileDialogSeam::SetNextAnswer(out.string());
            TripExport::Run(manyTrips, all, {});
            shown = alerts();
        } else {
            shown = exportInChildWithFileSizeLimit(out, earlier.size() + 100);
        }
        EXPECT_EQ(shown, (std::vector<std::string>{kNote, c.alert}));
        EXPECT_EQ(testsupport::ReadBytes(out), earlier);
        EXPECT_EQ(fs::file_size(out), earlier.size());
    }
}

// A leftover's name under the writer's naming for a file named `name`: the
// program's mark on a hidden name with a random part.
std::string markedName(const std::string& name, const std::string& random = "0123456789abcdef") {
    return "." + name + "." + random + ".tarvo-tmp";
}

// An export killed between naming its written temporary file beside the
// target and renaming it over the target leaves that file behind, under a
// hidden name with the program's mark. The next export of that very file
// removes it, and what earlier kills left there under that naming; nothing
// else: no file of the user's whatever its name (".backup", ".Sorted", the
// six letters of the earlier naming), no look-alike of the naming (another
// random part, another name's, not a regular file, another link to it,
// another user's, one a running writer holds). Writing a text file is no
// clean-up: neither a stream of that file nor an export of another file
// removes the leftover. An export through a symbolic link clears beside the
// file it writes.
TEST(Export, TheNextExportRemovesWhatAKilledExportLeftAndNothingElse) {
    const fs::path folder = target("exports");
    fs::create_directories(folder / "real");
    const fs::path out = folder / "Tarvo Export.txt";
    std::ofstream(out) << "earlier export";
    const auto make = [&](const std::string& name) { std::ofstream(folder / name) << "the user's " << name; };
    const std::vector<std::string> userFiles = {
        "Tarvo Export.txt.backup", "Tarvo Export.txt.Sorted", "Tarvo Export.txt.sorted", "Tarvo Export.txt.before",
        "Tarvo Export.txt.edited", "Tarvo Export.txt.AbCdEf", "Tarvo Export.txt.QwErTy", "Tarvo Export.txt.AbCdE",
        "Tarvo Export.txt.AbCdEfG", "Tarvo Export.txt-AbCdEf", "tarvo export.txt.AbCdEf", "Other.txt.AbCdEf",
        "Tarvo Export.txt.", "AbCdEf.txt", "XXXXXX.txt.AbCdEf", "link.txt.AbCdEf", "precious.txt",
        "linked-original.txt",
        // Look-alikes of the naming.
        markedName("Tarvo Export.txt", "0123456789abcdeg"), markedName("Tarvo Export.txt", "0123456789ABCDEF"),
        markedName("Tarvo Export.txt", "0123456789abcde"), markedName("Tarvo Export.txt", "0123456789abcdef0"),
        markedName("Tarvo Export.txt", "0123456789abcde-"), markedName("tarvo export.txt"), markedName("Other.txt"),
        ".Tarvo Export.txt.0123456789abcdef.tarvo-tm", ".Tarvo Export.txt.0123456789abcdef.tarvo-TMP",
        "Tarvo Export.txt.0123456789abcdef.tarvo-tmp"};
    for (const auto& name : userFiles) make(name);
    fs::create_directory(folder / markedName("Tarvo Export.txt", "00000000000000d1"));
    fs::create_symlink(folder / "precious.txt", folder / markedName("Tarvo Export.txt", "000000000000005e"));
    fs::create_hard_link(folder / "linked-original.txt", folder / markedName("Tarvo Export.txt", "00000000000000f2"));
    const bool asRoot = geteuid() == 0;
    if (asRoot) {
        make(markedName("Tarvo Export.txt", "0000000000000077"));
        ASSERT_EQ(chown((folder / markedName("Tarvo Export.txt", "0000000000000077")).c_str(), 65534, 65534), 0);
    } else {
        std::cout << "another user's look-alike not tried: only root can give a file to another user\n";
    }
    // A running writer's file under the naming, held while it lives.
    int error = 0;
    const auto held = platform::ScratchFile::Make(platform::FolderItem::FromShellPath(folder.string()),
                                                  ".Tarvo Export.txt.", ".tarvo-tmp", error);
    ASSERT_TRUE(held) << error;
    const std::string heldName = held->Item()->Name();
    const std::vector<std::string> before = namesIn(folder);

    // An export killed at its rename leaves its written file under a name
    // of the writer's making.
    if (!exportKilledAtItsRename(out)) GTEST_SKIP() << "the system cannot kill a process at a rename here (no seccomp)";
    std::vector<std::string> leftovers;
    for (const auto& name : namesIn(folder))
        if (!std::binary_search(before.begin(), before.end(), name)) leftovers.push_back(name);
    ASSERT_EQ(leftovers.size(), 1u);
    const std::string leftover = leftovers[0];
    EXPECT_EQ(leftover.rfind(".Tarvo Export.txt.", 0), 0u) << leftover;
    EXPECT_EQ(leftover.size(), markedName("Tarvo Export.txt").size()) << leftover;
    EXPECT_EQ(leftover.substr(leftover.size() - 10), ".tarvo-tmp") << leftover;
    EXPECT_EQ(testsupport::ReadBytes(out), "earlier export");
    const std::string written = testsupport::ReadBytes(folder / leftover);
    // And one left by an export killed earlier.
    make(markedName("Tarvo Export.txt", "00000000000e4a1e"));

    // Writing the file as a text file, or exporting another file, leaves it.
    for (const fs::path& path : {out, folder / "Other.txt"}) {
        auto stream = platform::TextOutputStream::Create(path.string());
        ASSERT_TRUE(stream);
        stream->Write("a text file");
        stream->Close();
    }
    platform::SaveFileDialogSeam::SetNextAnswer((folder / "Another export.txt").string());
    TripExport::Run(threeTrips, all, {});
    EXPECT_TRUE(fs::exists(folder / leftover));

    // The next export of that file removes it, and the one an earlier kill
    // left.
    platform::SaveFileDialogSeam::SetNextAnswer(out.string());
    TripExport::Run(threeTrips, all, {});
    const std::string exported = testsupport::ReadBytes(out);
    EXPECT_EQ(exported, written);
    EXPECT_EQ(exported.substr(0, 5), "Date\t");
    EXPECT_FALSE(fs::exists(folder / leftover));
    EXPECT_FALSE(fs::exists(folder / markedName("Tarvo Export.txt", "00000000000e4a1e")));

    // An export named with six X's, and one through a link to a file in
    // another folder, which clears beside that file.
    std::ofstream(folder / "real/Report.txt.XyZabc") << "the user's";
    std::ofstream(folder / "real" / markedName("Report.txt")) << "left";
    fs::create_symlink(folder / "real/Report.txt", folder / "link.txt");
    for (const char* name : {"XXXXXX.txt", "link.txt"}) {
        platform::SaveFileDialogSeam::SetNextAnswer((folder / name).string());
        TripExport::Run(threeTrips, all, {});
    }
    EXPECT_EQ(testsupport::ReadBytes(folder / "real/Report.txt"), exported);
    EXPECT_EQ(namesIn(folder / "real"), (std::vector<std::string>{"Report.txt", "Report.txt.XyZabc"}));

    std::vector<std::string> kept = before;
    for (const char* name : {"XXXXXX.txt", "link.txt", "Other.txt", "Another export.txt"}) kept.push_back(name);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(namesIn(folder), kept);
    for (const auto& name : userFiles) EXPECT_EQ(testsupport::ReadBytes(folder / name), "the user's " + name);
    EXPECT_TRUE(fs::is_directory(folder / markedName("Tarvo Export.txt", "00000000000000d1")));
    EXPECT_TRUE(fs::is_symlink(folder / markedName("Tarvo Export.txt", "000000000000005e")));
    EXPECT_EQ(fs::hard_link_count(folder / "linked-original.txt"), 2u);
    EXPECT_TRUE(fs::exists(folder / heldName));
    if (asRoot) {
        EXPECT_TRUE(fs::exists(folder / markedName("Tarvo Export.txt", "0000000000000077")));
    }
}

namespace {

const char* const kDiskError = "File could not be written.  Input/output error.";

// The two ways the export writes its file beside the target: without a name
// until it takes one just before the rename, or, on a file system without
// nameless files, under its marked name from the start (the hook answers
// for such a file system).
struct Way {
    const char* name;
    bool nameless;
};
const Way kWays[] = {{"nameless", true}, {"named", false}};

// A hook that takes the given way in `folder` and records every operation
// after that, answering each with `answer`.
platform::FileFaults::Hook takingWay(const Way& way, const fs::path& folder,
                                     std::vector<std::pair<std::string, std::string>>& events,
                                     const std::function<int(const std::string&, const std::string&)>& answer) {
    return [&events, answer, nameless = way.nameless, folder = folder.string()](const std::string& op,
                                                                               const std::string& path) {
        if (!nameless && op == "create" && path == folder) return EOPNOTSUPP;
        events.emplace_back(op, path);
        return answer(op, path);
    };
}

// Where an operation happened, counted from the first; events.size() when
// it did not.
size_t whereIn(const std::vector<std::pair<std::string, std::string>>& events, const std::string& op,
               const std::function<bool(const std::string&)>& onPath) {
    for (size_t i = 0; i < events.size(); ++i)
        if (events[i].first == op && onPath(events[i].second)) return i;
    return events.size();
}

}  // namespace

// Each step of writing the file that fails, the system refusing it by any
// cause, is told in the export's own words for that cause, and leaves the
// earlier file of that name byte for byte with nothing beside it: a write
// (no permission, a full disk, a file too large, a failing disk), the sync
// of the written file, its naming beside the target, the rename over the
// target.
TEST(Export, AFailedStepIsToldByItsCauseAndLeavesTheEarlierFileAloneWithNothingBeside) {
    const std::string earlier = "an earlier export";
    struct Case {
        const char* name;
        const char* operation;  // on the target, or on the file beside it for "link"
        int error;
        const char* alert;
    };
    const Case cases[] = {
        {"a write without permission", "write", EACCES, kFailed},
        {"a write to a full disk", "write", ENOSPC, kDiskFull},
        {"a write past the largest file", "write", EFBIG, kTooLarge},
        {"a write to a failing disk", "write", EIO, kDiskError},
        {"the sync, no room left (a network disk)", "sync", ENOSPC, kDiskFull},
        {"the sync, a failing disk", "sync", EIO, kDiskError},
        {"the naming of the written file", "link", EIO, kDiskError},
        {"the rename without permission", "rename", EACCES, kFailed},
        {"the rename, a failing disk", "rename", EIO, kDiskError},
    };
    const fs::path folder = target("failing-steps");
    const fs::path out = folder / "Tarvo Export.txt";
    for (const Way& way : kWays) {
        for (const Case& c : cases) {
            // A file written under its name from the start is never named.
            if (!way.nameless && std::string(c.operation) == "link") continue;
            SCOPED_TRACE(std::string(way.name) + ": " + c.name);
            fs::remove_all(folder);
            fs::create_directories(folder);
            std::ofstream(out, std::ios::binary) << earlier;
            platform::MsgBoxSeam::Reset();
            bool met = false;
            std::vector<std::pair<std::string, std::string>> events;
            platform::FileFaults::Install(takingWay(way, folder, events, [&](const std::string& op, const std::string& path) {
                const bool onIt = op == c.operation && (op == "link" || path == out.string());
                met = met || onIt;
                return onIt ? c.error : 0;
            }));
            platform::SaveFileDialogSeam::SetNextAnswer(out.string());
            TripExport::Run(threeTrips, all, {});
            platform::FileFaults::Install(nullptr);
            EXPECT_TRUE(met);
            EXPECT_EQ(alerts(), (std::vector<std::string>{kNote, c.alert}));
            EXPECT_EQ(testsupport::ReadBytes(out), earlier);
            EXPECT_EQ(namesIn(folder), std::vector<std::string>{"Tarvo Export.txt"});
        }
    }
}

// The written file reaches the disk before it takes a name (the name beside
// the target, and the target's by the rename), and its name after: the
// folder is synced once the rename has put the file in place, by the step
// every placing of a file takes (which the file-fault layer sees). A failing
// disk at that sync is told; a folder the file system will not sync is left
// to it. The file is in place either way.
TEST(Export, TheFileIsSyncedBeforeItTakesANameAndItsFolderAfter) {
    const fs::path folder = target("syncs");
    const fs::path out = folder / "Tarvo Export.txt";
    const struct {
        const char* name;
        int folderSync;  // the answer to the folder's sync
        std::vector<std::string> alerts;
    } cases[] = {
        {"synced", 0, {kNote}},
        {"the folder's sync fails on a failing disk", EIO, {kNote, kDiskError}},
        {"the file system syncs no folders", EINVAL, {kNote}},
    };
    for (const Way& way : kWays) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(way.name) + ": " + c.name);
            fs::remove_all(folder);
            fs::create_directories(folder);
            std::ofstream(out) << "an earlier export";
            platform::MsgBoxSeam::Reset();
            std::vector<std::pair<std::string, std::string>> events;
            platform::FileFaults::Install(takingWay(way, folder, events, [&](const std::string& op, const std::string& path) {
                return op == "sync" && path == folder.string() ? c.folderSync : 0;
            }));
            platform::SaveFileDialogSeam::SetNextAnswer(out.string());
            TripExport::Run(threeTrips, all, {});
            platform::FileFaults::Install(nullptr);
            EXPECT_EQ(alerts(), c.alerts);
            EXPECT_EQ(testsupport::ReadBytes(out).substr(0, 5), "Date\t");
            EXPECT_EQ(namesIn(folder), std::vector<std::string>{"Tarvo Export.txt"});

            const auto is = [](const fs::path& path) {
                return [path](const std::string& at) { return at == path.string(); };
            };
            const size_t fileSync = whereIn(events, "sync", is(out));
            const size_t named = whereIn(events, way.nameless ? "link" : "create",
                                         [&](const std::string& at) { return fs::path(at).parent_path() == folder; });
            const size_t renamed = whereIn(events, "rename", is(out));
            const size_t folderSync = whereIn(events, "sync", is(folder));
            ASSERT_LT(renamed, events.size());
            EXPECT_LT(fileSync, way.nameless ? named : renamed);
            EXPECT_LT(renamed, folderSync);
            EXPECT_LT(folderSync, events.size());
        }
    }
}

// The system's own failures part way (a disk that reports an error; here
// through a system-call filter in a child process) are told, and the
// earlier file stays byte for byte with nothing beside it: the sync of the
// written file, and, written in place (its folder refuses new files), the
// reading back of the earlier file, the sync, and the cut to a shorter
// length, after which the earlier bytes are put back.
TEST(Export, WhatTheSystemFailsPartWayIsToldAndKeepsTheEarlierFile) {
    const struct {
        const char* name;
        bool inPlace;
        long call;
        size_t earlierSize;  // the export is some 15 000 bytes
    } cases[] = {
        {"the sync of the written file", false, __NR_fsync, 100},
        {"in place, the earlier file cannot be read back", true, __NR_pread64, 100},
        {"in place, the sync", true, __NR_fsync, 100},
        {"in place, the cut to a shorter length", true, __NR_ftruncate, 100000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = target(std::string("system-failures-") + (c.inPlace ? "in-place" : "new"));
        fs::create_directories(folder);
        const fs::path out = folder / "Tarvo Export.txt";
        std::string earlier;
        for (size_t i = 0; i < c.earlierSize; ++i) earlier += char('a' + i % 26);
        std::ofstream(out, std::ios::binary | std::ios::trunc) << earlier;
        std::optional<RefusingFolder> refusing;
        if (c.inPlace) {
            refusing.emplace(folder);
            if (!refusing->refuses) GTEST_SKIP() << "this system cannot make a folder refuse files";
        }
        const auto shown = exportInChild(out, failingCall(c.call, EIO));
        if (shown == std::vector<std::string>{"no filter"})
            GTEST_SKIP() << "this system lets no process filter its system calls";
        EXPECT_EQ(shown, (std::vector<std::string>{kNote, kDiskError}));
        EXPECT_TRUE(testsupport::ReadBytes(out) == earlier);
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{"Tarvo Export.txt"});
    }
}

// A name as long as the file system allows is exported, either way the file
// is written beside it, over an earlier file of that name, and what an
// export of it killed at its rename left beside it is removed by the next.
TEST(Export, ANameAsLongAsTheFileSystemAllowsIsExported) {
    const fs::path folder = target("long-name");
    fs::create_directories(folder);
    const long longest = pathconf(folder.c_str(), _PC_NAME_MAX);
    ASSERT_GT(longest, 40);
    const fs::path out = folder / (std::string(size_t(longest) - 4, 'n') + ".txt");
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        std::ofstream(out) << "an earlier export";
        platform::MsgBoxSeam::Reset();
        std::vector<std::pair<std::string, std::string>> events;
        platform::FileFaults::Install(takingWay(way, folder, events, [](const std::string&, const std::string&) { return 0; }));
        platform::SaveFileDialogSeam::SetNextAnswer(out.string());
        TripExport::Run(threeTrips, all, {});
        platform::FileFaults::Install(nullptr);
        EXPECT_EQ(alerts(), std::vector<std::string>{kNote});
        EXPECT_EQ(testsupport::ReadBytes(out).substr(0, 5), "Date\t");
        EXPECT_EQ(namesIn(folder), std::vector<std::string>{out.filename().string()});
    }
    if (!exportKilledAtItsRename(out)) GTEST_SKIP() << "the system cannot kill a process at a rename here (no seccomp)";
    ASSERT_EQ(namesIn(folder).size(), 2u);
    platform::SaveFileDialogSeam::SetNextAnswer(out.string());
    TripExport::Run(threeTrips, all, {});
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{out.filename().string()});
}

// A relative symbolic link chosen as the export's file leads from the folder
// it lies in, as the system follows it, never from the folder the program
// was started from: the file it leads to is written (made where none is
// yet), through a chain of such links too, and the links stay. A loop of
// links leads to no file: the link chosen is replaced.
TEST(Export, ARelativeLinkLeadsFromItsOwnFolderNotFromTheStartingFolder) {
    const fs::path root = target("relative");
    const fs::path exports = root / "a/exports", start = root / "start";
    for (const fs::path& dir : {exports / "real", exports / "sub", root / "a/elsewhere", start / "real", start / "sub",
                                root / "elsewhere"})
        fs::create_directories(dir);
    std::ofstream(exports / "real/Report.txt") << "an earlier export";
    fs::create_symlink("real/Report.txt", exports / "link.txt");
    fs::create_symlink("../elsewhere/Up.txt", exports / "up.txt");
    fs::create_symlink("sub/hop.txt", exports / "chain.txt");
    fs::create_symlink("../real/Chained.txt", exports / "sub/hop.txt");
    // What the same links would lead to from the starting folder.
    std::ofstream(start / "real/Report.txt") << "not this one";
    std::ofstream(start / "real/Chained.txt") << "nor this one";
    fs::create_symlink("../real/Chained.txt", start / "sub/hop.txt");

    const fs::path previous = fs::current_path();
    fs::current_path(start);
    const struct {
        const char* link;
        fs::path written;
    } cases[] = {
        {"link.txt", exports / "real/Report.txt"},
        {"up.txt", root / "a/elsewhere/Up.txt"},
        {"chain.txt", exports / "real/Chained.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        platform::MsgBoxSeam::Reset();
        platform::SaveFileDialogSeam::SetNextAnswer((exports / c.link).string());
        TripExport::Run(threeTrips, all, {});
        EXPECT_EQ(alerts(), std::vector<std::string>{kNote});
        EXPECT_TRUE(fs::is_symlink(exports / c.link));
        EXPECT_EQ(testsupport::ReadBytes(c.written).substr(0, 5), "Date\t");
    }
    // Links that lead round in a loop lead to no file: the one chosen is
    // replaced by the file, and the others stay.
    fs::create_symlink("loop-b.txt", exports / "loop-a.txt");
    fs::create_symlink("loop-c.txt", exports / "loop-b.txt");
    fs::create_symlink("loop-a.txt", exports / "loop-c.txt");
    platform::SaveFileDialogSeam::SetNextAnswer((exports / "loop-a.txt").string());
    TripExport::Run(threeTrips, all, {});
    EXPECT_FALSE(fs::is_symlink(exports / "loop-a.txt"));
    EXPECT_EQ(testsupport::ReadBytes(exports / "loop-a.txt").substr(0, 5), "Date\t");
    EXPECT_TRUE(fs::is_symlink(exports / "loop-b.txt") && fs::is_symlink(exports / "loop-c.txt"));
    fs::current_path(previous);
    EXPECT_EQ(testsupport::ReadBytes(start / "real/Report.txt"), "not this one");
    EXPECT_EQ(testsupport::ReadBytes(start / "real/Chained.txt"), "nor this one");
    EXPECT_EQ(namesIn(start / "real"), (std::vector<std::string>{"Chained.txt", "Report.txt"}));
    EXPECT_FALSE(fs::exists(root / "elsewhere/Up.txt"));
}

// On a file system that holds no locks (a network disk without them) the
// export still writes its file beside the target, unheld, either way, and
// replaces the target. What an earlier export left there cannot be told
// from the file another export is writing at that moment, so it stays.
TEST(Export, OnAFileSystemWithoutLocksTheFileIsWrittenAndNoLeftoverTaken) {
    const fs::path folder = target("no-locks");
    const fs::path out = folder / "Tarvo Export.txt";
    const std::string left = markedName("Tarvo Export.txt", "00000000000e4a1e");
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.name);
        fs::remove_all(folder);
        fs::create_directories(folder);
        std::ofstream(out) << "an earlier export";
        std::ofstream(folder / left) << "left by an export that was ended";
        std::vector<std::pair<std::string, std::string>> events;
        platform::FileFaults::Install(takingWay(way, folder, events, [](const std::string&, const std::string&) { return 0; }));
        // Every open-file-description lock refused, as where the file system
        // has none.
        const auto shown = exportInChild(out, failingCall(__NR_fcntl, ENOLCK, F_OFD_SETLK));
        platform::FileFaults::Install(nullptr);
        if (shown == std::vector<std::string>{"no filter"})
            GTEST_SKIP() << "this system lets no process filter its system calls";
        EXPECT_EQ(shown, std::vector<std::string>{kNote});
        EXPECT_EQ(testsupport::ReadBytes(out).substr(0, 5), "Date\t");
        EXPECT_EQ(namesIn(folder), (std::vector<std::string>{left, "Tarvo Export.txt"}));
    }
}
