#pragma once
// What is at a path, symbolic links followed: whether anything is there, what
// kind of thing it is, and which file it is (its device and inode). A program
// that keeps the identity of a file it opened can tell, later, that file from
// another one put at the same path, or from no file at all.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class FileDescriptor;

class FileIdentity {
public:
    // Nothing: what a path holds before it was looked at, or when nothing is there.
    FileIdentity() = default;
    static FileIdentity Of(const std::string& path);
    // The identity of the file at `path`, which it holds for as long as it
    // (or a copy of it) lives. A file's inode number goes to the next file
    // made once the file is deleted (ext4 hands it out at once): a file
    // deleted while held keeps its number, so no other file put at the path
    // can have it, and SameFileAs keeps telling the one file from every
    // other. The hold is an O_PATH descriptor: it needs no permission to
    // read the file, and letting it go ends none of this process's POSIX
    // locks on the file, as closing any other descriptor of the file would
    // (SQLite's locks are such locks). Where the path cannot be opened so,
    // the identity is the device and inode alone, as Of gives it.
    static FileIdentity Held(const std::string& path);

    bool Exists() const { return mExists; }
    bool IsRegularFile() const;
    // Whether the file is held (Held could open it).
    bool IsHeld() const { return mHold != nullptr; }
    // Whether the held file has been deleted: no name leads to it any more
    // (its last link was removed, or another file was renamed over it), so
    // it cannot be put back. False for a file not held, whose fate is not
    // known.
    bool IsDeleted() const;
    // Nothing could be looked at because the path is a symbolic link that
    // leads round in a loop (or through too many links) and never to a file.
    bool IsLinkLoop() const { return mLinkLoop; }
    // The kind of thing in the user's words, with its article ("a named pipe
    // (FIFO)", "a device", "a folder", "a file").
    std::string KindName() const;
    // The same file: the same device and inode (both existing).
    bool SameFileAs(const FileIdentity& other) const {
        return mExists && other.mExists && mDevice == other.mDevice && mInode == other.mInode;
    }

private:
    bool mExists = false;
    bool mLinkLoop = false;
    uint64_t mDevice = 0;
    uint64_t mInode = 0;
    unsigned mMode = 0;
    std::shared_ptr<const FileDescriptor> mHold;
};

}  // namespace platform
