#include "platform/SpecialFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileDescriptor.h"
#include "platform/FolderItem.h"
#include "platform/SystemHooks.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : QDir::homePath().toStdString();
}

std::string trashFilesPath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const std::string base = dataHome && *dataHome ? std::string(dataHome) : homeFolder() + "/.local/share";
    return FolderItem(base + "/Trash/files").ShellPath();
}

std::string executableFolder() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath().toStdString();
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::string();
    buffer[n] = 0;
    return fs::path(buffer).parent_path().string();
}

}  // namespace

std::shared_ptr<FolderItem> SpecialFolder::Documents() {
    QString path = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (path.isEmpty()) path = QString::fromStdString(homeFolder()) + QStringLiteral("/Documents");
    auto folder = FolderItem::FromShellPath(path.toStdString());
    if (!folder) return nullptr;
    if (!folder->Exists() && !folder->CreateAsFolder()) return nullptr;
    return folder;
}

std::shared_ptr<FolderItem> SpecialFolder::Temporary() {
    // Never the shared temporary directory itself: another user could plant
    // a file or a link at a name we are about to write.
    const std::string path = QDir::tempPath().toStdString() + "/tarvo-" + std::to_string(::getuid());
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return nullptr;
    // Checked and narrowed through one handle, so that the folder narrowed
    // is the folder checked; a link at that name fails the open itself.
    const FileDescriptor folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder) return nullptr;
    struct stat info;
    bool ours = ::fstat(folder.get(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid();
    // A folder left wider (made by hand, or by an older release) is narrowed
    // before anything goes into it: the upgrade's copy of the document is
    // written there.
    if (ours && (info.st_mode & 07777) != 0700) ours = ::fchmod(folder.get(), 0700) == 0;
    return ours ? FolderItem::FromShellPath(path) : nullptr;
}

std::shared_ptr<FolderItem> SpecialFolder::Trash() {
    const std::string files = trashFilesPath();
    std::error_code ec;
    fs::create_directories(files, ec);
    fs::create_directories(fs::path(files).parent_path() / "info", ec);
    if (!fs::is_directory(files, ec) || !fs::is_directory(fs::path(files).parent_path() / "info", ec)) return nullptr;
    return FolderItem::FromShellPath(files);
}

std::string SpecialFolder::TrashPath() { return trashFilesPath(); }

bool SpecialFolder::IsInTrash(const std::string& path) {
    return fs::path(FolderItem(path).ShellPath()).parent_path().string() == trashFilesPath();
}

std::shared_ptr<FolderItem> SpecialFolder::ApplicationFolder() {
    std::string path;
    if (const auto& hook = SystemHooks::Installed().applicationFolder) path = hook();
    return FolderItem::FromShellPath(path.empty() ? executableFolder() : path);
}

std::shared_ptr<FolderItem> SpecialFolder::Resources() {
    auto app = ApplicationFolder();
    return app ? app->Child("Resources") : nullptr;
}

}  // namespace platform
