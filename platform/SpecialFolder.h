#pragma once
// The folders the system names for the user and the application. Each call
// gives a new item, or nil when the folder cannot be had.
#include <memory>
#include <string>

namespace platform {

class FolderItem;

class SpecialFolder {
public:
    // The user's home folder: $HOME, or where it is unset or empty the
    // home of the account's entry (getpwuid); "" when neither names one.
    // Paths here are bytes as the system gives them (a name that is not
    // UTF-8 stays as it is).
    static std::string HomePath();
    // Whether the home folder can hold the user's folders. The program
    // never makes the home itself: a home that is not an absolute path
    // (taken from the current folder, it would be another folder on every
    // start) or that is not there (a typo, a disk not mounted) holds
    // nothing, and nothing is made in or for it. NotThere is a look-up that
    // failed: the home missing (ENOENT, ENOTDIR), or there but not to be
    // reached (EACCES from a folder above it, ELOOP from its links).
    enum class HomeProblem { None, NotSet, NotAbsolute, NotThere };
    // The problem, and for NotThere the errno value of the look-up.
    static HomeProblem CheckHome(int* error = nullptr);
    // The user's Documents folder: the one the user's XDG user-dirs.dirs
    // names (XDG_DOCUMENTS_DIR, read as the shell reads it when
    // xdg-user-dir sources the file), else "Documents" in the home folder;
    // "" when the home cannot hold it (CheckHome). Whether or not it exists.
    static std::string DocumentsPath();
    // That folder, made when missing: that one folder alone, never the home
    // or a folder above it that is not there. Nil when there is none or it
    // cannot be made; then `error`, when given, holds the errno value of the
    // failed step (ENOENT from the making: the folder that would hold it is
    // not there), or 0 when the home cannot hold it.
    static std::shared_ptr<FolderItem> Documents(int* error = nullptr);
    // A private per-user folder under the system's temporary directory
    // (mode 0700, owned by this user; an existing one of a wider mode is
    // narrowed to 0700). Nil when it cannot be made, or when what stands at
    // its name is owned by another user, is a link or is no folder.
    static std::shared_ptr<FolderItem> Temporary();
    // The freedesktop Trash's "files" folder ($XDG_DATA_HOME/Trash/files;
    // a relative XDG_DATA_HOME is ignored, as XDG_CONFIG_HOME is),
    // with its "info" sibling created when missing. Move a file there with
    // FolderItem::MoveFileTo so that its .trashinfo is written.
    static std::shared_ptr<FolderItem> Trash();
    // The path of the Trash's "files" folder, whether or not it exists;
    // "" when it would lie in a home that cannot hold it (CheckHome).
    static std::string TrashPath();
    // The folder that holds the application's executable (or the one a
    // hook names instead: platform/SystemHooks.h).
    static std::shared_ptr<FolderItem> ApplicationFolder();
    // The "Resources" folder beside the executable.
    static std::shared_ptr<FolderItem> Resources();

    // True when `path` names a file inside the Trash's files folder.
    static bool IsInTrash(const std::string& path);
};

}  // namespace platform
