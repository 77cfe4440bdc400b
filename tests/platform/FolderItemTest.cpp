#include <gtest/gtest.h>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/Date.h"
#include "platform/FolderItem.h"
#include "platform/SpecialFolder.h"
#include "platform/testing/FileFaults.h"
#include "platform/testing/ClockSeam.h"
#include "platform/testing/SpecialFolderSeam.h"
#include "support/FileBytes.h"
#include "support/FileLimits.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {
std::string root() { return std::getenv("TARVO_TEST_ROOT"); }

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::shared_ptr<FolderItem> scratch(const std::string& name) {
    auto folder = FolderItem::FromShellPath(root() + "/" + name);
    folder->CreateAsFolder();
    return folder;
}
}  // namespace

TEST(FolderItemTest, PathsNamesAndChildren) {
    auto folder = FolderItem::FromShellPath(root() + "/a/../b/");
    EXPECT_EQ(folder->ShellPath(), root() + "/b");
    EXPECT_EQ(folder->Name(), "b");
    EXPECT_EQ(folder->Parent()->ShellPath(), root());
    EXPECT_FALSE(folder->Exists());
    EXPECT_EQ(folder->Child("Tarvo Database.tarvo")->ShellPath(), root() + "/b/Tarvo Database.tarvo");
    for (const char* bad : {"", ".", "..", "x/y"}) EXPECT_EQ(folder->Child(bad), nullptr) << bad;
    EXPECT_EQ(FolderItem::FromShellPath(""), nullptr);
    EXPECT_TRUE(folder->CreateAsFolder());
    EXPECT_TRUE(folder->Exists());
    EXPECT_TRUE(folder->Directory());
}

TEST(FolderItemTest, CopyMoveAndDeleteNeverReplaceAFile) {
    auto folder = scratch("files");
    auto source = folder->Child("one.txt");
    writeFile(source->ShellPath(), "data");

    auto sub = folder->Child("sub");
    ASSERT_TRUE(sub->CreateAsFolder());
    ASSERT_TRUE(source->CopyFileTo(sub));  // into a folder: same name
    EXPECT_EQ(testsupport::ReadBytes(sub->Child("one.txt")->ShellPath()), "data");

    auto copy = folder->Child("copy.txt");
    ASSERT_TRUE(source->CopyFileTo(copy));
    writeFile(copy->ShellPath(), "changed");
    EXPECT_FALSE(source->CopyFileTo(copy));  // existing target kept
    EXPECT_NE(source->LastErrorCode(), 0);
    EXPECT_EQ(testsupport::ReadBytes(copy->ShellPath()), "changed");

    auto moved = folder->Child("moved.txt");
    EXPECT_FALSE(source->MoveFileTo(copy));
    ASSERT_TRUE(source->MoveFileTo(moved));
    EXPECT_FALSE(source->Exists());
    EXPECT_EQ(testsupport::ReadBytes(moved->ShellPath()), "data");

    EXPECT_TRUE(moved->Delete());
    EXPECT_FALSE(moved->Exists());
    EXPECT_FALSE(moved->Delete());
    EXPECT_FALSE(sub->Delete());  // not empty
    EXPECT_FALSE(source->MoveFileTo(nullptr));
}

