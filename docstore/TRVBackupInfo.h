#pragma once
// The two files of a format upgrade: the document and its temporary copy,
// as shell paths.
#include <memory>
#include <string>

namespace platform {
class FolderItem;
}

class TRVBackupInfo {
public:
    virtual ~TRVBackupInfo() = default;

    std::string documentPath;
    std::string backupPath;

    // A new item for the path on every call, whether or not a file is
    // there; nil for an empty path.
    virtual std::shared_ptr<platform::FolderItem> getBackupReference() const;
    virtual std::shared_ptr<platform::FolderItem> getDocumentReference() const;
};
