#pragma once
// The folder that holds the one document: a "devuser" item beside the
// application when one exists (existence alone counts, so a copy of the
// application kept beside such a folder works on a document of its own),
// else the user's Documents folder, made when missing (that folder alone:
// never the home or a folder above it). Chosen afresh on every call. Raises
// NilObjectException when the application's folder cannot be had, and,
// naming the folder and the cause, when the home folder cannot hold the
// Documents folder (not set, not an absolute path, not there) or there is
// no Documents folder and none can be made (the message completes "Tarvo
// cannot open its document: ").
#include <memory>

namespace platform {
class FolderItem;
}

std::shared_ptr<platform::FolderItem> GetDocumentsFolder();
