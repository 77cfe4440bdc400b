#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "app/DocumentsFolder.h"
#include "docstore/TarvoDocument.h"
#include "platform/Exceptions.h"
#include "platform/FolderItem.h"
#include "platform/SpecialFolder.h"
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
