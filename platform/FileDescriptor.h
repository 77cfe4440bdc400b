#pragma once
// An open file descriptor with one owner, closed by its destructor on
// whatever path leaves the scope, as SQLStatement finalizes its statement.
// Where a failed close must be told (a write the file system reports only
// then), close() it and check the answer first. For platform/ code; other
// folders meet it only as a private member (ScratchFile's hold).
#include <utility>

namespace platform {

class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor) : mDescriptor(descriptor) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : mDescriptor(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    // The descriptor, -1 when none is held.
    int get() const { return mDescriptor; }
    explicit operator bool() const { return mDescriptor >= 0; }
    // Hands the descriptor on, no longer owned: the caller closes it.
    int release() { return std::exchange(mDescriptor, -1); }
    // Closes it now: false, with errno set, when the close failed (the
    // descriptor is gone either way); true when none was held.
    bool close();

private:
    int mDescriptor = -1;
};

}  // namespace platform
