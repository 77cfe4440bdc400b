// The update of a version-1 document puts files in place (the updated copy
// beside the document, the old file's copy in the Trash, the rename over the
// document, the Trash copy's name) and removes its working files: each
// reaches the disk with its name, or without it, as the file fault layer
// sees it.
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

    // Updates a version-1 document of one trip, and gives every file
    // operation of the update (operation, path) in order.
    std::vector<std::pair<std::string, std::string>> update() {
        std::vector<std::pair<std::string, std::string>> events;
        {
            auto db = create();
            testsupport::WriteVersionOneSchema(*db);
            db->SQLExecute("INSERT INTO trip ( date, label, odo_start, odo_end ) VALUES ( '2024-02-10 00:00:00', "
                           "'To work', 10, 25 )");
            db->Commit();
            EXPECT_FALSE(db->Error()) << db->ErrorMessage();
        }
        TarvoDocument::SetUpgradeQuestion([] { return true; });
        platform::FileFaults::Install([&](const std::string& operation, const std::string& path) {
            events.emplace_back(operation, path);
            return 0;
        });
        TarvoDocument document;
        EXPECT_TRUE(document.checkOrUpdateVersion()) << document.CheckProblem().cause;
        platform::FileFaults::Install(nullptr);
        EXPECT_EQ(document.version(), 2);
        return events;
    }
};

// Every name the update gives (by a rename or a link) is followed by the
// sync of the folder that holds it: a crash after the update leaves the
// document in place as updated, never a folder that lost the new name.
TEST_F(DurableUpdateTest, EveryFileTheUpdatePutsInPlaceHasItsFolderSyncedAfter) {
    const auto events = update();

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

// Every file the update removes (its working copies and their journals,
// SQLite's journals as its commits end, and the old version's record in the
// Trash under its working name once the copy has its Trash name) is followed
// by the sync of the folder that held it: a crash after the update never
// brings one back (a record without its file, a journal that would be
// played).
TEST_F(DurableUpdateTest, EveryFileTheUpdateRemovesHasItsFolderSyncedAfter) {
    const auto events = update();
    std::vector<std::string> removed;
    for (auto removal = events.begin(); removal != events.end(); ++removal) {
        if (removal->first != "remove") continue;
        removed.push_back(removal->second);
        const std::string folder = fs::path(removal->second).parent_path().string();
        const bool synced =
            std::find(removal + 1, events.end(), std::make_pair(std::string("sync"), folder)) != events.end();
        EXPECT_TRUE(synced) << removal->second << ": its folder was not synced after its removal";
    }
    // Among them the record of the old version's copy under its working
    // name, and a journal of a commit.
    const std::string records = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/info/.";
    EXPECT_TRUE(std::any_of(removed.begin(), removed.end(), [&](const std::string& path) {
        return path.rfind(records, 0) == 0 && path.size() > 10 && path.substr(path.size() - 10) == ".trashinfo";
    }));
    EXPECT_TRUE(std::any_of(removed.begin(), removed.end(), [&](const std::string& path) {
        return path.size() > 8 && path.substr(path.size() - 8) == "-journal";
    }));
}