TEST(FolderItemTest, TrashKeepsRestoreInformation) {
    // The test's data folder does not exist yet: the Trash makes it.
    ASSERT_FALSE(fs::exists(std::string(std::getenv("XDG_DATA_HOME"))));
    auto trash = SpecialFolder::Trash();
    ASSERT_NE(trash, nullptr);
    EXPECT_EQ(trash->ShellPath(), std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/files");

    auto folder = scratch("docs");
    auto doc = folder->Child("Tarvo Database.tarvo");
    writeFile(doc->ShellPath(), "old");
    auto target = trash->Child("Tarvo Database.tarvo123");
    ClockSeam::SetTestNow(Date(2026, 3, 4, 5, 6, 7));
    ASSERT_TRUE(doc->MoveFileTo(target));
    ClockSeam::SetTestNow(std::nullopt);
    EXPECT_TRUE(target->Exists());
    EXPECT_FALSE(doc->Exists());
    const std::string info = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/info/Tarvo Database.tarvo123.trashinfo";
    const std::string text = testsupport::ReadBytes(info);
    // The freedesktop form: the original path percent-encoded, the local
    // time of the deletion as YYYY-MM-DDThh:mm:ss.
    EXPECT_EQ(text, "[Trash Info]\nPath=" + root() + "/docs/Tarvo%20Database.tarvo\nDeletionDate=2026-03-04T05:06:07\n");

    // Putting it back forgets the record.
    ASSERT_TRUE(target->MoveFileTo(doc));
    EXPECT_EQ(testsupport::ReadBytes(doc->ShellPath()), "old");
    EXPECT_FALSE(fs::exists(info));

    // Where the file system has no nameless files (a home on some network
    // file systems) the record is written at its name, the same.
    bool refused = false;
    FileFaults::Install([&](const std::string& op, const std::string& path) {
        if (refused || op != "create" || path != info) return 0;
        refused = true;
        return EOPNOTSUPP;
    });
    ClockSeam::SetTestNow(Date(2026, 3, 4, 5, 6, 7));
    EXPECT_TRUE(doc->MoveFileTo(target));
    ClockSeam::SetTestNow(std::nullopt);
    FileFaults::Install(nullptr);
    EXPECT_TRUE(refused);
    EXPECT_EQ(testsupport::ReadBytes(info), text);
    EXPECT_EQ(testsupport::ReadBytes(target->ShellPath()), "old");
}

TEST(SpecialFolderTest, TemporaryIsPrivateAndOurs) {
    auto temp = SpecialFolder::Temporary();
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->Parent()->ShellPath(), std::string(std::getenv("TMPDIR")));
    struct stat info;
    ASSERT_EQ(::lstat(temp->ShellPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::getuid());

    // A link planted at that name is refused, never followed.
    fs::remove(temp->ShellPath());
    fs::create_directory(root() + "/elsewhere");
    fs::create_directory_symlink(root() + "/elsewhere", temp->ShellPath());
    EXPECT_EQ(SpecialFolder::Temporary(), nullptr);
}

TEST(SpecialFolderTest, DocumentsIsCreatedAndApplicationFolderCanBeSet) {
    auto docs = SpecialFolder::Documents();
    ASSERT_NE(docs, nullptr);
    EXPECT_TRUE(docs->Directory());
    EXPECT_EQ(docs->ShellPath(), std::string(std::getenv("HOME")) + "/Documents");

    EXPECT_TRUE(SpecialFolder::ApplicationFolder()->Child("test_platform")->Exists());
    SpecialFolderSeam::SetApplicationFolder(root() + "/app");
    EXPECT_EQ(GetFolderItem("")->ShellPath(), root() + "/app");
    EXPECT_EQ(SpecialFolder::Resources()->ShellPath(), root() + "/app/Resources");
    SpecialFolderSeam::SetApplicationFolder("");

    // A Documents folder that cannot be made (its home is a file) is no
    // folder at all.
    const std::string home = std::getenv("HOME");
    writeFile(root() + "/home-file", "not a folder");
    setenv("HOME", (root() + "/home-file").c_str(), 1);
    EXPECT_EQ(SpecialFolder::Documents(), nullptr);
    setenv("HOME", home.c_str(), 1);
}

// A copy that fails part way (the disk fills at its second write) leaves no
// file at its target, and the Trash no record of it.
TEST(FolderItemTest, ACopyThatFailsPartWayLeavesNothing) {
    auto folder = scratch("partial");
    auto source = folder->Child("big.bin");
    writeFile(source->ShellPath(), std::string(200000, 'b'));
    auto trash = SpecialFolder::Trash();
    ASSERT_NE(trash, nullptr);
    for (const auto& target : {folder->Child("copy.bin"), trash->Child("big.bin1")}) {
        SCOPED_TRACE(target->ShellPath());
        int writes = 0;
        FileFaults::Install([&](const std::string& op, const std::string& path) {
            return op == "write" && path == target->ShellPath() && ++writes == 2 ? ENOSPC : 0;
        });
        EXPECT_FALSE(source->CopyFileTo(target));
        FileFaults::Install(nullptr);
        EXPECT_EQ(source->LastErrorCode(), ENOSPC);
        EXPECT_EQ(DescribeFileError(source->LastErrorCode()), "the disk is full");
        EXPECT_FALSE(target->Exists());
        EXPECT_FALSE(fs::exists(std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/info/big.bin1.trashinfo"));
        EXPECT_TRUE(source->CopyFileTo(target));
        EXPECT_EQ(testsupport::ReadBytes(target->ShellPath()), std::string(200000, 'b'));
    }

    // A source that cannot be read (a failing disk: this one answers every
    // read with an input/output error) fails the copy with that reason.
    auto unreadable = FolderItem::FromShellPath("/proc/self/mem");
    auto target = folder->Child("unreadable.bin");
    EXPECT_FALSE(unreadable->CopyFileTo(target));
    EXPECT_EQ(unreadable->LastErrorCode(), EIO);
    EXPECT_FALSE(target->Exists());
}

namespace {
// The names in a folder, sorted.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

mode_t modeOf(const std::string& path) {
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// What stands at the private temporary folder's name before it is asked for.
struct TemporaryCase {
    const char* name;
    std::function<void(const std::string& path)> make;
    bool given;          // the folder is handed out
    bool needsRoot;      // another user's folder can only be made by root
    // A path, the folder's with this added, whose mode must end as
    // `watchedMode`; null for none.
    const char* watched;
    mode_t watchedMode;
};

void PrintTo(const TemporaryCase& c, std::ostream* out) { *out << c.name; }

std::string temporaryPath() { return std::string(std::getenv("TMPDIR")) + "/tarvo-" + std::to_string(::getuid()); }

void makeFolder(const std::string& path, mode_t mode, uid_t owner) {
    fs::create_directory(path);
    ::chmod(path.c_str(), mode);
    if (owner != ::getuid()) {
        ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
    }
}

const uid_t kOtherUser = 65534;

std::vector<TemporaryCase> temporaryCases() {
    return {
        {"Missing", [](const std::string&) {}, true, false, nullptr, 0},
        {"OursWideOpen", [](const std::string& p) { makeFolder(p, 0777, ::getuid()); }, true, false, nullptr, 0},
        {"OursReadableByAll", [](const std::string& p) { makeFolder(p, 0755, ::getuid()); }, true, false, nullptr, 0},
        {"OursWithSetGroup", [](const std::string& p) { makeFolder(p, 02770, ::getuid()); }, true, false, nullptr, 0},
        // Neither followed nor narrowed through the link.
        {"LinkToAFolderOfOurs",
         [](const std::string& p) {
             makeFolder(p + "-elsewhere", 0755, ::getuid());
             fs::create_directory_symlink(p + "-elsewhere", p);
         },
         false, false, "-elsewhere", 0755},
        {"PlainFile", [](const std::string& p) { writeFile(p, "x"); }, false, false, nullptr, 0},
        {"AnotherUsersPrivateFolder", [](const std::string& p) { makeFolder(p, 0700, kOtherUser); }, false, true, "",
         0700},
        // Refused, and left as it is: not ours to narrow.
        {"AnotherUsersOpenFolder", [](const std::string& p) { makeFolder(p, 0777, kOtherUser); }, false, true, "",
         0777},
    };
}

class TemporaryFolderTest : public ::testing::TestWithParam<TemporaryCase> {};
}  // namespace

// The upgrade's copy of the document lies in this folder: it is handed out
// only as a folder of this user's that no one else can enter.
TEST_P(TemporaryFolderTest, IsOursAndPrivateOrRefused) {
    const TemporaryCase& c = GetParam();
    if (c.needsRoot && ::geteuid() != 0)
        GTEST_SKIP() << "a folder owned by another user can only be made by root (uid 0); this runs as uid "
                     << ::geteuid();
    const std::string path = temporaryPath();
    c.make(path);
    auto temp = SpecialFolder::Temporary();
    if (c.given) {
        ASSERT_NE(temp, nullptr);
        EXPECT_EQ(temp->ShellPath(), path);
        struct stat info;
        ASSERT_EQ(::lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISDIR(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        EXPECT_EQ(info.st_uid, ::getuid());
    } else {
        EXPECT_EQ(temp, nullptr);
    }
    if (c.watched) {
        EXPECT_EQ(modeOf(path + c.watched), c.watchedMode) << std::oct << modeOf(path + c.watched);
    }
}

INSTANTIATE_TEST_SUITE_P(WhatStandsAtItsName, TemporaryFolderTest, ::testing::ValuesIn(temporaryCases()),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {
enum class Placing { Copy, Move, RenameOver };

bool place(Placing how, const std::shared_ptr<FolderItem>& source, const std::shared_ptr<FolderItem>& target) {
    switch (how) {
    case Placing::Copy: return source->CopyFileTo(target);
    case Placing::Move: return source->MoveFileTo(target);
    case Placing::RenameOver: return source->RenameOver(target);
    }
    return false;
}

// A way of placing a file, with the system's answer that sends it there:
// the hook answers `forcedAnswer` once to `forcedOperation` on the target.
struct Way {
    const char* what;
    Placing how;
    const char* forcedOperation;
    int forcedAnswer;
    const char* lastStep;  // the operation just before the file takes its name
};

const Way kWays[] = {
    {"copy", Placing::Copy, "", 0, "link"},
    {"copy on a file system without nameless files", Placing::Copy, "create", EOPNOTSUPP, "create"},
    {"move", Placing::Move, "", 0, "rename"},
    {"move on a file system without a rename that refuses to replace", Placing::Move, "rename", EINVAL, "link"},
    {"move across file systems", Placing::Move, "rename", EXDEV, "link"},
    {"move where the system has no renameat2", Placing::Move, "rename", ENOSYS, "link"},
    {"copy where the folder's file system refuses nameless files as invalid", Placing::Copy, "create", EINVAL, "create"},
    {"copy where the system takes a nameless file for a folder", Placing::Copy, "create", EISDIR, "create"},
};

// Answers the forced operation once, and runs `atLastStep` when the target
// is about to take its name.
FileFaults::Hook steer(const Way& way, const std::string& target, std::function<void()> atLastStep) {
    auto forced = std::make_shared<bool>(false);
    return [=](const std::string& op, const std::string& path) {
        if (path != target) return 0;
        if (!*forced && op == way.forcedOperation) {
            *forced = true;
            return way.forcedAnswer;
        }
        if (op == way.lastStep && atLastStep) atLastStep();
        return 0;
    };
}
}  // namespace

namespace {
// A fresh folder `name` holding "doc.tarvo" with the text "ours".
std::pair<std::shared_ptr<FolderItem>, std::shared_ptr<FolderItem>> freshFolderWithSource(const std::string& name) {
    fs::remove_all(root() + "/" + name);
    auto folder = scratch(name);
    auto source = folder->Child("doc.tarvo");
    writeFile(source->ShellPath(), "ours");
    return {folder, source};
}
}  // namespace

// Each way a file is put at a new name gets it there whole, and leaves
// nothing else behind.
TEST(FolderItemTest, EveryWayOfPlacingAFileWorks) {
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.what);
        auto [folder, source] = freshFolderWithSource("ways");
        auto target = folder->Child("Tarvo Database.tarvo");
        FileFaults::Install(steer(way, target->ShellPath(), nullptr));
        EXPECT_TRUE(place(way.how, source, target));
        FileFaults::Install(nullptr);
        EXPECT_EQ(source->LastErrorCode(), 0);
        EXPECT_EQ(testsupport::ReadBytes(target->ShellPath()), "ours");
        const std::vector<std::string> left = way.how == Placing::Copy
                                                  ? std::vector<std::string>{"Tarvo Database.tarvo", "doc.tarvo"}
                                                  : std::vector<std::string>{"Tarvo Database.tarvo"};
        EXPECT_EQ(namesIn(folder->ShellPath()), left);
    }
}

// A file that appears at the target after the check (another launch making
// the document at the same moment) is kept: the placing fails with "a file
// of that name is already there", and the source stays.
TEST(FolderItemTest, AFileThatAppearsAtTheTargetMeanwhileIsKept) {
    for (const Way& way : kWays) {
        SCOPED_TRACE(way.what);
        auto [folder, source] = freshFolderWithSource("race");
        auto target = folder->Child("Tarvo Database.tarvo");
        bool appeared = false;
        FileFaults::Install(steer(way, target->ShellPath(), [&] {
            if (appeared) return;
            appeared = true;
            writeFile(target->ShellPath(), "theirs");
        }));
        EXPECT_FALSE(place(way.how, source, target));
        FileFaults::Install(nullptr);
        EXPECT_TRUE(appeared);
        EXPECT_EQ(source->LastErrorCode(), EEXIST);
        EXPECT_EQ(testsupport::ReadBytes(target->ShellPath()), "theirs");
        EXPECT_EQ(testsupport::ReadBytes(source->ShellPath()), "ours");
        EXPECT_EQ(namesIn(folder->ShellPath()), (std::vector<std::string>{"Tarvo Database.tarvo", "doc.tarvo"}));
    }
}

// A copy whose sync fails is reported with the disk's reason and never takes
// its name (a copy made as a nameless file has none even while it syncs); a
// file to be renamed over another is synced first, and when that fails the
// other stays.
TEST(FolderItemTest, AFileWhoseSyncFailsIsNeverPutInPlace) {
    struct Case {
        Way way;
        bool intoTrash;
        bool namelessWhileSyncing;
    };
    const Case cases[] = {
        {kWays[0], false, true},
        {kWays[0], true, true},
        {kWays[1], false, false},
        {kWays[4], false, true},
        {{"rename over", Placing::RenameOver, "", 0, ""}, false, false},
    };
    auto trash = SpecialFolder::Trash();
    ASSERT_NE(trash, nullptr);
    const std::string trashInfo = fs::path(trash->ShellPath()).parent_path() / "info";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.way.what) + (c.intoTrash ? " into the Trash" : ""));
        auto [folder, source] = freshFolderWithSource("sync");
        auto target = (c.intoTrash ? trash : folder)->Child("Tarvo Database.tarvo");
        if (c.way.how == Placing::RenameOver) writeFile(target->ShellPath(), "old");
        // The copy is synced under the target's name, a file renamed over
        // another under its own.
        const std::string synced = c.way.how == Placing::RenameOver ? source->ShellPath() : target->ShellPath();
        auto steered = steer(c.way, target->ShellPath(), nullptr);
        bool syncing = false;
        bool namedWhileSyncing = false;
        FileFaults::Install([&](const std::string& op, const std::string& path) {
            if (op == "sync" && path == synced) {
                syncing = true;
                namedWhileSyncing = target->Exists();
                return EIO;
            }
            return steered(op, path);
        });
        EXPECT_FALSE(place(c.way.how, source, target));
        FileFaults::Install(nullptr);
        EXPECT_TRUE(syncing);
        if (c.namelessWhileSyncing) {
            EXPECT_FALSE(namedWhileSyncing);
        }
        EXPECT_EQ(source->LastErrorCode(), EIO);
        EXPECT_EQ(DescribeFileError(source->LastErrorCode()), "the disk reported an error");
        EXPECT_EQ(testsupport::ReadBytes(source->ShellPath()), "ours");
        if (c.way.how == Placing::RenameOver) {
            EXPECT_EQ(testsupport::ReadBytes(target->ShellPath()), "old");
        } else {
            EXPECT_FALSE(target->Exists());
        }
        EXPECT_EQ(namesIn(folder->ShellPath()).size(), c.way.how == Placing::RenameOver ? 2u : 1u);
        EXPECT_TRUE(!fs::exists(trashInfo) || fs::is_empty(trashInfo));
    }
}

// The system's own refusal to sync a file (fsync failing, as a disk that
// reports an error does; here through a system-call filter in a child
// process) keeps the file out of place, as a refusal the hook answers does.
TEST(FolderItemTest, ASyncTheSystemRefusesKeepsTheFileOutOfPlace) {
    for (const Placing how : {Placing::Copy, Placing::RenameOver}) {
        SCOPED_TRACE(how == Placing::Copy ? "copy" : "rename over");
        auto [folder, source] = freshFolderWithSource("system-sync");
        auto target = folder->Child("Tarvo Database.tarvo");
        if (how == Placing::RenameOver) writeFile(target->ShellPath(), "old");
        const pid_t child = ::fork();
        if (child == 0) {
            sock_filter filter[] = {
                BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
                BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsync, 0, 1),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
                BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            };
            sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
            if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
                ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
                ::_exit(2);
            const bool placed = place(how, source, target);
            ::_exit(placed ? 1 : source->LastErrorCode() == EIO ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "this system lets no process filter its system calls";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: put in place; 3: failed otherwise";
        EXPECT_EQ(testsupport::ReadBytes(source->ShellPath()), "ours");
        if (how == Placing::RenameOver) {
            EXPECT_EQ(testsupport::ReadBytes(target->ShellPath()), "old");
        } else {
            EXPECT_FALSE(target->Exists());
        }
    }
}

// A file put in place reaches the disk with its name: after the step that
// gives the name (a rename, the link of a nameless copy, a copy made at its
// name) the folder that holds it is synced, whichever way the file goes
// there; so is the Trash's record of a file put into the Trash.
TEST(FolderItemTest, EveryPlacingSyncsTheFolderAfterTheNameIsGiven) {
    struct Case {
        Way way;
        bool intoTrash;
    };
    const Case cases[] = {
        {kWays[0], false}, {kWays[1], false}, {kWays[2], false}, {kWays[3], false}, {kWays[4], false},
        {kWays[0], true},  {kWays[2], true},  {{"rename over", Placing::RenameOver, "", 0, "rename"}, false},
    };
    auto trash = SpecialFolder::Trash();
    ASSERT_NE(trash, nullptr);
    const auto folderOf = [](const std::string& path) { return fs::path(path).parent_path().string(); };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.way.what) + (c.intoTrash ? " into the Trash" : ""));
        auto [folder, source] = freshFolderWithSource("durable");
        auto target = (c.intoTrash ? trash : folder)->Child("Tarvo Database.tarvo");
        fs::remove(target->ShellPath());
        if (c.way.how == Placing::RenameOver) writeFile(target->ShellPath(), "old");
        const std::string record = folderOf(trash->ShellPath()) + "/info/" + target->Name() + ".trashinfo";
        fs::remove(record);
        std::vector<std::pair<std::string, std::string>> events;
        auto steered = steer(c.way, target->ShellPath(), nullptr);
        FileFaults::Install([&](const std::string& op, const std::string& path) {
            events.emplace_back(op, path);
            return steered(op, path);
        });
        ASSERT_TRUE(place(c.way.how, source, target));
        FileFaults::Install(nullptr);

        std::vector<std::pair<std::string, std::string>> named = {{c.way.lastStep, target->ShellPath()}};
        if (c.intoTrash) named.emplace_back("link", record);
        for (const auto& naming : named) {
            SCOPED_TRACE(naming.first + " " + naming.second);
            const auto given = std::find(events.rbegin(), events.rend(), naming);
            ASSERT_NE(given, events.rend()) << "the name was never given";
            const auto synced = std::find(events.rbegin(), given, std::make_pair(std::string("sync"),
                                                                                   folderOf(naming.second)));
            EXPECT_NE(synced, given) << "its folder was not synced after";
        }
    }
}

