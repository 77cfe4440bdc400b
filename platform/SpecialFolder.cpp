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

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// The value of XDG_DOCUMENTS_DIR on one line of user-dirs.dirs as it is
// read: the line, the position reached in it, and what the word read so far
// stands for. Each step below reads one part of the word from `at` on, adds
// what it stands for to `value`, and answers false where the line sets no
// folder that could be meant.
struct AssignedWord {
    const std::string& line;
    const std::string& home;
    size_t at;
    // Where an unquoted ~ is the home: the word's start, right after the
    // '=', and right after each unquoted ':' (the shell's rule for the value
    // of an assignment, as in PATH=~/bin:~/tools).
    size_t tildeAt;
    std::string value;

    bool AtEnd() const { return at >= line.size(); }
    // The character after the one at `at`; '\0' at the line's end (a line
    // holds no NUL: documentsLineValue passes such a line over).
    char Next() const { return at + 1 < line.size() ? line[at + 1] : '\0'; }
};

// "XDG_DOCUMENTS_DIR=" after blanks only: where its value begins.
std::optional<size_t> assignedValueStart(const std::string& line) {
    static const std::string kKey = "XDG_DOCUMENTS_DIR=";
    const size_t key = line.find_first_not_of(" \t");
    if (key == std::string::npos || line.compare(key, kKey.size(), kKey) != 0) return std::nullopt;
    return key + kKey.size();
}

// $HOME or ${HOME} at `at`, quoted or not: the home folder. Another
// variable, or an expansion of another form, sets nothing that can be known.
bool readHomeVariable(AssignedWord& word) {
    const std::string& line = word.line;
    size_t length = 0;
    if (line.compare(word.at, 7, "${HOME}") == 0) {
        length = 7;
    } else if (line.compare(word.at, 5, "$HOME") == 0 && !isNameCharacter(line[word.at + 5])) {
        // (line[line.size()] is '\0', no name character.)
        length = 5;
    } else {
        return false;
    }
    word.at += length;
    word.value += word.home;
    return true;
}

// Single quotes, from the opening one: every character as it stands, up to
// the closing quote. One left open sets nothing.
bool readSingleQuoted(AssignedWord& word) {
    const size_t close = word.line.find('\'', word.at + 1);
    if (close == std::string::npos) return false;
    word.value.append(word.line, word.at + 1, close - word.at - 1);
    word.at = close + 1;
    return true;
}

// A backslash inside double quotes escapes only $, `, " and itself, and
// stays itself before any other character. (At the line's end it joins the
// next line, which is not read: the quote is then left open.)
void readEscapeInDoubleQuotes(AssignedWord& word) {
    const char next = word.Next();
    const bool escapes = next == '$' || next == '`' || next == '"' || next == '\\';
    word.value += escapes ? next : '\\';
    word.at += escapes ? 2 : 1;
}

// Double quotes, from the opening one, up to the closing quote: the
// backslash's escapes and $HOME; a command substitution sets nothing, and
// neither does a quote left open.
bool readDoubleQuoted(AssignedWord& word) {
    ++word.at;
    while (!word.AtEnd()) {
        const char c = word.line[word.at];
        if (c == '"') {
            ++word.at;
            return true;
        }
        if (c == '`') return false;
        if (c == '\\') {
            readEscapeInDoubleQuotes(word);
        } else if (c == '$') {
            if (!readHomeVariable(word)) return false;
        } else {
            word.value += c;
            ++word.at;
        }
    }
    return false;
}

// An unquoted backslash: the next character as it stands; at the line's
// end it joins the next line, which is not read as part of the value.
bool readEscapedCharacter(AssignedWord& word) {
    if (word.at + 1 == word.line.size()) return false;
    word.value += word.Next();
    word.at += 2;
    return true;
}

// The shell's tilde expansion of an unquoted ~ at the start of the word or
// after an unquoted ':': ~ alone or before a slash or a colon is the home
// (~user is another user's, which sets nothing here). Elsewhere a ~ is
// itself.
bool readTilde(AssignedWord& word) {
    if (word.at != word.tildeAt) {
        word.value += '~';
        ++word.at;
        return true;
    }
    const char next = word.Next();
    if (next != '\0' && next != '/' && next != ':' && !isBlank(next)) return false;
    word.value += word.home;
    ++word.at;
    return true;
}

// Any other unquoted character: itself, but for those that make the line a
// command rather than a folder.
bool readPlainCharacter(AssignedWord& word) {
    const char c = word.line[word.at];
    static const std::string kCommand = "`|&;<>()";
    if (kCommand.find(c) != std::string::npos) return false;
    word.value += c;
    ++word.at;
    if (c == ':') word.tildeAt = word.at;
    return true;
}

// The one word at `at`, up to the first unquoted blank or the line's end.
bool readAssignedWord(AssignedWord& word) {
    while (!word.AtEnd() && !isBlank(word.line[word.at])) {
        bool read = false;
        switch (word.line[word.at]) {
        case '"': read = readDoubleQuoted(word); break;
        case '\'': read = readSingleQuoted(word); break;
        case '\\': read = readEscapedCharacter(word); break;
        case '$': read = readHomeVariable(word); break;
        case '~': read = readTilde(word); break;
        default: read = readPlainCharacter(word); break;
        }
        if (!read) return false;
    }
    return true;
}

// After the word only blanks and a comment: another word would be a command
// the value is merely handed to, which sets nothing.
bool onlyACommentFollows(const std::string& line, size_t at) {
    at = line.find_first_not_of(" \t", at);
    return at == std::string::npos || line[at] == '#';
}

// The folder one line of user-dirs.dirs sets XDG_DOCUMENTS_DIR to, read as
// the shell reads it when xdg-user-dir sources the file: one word after
// "XDG_DOCUMENTS_DIR=" (blanks before the name only), unquoted or in double
// or single quotes or a mix of them, with the shell's backslash escapes,
// $HOME, ${HOME} and a ~ at its start or after a ':' standing for the home
// folder, and blanks
// and a comment after it. xdg-user-dirs-update writes the quoted form
// (XDG_DOCUMENTS_DIR="$HOME/Documents"); people write the others by hand.
// Nothing for a line that sets no folder that could be meant: another
// variable, a command substitution or another command on the line, an open
// quote, a value that is empty or not an absolute path, or a NUL byte
// (which the system cannot take in a path, so the folder would be another).
std::optional<std::string> documentsLineValue(std::string line, const std::string& home) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // a file with CRLF line ends
    if (line.find('\0') != std::string::npos) return std::nullopt;
    const auto start = assignedValueStart(line);
    if (!start) return std::nullopt;
    AssignedWord word{line, home, *start, *start, std::string()};
    if (!readAssignedWord(word) || !onlyACommentFollows(line, word.at)) return std::nullopt;
    if (word.value.empty() || word.value[0] != '/') return std::nullopt;
    return std::move(word.value);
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
