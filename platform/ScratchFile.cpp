#include "platform/ScratchFile.h"

#include <cerrno>
#include <filesystem>
#include <random>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileDescriptor.h"
#include "platform/FileHooks.h"
#include "platform/FolderItem.h"

namespace platform {

namespace {

// The byte held: far past the bytes SQLite locks (from 1 GiB on), and past
// any database the program makes, so the hold never stands in SQLite's way.
constexpr off_t kHeldByte = off_t(1) << 40;
constexpr size_t kRandomDigits = ScratchFile::kRandomPartLength;

// Takes the hold on `fd` without waiting: the maker's is a write lock, a
// clean-up's a read lock (enough to keep out a maker, and possible on a file
// it may not write). The errno value when another holds it (EAGAIN or
// EACCES), 0 when taken.
int hold(int fd, short type) {
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kHeldByte;
    lock.l_len = 1;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : errno;
}

// True when another process holds any lock in SQLite's lock range of the
// file open as `fd` (from 1 GiB: its pending, reserved and shared bytes).
// Asked, not taken, so that SQLite's own locking is never stood in.
bool sqliteLocked(int fd) {
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(1) << 30;
    lock.l_len = 512 + 2;
    return ::fcntl(fd, F_OFD_GETLK, &lock) != 0 || lock.l_type != F_UNLCK;
}

// True when `path` still names the regular file open on `fd`.
bool stillNamed(int fd, const std::string& path) {
    struct stat open = {}, named = {};
    return ::fstat(fd, &open) == 0 && S_ISREG(open.st_mode) && ::lstat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

std::string randomPart() {
    static std::random_device device;
    static std::mt19937_64 generator((uint64_t(device()) << 32) ^ device());
    static const char kDigits[] = "0123456789abcdef";
    uint64_t value = generator();
    std::string text(kRandomDigits, '0');
    for (char& c : text) {
        c = kDigits[value & 15];
        value >>= 4;
    }
    return text;
}

bool isRandomPart(const std::string& text) {
    if (text.size() != kRandomDigits) return false;
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace

std::unique_ptr<ScratchFile> ScratchFile::Make(const std::shared_ptr<FolderItem>& folder, const std::string& prefix,
                                               const std::string& suffix, int& error) {
    return makeNamed(folder, prefix, suffix, 0644, true, error);
}

std::unique_ptr<ScratchFile> ScratchFile::makeNamed(const std::shared_ptr<FolderItem>& folder,
                                                    const std::string& prefix, const std::string& suffix,
                                                    unsigned mode, bool requireHold, int& error) {
    error = EINVAL;
    if (!folder) return nullptr;
    // A name taken already (by chance), or a file removed by a clean-up
    // between its making and its hold, sends the maker to a new name.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const auto item = folder->Child(prefix + randomPart() + suffix);
        if (!item) return nullptr;
        const std::string path = item->ShellPath();
        if ((error = FileHooks::Before("create", path)) != 0) return nullptr;
        FileDescriptor file(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode_t(mode)));
        if (!file) {
            error = errno;
            if (error == EEXIST) continue;
            return nullptr;
        }
        // The moment between the making and the hold, where another
        // launch's clean-up may take the file for one left behind (a step a
        // test can act at; its answer is not asked).
        FileHooks::Before(FileHooks::kScratchMade, path);
        const int held = hold(file.get(), F_WRLCK);
        const bool contended = held == EAGAIN || held == EACCES;
        // Used only while it still stands at its name: a file removed before
        // the hold has none, and SQLite, which opens the file by its name,
        // would make another there that nobody holds. Where the file system
        // holds nothing, no clean-up can have held it either.
        if ((held == 0 || (!requireHold && !contended)) && stillNamed(file.get(), path))
            return std::unique_ptr<ScratchFile>(new ScratchFile(item, std::move(file)));
        file.close();
        // Held by a clean-up, which removes it, or removed by one before
        // the hold: a new name.
        error = held ? held : ENOENT;
        if (held == 0 || contended || !requireHold) continue;
        // A file system that holds nothing (SQLite could not lock the
        // document there either): the file nobody could hold is not left.
        if (FileHooks::Before("remove", path) == 0) ::unlink(path.c_str());
        return nullptr;
    }
    return nullptr;
}

std::unique_ptr<ScratchFile> ScratchFile::MakeUnnamed(const std::shared_ptr<FolderItem>& folder,
                                                      const std::string& prefix, const std::string& suffix,
                                                      unsigned mode, int& error) {
    error = EINVAL;
    if (!folder) return nullptr;
    // The hook's answer stands for the open's own, so that a test can take
    // the way of a file system without nameless files. Naming the file
    // later goes through /proc (a file without a name has no other), so
    // where /proc is not there the file is made under its name.
    const std::string where = folder->ShellPath();
    error = FileHooks::Before("create", where);
    FileDescriptor file;
    if (error == 0) {
        if (::access("/proc/self/fd", X_OK) == 0)
            file = FileDescriptor(::open(where.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode_t(mode)));
        else
            errno = EOPNOTSUPP;
        if (!file) error = errno;
    }
    if (!file) {
        if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL) return nullptr;
        auto named = makeNamed(folder, prefix, suffix, mode, false, error);
        if (named) {
            named->mFolder = folder;
            named->mPrefix = prefix;
            named->mSuffix = suffix;
        }
        return named;
    }
    // Held from the start, so that no clean-up can take it once it has its
    // name. A file system without locks leaves it unheld (see the header).
    hold(file.get(), F_WRLCK);
    std::unique_ptr<ScratchFile> scratch(new ScratchFile(nullptr, std::move(file)));
    scratch->mFolder = folder;
    scratch->mPrefix = prefix;
    scratch->mSuffix = suffix;
    error = 0;
    return scratch;
}

int ScratchFile::GiveName() {
    if (mItem) return 0;
    if (!mFolder || !mFile) return EBADF;
    const std::string self = "/proc/self/fd/" + std::to_string(mFile.get());
    int error = EEXIST;
    for (int attempt = 0; attempt < 20 && error == EEXIST; ++attempt) {
        const auto item = mFolder->Child(mPrefix + randomPart() + mSuffix);
        if (!item) return EINVAL;
        const std::string path = item->ShellPath();
        if ((error = FileHooks::Before("link", path)) != 0) return error;
        // link() never replaces a file: a name taken by chance gives EEXIST.
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            mItem = item;
            return 0;
        }
        error = errno;
    }
    return error;
}

