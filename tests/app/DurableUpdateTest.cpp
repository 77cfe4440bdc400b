// The update of a version-1 document puts files in place (the updated copy
// beside the document, the old file's copy in the Trash, the rename over the
// document, the Trash copy's name): each reaches the disk with its name, as
// the file fault layer sees it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "docstore/TarvoDocument.h"
#include "platform/testing/FileFaults.h"
#include "support/DocFixture.h"
#include "support/VersionOneSchema.h"

namespace fs = std::filesystem;

class DurableUpdateTest : public DocFixture {
protected:
    void TearDown() override {
        TarvoDocument::SetUpgradeQuestion(nullptr);
        DocFixture::TearDown();
    }
};

// Every name the update gives (by a rename or a link) is followed by the
// sync of the folder that holds it: a crash after the update leaves the
// document in place as updated, never a folder that lost the new name.
TEST_F(DurableUpdateTest, EveryFileTheUpdatePutsInPlaceHasItsFolderSyncedAfter) {
    {
        auto db = create();
        testsupport::WriteVersionOneSchema(*db);
        db->SQLExecute("INSERT INTO trip ( date, label, odo_start, odo_end ) VALUES ( '2024-02-10 00:00:00', "
                       "'To work', 10, 25 )");
        db->Commit();
        ASSERT_FALSE(db->Error()) << db->ErrorMessage();
    }
    TarvoDocument::SetUpgradeQuestion([] { return true; });
    std::vector<std::pair<std::string, std::string>> events;
    platform::FileFaults::Install([&](const std::string& operation, const std::string& path) {
        events.emplace_back(operation, path);
        return 0;
    });
    TarvoDocument document;
    ASSERT_TRUE(document.checkOrUpdateVersion()) << document.CheckProblem().cause;
    platform::FileFaults::Install(nullptr);
    ASSERT_EQ(document.version(), 2);

    std::vector<std::string> named;
    for (auto given = events.begin(); given != events.end(); ++given) {
        if (given->first != "rename" && given->first != "link") continue;
        named.push_back(given->second);
        const std::string folder = fs::path(given->second).parent_path().string();
        EXPECT_NE(std::find(given + 1, events.end(), std::make_pair(std::string("sync"), folder)), events.end())
            << given->first << " " << given->second << ": its folder was not synced after";
    }
    // The document itself took its new file by a rename, and the Trash its
    // copy of the old one.
    EXPECT_NE(std::find(named.begin(), named.end(), file->ShellPath()), named.end());
    const std::string trash = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/files/";
    EXPECT_TRUE(std::any_of(named.begin(), named.end(), [&](const std::string& path) {
        return path.rfind(trash, 0) == 0;
    }));
}
