#include "platform/TextOutputStream.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/FileDescriptor.h"
#include "platform/FileHooks.h"
#include "platform/FolderItem.h"
#include "platform/ScratchFile.h"

namespace platform {

namespace {

// The program's mark on its temporary files for the user's files.
constexpr const char kMark[] = ".tarvo-tmp";
constexpr size_t kNameMax = NAME_MAX;

TextOutputStream::Failure failureOf(int code) {
    switch (code) {
        case EACCES:
        case EPERM:
        case EROFS:
            return TextOutputStream::Failure::Permission;
        case ENOSPC:
        case EDQUOT:
            return TextOutputStream::Failure::DiskFull;
        case EFBIG:
            return TextOutputStream::Failure::FileTooLarge;
        default:
            return TextOutputStream::Failure::Other;
    }
}

// Writes all of data at offset; 0 when done, else the errno of the write
// that failed (a short write is followed by one more, which tells why).
int writeAllAt(int fd, const char* data, size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        data += n;
        size -= size_t(n);
        offset += n;
    }
    return 0;
}

int readAllAt(int fd, char* data, size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, size, offset);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;  // the file shrank under us
        data += n;
        size -= size_t(n);
        offset += n;
    }
    return 0;
}

int truncateTo(int fd, off_t size) {
    while (::ftruncate(fd, size) != 0)
        if (errno != EINTR) return errno;
    return 0;
}

// A path's folder and its name in it ("." for a bare name).
struct Place {
    std::string folder, name;
};

Place placeOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The temporary naming for a file named `name`: ".<name>.", the random
// part, the mark. A name too long to carry all of that in one folder entry
// keeps only its beginning.
std::string temporaryPrefix(const std::string& name) {
    const size_t room = kNameMax - 2 - ScratchFile::kRandomPartLength - (sizeof kMark - 1);
    return "." + name.substr(0, room) + ".";
}

// True when `path` still names the file open as `fd`.
bool stillNames(const std::string& path, int fd) {
    struct stat open {}, named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

}  // namespace

struct TextOutputStream::Impl {
    // The file written, symbolic links followed.
    std::string target;
    // The usual way: a temporary file of the program's own beside the
    // target, renamed over it.
    std::unique_ptr<ScratchFile> temporary;
    // In place: the folder refuses the temporary file, but the existing
    // target may be read and written. Its text is kept here until Close,
    // which writes it in one go.
    FileDescriptor direct;
    std::string pending;
    bool inPlace = false;
    bool closed = false;
    Failure failure = Failure::None;
    std::string description;

    // Keeps the first failure and the system's words for it.
    void fail(int code) {
        if (failure != Failure::None) return;
        if (code == 0) code = EIO;
        failure = failureOf(code);
        description = std::strerror(code);
    }

    // Drops the temporary file: one without a name goes when it is closed;
    // one with a name is removed by it, while it is still held and still
    // the file under that name.
    void discard() {
        if (!temporary) return;
        if (const auto item = temporary->Item()) {
            const std::string path = item->ShellPath();
            if (stillNames(path, temporary->Descriptor()) && FileHooks::Before("remove", path) == 0)
                ::unlink(path.c_str());
        }
        temporary.reset();
    }

    // Syncs the written file, gives it its name and renames it over the
    // target, then syncs the folder, so that the new name is on the disk
    // too. Any failure before the rename leaves the target as it was.
    void commit() {
        const int fd = temporary->Descriptor();
        int code = FileHooks::Before("sync", target);
        if (code == 0 && ::fsync(fd) != 0) code = errno;
        if (code == 0) code = temporary->GiveName();
        if (code == 0) code = FileHooks::Before("rename", target);
        if (code == 0 && ::rename(temporary->Item()->ShellPath().c_str(), target.c_str()) != 0) code = errno;
        if (code != 0) {
            fail(code);
            discard();
            return;
        }
        // Let go only now: until the rename no clean-up may take the file.
        temporary.reset();
        const FileDescriptor folder(::open(placeOf(target).folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        // A folder that cannot be opened or synced (some file systems refuse
        // it) is left to the system; a failing disk is told.
        if (folder && ::fsync(folder.get()) != 0 && errno == EIO) fail(EIO);
    }

    // Replaces the file's content with pending. A full disk can only stop
    // the part that lies past the file's earlier end, so that part is
    // written first: when it fails, not one earlier byte has changed and the
    // file is cut back to its earlier size. Then the earlier bytes are
    // overwritten in the room they already have and synced; when that fails
    // after all (an I/O error), the copy taken before puts them back. A file
    // that gets shorter is cut only once its new text is safely written.
    void writeInPlace() {
        const int fd = direct.get();
        struct stat info;
        if (::fstat(fd, &info) != 0) {
            fail(errno);
            return;
        }
        const off_t earlierSize = info.st_size;
        const off_t size = off_t(pending.size());
        const size_t overlap = size_t(std::min(earlierSize, size));

        std::string earlier(overlap, '\0');
        if (int code = readAllAt(fd, earlier.data(), overlap, 0)) {
            fail(code);
            return;
        }
        int code = 0;
        if (size > earlierSize)
            code = writeAllAt(fd, pending.data() + earlierSize, size_t(size - earlierSize),
                              earlierSize);
        const bool overwriting = code == 0;
        if (!code) code = writeAllAt(fd, pending.data(), overlap, 0);
        if (!code && ::fsync(fd) != 0) code = errno;
        if (code) {
            fail(code);
            if (overwriting) writeAllAt(fd, earlier.data(), overlap, 0);
            truncateTo(fd, earlierSize);
            ::fsync(fd);
            return;
        }
        if (size < earlierSize) {
            if ((code = truncateTo(fd, size))) {
                fail(code);
                writeAllAt(fd, earlier.data(), overlap, 0);
                ::fsync(fd);
            } else if (::fsync(fd) != 0) {
                fail(errno);  // cut already: told, but nothing left to put back
            }
        }
    }
};

TextOutputStream::TextOutputStream(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {}

TextOutputStream::~TextOutputStream() { Close(); }

std::string TextOutputStream::Target(const std::string& path) {
    std::string current = path;
    for (int depth = 0; depth < 128; ++depth) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        char link[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), link, sizeof link);
        if (n <= 0 || size_t(n) >= sizeof link) return current;
        const std::string to(link, size_t(n));
        current = to[0] == '/' ? to : placeOf(current).folder + '/' + to;
    }
    return path;
}

void TextOutputStream::RemoveLeftovers(const std::string& path) {
    const Place place = placeOf(Target(path));
    if (place.name.empty()) return;
    ScratchFile::RemoveUnheld(FolderItem::FromShellPath(place.folder), temporaryPrefix(place.name), kMark,
                              [](const std::shared_ptr<FolderItem>& leftover) {
                                  const std::string file = leftover->ShellPath();
                                  struct stat info {};
                                  if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
                                      info.st_uid != ::geteuid() || info.st_nlink != 1)
                                      return;
                                  if (FileHooks::Before("remove", file) == 0) ::unlink(file.c_str());
                              });
}

