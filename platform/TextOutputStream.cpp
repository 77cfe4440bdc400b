#include "platform/TextOutputStream.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/FileDescriptor.h"
#include "platform/FileHooks.h"

namespace platform {

namespace {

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

// The file QSaveFile writes for `path`: the final target of a symbolic
// link, as QSaveFile follows it.
QString savedFileName(const QString& path) {
    QFileInfo file(path);
    for (int depth = 0; depth < 128 && file.isSymLink(); ++depth) file.setFile(file.symLinkTarget());
    return file.isSymLink() ? path : file.filePath();
}

// Whether `entry` is a name QSaveFile gives its temporary file for a file
// named `name`: the name, ".", and six random ASCII letters (QTemporaryFile's
// letters, a-z and A-Z). The written file is linked under that name and then
// renamed over the target; a write killed in between leaves it behind (and
// where the file system cannot make a file without a name, a write killed
// at any point).
bool isTemporaryName(const std::string& entry, const std::string& name) {
    if (entry.size() != name.size() + 7 || entry.compare(0, name.size(), name) != 0 || entry[name.size()] != '.')
        return false;
    return std::all_of(entry.end() - 6, entry.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// Removes what writes of `path` killed before their rename left behind: the
// regular files of this user, with no other link, named as QSaveFile names
// the temporary file of that very file. Nothing else in the folder is
// touched. A name with six X's in a row is QSaveFile's own pattern for the
// random letters, which then stand inside the name where they cannot be
// told from the user's files: nothing is removed for it.
void removeLeftovers(const QString& path) {
    const QFileInfo file(savedFileName(path));
    const std::string name = QFile::encodeName(file.fileName()).toStdString();
    if (name.empty() || name.find("XXXXXX") != std::string::npos) return;
    const std::string folder = QFile::encodeName(file.path()).toStdString();
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(::opendir(folder.c_str()), ::closedir);
    if (!entries) return;
    const int dir = ::dirfd(entries.get());
    std::vector<std::string> leftovers;
    while (const dirent* entry = ::readdir(entries.get()))
        if (isTemporaryName(entry->d_name, name)) leftovers.emplace_back(entry->d_name);
    for (const std::string& leftover : leftovers) {
        struct stat info {};
        if (::fstatat(dir, leftover.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid() || info.st_nlink != 1)
            continue;
        if (FileHooks::Before("remove", folder + '/' + leftover) != 0) continue;
        ::unlinkat(dir, leftover.c_str(), 0);
    }
}

}  // namespace

struct TextOutputStream::Impl {
    // The usual way: a temporary file beside the target, renamed over it.
    QSaveFile save;
    // In place: the folder refuses the temporary file, but the existing
    // target may be read and written. Its text is kept here until Close,
    // which writes it in one go.
    FileDescriptor direct;
    std::string pending;
    bool inPlace = false;
    bool closed = false;
    Failure failure = Failure::None;
    std::string description;

    // Keeps the first failure: its errno, or, where the system gave none,
    // what Qt says of it.
    void fail(int code) {
        if (failure != Failure::None) return;
        if (code != 0) {
            failure = failureOf(code);
            description = std::strerror(code);
            return;
        }
        switch (save.error()) {
            case QFileDevice::ResourceError:
                failure = Failure::DiskFull;
                break;
            case QFileDevice::PermissionsError:
                failure = Failure::Permission;
                break;
            default:
                failure = Failure::Other;
        }
        description = save.errorString().toStdString();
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

std::shared_ptr<TextOutputStream> TextOutputStream::Create(const std::string& path) {
    auto impl = std::make_unique<Impl>();
    const QString name = QString::fromStdString(path);
    removeLeftovers(name);
    impl->save.setFileName(name);
    // Unbuffered: QSaveFile notices a failed write only when the write goes
    // straight to the file; a failure while flushing a buffer at commit
    // would go unseen and the short file would replace the target.
    if (!impl->save.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // A folder that refuses new files (permissions, an immutable or
        // protected folder) cannot hold the temporary file. An existing file
        // there is then written in place; it must be readable too, so that
        // a failed write can put its earlier content back.
        const QFileInfo target(name);
        if (!target.isFile()) return nullptr;
        impl->direct = FileDescriptor(::open(path.c_str(), O_RDWR | O_CLOEXEC));
        if (!impl->direct) return nullptr;
        impl->inPlace = true;
    }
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
    const qint64 size = static_cast<qint64>(text.size());
    errno = 0;
    if (mImpl->save.write(text.data(), size) != size) mImpl->fail(errno);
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
        mImpl->save.cancelWriting();
        mImpl->save.commit();  // discards the temporary file
        return;
    }
    // commit flushes, syncs and renames; any failure there keeps the target.
    errno = 0;
    if (!mImpl->save.commit()) mImpl->fail(errno);
}

bool TextOutputStream::WriteError() const { return mImpl->failure != Failure::None; }

TextOutputStream::Failure TextOutputStream::WhatFailed() const { return mImpl->failure; }

std::string TextOutputStream::FailureDescription() const { return mImpl->description; }

}  // namespace platform