void ScratchFile::RemoveUnheld(const std::shared_ptr<FolderItem>& folder, const std::string& prefix,
                               const std::string& suffix,
                               const std::function<void(const std::shared_ptr<FolderItem>&)>& remove) {
    if (!folder || !remove) return;
    std::error_code ec;
    std::filesystem::directory_iterator entries(folder->ShellPath(), ec);
    if (ec) return;
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (name.size() != prefix.size() + kRandomDigits + suffix.size() || name.compare(0, prefix.size(), prefix) ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) ||
            !isRandomPart(name.substr(prefix.size(), kRandomDigits)))
            continue;
        const std::string path = entry.path().string();
        if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) continue;
        const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        if (!file) continue;
        // Held: a maker is at work on it. Taken, and still under that
        // name: no maker has it, nor can one take it until it is gone
        // (the hold lasts until the file is closed, after the removal).
        if (hold(file.get(), F_RDLCK) == 0 && stillNamed(file.get(), path)) remove(folder->Child(name));
    }
}

void ScratchFile::RemoveUnheldNamed(const std::shared_ptr<FolderItem>& folder, const std::string& name,
                                    const std::function<void(const std::shared_ptr<FolderItem>&)>& remove) {
    const auto item = folder && remove ? folder->Child(name) : nullptr;
    if (!item) return;
    const std::string path = item->ShellPath();
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!file) {
        // No file: what is left beside its name (a journal) is no one's.
        if (errno == ENOENT) remove(item);
        return;
    }
    // Held until the file is closed, after the removal.
    if (hold(file.get(), F_RDLCK) == 0 && !sqliteLocked(file.get()) && stillNamed(file.get(), path)) remove(item);
}

}  // namespace platform
