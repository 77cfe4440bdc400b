/*
 * Reads a path with stat or, for Held, through an O_PATH descriptor kept in a shared
 * FileDescriptor, and records existence, device, inode and mode. Copies of a held identity share
 * one descriptor, which closes when the last copy goes. KindName reads only the recorded mode, and
 * IsDeleted asks the held descriptor rather than the path.
 */
#include "platform/FileIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/FileDescriptor.h"

namespace platform {

FileIdentity FileIdentity::Of(const std::string& path) {
    FileIdentity identity;
    struct stat info {};
    if (path.empty()) return identity;
    if (::stat(path.c_str(), &info) != 0) {
        // Only a link loop is recorded; any other stat failure leaves an identity that does not
        // exist.
        identity.mLinkLoop = errno == ELOOP;
        return identity;
    }
    identity.mExists = true;
    identity.mDevice = uint64_t(info.st_dev);
    identity.mInode = uint64_t(info.st_ino);
    identity.mMode = unsigned(info.st_mode);
    return identity;
}

FileIdentity FileIdentity::Held(const std::string& path) {
    if (path.empty()) return FileIdentity();
    auto hold = std::make_shared<FileDescriptor>(::open(path.c_str(), O_PATH | O_CLOEXEC));
    struct stat info {};
    // When the open or fstat fails, the hold is dropped and Of answers with a plain stat of the
    // path.
    if (!*hold || ::fstat(hold->get(), &info) != 0) return Of(path);
    FileIdentity identity;
    identity.mExists = true;
    identity.mDevice = uint64_t(info.st_dev);
    identity.mInode = uint64_t(info.st_ino);
    identity.mMode = unsigned(info.st_mode);
    identity.mHold = std::move(hold);
    return identity;
}

bool FileIdentity::IsDeleted() const {
    struct stat info {};
    return mHold && ::fstat(mHold->get(), &info) == 0 && info.st_nlink == 0;
}

bool FileIdentity::IsRegularFile() const { return mExists && S_ISREG(mMode); }

std::string FileIdentity::KindName() const {
    if (!mExists) return "nothing";
    if (S_ISREG(mMode)) return "a file";
    if (S_ISDIR(mMode)) return "a folder";
    if (S_ISFIFO(mMode)) return "a named pipe (FIFO)";
    if (S_ISCHR(mMode) || S_ISBLK(mMode)) return "a device";
    if (S_ISSOCK(mMode)) return "a socket";
    return "a special file";
}

}  // namespace platform