std::shared_ptr<TextOutputStream> TextOutputStream::Create(const std::string& path, Fallback fallback) {
    auto impl = std::make_unique<Impl>();
    impl->target = Target(path);
    const Place place = placeOf(impl->target);
    if (place.name.empty() || place.name == "." || place.name == "..") return nullptr;
    struct stat earlier {};
    const bool exists = ::stat(impl->target.c_str(), &earlier) == 0;
    // A folder is never replaced, nor a file the user may not write.
    if (exists && (S_ISDIR(earlier.st_mode) || ::access(impl->target.c_str(), W_OK) != 0)) return nullptr;
    // A new file gets the permissions of any new file of the user's (0666
    // less the umask); a replaced one keeps its own, and the file is the
    // user's alone until it has them.
    int error = 0;
    impl->temporary = ScratchFile::MakeUnnamed(FolderItem::FromShellPath(place.folder), temporaryPrefix(place.name),
                                               kMark, exists ? 0600 : 0666, error);
    if (impl->temporary) {
        if (exists) ::fchmod(impl->temporary->Descriptor(), earlier.st_mode & 0777);
        return std::shared_ptr<TextOutputStream>(new TextOutputStream(std::move(impl)));
    }
    // A folder that refuses new files (permissions, an immutable or
    // protected folder) cannot hold the temporary file. An existing file
    // there is then written in place; it must be readable too, so that a
    // failed write can put its earlier content back.
    if (fallback != Fallback::WriteInPlace || !exists || !S_ISREG(earlier.st_mode)) return nullptr;
    impl->direct = FileDescriptor(::open(impl->target.c_str(), O_RDWR | O_CLOEXEC));
    if (!impl->direct) return nullptr;
    impl->inPlace = true;
    return std::shared_ptr<TextOutputStream>(new TextOutputStream(std::move(impl)));
}

void TextOutputStream::Write(const std::string& text) {
    if (mImpl->closed) {
        mImpl->fail(EBADF);
        return;
    }
    if (mImpl->failure != Failure::None || text.empty()) return;
    if (mImpl->inPlace) {
        mImpl->pending += text;
        return;
    }
    if (const int code = FileHooks::Before("write", mImpl->target)) {
        mImpl->fail(code);
        return;
    }
    // Straight to the file, so that a failing write (a full disk) is seen
    // here, before the file could replace the target.
    const int fd = mImpl->temporary->Descriptor();
    const char* data = text.data();
    size_t size = text.size();
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            mImpl->fail(n < 0 ? errno : EIO);
            return;
        }
        data += n;
        size -= size_t(n);
    }
}

void TextOutputStream::Close() {
    if (mImpl->closed) return;
    mImpl->closed = true;
    if (mImpl->inPlace) {
        if (mImpl->failure == Failure::None) mImpl->writeInPlace();
        mImpl->direct.close();
        return;
    }
    if (mImpl->failure != Failure::None) {
        mImpl->discard();
        return;
    }
    mImpl->commit();
}

void TextOutputStream::Cancel() {
    if (mImpl->closed) return;
    mImpl->closed = true;
    mImpl->pending.clear();
    mImpl->direct.close();
    mImpl->discard();
}

bool TextOutputStream::WriteError() const { return mImpl->failure != Failure::None; }

TextOutputStream::Failure TextOutputStream::WhatFailed() const { return mImpl->failure; }

std::string TextOutputStream::FailureDescription() const { return mImpl->description; }

}  // namespace platform
