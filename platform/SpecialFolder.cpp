#include "platform/SpecialFolder.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/FileDescriptor.h"
#include "platform/FileHooks.h"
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

// An XDG base folder: the variable when it holds an absolute path (a
// relative one is ignored, as the XDG base directory rules say), else the
// default under the home folder; "" when the home cannot hold it.
std::string xdgBase(const char* variable, const char* underHome) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return value;
    if (SpecialFolder::CheckHome() != SpecialFolder::HomeProblem::None) return std::string();
    return SpecialFolder::HomePath() + underHome;
}

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The folder one line of user-dirs.dirs sets XDG_DOCUMENTS_DIR to, read as
// the shell reads it when xdg-user-dir sources the file: one word after
// "XDG_DOCUMENTS_DIR=" (blanks before the name only), unquoted or in double
// or single quotes or a mix of them, with the shell's backslash escapes,
// $HOME, ${HOME} and a leading ~ standing for the home folder, and blanks
// and a comment after it. xdg-user-dirs-update writes the quoted form
// (XDG_DOCUMENTS_DIR="$HOME/Documents"); people write the others by hand.
// Nothing for a line that sets no folder that could be meant: another
// variable, a command substitution or another command on the line, an open
// quote, a value that is empty or not an absolute path, or a NUL byte
// (which the system cannot take in a path, so the folder would be another).
std::optional<std::string> documentsLineValue(std::string line, const std::string& home) {
    static const std::string kKey = "XDG_DOCUMENTS_DIR=";
    if (!line.empty() && line.back() == '\r') line.pop_back();  // a file with CRLF line ends
    if (line.find('\0') != std::string::npos) return std::nullopt;
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line.compare(i, kKey.size(), kKey) != 0) return std::nullopt;
    i += kKey.size();
    const size_t wordStart = i;
    const size_t n = line.size();
    // $HOME or ${HOME} at i: appends the home and moves past it.
    const auto homeAt = [&](std::string& value) {
        if (line.compare(i, 7, "${HOME}") == 0) {
            i += 7;
        } else if (line.compare(i, 5, "$HOME") == 0 && (i + 5 == n || !isNameCharacter(line[i + 5]))) {
            i += 5;
        } else {
            return false;  // another variable, or an expansion of another form
        }
        value += home;
        return true;
    };
    enum class Quote { None, Double, Single } quote = Quote::None;
    std::string value;
    while (i < n) {
        const char c = line[i];
        if (quote == Quote::Single) {
            if (c == '\'') quote = Quote::None; else value += c;
            ++i;
        } else if (quote == Quote::Double) {
            if (c == '"') {
                quote = Quote::None;
                ++i;
            } else if (c == '\\') {
                // Inside double quotes a backslash escapes only these; a
                // backslash at the line's end joins the next line.
                if (i + 1 == n) return std::nullopt;
                const char next = line[i + 1];
                const bool escapes = next == '$' || next == '`' || next == '"' || next == '\\';
                value += escapes ? next : c;
                i += escapes ? 2 : 1;
            } else if (c == '$') {
                if (!homeAt(value)) return std::nullopt;
            } else if (c == '`') {
                return std::nullopt;
            } else {
                value += c;
                ++i;
            }
        } else {
            if (c == ' ' || c == '\t') break;  // the end of the word
            if (c == '"') {
                quote = Quote::Double;
                ++i;
            } else if (c == '\'') {
                quote = Quote::Single;
                ++i;
            } else if (c == '\\') {
                if (i + 1 == n) return std::nullopt;
                value += line[i + 1];
                i += 2;
            } else if (c == '$') {
                if (!homeAt(value)) return std::nullopt;
            } else if (c == '~' && i == wordStart) {
                // The shell's tilde expansion: ~ alone or before a slash is
                // the home (~user is another user's).
                if (i + 1 < n && line[i + 1] != '/' && line[i + 1] != ' ' && line[i + 1] != '\t')
                    return std::nullopt;
                value += home;
                ++i;
            } else if (c == '`' || c == '|' || c == '&' || c == ';' || c == '<' || c == '>' || c == '(' ||
                       c == ')') {
                return std::nullopt;  // a command, not a folder
            } else {
                value += c;
                ++i;
            }
        }
    }
    if (quote != Quote::None) return std::nullopt;
    // After the word only blanks and a comment: another word would be a
    // command the value is merely handed to, which sets nothing.
    i = line.find_first_not_of(" \t", i);
    if (i != std::string::npos && line[i] != '#') return std::nullopt;
    if (value.empty() || value[0] != '/') return std::nullopt;
    return value;
}

// The Documents folder that the user's user-dirs.dirs names; "" when it
// names none. The last line that names one counts, as it does for the
// shell; a line that names none is passed over.
std::string userDirsDocuments(const std::string& home) {
    const std::string config = xdgBase("XDG_CONFIG_HOME", "/.config");
    if (config.empty()) return std::string();
    std::ifstream in(config + "/user-dirs.dirs", std::ios::binary);
    std::string found;
    for (std::string line; std::getline(in, line);) {
        if (auto value = documentsLineValue(line, home)) found = std::move(*value);
    }
    return found;
}

std::string trashFilesPath() {
    const std::string base = xdgBase("XDG_DATA_HOME", "/.local/share");
    // Without a home that can hold it the Trash is nowhere: making it would
    // make the home.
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

SpecialFolder::HomeProblem SpecialFolder::CheckHome(int* error) {
    if (error) *error = 0;
    const std::string home = HomePath();
    if (home.empty()) return HomeProblem::NotSet;
    if (home[0] != '/') return HomeProblem::NotAbsolute;
    struct stat info;
    if (::stat(home.c_str(), &info) != 0) {
        if (error) *error = errno;
        return HomeProblem::NotThere;
    }
    // A home that is there but no folder is left to the making of the
    // Documents folder, which then tells why it cannot be made.
    return HomeProblem::None;
}

std::string SpecialFolder::DocumentsPath() {
    if (CheckHome() != HomeProblem::None) return std::string();
    const std::string home = HomePath();
    std::string path = userDirsDocuments(home);
    if (path.empty()) path = home + "/Documents";
    return FolderItem(path).ShellPath();
}

std::shared_ptr<FolderItem> SpecialFolder::Documents(int* error) {
    if (error) *error = 0;
    auto folder = FolderItem::FromShellPath(DocumentsPath());
    if (!folder) return nullptr;
    if (folder->Exists()) return folder;
    // The folder alone, as xdg-user-dirs makes it on a first login: a folder
    // above it that is not there (a disk not mounted, a typo in
    // user-dirs.dirs) is not made, and the making fails with ENOENT.
    const std::string path = folder->ShellPath();
    int failed = FileHooks::Before("mkdir", path);
    if (failed == 0 && ::mkdir(path.c_str(), 0777) != 0) failed = errno;
    if (failed == 0 || (failed == EEXIST && folder->Directory())) return folder;
    if (error) *error = failed;
    return nullptr;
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