namespace {
// What the Trash holds: every file of its files and info folders ("files/x",
// "info/x.trashinfo") with its bytes.
std::map<std::string, std::string> trashContents() {
    std::map<std::string, std::string> contents;
    const fs::path files = SpecialFolder::TrashPath();
    for (const fs::path& folder : {files, files.parent_path() / "info"}) {
        if (!fs::exists(folder)) continue;
        for (const auto& entry : fs::directory_iterator(folder))
            contents[folder.filename().string() + "/" + entry.path().filename().string()] =
                testsupport::ReadBytes(entry.path());
    }
    return contents;
}

// A file put into the Trash by a move, with its record.
std::shared_ptr<FolderItem> trashed(const std::shared_ptr<FolderItem>& folder, const std::string& name) {
    auto file = folder->Child(name);
    writeFile(file->ShellPath(), "trashed " + name);
    auto there = SpecialFolder::Trash()->Child(name);
    EXPECT_TRUE(file->MoveFileTo(there));
    return there;
}
}  // namespace

// The Trash never keeps a record without its file: a move or a copy into it
// that fails at any of its steps, the record's own included, leaves the
// Trash as it was (no file and no .trashinfo of the new name), and a file
// that fails to move within the Trash keeps its record.
TEST(FolderItemTest, AMoveOrCopyIntoTheTrashThatFailsLeavesNoRecord) {
    struct Answer {
        const char* operation;
        bool onRecord;  // the target's .trashinfo, else the target
        int error;
    };
    struct Case {
        const char* what;
        Placing how;
        bool fromTrash;        // the source lies in the Trash, with its record
        bool targetTaken;      // the Trash holds a file of the target's name, with its record
        bool sourceMissing;
        std::vector<Answer> answers;  // each given once, to the first such operation
        int error;
    };
    const Case cases[] = {
        {"move: the rename fails", Placing::Move, false, false, false, {{"rename", false, EIO}}, EIO},
        {"move without a rename that refuses to replace: the link fails", Placing::Move, false, false, false,
         {{"rename", false, EINVAL}, {"link", false, EIO}}, EIO},
        {"move across file systems: the disk fills", Placing::Move, false, false, false,
         {{"rename", false, EXDEV}, {"write", false, ENOSPC}}, ENOSPC},
        {"move across file systems: the copy cannot take its name", Placing::Move, false, false, false,
         {{"rename", false, EXDEV}, {"link", false, EIO}}, EIO},
        {"move: the record cannot be written", Placing::Move, false, false, false, {{"write", true, ENOSPC}}, ENOSPC},
        {"move: the record cannot be synced", Placing::Move, false, false, false, {{"sync", true, EIO}}, EIO},
        {"move: the record cannot take its name", Placing::Move, false, false, false, {{"link", true, EIO}}, EIO},
        {"move on a file system without nameless files: the record cannot be written", Placing::Move, false, false,
         false, {{"create", true, EOPNOTSUPP}, {"write", true, ENOSPC}}, ENOSPC},
        {"move within the Trash: the rename fails", Placing::Move, true, false, false, {{"rename", false, EIO}}, EIO},
        {"move: a file of that name is in the Trash", Placing::Move, false, true, false, {}, EEXIST},
        {"copy: the copy cannot take its name", Placing::Copy, false, false, false, {{"link", false, EIO}}, EIO},
        {"copy: the record cannot take its name", Placing::Copy, false, false, false, {{"link", true, EIO}}, EIO},
        {"copy on a file system without nameless files: the disk fills", Placing::Copy, false, false, false,
         {{"create", false, EOPNOTSUPP}, {"write", false, ENOSPC}}, ENOSPC},
        {"copy of a file that is not there", Placing::Copy, false, false, true, {}, ENOENT},
        {"copy: a file of that name is in the Trash", Placing::Copy, false, true, false, {}, EEXIST},
    };
    auto trash = SpecialFolder::Trash();
    ASSERT_NE(trash, nullptr);
    const std::string info = fs::path(trash->ShellPath()).parent_path() / "info";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(fs::path(trash->ShellPath()).parent_path());
        ASSERT_NE(SpecialFolder::Trash(), nullptr);
        auto [folder, source] = freshFolderWithSource("trash-failures");
        trashed(folder, "another file");
        if (c.fromTrash) source = trashed(folder, "doc.tarvo");
        if (c.sourceMissing) fs::remove(source->ShellPath());
        auto target = trash->Child("Tarvo Database.tarvo123");
        if (c.targetTaken) trashed(folder, target->Name());
        const std::string record = info + "/" + target->Name() + ".trashinfo";
        const auto before = trashContents();

        std::vector<bool> given(c.answers.size(), false);
        FileFaults::Install([&](const std::string& op, const std::string& path) {
            for (size_t i = 0; i < c.answers.size(); ++i) {
                const Answer& a = c.answers[i];
                if (given[i] || op != a.operation || path != (a.onRecord ? record : target->ShellPath())) continue;
                given[i] = true;
                return a.error;
            }
            return 0;
        });
        EXPECT_FALSE(place(c.how, source, target));
        FileFaults::Install(nullptr);
        EXPECT_EQ(std::count(given.begin(), given.end(), false), 0);  // every failure was met
        EXPECT_EQ(source->LastErrorCode(), c.error) << DescribeFileError(source->LastErrorCode());
        EXPECT_EQ(trashContents(), before);
        if (!c.sourceMissing) {
            EXPECT_EQ(testsupport::ReadBytes(source->ShellPath()), c.fromTrash ? "trashed doc.tarvo" : "ours");
        }
    }
}

