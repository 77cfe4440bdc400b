// Where the user's folders are: the Documents folder as user-dirs.dirs names
// it (read as the shell reads it when xdg-user-dir sources the file), a home
// that cannot hold folders, and the XDG variables that are not absolute.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/FolderItem.h"
#include "platform/SpecialFolder.h"

namespace platform {
// The problem by name in a failure's message.
void PrintTo(SpecialFolder::HomeProblem problem, std::ostream* out) {
    static const char* const names[] = {"None", "NotSet", "NotAbsolute", "NotThere"};
    *out << names[static_cast<int>(problem)];
}
}  // namespace platform

using platform::FolderItem;
using platform::SpecialFolder;
namespace fs = std::filesystem;

namespace {

std::string root() { return std::getenv("TARVO_TEST_ROOT"); }

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Sets an environment variable for the scope, restoring what it was.
class EnvScope {
public:
    EnvScope(const char* name, const char* value) : mName(name) {
        const char* was = std::getenv(name);
        if (was) mWas = was;
        mHad = was != nullptr;
        if (value) setenv(name, value, 1); else unsetenv(name);
    }
    ~EnvScope() {
        if (mHad) setenv(mName.c_str(), mWas.c_str(), 1); else unsetenv(mName.c_str());
    }

private:
    std::string mName, mWas;
    bool mHad = false;
};

// Every path under a folder, for a check that nothing was made there.
std::vector<std::string> everythingIn(const fs::path& folder) {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) found.push_back(entry.path().string());
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace

// One line or a few of user-dirs.dirs, and the Documents folder they give.
// Read as bytes: a name that is not UTF-8 comes back as it stands, never as
// U+FFFD. A line that names no sane folder is passed over, so an earlier one,
// or the home's "Documents", stands.
TEST(SpecialFolderTest, DocumentsFolderAsUserDirsNamesIt) {
    const std::string home = std::getenv("HOME");
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    const std::string odd = root() + "/ho\xFFme";
    fs::create_directories(config);
    fs::create_directories(odd);
    const std::string fallback = home + "/Documents";
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::string file, home, expected;
    };
    const Case cases[] = {
        {"no file", "", home, fallback},
        {"as xdg-user-dirs-update writes it",
         "# This file is written by xdg-user-dirs-update\n# If you want to change or add directories, just edit "
         "the line you're\n# interested in.\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n"
         "XDG_MUSIC_DIR=\"$HOME/Music\"\n\n   \n",
         home, home + "/Papers"},
        {"unquoted", "XDG_DOCUMENTS_DIR=$HOME/Docs\n", home, home + "/Docs"},
        {"${HOME}, quoted and not", "XDG_DOCUMENTS_DIR=\"${HOME}/A\"\nXDG_DOCUMENTS_DIR=${HOME}/B\n", home,
         home + "/B"},
        {"a leading ~", "XDG_DOCUMENTS_DIR=~/Docs\n", home, home + "/Docs"},
        {"~ alone", "XDG_DOCUMENTS_DIR=~\n", home, home},
        {"~ alone, a comment after it", "XDG_DOCUMENTS_DIR=~\t# the home itself\n", home, home},
        {"$HOME alone, at the line's end", "XDG_DOCUMENTS_DIR=$HOME\n", home, home},
        {"quotes mixed in one word", "XDG_DOCUMENTS_DIR=\"$HOME\"/'My Docs'\n", home, home + "/My Docs"},
        {"absolute, with escapes in double quotes", "  XDG_DOCUMENTS_DIR=\"/srv/my \\\"docs\\\" \\a/\"\n", home,
         "/srv/my \"docs\" \\a"},
        {"absolute, unquoted, an escaped blank", "XDG_DOCUMENTS_DIR=/srv/my\\ docs\n", home, "/srv/my docs"},
        {"indented by a tab", "\tXDG_DOCUMENTS_DIR=\"$HOME/Tabbed\"\n", home, home + "/Tabbed"},
        {"indented by blanks and tabs", " \t XDG_DOCUMENTS_DIR=$HOME/Mixed\t# mine\n", home, home + "/Mixed"},
        // Inside double quotes a backslash escapes only \\, $, ` and ", and
        // stays itself before any other character.
        {"backslashes inside double quotes", "XDG_DOCUMENTS_DIR=\"$HOME/a\\\\b\\$HOME\\`c\\d\\e\"\n", home,
         home + "/a\\b$HOME`c\\d\\e"},
        {"a ~ inside the value is itself", "XDG_DOCUMENTS_DIR=/srv/a~b/~/Docs\n", home, "/srv/a~b/~/Docs"},
        {"a ~ after $HOME in double quotes is itself", "XDG_DOCUMENTS_DIR=\"$HOME/~\"\n", home, home + "/~"},
        // As in any assignment (PATH=~/bin:~/tools), a ~ after an unquoted
        // colon is the home too.
        {"a ~ after an unquoted colon", "XDG_DOCUMENTS_DIR=/srv/a:~/b:~\n", home,
         "/srv/a:" + home + "/b:" + home},
        {"a ~ before a colon", "XDG_DOCUMENTS_DIR=~:/srv\n", home, home + ":/srv"},
        {"a ~ after a quoted colon is itself", "XDG_DOCUMENTS_DIR=\"/srv/a:\"~/b\n", home, "/srv/a:~/b"},
        {"a ~ after an escaped colon is itself", "XDG_DOCUMENTS_DIR=/srv/a\\:~/b\n", home, "/srv/a:~/b"},
        {"single quotes keep $HOME as it is", "XDG_DOCUMENTS_DIR='/srv/$HOME'\n", home, "/srv/$HOME"},
        {"a comment after the value", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"  # mine\n", home, home + "/Docs"},
        {"a # inside the word is part of it", "XDG_DOCUMENTS_DIR=$HOME/Docs#2\n", home, home + "/Docs#2"},
        {"CRLF line ends", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\r\nXDG_MUSIC_DIR=\"$HOME/Music\"\r\n", home,
         home + "/Docs"},
        {"the last line counts", "XDG_DOCUMENTS_DIR=\"$HOME/One\"\nXDG_DOCUMENTS_DIR=$HOME/Two\n", home,
         home + "/Two"},
        {"a later line that names none leaves the earlier",
         "XDG_DOCUMENTS_DIR=\"$HOME/One\"\nXDG_DOCUMENTS_DIR=\"Papers\"\n", home, home + "/One"},
        {"a NUL in the value", "XDG_DOCUMENTS_DIR=\"$HOME/One\"\nXDG_DOCUMENTS_DIR=\"$HOME/Do\0cs\"\n"s, home,
         home + "/One"},
        {"a NUL right after $HOME", "XDG_DOCUMENTS_DIR=$HOME\0/Docs\n"s, home, fallback},
        // Passed over: no sane folder, or not an assignment at all.
        {"relative, quoted or not", "XDG_DOCUMENTS_DIR=\"Papers\"\nXDG_DOCUMENTS_DIR=Papers/x\n", home, fallback},
        {"empty", "XDG_DOCUMENTS_DIR=\nXDG_DOCUMENTS_DIR=\"\"\n", home, fallback},
        {"commented out", "# XDG_DOCUMENTS_DIR=\"$HOME/Old\"\n", home, fallback},
        {"blanks around =", "XDG_DOCUMENTS_DIR = \"$HOME/Docs\"\nXDG_DOCUMENTS_DIR= $HOME/Docs\n", home, fallback},
        {"an unquoted blank (a command run with it)", "XDG_DOCUMENTS_DIR=$HOME/My Docs\n", home, fallback},
        {"$HOME as a prefix of a name",
         "XDG_DOCUMENTS_DIR=\"$HOMEwork\"\nXDG_DOCUMENTS_DIR=$HOME_2/x\nXDG_DOCUMENTS_DIR=$HOME2/x\n"
         "XDG_DOCUMENTS_DIR=$HOMEW/x\n",
         home, fallback},
        {"another variable or expansion",
         "XDG_DOCUMENTS_DIR=\"$USER/x\"\nXDG_DOCUMENTS_DIR=\"${HOME:-/tmp}/x\"\nXDG_DOCUMENTS_DIR=~other/x\n"
         "XDG_DOCUMENTS_DIR=/srv:~other/x\n",
         home, fallback},
        {"a command",
         "XDG_DOCUMENTS_DIR=\"$(pwd)/x\"\nXDG_DOCUMENTS_DIR=`pwd`/x\nXDG_DOCUMENTS_DIR=/x/`pwd`\n"
         "XDG_DOCUMENTS_DIR=\"/x/`pwd`\"\n"
         "XDG_DOCUMENTS_DIR=/x; rm y\nXDG_DOCUMENTS_DIR=/x|y\nXDG_DOCUMENTS_DIR=/x&\nXDG_DOCUMENTS_DIR=/x</y\n"
         "XDG_DOCUMENTS_DIR=/x>y\nXDG_DOCUMENTS_DIR=/x(y\nXDG_DOCUMENTS_DIR=/x)y\n",
         home, fallback},
        {"an open quote", "XDG_DOCUMENTS_DIR=\"$HOME/Docs\nXDG_DOCUMENTS_DIR='/srv/docs\n", home, fallback},
        {"a quote escaped inside double quotes leaves them open", "XDG_DOCUMENTS_DIR=\"/srv/docs\\\"\n", home,
         fallback},
        // A backslash at the line's end joins the next line, which is not
        // read as part of the value.
        {"a backslash ending the line, quoted or not",
         "XDG_DOCUMENTS_DIR=\"/srv/docs\\\n\"\nXDG_DOCUMENTS_DIR=/srv/docs\\\n", home, fallback},
        {"a quoted ~ is not the home", "XDG_DOCUMENTS_DIR=\"~/Docs\"\nXDG_DOCUMENTS_DIR='~/Docs'\n", home,
         fallback},
        {"another key", "XDG_DOCUMENTS_DIRS=\"$HOME/Docs\"\nMY_XDG_DOCUMENTS_DIR=\"/srv\"\n", home, fallback},
        {"a home that is not UTF-8", "", odd, odd + "/Documents"},
        {"not UTF-8 under $HOME", "XDG_DOCUMENTS_DIR=\"$HOME/Pap\xFE\"\n", odd, odd + "/Pap\xFE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(config + "/user-dirs.dirs");
        if (!c.file.empty()) writeFile(config + "/user-dirs.dirs", c.file);
        EnvScope homeScope("HOME", c.home.c_str());
        EXPECT_EQ(SpecialFolder::HomePath(), c.home);
        EXPECT_EQ(SpecialFolder::DocumentsPath(), c.expected);
        if (c.home == odd) {
            // Made when missing, at its own bytes.
            auto documents = SpecialFolder::Documents();
            ASSERT_NE(documents, nullptr);
            EXPECT_EQ(documents->ShellPath(), c.expected);
            EXPECT_TRUE(fs::is_directory(c.expected));
        }
    }
    EXPECT_FALSE(fs::exists(root() + "/ho\uFFFDme"));
}

// The Documents folder is made when missing, but that folder alone: a
// folder above it that is not there (a disk not mounted, a typo) is not
// made, and the making tells ENOENT.
TEST(SpecialFolderTest, DocumentsIsMadeAloneNeverAFolderAboveIt) {
    const std::string home = std::getenv("HOME");
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    fs::create_directories(config);
    int error = -1;
    auto documents = SpecialFolder::Documents(&error);
    ASSERT_NE(documents, nullptr);
    EXPECT_EQ(documents->ShellPath(), home + "/Documents");
    EXPECT_TRUE(fs::is_directory(home + "/Documents"));
    EXPECT_EQ(error, 0);

    writeFile(config + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Cloud/Docs\"\n");
    EXPECT_EQ(SpecialFolder::Documents(&error), nullptr);
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(fs::exists(home + "/Cloud"));
    fs::create_directory(home + "/Cloud");
    ASSERT_NE(SpecialFolder::Documents(&error), nullptr);
    EXPECT_TRUE(fs::is_directory(home + "/Cloud/Docs"));
}

// A home that is not an absolute path, or that is not there, holds no
// folders: no Documents folder, no Trash, no user-dirs.dirs read, and
// nothing made, in it or in the current folder. HOME unset or empty is the
// account's home.
TEST(SpecialFolderTest, AHomeThatIsNotAFullPathOrNotThereHoldsNothing) {
    const fs::path start = fs::path(root()) / "start";
    fs::create_directories(start);
    const fs::path previous = fs::current_path();
    fs::current_path(start);
    EnvScope noData("XDG_DATA_HOME", nullptr);
    EnvScope noConfig("XDG_CONFIG_HOME", nullptr);
    const auto before = everythingIn(root());
    struct Case {
        const char* what;
        std::string home;
        SpecialFolder::HomeProblem problem;
        int error;
    };
    const Case cases[] = {
        {"relative", "relh", SpecialFolder::HomeProblem::NotAbsolute, 0},
        {"relative, dot", "./relh", SpecialFolder::HomeProblem::NotAbsolute, 0},
        {"not there", root() + "/gone/deep", SpecialFolder::HomeProblem::NotThere, ENOENT},
        {"below a file", root() + "/file/home", SpecialFolder::HomeProblem::NotThere, ENOTDIR},
    };
    writeFile(root() + "/file", "not a folder");
    const auto withFile = everythingIn(root());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EnvScope homeScope("HOME", c.home.c_str());
        int error = -1;
        EXPECT_EQ(SpecialFolder::CheckHome(&error), c.problem);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(SpecialFolder::DocumentsPath(), "");
        EXPECT_EQ(SpecialFolder::Documents(&error), nullptr);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(SpecialFolder::TrashPath(), "");
        EXPECT_EQ(SpecialFolder::Trash(), nullptr);
        EXPECT_FALSE(SpecialFolder::IsInTrash(start.string() + "/relh/.local/share/Trash/files/x"));
    }
    EXPECT_EQ(everythingIn(root()), withFile);
    fs::remove(root() + "/file");
    EXPECT_EQ(everythingIn(root()), before);

