#pragma once
// Private to docstore/: the files the document's creation (TarvoDocument.cpp)
// and its upgrade (TarvoDocumentUpgrade.cpp) make beside it or remove.
#include <memory>
#include <string>

namespace platform {
class FolderItem;
}

namespace docstore_detail {

// A named step of the work on `file`, where a test build can stop it
// (platform/FileHooks.h); true when it is to fail.
bool stepFails(const char* step, const std::shared_ptr<platform::FolderItem>& file);

// Removes a database file of the program's own (a copy, a half-made
// document) with its journals: a journal left beside a name would be rolled
// into the next database made there. The journals go first, so that a run
// ended in between leaves no journal without its file. 0 when nothing
// stays, else the errno value of the first that stays (its path in
// `stayed`).
int removeWithJournals(const std::shared_ptr<platform::FolderItem>& file, std::string* stayed = nullptr);

// A new document is built beside its name in a file of its own creation,
// ".<name>.<random part>.new" (platform/ScratchFile.h): two launches making
// the document at once (through two paths to the folder, or from two
// machines) each build their own, and neither removes nor moves the
// other's. The creation holds its file until it has moved it into place;
// a file under that naming that nobody holds was left by a creation that
// was cut short, and only those are removed.
std::string newDocumentPrefix(const std::shared_ptr<platform::FolderItem>& document);
inline constexpr const char* kNewSuffix = ".new";

}  // namespace docstore_detail
