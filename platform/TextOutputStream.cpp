#include "platform/TextOutputStream.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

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

// SQLite's magic text, which begins every database file: 16 bytes, its
// final zero included.
constexpr char kDatabaseMagic[] = "SQLite format 3";
static_assert(sizeof kDatabaseMagic == 16);

// Whether the open file begins with SQLite's magic text.
bool beginsAsDatabase(int fd) {
    char bytes[sizeof kDatabaseMagic];
    return readAllAt(fd, bytes, sizeof bytes, 0) == 0 && std::memcmp(bytes, kDatabaseMagic, sizeof bytes) == 0;
}

// Whether `path` names a regular file (not through a symbolic link) that
// begins as a database. Only such a file is opened, without waiting (a
// named pipe put there meanwhile answers at once) and never as a terminal.
bool namesDatabase(const std::string& path) {
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode)) return false;
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat open {};
    return file && ::fstat(file.get(), &open) == 0 && S_ISREG(open.st_mode) && beginsAsDatabase(file.get());
}

// Whether the rename over `target` would take a database's last name. A
// file with another link loses nothing by it (its bytes stay under that
// name), so it is not opened: closing a descriptor of a file ends every
// POSIX lock this process holds on it, and the program's document, which
// SQLite holds locked so, has another link when one was made at this name.
bool renameWouldReplaceDatabase(const std::string& target) {
    struct stat named {};
    if (::lstat(target.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_nlink != 1) return false;
    return namesDatabase(target);
}

// The value of the extended attribute `name` of the file at `path`;
// nothing when it has none or it cannot be read, with the errno value in
// `error`.
std::optional<std::string> attributeOf(const std::string& path, const char* name, int& error) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::getxattr(path.c_str(), name, nullptr, 0);
        if (size < 0) break;
        std::string value(size_t(size), '\0');
        const ssize_t got = ::getxattr(path.c_str(), name, value.data(), value.size());
        if (got >= 0) {
            value.resize(size_t(got));
            return value;
        }
        if (errno != ERANGE) break;  // grown meanwhile: asked again
    }
    error = errno;
    return std::nullopt;
}

// The names of the extended attributes of the file at `path` that the
// user may read (none where the file system keeps none).
std::vector<std::string> attributeNames(const std::string& path) {
    for (int attempt = 0; attempt < 4; ++attempt) {
        const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
        if (size <= 0) return {};
        std::string list(size_t(size), '\0');
        const ssize_t got = ::listxattr(path.c_str(), list.data(), list.size());
        if (got < 0) {
            if (errno == ERANGE) continue;
            return {};
        }
        std::vector<std::string> names;
        for (size_t at = 0; at < size_t(got);) {
            const size_t end = list.find('\0', at);
            if (end == std::string::npos || end > size_t(got)) break;
            names.push_back(list.substr(at, end - at));
            at = end + 1;
        }
        return names;
    }
    return {};
}

// The kernel's name of a file's access ACL, read and written as an
// extended attribute (so no ACL library is needed to copy it).
constexpr char kAccessACL[] = "system.posix_acl_access";

// Gives the new file `fd` what the file at `path` that it replaces has and
// the user may keep, as `cp --preserve` keeps it: its user extended
// attributes, its group (one the user is in; any for root), its access ACL
// and its permission bits. The set-user-ID bit stays only where the owner
// is the same, the set-group-ID bit only where the group is (as the system
// itself clears it where the user may not set it). What the system refuses
// here (a group the user is not in, a file system without attributes or
// ACLs) is no error: the new file then has what a new file gets.
void keepAttributes(int fd, const std::string& path, const struct stat& earlier) {
    int error = 0;
    for (const std::string& name : attributeNames(path)) {
        if (name.rfind("user.", 0) != 0) continue;
        if (const auto value = attributeOf(path, name.c_str(), error))
            ::fsetxattr(fd, name.c_str(), value->data(), value->size(), 0);
    }
    struct stat made {};
    if (::fstat(fd, &made) == 0 && made.st_gid != earlier.st_gid && ::fchown(fd, uid_t(-1), earlier.st_gid) != 0) {
        // Not a group of the user's: the new file keeps the group it has.
    }
    // The earlier file's ACL, or none where it had none: an ACL the new file
    // took from its folder's default would give others what the earlier
    // file did not.
    if (const auto acl = attributeOf(path, kAccessACL, error))
        ::fsetxattr(fd, kAccessACL, acl->data(), acl->size(), 0);
    else if (error == ENODATA)
        ::fremovexattr(fd, kAccessACL);
    // Last, since a change of group (and of ACL) clears the set-group-ID bit.
    mode_t mode = earlier.st_mode & 07777;
    if (::fstat(fd, &made) != 0) mode &= 0777;
    if (made.st_uid != earlier.st_uid) mode &= ~mode_t(S_ISUID);
    if (made.st_gid != earlier.st_gid) mode &= ~mode_t(S_ISGID);
    ::fchmod(fd, mode);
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
    // The file the temporary one replaces, as it was when the stream began:
    // what of it the new file keeps is given to it once it is written
    // (keepAttributes), since a write by a user clears the set-ID bits.
    std::optional<struct stat> replaced;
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

    // A database lies at the target, which is therefore not replaced.
    void failAtDatabase() {
        if (failure != Failure::None) return;
        failure = Failure::Database;
        description = "A database is at that name";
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

    // Gives the written file what it keeps of the file it replaces, syncs
    // it, gives it its name and renames it over the target, then syncs the
    // folder, so that the new name is on the disk too. Any failure before
    // the rename leaves the target as it was. A database put at the target's
    // name since the stream began (a copy of the document, say) is looked
    // for last, just before the rename.
    void commit() {
        const int fd = temporary->Descriptor();
        if (replaced) keepAttributes(fd, target, *replaced);
        int code = FileHooks::Before("sync", target);
        if (code == 0 && ::fsync(fd) != 0) code = errno;
        if (code == 0) code = temporary->GiveName();
        if (code == 0) code = FileHooks::Before("rename", target);
        if (code == 0 && renameWouldReplaceDatabase(target)) {
            failAtDatabase();
            discard();
            return;
        }
        if (code == 0 && ::rename(temporary->Item()->ShellPath().c_str(), target.c_str()) != 0) code = errno;
        if (code != 0) {
            fail(code);
            discard();
            return;
        }
        // Let go only now: until the rename no clean-up may take the file.
        temporary.reset();
        // The folder is synced by the step every placing of a file takes
        // (FolderItem::SyncFolder). A folder that cannot be opened or synced
        // (some file systems refuse it) is left to the system, as every
        // placing leaves it; a failing disk is told.
        const auto folder = FolderItem::FromShellPath(placeOf(target).folder);
        if (folder && !folder->SyncFolder() && folder->LastErrorCode() == EIO) fail(EIO);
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
        // Written into, a database would be lost under every name it has.
        if (beginsAsDatabase(fd)) {
            failAtDatabase();
            return;
        }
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

bool TextOutputStream::IsDatabase(const std::string& path) { return namesDatabase(Target(path)); }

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
    // less the umask); a replaced one keeps its own (keepAttributes, as it
    // is committed), and the file is the user's alone until it has them.
    int error = 0;
    impl->temporary = ScratchFile::MakeUnnamed(FolderItem::FromShellPath(place.folder), temporaryPrefix(place.name),
                                               kMark, exists ? 0600 : 0666, error);
    if (impl->temporary) {
        if (exists) impl->replaced = earlier;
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
