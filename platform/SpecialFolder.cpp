#include "platform/SpecialFolder.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/FileDescriptor.h"
#include "platform/FolderItem.h"
#include "platform/SystemHooks.h"

namespace fs = std::filesystem;

namespace platform {

namespace {

// Paths here are bytes, taken from the environment and the files as they
// stand: a folder whose name is not UTF-8 is reached as it is. (Qt's own
// lookups hand paths over as text, which turns such a byte into U+FFFD and
// so names another folder.)

// The account's home folder from the user database; "" when it names none.
std::string accountHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    struct passwd entry {};
    struct passwd* found = nullptr;
    while (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE &&
           buffer.size() < (size_t(1) << 20)) {
        buffer.resize(buffer.size() * 2);
    }
    return found && found->pw_dir ? std::string(found->pw_dir) : std::string();
}

// An XDG base folder: the variable when it holds an absolute path, else
// the default under the home folder ("" without one).
std::string xdgBase(const char* variable, const char* underHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;
    const std::string home = SpecialFolder::HomePath();
    return home.empty() ? std::string() : home + underHome;
}

// The Documents folder that the user's user-dirs.dirs names (the file
// xdg-user-dirs writes: XDG_DOCUMENTS_DIR="$HOME/Documents" or an absolute
// path in double quotes, with \ escapes); "" when it names none. Read as
// xdg-user-dir reads it: the last such line counts.
std::string userDirsDocuments(const std::string& home) {
    const std::string config = xdgBase("XDG_CONFIG_HOME", "/.config");
    if (config.empty()) return std::string();
    std::ifstream in(config + "/user-dirs.dirs", std::ios::binary);
    static const std::string kKey = "XDG_DOCUMENTS_DIR";
    std::string found;
    for (std::string line; std::getline(in, line);) {
        size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line.compare(i, kKey.size(), kKey) != 0) continue;
        i = line.find_first_not_of(" \t", i + kKey.size());
        if (i == std::string::npos || line[i] != '=') continue;
        i = line.find_first_not_of(" \t", i + 1);
        if (i == std::string::npos || line[i] != '"') continue;
        ++i;
        std::string path;
        if (line.compare(i, 5, "$HOME") == 0) {
            i += 5;
            if (i < line.size() && line[i] != '/' && line[i] != '"') continue;
            if (home.empty()) continue;
            path = home;
        } else if (i >= line.size() || line[i] != '/') {
            continue;
        }
        for (; i < line.size() && line[i] != '"'; ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) ++i;
            path += line[i];
        }
        found = path;
    }
    return found;
}

std::string trashFilesPath() {
    const std::string base = xdgBase("XDG_DATA_HOME", "/.local/share");
    // Without a home the Trash is nowhere: a relative path would put it in
    // the current folder.
    if (base.empty()) return std::string();
    return FolderItem(base + "/Trash/files").ShellPath();
}

std::string executableFolder() {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) {
        buffer[n] = 0;
        return fs::path(buffer).parent_path().string();
    }
    if (QCoreApplication::instance()) return QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString();
    return std::string();
}

}  // namespace

std::string SpecialFolder::HomePath() {
    const char* home = std::getenv("HOME");
    if (home && *home) return home;
    // As other desktop programs do where HOME is unset: the account's home
    // (never the root folder, which is where Qt's own lookup ends up).
    return accountHome();
}

std::string SpecialFolder::DocumentsPath() {
    const std::string home = HomePath();
    std::string path = userDirsDocuments(home);
    if (path.empty() && !home.empty()) path = home + "/Documents";
    return path.empty() ? path : FolderItem(path).ShellPath();
}

std::shared_ptr<FolderItem> SpecialFolder::Documents() {
    auto folder = FolderItem::FromShellPath(DocumentsPath());
    if (!folder) return nullptr;
    if (!folder->Exists() && !folder->CreateAsFolder()) return nullptr;
    return folder;
}

std::shared_ptr<FolderItem> SpecialFolder::Temporary() {
    // Never the shared temporary directory itself: another user could plant
    // a file or a link at a name we are about to write.
    const char* system = std::getenv("TMPDIR");
    const std::string base = system && *system ? FolderItem(system).ShellPath() : std::string("/tmp");
    const std::string path = base + "/tarvo-" + std::to_string(::getuid());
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
    if (files.empty()) return nullptr;
    std::error_code ec;
    fs::create_directories(files, ec);
    fs::create_directories(fs::path(files).parent_path() / "info", ec);
    if (!fs::is_directory(files, ec) || !fs::is_directory(fs::path(files).parent_path() / "info", ec)) return nullptr;
    return FolderItem::FromShellPath(files);
}

std::string SpecialFolder::TrashPath() { return trashFilesPath(); }

bool SpecialFolder::IsInTrash(const std::string& path) {
    if (trashFilesPath().empty()) return false;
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
