#pragma once
// What is at a path, symbolic links followed: whether anything is there, what
// kind of thing it is, and which file it is (its device and inode). A program
// that keeps the identity of a file it opened can tell, later, that file from
// another one put at the same path, or from no file at all.
#include <cstdint>
#include <string>

namespace platform {

class FileIdentity {
public:
    // Nothing: what a path holds before it was looked at, or when nothing is there.
    FileIdentity() = default;
    static FileIdentity Of(const std::string& path);

    bool Exists() const { return mExists; }
    bool IsRegularFile() const;
    // The kind of thing in the user's words, with its article ("a named pipe
    // (FIFO)", "a device", "a folder", "a file").
    std::string KindName() const;
    // The same file: the same device and inode (both existing).
    bool SameFileAs(const FileIdentity& other) const {
        return mExists && other.mExists && mDevice == other.mDevice && mInode == other.mInode;
    }

private:
    bool mExists = false;
    uint64_t mDevice = 0;
    uint64_t mInode = 0;
    unsigned mMode = 0;
};

}  // namespace platform
