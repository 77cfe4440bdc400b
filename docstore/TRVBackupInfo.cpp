/*
 * Turns the two stored shell paths into folder items on demand; no item is kept between calls.
 */
#include "docstore/TRVBackupInfo.h"

#include "platform/FolderItem.h"

std::shared_ptr<platform::FolderItem> TRVBackupInfo::getBackupReference() const {
    return platform::FolderItem::FromShellPath(backupPath);
}

std::shared_ptr<platform::FolderItem> TRVBackupInfo::getDocumentReference() const {
    return platform::FolderItem::FromShellPath(documentPath);
}
