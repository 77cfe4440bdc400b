#include "platform/FolderItem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/BusyTick.h"
#include "platform/Date.h"
#include "platform/FileDescriptor.h"
#include "platform/FileHooks.h"
#include "platform/SpecialFolder.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

std::string normalise(const std::string& path) {
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path), ec);
    if (ec) p = fs::path(path);
    std::string out = p.lexically_normal().string();
    while (out.size() > 1 && out.back() == '/') out.pop_back();
    return out;
}

int errnoOf(const std::error_code& ec) { return ec ? (ec.value() ? ec.value() : EIO) : 0; }

std::string trashInfoPathFor(const std::string& trashedFile) {
    const fs::path p(trashedFile);
    return (p.parent_path().parent_path() / "info" / (p.filename().string() + ".trashinfo")).string();
}

// Where a file in the Trash came from, as its .trashinfo records it; "" when
// there is no record.
std::string recordedOrigin(const std::string& trashedFile) {
    std::ifstream in(trashInfoPathFor(trashedFile));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Path=", 0) != 0) continue;
        std::string path;
        for (size_t i = 5; i < line.size(); ++i) {
            if (line[i] == '%' && i + 2 < line.size() && std::isxdigit((unsigned char)line[i + 1]) &&
                std::isxdigit((unsigned char)line[i + 2])) {
                path += char(std::stoi(line.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                path += line[i];
            }
        }
        return path;
    }
    return std::string();
}

// Writes all of `text` to `fd`, each write announced to the hook point;
// false with `error` set when one fails.
bool writeAll(int fd, const char* data, size_t size, const std::string& path, int& error) {
    while (size > 0) {
        if ((error = FileHooks::Before("write", path)) != 0) return false;
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? errno : EIO;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Writes the file open as `fd` (at `path`) through to the disk: 0, or the
// errno value of the failure. The one call of fsync here, and the one place
// that passes the hook point "sync", which comes with the call: a test that
// sees a file synced saw the real call, and a file written without it shows
// no sync point. The hook's answer fails the sync as fsync's own would.
int syncToDisk(int fd, const std::string& path) {
    const int answer = FileHooks::Before("sync", path);
    return answer != 0 ? answer : (::fsync(fd) == 0 ? 0 : errno);
}

bool syncFile(int fd, const std::string& path, int& error) {
    error = syncToDisk(fd, path);
    return error == 0;
}

// Writes the folder that holds `path` through to the disk, once a file has
// taken its name there (by a rename or a link, or made at that name): the
// file's bytes are on the disk already, and until its folder is too a crash
// can lose the name and with it the file. A folder that cannot be opened or
// synced (some file systems refuse it) is left to the system: the file is
// in place, and nothing is undone for it.
void syncFolderOf(const std::string& path) {
    const std::string folderPath = fs::path(path).parent_path().string();
    const FileDescriptor folder(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder) syncToDisk(folder.get(), folderPath);
}

// Removes the Trash's record of the file `trashed` that has left the Trash
// or its name there (moved out, renamed within, removed), and syncs the
// record's folder after: a record brought back by a crash would stand
// without its file, and a move within the Trash would then leave two
// records of one file.
void removeTrashRecordOf(const std::string& trashed) {
    const std::string record = trashInfoPathFor(trashed);
    if (FileHooks::Before("remove", record) != 0) return;
    if (::unlink(record.c_str()) == 0) syncFolderOf(record);
}

bool syncAndClose(FileDescriptor& file, const std::string& path, int& error) {
    syncFile(file.get(), path, error);
    // A failed close can be the first word of a failed write (network file
    // systems report late).
    if (!file.close() && error == 0) error = errno;
    return error == 0;
}

// The DeletionDate of a .trashinfo: local time as YYYY-MM-DDThh:mm:ss.
std::string trashDeletionDate() {
    std::string text = Date().SQLDateTime();
    text[10] = 'T';
    return text;
}

// Gives the file open as `fd`, which has no name yet, the name `to`; link()
// never replaces a file, also one that appeared while the copy was made.
bool nameUnnamedFile(int fd, const std::string& to, int& error) {
    if ((error = FileHooks::Before("link", to)) != 0) return false;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        error = errno;
        return false;
    }
    return true;
}

// Moves `from` to `to` where the file system has no rename that refuses to
// replace: a second name by link(), which never replaces, then the first
// name removed. Answers 0 or an errno value.
int linkThenUnlink(const std::string& from, const std::string& to) {
    if (const int error = FileHooks::Before("link", to)) return error;
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    if (::unlink(from.c_str()) != 0) {
        const int error = errno;
        ::unlink(to.c_str());
        return error;
    }
    return 0;
}

// Copies the bytes `read` gives to the new file `to` (never replacing one),
// with the permission bits `mode`, and syncs it. The copy is made as a file
// without a name in `to`'s folder and named only once it is whole and on
// the disk: a copy that fails, its sync included, or a process ended part
// way, leaves nothing at `to`. Where the file system has no nameless files
// the copy is written at `to` itself, made exclusively and removed when it
// fails.
bool copyBytes(const FolderItem::ReadAt& read, mode_t mode, const std::string& to, int& error) {
    // The hook's answer stands for the open's own, so a test can take the
    // way of a file system without nameless files.
    const std::string folder = fs::path(to).parent_path().string();
    FileDescriptor out;
    if ((error = FileHooks::Before("create", to)) == 0) {
        out = FileDescriptor(::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (!out) error = errno;
    }
    const bool unnamed = bool(out);
    if (!unnamed && (error == EOPNOTSUPP || error == EISDIR || error == EINVAL) &&
        (error = FileHooks::Before("create", to)) == 0) {
        out = FileDescriptor(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (!out) error = errno;
    }
    if (!out) return false;
    bool ok = true;
    char buffer[1 << 16];
    for (int64_t offset = 0;;) {
        const int64_t n = read(buffer, int64_t(sizeof buffer), offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            ok = false;
            break;
        }
        if (n == 0) break;
        BusyTick();  // a large copy keeps the busy window up
        if (!writeAll(out.get(), buffer, size_t(n), to, error)) {
            ok = false;
            break;
        }
        offset += n;
    }
    if (unnamed) {
        ok = ok && syncFile(out.get(), to, error) && nameUnnamedFile(out.get(), to, error);
        // A close that fails after the sync is a write lost late: the named
        // copy goes again.
        if (!out.close() && ok) {
            error = errno;
            ::unlink(to.c_str());
            ok = false;
        }
        if (ok) syncFolderOf(to);
        return ok;
    }
    ok = ok && syncAndClose(out, to, error);
    if (!ok) {
        out.close();
        ::unlink(to.c_str());
    } else {
        syncFolderOf(to);
    }
    return ok;
}

// Writes the .trashinfo for a file about to land at `target` in the Trash;
// refuses when one already exists for that name. The record is made as a
// copy is (copyBytes): named only once it is whole and on the disk, so a
// process ended part way leaves no empty or partial record behind.
bool writeTrashInfo(const std::string& target, const std::string& originalPath, int& error) {
    const std::string infoPath = trashInfoPathFor(target);
    std::error_code ec;
    fs::create_directories(fs::path(infoPath).parent_path(), ec);
    if (fs::exists(fs::symlink_status(infoPath, ec))) {
        error = EEXIST;
        return false;
    }
    const std::string text =
        "[Trash Info]\nPath=" + EncodeTrashInfoPath(originalPath) + "\nDeletionDate=" + trashDeletionDate() + "\n";
    return copyBytes([&text](char* buffer, int64_t size, int64_t offset) -> int64_t {
        const int64_t n = std::min(size, int64_t(text.size()) - offset);
        std::memcpy(buffer, text.data() + offset, size_t(n));
        return n;
    }, 0600, infoPath, error);
}

// copyBytes of the file at `from`, with its permission bits.
bool copyFile(const std::string& from, const std::string& to, int& error) {
    FileDescriptor in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (!in) {
        error = errno;
        return false;
    }
    struct stat info {};
    if (::fstat(in.get(), &info) != 0 || S_ISDIR(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? EISDIR : errno;
        return false;
    }
    return copyBytes([&in](char* buffer, int64_t size, int64_t offset) -> int64_t {
        return ::pread(in.get(), buffer, size_t(size), off_t(offset));
    }, info.st_mode & 0777, to, error);
}

}  // namespace

FolderItem::FolderItem(std::string absolutePath) : mPath(normalise(absolutePath)) {}

std::shared_ptr<FolderItem> FolderItem::FromShellPath(const std::string& path) {
    if (path.empty()) return nullptr;
    return std::make_shared<FolderItem>(path);
}

std::shared_ptr<FolderItem> FolderItem::Child(const std::string& name) const {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) return nullptr;
    return std::make_shared<FolderItem>(mPath == "/" ? "/" + name : mPath + "/" + name);
}

std::shared_ptr<FolderItem> FolderItem::Parent() const {
    return std::make_shared<FolderItem>(fs::path(mPath).parent_path().string());
}

bool FolderItem::Exists() const {
    std::error_code ec;
    return fs::exists(fs::symlink_status(mPath, ec));
}

bool FolderItem::Directory() const {
    std::error_code ec;
    return fs::is_directory(mPath, ec);
}

std::string FolderItem::LinkTarget() const {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(mPath, ec))) return std::string();
    return fs::read_symlink(mPath, ec).string();
}

bool FolderItem::BrokenLink() const {
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(mPath, ec)) && !fs::exists(fs::status(mPath, ec));
}