// Deleting a file in the Trash takes its record with it, and no other
// record: a deletion that fails keeps both (here a folder in the Trash that
// is not empty), and a file of the same name outside the Trash has no
// record there to take.
TEST(FolderItemTest, DeletingAFileInTheTrashTakesItsRecordAndNoOther) {
    auto folder = scratch("deleting");
    auto one = trashed(folder, "one");
    auto full = folder->Child("full");
    ASSERT_TRUE(full->CreateAsFolder());
    writeFile(full->ShellPath() + "/inside", "kept");
    auto two = SpecialFolder::Trash()->Child("full");
    ASSERT_TRUE(full->MoveFileTo(two));
    const auto both = trashContents();
    ASSERT_EQ(both.size(), 4u);

    auto outside = folder->Child("full");
    writeFile(outside->ShellPath(), "not in the Trash");
    EXPECT_TRUE(outside->Delete());
    EXPECT_EQ(trashContents(), both);

    EXPECT_FALSE(two->Delete());
    EXPECT_EQ(two->LastErrorCode(), ENOTEMPTY);
    EXPECT_EQ(trashContents(), both);

    EXPECT_TRUE(one->Delete());
    auto left = both;
    left.erase("files/one");
    left.erase("info/one.trashinfo");
    EXPECT_EQ(trashContents(), left);

    // A record that cannot be removed (its folder refuses) stays; the
    // deletion of the file stands.
    auto three = trashed(folder, "three");
    const std::string record = fs::path(SpecialFolder::TrashPath()).parent_path() / "info/three.trashinfo";
    FileFaults::Install([&](const std::string& op, const std::string& path) {
        return op == "remove" && path == record ? EACCES : 0;
    });
    EXPECT_TRUE(three->Delete());
    FileFaults::Install(nullptr);
    EXPECT_FALSE(three->Exists());
    EXPECT_TRUE(fs::exists(record));
}

