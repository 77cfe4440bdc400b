#include "app/DocumentsFolder.h"

#include "platform/Exceptions.h"
#include "platform/FolderItem.h"
#include "platform/SpecialFolder.h"

std::shared_ptr<platform::FolderItem> GetDocumentsFolder() {
    auto applicationFolder = platform::GetFolderItem("");
    if (!applicationFolder) throw platform::NilObjectException("The application's folder is not known.");
    auto devuser = applicationFolder->Child("devuser");
    if (devuser && devuser->Exists()) return devuser;
    // The user's Documents folder, made when missing. Where there is none to
    // be had, the launch says so, naming the folder, and nothing is made
    // anywhere else in its place.
    const std::string path = platform::SpecialFolder::DocumentsPath();
    if (path.empty())
        throw platform::NilObjectException(
            "there is no home folder to hold it: HOME is not set, and the user's account names no home folder.");
    auto documents = platform::FolderItem::FromShellPath(path);
    if (documents->Exists() || documents->CreateAsFolder()) return documents;
    throw platform::NilObjectException("its folder \u201C" + path + "\u201D cannot be made: " +
                                       platform::DescribeFileError(documents->LastErrorCode()) + ".");
}
