/*
 * Carries out the file chores of document creation and upgrade: asking the test hook whether a
 * named step must fail, deleting a database file together with its journals, and naming the files
 * a new document is built in.
 */
#include "docstore/DocumentFiles.h"

#include <cerrno>

#include "platform/FileHooks.h"
#include "platform/FolderItem.h"

using platform::FolderItem;

namespace docstore_detail {

namespace {

// The journals SQLite keeps beside a database file.
const char* const kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

}  // namespace

bool stepFails(const char* step, const std::shared_ptr<FolderItem>& file) {
    return platform::FileHooks::Before(step, file ? file->ShellPath() : std::string()) != 0;
}

int removeWithJournals(const std::shared_ptr<FolderItem>& file, std::string* stayed) {
    if (!file) return 0;
    int error = 0;
    const auto keep = [&](const std::shared_ptr<FolderItem>& item) {
        if (error != 0) return;
        // Only the first failure is kept; an item that reports no error code counts as EEXIST.
        error = item->LastErrorCode() ? item->LastErrorCode() : EEXIST;
        if (stayed) *stayed = item->ShellPath();
    };
    auto folder = file->Parent();
    for (const char* suffix : kJournalSuffixes) {
        auto journal = folder->Child(file->Name() + suffix);
        if (journal && journal->Exists() && !journal->Delete()) keep(journal);
    }
    if (file->Exists() && !file->Delete()) keep(file);
    return error;
}

// For "Tarvo Database.tarvo" the prefix is ".Tarvo Database.tarvo.".
std::string newDocumentPrefix(const std::shared_ptr<FolderItem>& document) { return "." + document->Name() + "."; }

}  // namespace docstore_detail