// A move whose source cannot be removed once the file has reached its
// target by a second name (a file system without a rename that refuses to
// replace) or by a copy (another file system) takes that back: the source
// stays whole where it was, and nothing is left at the target.
TEST(FolderItemTest, AMoveWhoseSourceCannotBeRemovedLeavesNothingAtTheTarget) {
    for (const int forced : {EINVAL, EXDEV}) {
        SCOPED_TRACE(forced == EINVAL ? "by a second name" : "by a copy");
        auto [folder, source] = freshFolderWithSource("unremovable");
        auto target = scratch("unremovable-target")->Child("moved.tarvo");
        fs::remove(target->ShellPath());
        bool forcedOnce = false;
        FileFaults::Install([&](const std::string& op, const std::string& path) {
            if (forcedOnce || op != "rename" || path != target->ShellPath()) return 0;
            forcedOnce = true;
            return forced;
        });
        bool moved = false;
        {
            RefusingFolder refusing(folder->ShellPath());
            if (!refusing.refuses) {
                FileFaults::Install(nullptr);
                GTEST_SKIP() << "root removes from any folder, and this one cannot be made immutable (chattr +i)";
            }
            moved = source->MoveFileTo(target);
        }
        FileFaults::Install(nullptr);
        EXPECT_TRUE(forcedOnce);
        EXPECT_FALSE(moved);
        EXPECT_TRUE(source->LastErrorCode() == EACCES || source->LastErrorCode() == EPERM)
            << DescribeFileError(source->LastErrorCode());
        EXPECT_EQ(testsupport::ReadBytes(source->ShellPath()), "ours");
        EXPECT_FALSE(target->Exists());
    }
}

