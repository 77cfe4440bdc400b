#pragma once
// The save-file dialog: asks the user where to save a file, offering a
// default name in the Documents folder. A hook may answer in the user's
// place (platform/DialogHooks.h).
//
// The file the user names is never the program's document, nor one of the
// files SQLite keeps beside it, nor any other database (a copy of the
// document, say, or the document through a path that does not show it as
// the same file): such a name is refused with an alert that names the
// file, and nothing is written.
#include <optional>
#include <string>

#include "platform/FileIdentity.h"

namespace platform {

class SaveFileDialog {
public:
    // The program's document, which no file named in a save (or print)
    // dialog may be: its path as the program names it, and the file the
    // program opened there (FileIdentity::Held), which may since have left
    // that path. Empty: there is none, and nothing is refused.
    struct Document {
        std::string path;
        FileIdentity file;
    };

    // The chosen file's path, or nothing when the user cancels. fileType
    // "????" (or empty) accepts any kind of file. A name that Refusal
    // refuses is told in an alert; the dialog then stays open for another
    // name. Where a hook answered in the user's place, the alert ends the
    // dialog as a cancel does.
    static std::optional<std::string> Show(const std::string& fileType, const std::string& defaultName,
                                           const Document& document = {});

    // The alert for a save target that is the document (by its path, or
    // another path to the same file: a hard link, a symbolic link, a link
    // to its folder) or one of SQLite's files beside it ("-journal", "-wal",
    // "-shm"), whether or not that file exists now, or a file that is a
    // database (TextOutputStream::IsDatabase); nothing for any other target.
    // The document is given with or without one. Symbolic links in the
    // target are followed as a writer follows them (TextOutputStream::Target).
    static std::optional<std::string> Refusal(const std::string& target, const Document& document);
};

}  // namespace platform