std::string FolderItem::Name() const {
    if (mPath == "/") return "/";
    return fs::path(mPath).filename().string();
}

int64_t FolderItem::Length() const {
    std::error_code ec;
    const auto size = fs::file_size(mPath, ec);
    return ec ? 0 : int64_t(size);
}

bool FolderItem::Delete() {
    if ((mLastError = FileHooks::Before("remove", mPath)) != 0) return false;
    std::error_code ec;
    const bool removed = fs::remove(mPath, ec);
    mLastError = ec ? errnoOf(ec) : (removed ? 0 : ENOENT);
    if (!removed) return false;
    // The removal reaches the disk: until the folder does, a crash can
    // bring the file back (a copy, a journal that would be played).
    syncFolderOf(mPath);
    if (SpecialFolder::IsInTrash(mPath)) removeTrashRecordOf(mPath);
    return true;
}

bool FolderItem::SyncFolder() {
    const FileDescriptor folder(::open(mPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    mLastError = folder ? syncToDisk(folder.get(), mPath) : errno;
    return mLastError == 0;
}

std::string FolderItem::targetPathFor(const FolderItem& destination) const {
    if (destination.Directory()) return destination.mPath + "/" + Name();
    return destination.mPath;
}

bool FolderItem::CopyFileTo(const std::shared_ptr<FolderItem>& destination) { return CopyFileTo(destination, nullptr); }

bool FolderItem::CopyFileTo(const std::shared_ptr<FolderItem>& destination, const ReadAt& read) {
    if (!destination) {
        mLastError = EINVAL;
        return false;
    }
    const std::string target = targetPathFor(*destination);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target, ec))) {
        mLastError = EEXIST;
        return false;
    }
    const bool intoTrash = SpecialFolder::IsInTrash(target);
    if (intoTrash && !writeTrashInfo(target, mPath, mLastError)) return false;
    bool copied = false;
    if (!read) {
        copied = copyFile(mPath, target, mLastError);
    } else {
        struct stat info {};
        copied = ::stat(mPath.c_str(), &info) == 0 ? copyBytes(read, info.st_mode & 0777, target, mLastError)
                                                    : (mLastError = errno, false);
    }
    if (copied) mLastError = 0;
    if (!copied && intoTrash) ::unlink(trashInfoPathFor(target).c_str());
    return copied;
}

