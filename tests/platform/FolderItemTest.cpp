#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Date.h"
#include "platform/FolderItem.h"
#include "platform/SpecialFolder.h"
#include "platform/testing/FileFaults.h"
#include "platform/testing/ClockSeam.h"
#include "platform/testing/SpecialFolderSeam.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {
std::string root() { return std::getenv("TARVO_TEST_ROOT"); }

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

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
    EXPECT_EQ(readFile(sub->Child("one.txt")->ShellPath()), "data");

    auto copy = folder->Child("copy.txt");
    ASSERT_TRUE(source->CopyFileTo(copy));
    writeFile(copy->ShellPath(), "changed");
    EXPECT_FALSE(source->CopyFileTo(copy));  // existing target kept
    EXPECT_NE(source->LastErrorCode(), 0);
    EXPECT_EQ(readFile(copy->ShellPath()), "changed");

    auto moved = folder->Child("moved.txt");
    EXPECT_FALSE(source->MoveFileTo(copy));
    ASSERT_TRUE(source->MoveFileTo(moved));
    EXPECT_FALSE(source->Exists());
    EXPECT_EQ(readFile(moved->ShellPath()), "data");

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
    const std::string text = readFile(info);
    // The freedesktop form: the original path percent-encoded, the local
    // time of the deletion as YYYY-MM-DDThh:mm:ss.
    EXPECT_EQ(text, "[Trash Info]\nPath=" + root() + "/docs/Tarvo%20Database.tarvo\nDeletionDate=2026-03-04T05:06:07\n");

    // Putting it back forgets the record.
    ASSERT_TRUE(target->MoveFileTo(doc));
    EXPECT_EQ(readFile(doc->ShellPath()), "old");
    EXPECT_FALSE(fs::exists(info));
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
        EXPECT_EQ(readFile(target->ShellPath()), std::string(200000, 'b'));
    }

    // A source that cannot be read (a failing disk: this one answers every
    // read with an input/output error) fails the copy with that reason.
    auto unreadable = FolderItem::FromShellPath("/proc/self/mem");
    auto target = folder->Child("unreadable.bin");
    EXPECT_FALSE(unreadable->CopyFileTo(target));
    EXPECT_EQ(unreadable->LastErrorCode(), EIO);
    EXPECT_FALSE(target->Exists());
}