// A record in the Trash whose Path does not read as one (an escape cut short
// or not of hex digits, no Path at all: another program or a hand may leave
// such a record) names no file of ours: the clean-up of records left
// without their file keeps it, reads every other record, and takes only
// those that name the file, whatever the case of their hex digits.
TEST(FolderItemTest, ATrashRecordWhosePathDoesNotReadIsKept) {
    auto trash = SpecialFolder::Trash();
    ASSERT_NE(trash, nullptr);
    const fs::path info = fs::path(trash->ShellPath()).parent_path() / "info";
    const std::string origin = root() + "/unread/doc\x04.tarvo";
    const std::string path = "Path=" + EncodeTrashInfoPath(origin);
    std::string lowerHex = path;
    lowerHex.replace(lowerHex.rfind('/'), 1, "%2f");
    const struct {
        const char* name;
        std::string pathLine;
        bool removed;
    } records[] = {
        {"doc1", path, true},
        {"doc2", path + "%zz", false},
        {"doc7", path + "%z4", false},
        // Read as written, "%4z" is not "%04" followed by the rest.
        {"doc8", "Path=" + EncodeTrashInfoPath(root() + "/unread/doc") + "%4z.tarvo", false},
        {"doc3", path + "%4", false},
        {"doc4", path + "%", false},
        {"doc5", "Origin=" + origin, false},
        {"doc6", lowerHex, true},
    };
    for (const auto& r : records)
        writeFile((info / (std::string(r.name) + ".trashinfo")).string(),
                  "[Trash Info]\n" + r.pathLine + "\nDeletionDate=2026-03-04T05:06:07\n");
    RemoveTrashRecordsWithoutFile([](const std::string& name) { return name.rfind("doc", 0) == 0; }, origin);
    for (const auto& r : records) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(fs::exists(info / (std::string(r.name) + ".trashinfo")), !r.removed);
    }
}