bool FolderItem::RenameOver(const std::shared_ptr<FolderItem>& destination) {
    if (!destination || destination->Directory()) {
        mLastError = EINVAL;
        return false;
    }
    FileDescriptor file(::open(mPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file) {
        mLastError = errno;
        return false;
    }
    if (!syncAndClose(file, mPath, mLastError)) return false;
    if ((mLastError = FileHooks::Before("rename", destination->mPath)) != 0) return false;
    if (::rename(mPath.c_str(), destination->mPath.c_str()) != 0) {
        mLastError = errno;
        return false;
    }
    syncFolderOf(destination->mPath);
    return true;
}

std::shared_ptr<FolderItem> FolderItem::Resolved() const {
    std::error_code ec;
    const fs::path target = fs::canonical(mPath, ec);
    if (ec) return std::make_shared<FolderItem>(mPath);
    return std::make_shared<FolderItem>(target.string());
}

bool FolderItem::MoveFileTo(const std::shared_ptr<FolderItem>& destination) {
    if (!destination) {
        mLastError = EINVAL;
        return false;
    }
    if (!Exists()) {
        mLastError = ENOENT;
        return false;
    }
    const std::string target = targetPathFor(*destination);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target, ec))) {
        mLastError = EEXIST;
        return false;
    }
    const bool intoTrash = SpecialFolder::IsInTrash(target);
    const bool outOfTrash = SpecialFolder::IsInTrash(mPath);
    // A move within the Trash keeps the record of where the file came from.
    std::string origin = outOfTrash ? recordedOrigin(mPath) : std::string();
    if (origin.empty()) origin = mPath;
    if (intoTrash && !writeTrashInfo(target, origin, mLastError)) return false;

    // RENAME_NOREPLACE keeps a file that appeared at the target since the
    // test above; a file system without it gets link() and unlink(), which
    // keep it as well. The hook's answer stands for the rename's own, so a
    // test can take each way.
    int error = FileHooks::Before("rename", target);
    if (error == 0 && ::renameat2(AT_FDCWD, mPath.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0)
        error = errno;
    if (error == EINVAL || error == ENOSYS) error = linkThenUnlink(mPath, target);
    bool moved = error == 0;
    if (error == EXDEV) {
        // Another file system: copy, then remove the original.
        moved = copyFile(mPath, target, mLastError);
        if (moved && !fs::remove(mPath, ec)) {
            mLastError = errnoOf(ec);
            ::unlink(target.c_str());
            moved = false;
        }
        if (moved) mLastError = 0;
    } else {
        mLastError = error;
        // (A copy across file systems has synced its folder itself.)
        if (moved) syncFolderOf(target);
    }
    if (!moved) {
        if (intoTrash) ::unlink(trashInfoPathFor(target).c_str());
        return false;
    }
    if (outOfTrash) removeTrashRecordOf(mPath);
    return true;
}