    // HOME unset or empty: the account's home, never the root folder; it
    // holds the folders when it is there.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        EnvScope homeScope("HOME", value);
        const std::string account = SpecialFolder::HomePath();
        EXPECT_FALSE(account.empty());
        EXPECT_NE(account, "/");
        const bool there = fs::is_directory(account);
        EXPECT_EQ(SpecialFolder::CheckHome() == SpecialFolder::HomeProblem::None, there);
        EXPECT_EQ(SpecialFolder::DocumentsPath(), there ? FolderItem(account + "/Documents").ShellPath() : "");
    }
    fs::current_path(previous);
}

// XDG_DATA_HOME and XDG_CONFIG_HOME count only as absolute paths: a
// relative one (which would be another folder from every current folder) is
// ignored, as the XDG base directory rules say, and the home's own folders
// are used.
TEST(SpecialFolderTest, RelativeXDGFoldersAreIgnored) {
    const std::string home = std::getenv("HOME");
    const fs::path start = fs::path(root()) / "start";
    fs::create_directories(start / "rel/config");
    const fs::path previous = fs::current_path();
    fs::current_path(start);
    writeFile((start / "rel/config/user-dirs.dirs").string(), "XDG_DOCUMENTS_DIR=\"/srv/relative\"\n");
    fs::create_directories(home + "/.config");
    writeFile(home + "/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n");
    {
        EnvScope data("XDG_DATA_HOME", "rel/share");
        EnvScope config("XDG_CONFIG_HOME", "rel/config");
        EXPECT_EQ(SpecialFolder::TrashPath(), home + "/.local/share/Trash/files");
        EXPECT_EQ(SpecialFolder::DocumentsPath(), home + "/Papers");
        ASSERT_NE(SpecialFolder::Trash(), nullptr);
        EXPECT_FALSE(fs::exists(start / "rel/share"));
    }
    // Absolute ones are used.
    EnvScope data("XDG_DATA_HOME", (start / "data").c_str());
    EnvScope config("XDG_CONFIG_HOME", (start / "rel/config").c_str());
    EXPECT_EQ(SpecialFolder::TrashPath(), (start / "data/Trash/files").string());
    EXPECT_EQ(SpecialFolder::DocumentsPath(), "/srv/relative");
    fs::current_path(previous);
}
