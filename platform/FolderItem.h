#pragma once
// A file or folder in the file system, named by its absolute path. The item
// need not exist: Exists() tells. Operations that change the file system
// return true on success and leave their error in LastErrorCode (0 = none,
// otherwise an errno value; DescribeFileError words it). Each change passes
// the file hook point first (platform/FileHooks.h). A file put in place
// (copied, moved, renamed over another) reaches the disk with its name: its
// folder is synced once the name is given, and so is a removal.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class Picture;

class FolderItem {
public:
    explicit FolderItem(std::string absolutePath);

    // The item for a shell (POSIX) path; a relative path is taken from the
    // current directory. Gives nil for an empty path.
    static std::shared_ptr<FolderItem> FromShellPath(const std::string& path);

    // The item named `name` inside this one, whether or not it exists. Gives
    // nil for a name that cannot name a child: empty, ".", ".." or holding "/".
    std::shared_ptr<FolderItem> Child(const std::string& name) const;
    // The folder holding this item (the root is its own parent).
    std::shared_ptr<FolderItem> Parent() const;

    // True when something is at the path, a symbolic link included (also
    // one that leads nowhere).
    bool Exists() const;
    // True for an existing folder (symbolic links followed).
    bool Directory() const;
    // The text of a symbolic link at the path ("" when it is none), and
    // whether it is a link that leads to nothing.
    std::string LinkTarget() const;
    bool BrokenLink() const;
    std::string Name() const;
    std::string ShellPath() const { return mPath; }
    // Size in bytes of an existing file, else 0.
    int64_t Length() const;

    // Removes the file, or the folder when it is empty, and syncs the
    // folder that held it, so that the removal survives a crash.
    bool Delete();
    // Writes the names in this folder through to the disk: for a removal or
    // a rename in it by another hand (SQLite's own, as it merges a log).
    // False when the folder cannot be opened or synced (LastErrorCode).
    bool SyncFolder();
    // Copies this file to `destination`: into it when it is an existing
    // folder, else to its path. Never replaces a file, also one that appears
    // there while the copy is made. The copy takes its name only once it is
    // whole and written to the disk (synced): a copy that fails, its sync
    // included, is never put in place. A copy into the Trash folder records
    // this file as where it came from, as a move there does.
    bool CopyFileTo(const std::shared_ptr<FolderItem>& destination);
    // The same copy of this file, its bytes read by `read` (into `buffer`,
    // at most `size` of them from `offset`: the count read, 0 at the end,
    // -1 with errno set) through a descriptor that another owner keeps open.
    // For a file whose POSIX locks this process holds (a database
    // connection's): such locks belong to the process, and closing any
    // descriptor of the file ends them, one opened for the copy included.
    using ReadAt = std::function<int64_t(char* buffer, int64_t size, int64_t offset)>;
    bool CopyFileTo(const std::shared_ptr<FolderItem>& destination, const ReadAt& read);
    // Renames this file to the destination's path in one step, replacing a
    // file there, so that the path never stands empty. Both must lie on one
    // file system (the same folder, typically). The data is flushed first.
    bool RenameOver(const std::shared_ptr<FolderItem>& destination);
    // The item this path leads to with symbolic links followed; the item
    // itself when the path cannot be resolved.
    std::shared_ptr<FolderItem> Resolved() const;
    // Moves this file the same way, renaming it to the destination's name;
    // never replaces a file there, also one that appears meanwhile.
    // A move into the Trash folder (SpecialFolder::Trash) records where the
    // file came from, so the desktop can put it back; a move out of it
    // forgets that record.
    bool MoveFileTo(const std::shared_ptr<FolderItem>& destination);
    // Makes this item a folder (and missing parents).
    bool CreateAsFolder();

    // The file read as a picture (PNG and the other image formats); nil when
    // it is missing or not a readable image. Defined with Picture.
    std::shared_ptr<Picture> OpenAsPicture() const;

    int LastErrorCode() const { return mLastError; }

private:
    std::string targetPathFor(const FolderItem& destination) const;

    std::string mPath;
    int mLastError = 0;
};

// An errno value of a failed file operation in plain words for the user
// ("the disk is full", "permission denied").
std::string DescribeFileError(int code);

// A path as a record in the Trash's info folder (.trashinfo) writes it:
// percent-encoded, with "/" and the characters a URL's path needs no escape
// for left as they are.
std::string EncodeTrashInfoPath(const std::string& path);

// Removes the records in the Trash's info folder that stand without their
// file in the Trash (left by a move there that was cut short), taking only
// those whose file name `named` accepts and that say the file came from
// `originalPath`: other records, other programs' included, stay.
void RemoveTrashRecordsWithoutFile(const std::function<bool(const std::string&)>& named,
                                   const std::string& originalPath);

// The item for a shell path, or, for the empty path, the folder that holds
// the application.
std::shared_ptr<FolderItem> GetFolderItem(const std::string& path);

}  // namespace platform