bool FolderItem::CreateAsFolder() {
    if ((mLastError = FileHooks::Before("mkdir", mPath)) != 0) return false;
    std::error_code ec;
    fs::create_directories(mPath, ec);
    mLastError = errnoOf(ec);
    return !ec && Directory();
}

std::string EncodeTrashInfoPath(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

void RemoveTrashRecordsWithoutFile(const std::function<bool(const std::string&)>& named,
                                   const std::string& originalPath) {
    if (!named || originalPath.empty()) return;
    const fs::path files(SpecialFolder::TrashPath());
    const fs::path info = files.parent_path() / "info";
    const std::string suffix = ".trashinfo";
    std::error_code ec;
    fs::directory_iterator entries(info, ec);
    if (ec) return;
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix)) continue;
        const std::string trashedName = name.substr(0, name.size() - suffix.size());
        const std::string trashed = (files / trashedName).string();
        if (!named(trashedName) || fs::exists(fs::symlink_status(trashed, ec)) ||
            recordedOrigin(trashed) != originalPath)
            continue;
        FolderItem(entry.path().string()).Delete();
    }
}

std::string DescribeFileError(int code) {
    switch (code) {
    case 0: return "no error was reported";
    case ENOSPC: return "the disk is full";
    case EDQUOT: return "the disk quota is used up";
    case EFBIG: return "the file is too large";
    case EROFS: return "the disk is read-only";
    case EACCES:
    case EPERM: return "permission was denied";
    case ENOENT: return "it does not exist";
    case EEXIST: return "a file of that name is already there";
    case EISDIR: return "it is a folder";
    case ENOTDIR: return "a part of its path is not a folder";
    case EIO: return "the disk reported an error";
    case ENAMETOOLONG: return "its name is too long";
    default: break;
    }
    std::string text = std::strerror(code);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = char(text[0] - 'A' + 'a');
    return text;
}

std::shared_ptr<FolderItem> GetFolderItem(const std::string& path) {
    if (path.empty()) return SpecialFolder::ApplicationFolder();
    return FolderItem::FromShellPath(path);
}

}  // namespace platform
