#include "app/DocumentsFolder.h"

#include "platform/Exceptions.h"
#include "platform/FolderItem.h"
#include "platform/SpecialFolder.h"

std::shared_ptr<platform::FolderItem> GetDocumentsFolder() {
    auto applicationFolder = platform::GetFolderItem("");
    if (!applicationFolder) throw platform::NilObjectException("The application's folder is not known.");
    auto devuser = applicationFolder->Child("devuser");
    if (devuser && devuser->Exists()) return devuser;
    return platform::SpecialFolder::Documents();
}
