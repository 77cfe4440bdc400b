#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/DocumentsFolder.h"
#include "docstore/TarvoDocument.h"
#include "platform/Exceptions.h"
#include "platform/FolderItem.h"
#include "platform/SpecialFolder.h"
#include "platform/testing/FileFaults.h"
#include "platform/testing/SpecialFolderSeam.h"
#include "support/DocumentFixture.h"

using platform::FolderItem;
using platform::SpecialFolder;
using platform::SpecialFolderSeam;

namespace {
struct AppFolderGuard {
    explicit AppFolderGuard(const std::string& path) {
        FolderItem::FromShellPath(path)->CreateAsFolder();
        SpecialFolderSeam::SetApplicationFolder(path);
    }
    ~AppFolderGuard() { SpecialFolderSeam::SetApplicationFolder(""); }
    testsupport::DocumentsFolderScope documentsFolder;
};
std::string root() { return std::getenv("TARVO_TEST_ROOT"); }
}  // namespace

TEST(DocumentsFolderTest, DevuserBesideTheApplicationComesFirst) {
    AppFolderGuard guard(root() + "/bin");
    guard.documentsFolder.use(GetDocumentsFolder);

    // No devuser: the user's Documents folder.
    EXPECT_EQ(GetDocumentsFolder()->ShellPath(), std::string(std::getenv("HOME")) + "/Documents");

    // A devuser folder: the document is made inside it.
    auto devuser = FolderItem::FromShellPath(root() + "/bin/devuser");
    ASSERT_TRUE(devuser->CreateAsFolder());
    EXPECT_EQ(GetDocumentsFolder()->ShellPath(), devuser->ShellPath());
    TarvoDocument doc;
    EXPECT_TRUE(doc.checkOrUpdateVersion());
    EXPECT_TRUE(devuser->Child("Tarvo Database.tarvo")->Exists());
    EXPECT_FALSE(FolderItem::FromShellPath(std::string(std::getenv("HOME")) + "/Documents/Tarvo Database.tarvo")
                     ->Exists());
}

TEST(DocumentsFolderTest, PlainFileNamedDevuserIsReturnedAndCannotHoldTheDocument) {
    AppFolderGuard guard(root() + "/bin2");
    std::ofstream(root() + "/bin2/devuser") << "not a folder";
    EXPECT_EQ(GetDocumentsFolder()->ShellPath(), root() + "/bin2/devuser");
    guard.documentsFolder.use(GetDocumentsFolder);
    TarvoDocument doc;
    EXPECT_THROW(doc.version(), platform::NilObjectException);
}

// A Documents folder that cannot be made is told by the cause of the
// failed making, in the program's words: the faults the system gives at the
// mkdir (through the file-fault layer), and a real name too long for it.
// Another program making the folder at the same moment is no failure: the
// folder is taken; a file it puts at that name is told and left as it is.
TEST(DocumentsFolderTest, ADocumentsFolderThatCannotBeMadeIsToldByItsCause) {
    const std::string savedHome = std::getenv("HOME");
    const char* savedConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string config = savedConfig ? savedConfig : "";
    const std::string home = root() + "/causes-home";
    FolderItem::FromShellPath(home + "/.config")->CreateAsFolder();
    setenv("HOME", home.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    const std::string longName(300, 'x');
    enum class Meanwhile { Nothing, Folder, File };  // made just before the mkdir
    const struct {
        int answer;  // the fault layer's answer to the mkdir, 0: none
        const char* folder;
        std::string cause;  // "": the folder is had
        Meanwhile made = Meanwhile::Nothing;
    } cases[] = {
        {EDQUOT, "Documents", "the disk quota is used up"},
        {ENOSPC, "Documents", "the disk is full"},
        {EROFS, "Documents", "the disk is read-only"},
        {EACCES, "Documents", "permission was denied"},
        {EIO, "Documents", "the disk reported an error"},
        {0, longName.c_str(), "its name is too long"},
        {0, "Documents", "", Meanwhile::Folder},
        {0, "Documents", "a file of that name is already there", Meanwhile::File},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cause);
        const std::string folder = home + "/" + c.folder;
        std::ofstream(home + "/.config/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/" << c.folder << "\"\n";
        platform::FileFaults::Install([&](const std::string& op, const std::string& path) {
            if (op != "mkdir" || path != folder) return 0;
            if (c.made == Meanwhile::Folder) std::filesystem::create_directory(folder);
            if (c.made == Meanwhile::File) std::ofstream(folder) << "another program's";
            return c.answer;
        });
        std::string told, had;
        try {
            had = GetDocumentsFolder()->ShellPath();
        } catch (const platform::NilObjectException& e) {
            told = e.what();
        }
        platform::FileFaults::Install(nullptr);
        if (c.cause.empty()) {
            EXPECT_EQ(told, "");
            EXPECT_EQ(had, folder);
            EXPECT_TRUE(std::filesystem::is_directory(folder));
        } else {
            EXPECT_EQ(told, "its folder \u201C" + folder + "\u201D cannot be made: " + c.cause + ".");
            EXPECT_EQ(FolderItem::FromShellPath(folder)->Exists(), c.made == Meanwhile::File);
        }
        if (c.made == Meanwhile::File) {
            std::ifstream in(folder);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "another program's");
        }
        std::error_code ignored;  // (a name too long has nothing to remove)
        std::filesystem::remove_all(folder, ignored);
    }
    setenv("HOME", savedHome.c_str(), 1);
    if (savedConfig) setenv("XDG_CONFIG_HOME", config.c_str(), 1);
}
