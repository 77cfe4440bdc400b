#pragma once
// The folder that holds the one document: a "devuser" item beside the
// application when one exists (existence alone counts, so a copy of the
// application kept beside such a folder works on a document of its own),
// else the user's Documents folder. Chosen afresh on every call. Raises
// NilObjectException when the application's folder cannot be had.
#include <memory>

namespace platform {
class FolderItem;
}

std::shared_ptr<platform::FolderItem> GetDocumentsFolder();
