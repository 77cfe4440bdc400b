#pragma once
// The folder that holds the one document: a "devuser" item beside the
// application when one exists (existence alone counts, so a copy of the
// application kept beside such a folder works on a document of its own),
// else the user's Documents folder, made when missing. Chosen afresh on
// every call. Raises NilObjectException when the application's folder
// cannot be had, and, naming the folder and the cause, when there is no
// Documents folder and none can be made (the message completes "Tarvo
// cannot open its document: ").
#include <memory>

namespace platform {
class FolderItem;
}

std::shared_ptr<platform::FolderItem> GetDocumentsFolder();
