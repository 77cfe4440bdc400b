#include "app/DocumentsFolder.h"

#include <cerrno>

#include "platform/Exceptions.h"
#include "platform/FolderItem.h"
#include "platform/SpecialFolder.h"

namespace {

using platform::SpecialFolder;

// Why the home folder cannot hold the Documents folder, completing "Tarvo
// cannot open its document: "; "" when it can.
std::string homeProblem() {
    int error = 0;
    const auto problem = SpecialFolder::CheckHome(&error);
    const std::string home = "\u201C" + SpecialFolder::HomePath() + "\u201D";
    switch (problem) {
    case SpecialFolder::HomeProblem::None: break;
    case SpecialFolder::HomeProblem::NotSet:
        return "there is no home folder to hold it: HOME is not set, and the user's account names no home folder.";
    case SpecialFolder::HomeProblem::NotAbsolute:
        return "the home folder " + home +
               " is not a full path (one that begins with \u201C/\u201D), so Tarvo makes nothing there. Set HOME "
               "to the full path of your home folder.";
    case SpecialFolder::HomeProblem::NotThere: {
        const std::string told = "the home folder " + home + " cannot be reached: " + platform::DescribeFileError(error);
        // Where it is missing, Tarvo making nothing in its place is the
        // point; a home that is there but refuses (no permission, a loop of
        // links) is told by that cause alone.
        if (error != ENOENT && error != ENOTDIR) return told + ".";
        return told + ". Tarvo does not make a home folder: check that HOME names yours and that its disk is mounted.";
    }
    }
    return std::string();
}

}  // namespace

std::shared_ptr<platform::FolderItem> GetDocumentsFolder() {
    auto applicationFolder = platform::GetFolderItem("");
    if (!applicationFolder) throw platform::NilObjectException("The application's folder is not known.");
    auto devuser = applicationFolder->Child("devuser");
    if (devuser && devuser->Exists()) return devuser;
    // The user's Documents folder, made when missing. Where there is none to
    // be had, the launch says so, naming the folder, and nothing is made
    // anywhere else in its place: not the home, nor a folder above the
    // Documents folder.
    const std::string problem = homeProblem();
    if (!problem.empty()) throw platform::NilObjectException(problem);
    const std::string path = SpecialFolder::DocumentsPath();
    int error = 0;
    if (auto documents = SpecialFolder::Documents(&error)) return documents;
    const std::string cause =
        error == ENOENT ? "the folder \u201C" + platform::FolderItem(path).Parent()->ShellPath() +
                              "\u201D that would hold it does not exist"
                        : platform::DescribeFileError(error);
    throw platform::NilObjectException("its folder \u201C" + path + "\u201D cannot be made: " + cause + ".");
}
