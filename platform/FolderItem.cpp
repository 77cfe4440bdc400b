#include "platform/FolderItem.h"

#include <QDateTime>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fcntl.h>
#include <unistd.h>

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

// Percent-encodes a path for a .trashinfo file, keeping "/" and the
// characters that need no escaping in a URL path.
std::string encodeTrashPath(const std::string& path) {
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

std::string trashInfoPathFor(const std::string& trashedFile) {
    const fs::path p(trashedFile);
    return (p.parent_path().parent_path() / "info" / (p.filename().string() + ".trashinfo")).string();
}

// Writes the .trashinfo for a file about to land at `target` in the Trash;
// refuses when one already exists for that name.
bool writeTrashInfo(const std::string& target, const std::string& originalPath, int& error) {
    const std::string infoPath = trashInfoPathFor(target);
    std::error_code ec;
    fs::create_directories(fs::path(infoPath).parent_path(), ec);
    const int fd = ::open(infoPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errno;
        return false;
    }
    const std::string text = "[Trash Info]\nPath=" + encodeTrashPath(originalPath) + "\nDeletionDate=" +
                             QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString() +
                             "\n";
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (!ok) error = errno ? errno : EIO;
    ::close(fd);
    if (!ok) ::unlink(infoPath.c_str());
    return ok;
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
    std::error_code ec;
    const bool removed = fs::remove(mPath, ec);
    mLastError = ec ? errnoOf(ec) : (removed ? 0 : ENOENT);
    if (removed && SpecialFolder::IsInTrash(mPath)) ::unlink(trashInfoPathFor(mPath).c_str());
    return removed;
}

std::string FolderItem::targetPathFor(const FolderItem& destination) const {
    if (destination.Directory()) return destination.mPath + "/" + Name();
    return destination.mPath;
}

bool FolderItem::CopyFileTo(const std::shared_ptr<FolderItem>& destination) {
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
    fs::copy_file(mPath, target, fs::copy_options::none, ec);
    mLastError = errnoOf(ec);
    if (ec && intoTrash) ::unlink(trashInfoPathFor(target).c_str());
    return !ec;
}

bool FolderItem::RenameOver(const std::shared_ptr<FolderItem>& destination) {
    if (!destination || destination->Directory()) {
        mLastError = EINVAL;
        return false;
    }
    const int fd = ::open(mPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        mLastError = errno;
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    mLastError = synced ? 0 : errno;
    ::close(fd);
    if (!synced) return false;
    if (::rename(mPath.c_str(), destination->mPath.c_str()) != 0) {
        mLastError = errno;
        return false;
    }
    // The new name reaches the disk with its folder.
    const int dir = ::open(fs::path(destination->mPath).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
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
    if (intoTrash && !writeTrashInfo(target, mPath, mLastError)) return false;

    bool moved = ::rename(mPath.c_str(), target.c_str()) == 0;
    if (!moved && errno == EXDEV) {
        // Another file system: copy, then remove the original.
        fs::copy_file(mPath, target, fs::copy_options::none, ec);
        if (!ec && fs::remove(mPath, ec)) {
            moved = true;
        } else {
            std::error_code ignored;
            if (!ec) ec = std::make_error_code(std::errc::io_error);
            fs::remove(target, ignored);
        }
        mLastError = moved ? 0 : errnoOf(ec);
    } else {
        mLastError = moved ? 0 : errno;
    }
    if (!moved) {
        if (intoTrash) ::unlink(trashInfoPathFor(target).c_str());
        return false;
    }
    if (outOfTrash) ::unlink(trashInfoPathFor(mPath).c_str());
    return true;
}

bool FolderItem::CreateAsFolder() {
    std::error_code ec;
    fs::create_directories(mPath, ec);
    mLastError = errnoOf(ec);
    return !ec && Directory();
}

std::shared_ptr<FolderItem> GetFolderItem(const std::string& path) {
    if (path.empty()) return SpecialFolder::ApplicationFolder();
    return FolderItem::FromShellPath(path);
}

}  // namespace platform
