// Text files, printer settings and the print dialog's job, checked in the
// files they produce.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <grp.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/MsgBox.h"
#include "platform/PrintDialog.h"
#include "platform/testing/PrintDialogDriver.h"
#include "platform/PrinterSetup.h"
#include "platform/SaveFileDialog.h"
#include "platform/ScratchFile.h"
#include "platform/FileDescriptor.h"
#include "platform/FileIdentity.h"
#include "platform/FolderItem.h"
#include "platform/TextOutputStream.h"
#include "platform/testing/FileFaults.h"
#include "platform/testing/MsgBoxSeam.h"
#include "platform/testing/PathTextProbe.h"
#include "platform/testing/PrintDialogSeam.h"
#include "platform/testing/PrinterSetupSeam.h"
#include "platform/testing/SaveFileDialogSeam.h"
#include "support/FileLimits.h"
#include "support/PdfWords.h"
#include "support/FileBytes.h"

namespace fs = std::filesystem;

namespace {

fs::path scratch(const std::string& name) {
    fs::path dir = fs::path(std::getenv("TMPDIR")) / "printing";
    fs::create_directories(dir);
    return dir / name;
}

}  // namespace

TEST(TextOutputStream, WritesTextAsItStandsAndReplacesAnEarlierFile) {
    const fs::path path = scratch("out.txt");
    {
        std::ofstream old(path);
        old << "an older and longer file";
    }
    auto s = platform::TextOutputStream::Create(path.string());
    ASSERT_TRUE(s);
    s->Write("a\tb\n");
    s->Write("é");
    s->Close();
    EXPECT_FALSE(s->WriteError());
    EXPECT_EQ(testsupport::ReadBytes(path), "a\tb\né");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
}

// The two ways a stream writes its temporary file: without a name until it
// replaces the target, or, on a file system without nameless files, under
// its marked name from the start (the hook answers for such a file system).
struct Way {
    const char* name;
    bool nameless;
};
const Way kWays[] = {{"nameless", true}, {"named", false}};

void takeWay(const Way& way, const fs::path& folder) {
    platform::FileFaults::Install(way.nameless ? platform::FileFaults::Hook()
                                               : [folder = folder.string()](const std::string& op, const std::string& path) {
                                                     return op == "create" && path == folder ? EOPNOTSUPP : 0;
                                                 });
}

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

// Either way, a new file gets the permissions any new file of the user's
// gets (0666 less the umask), a replaced file keeps its own, a file reached
// through a symbolic link is replaced and the link stays, and nothing is
// left beside the target.
TEST(TextOutputStream, NewFilesTakeTheUmaskReplacedOnesKeepTheirModeAndNothingIsLeft) {
    struct Case {
        const char* name;
        mode_t umask;
        std::optional<mode_t> earlier;  // none: no earlier file
        mode_t expected;
    };
    const Case cases[] = {
        {"new, umask 022", 022, std::nullopt, 0644},
        {"new, umask 077", 077, std::nullopt, 0600},
        {"new, umask 002", 002, std::nullopt, 0664},
        {"replacing 0600", 022, 0600, 0600},
        {"replacing 0664", 077, 0664, 0664},
        {"replacing 0755", 022, 0755, 0755},
    };
    for (const Way& way : kWays) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way.name) + ", " + c.name);
            const fs::path dir = scratch(std::string("modes-") + way.name);
            fs::remove_all(dir);
            fs::create_directories(dir / "real");
            const fs::path real = dir / "real" / "out.txt";
            if (c.earlier) {
                std::ofstream(real) << "an earlier and longer file";
                fs::permissions(real, fs::perms(*c.earlier));
            }
            fs::create_symlink(real, dir / "link.txt");
            takeWay(way, dir / "real");
            const mode_t saved = umask(c.umask);
            auto s = platform::TextOutputStream::Create((dir / "link.txt").string());
            umask(saved);
            ASSERT_TRUE(s);
            s->Write("new text");
            s->Close();
            platform::FileFaults::Install(nullptr);
            EXPECT_FALSE(s->WriteError()) << s->FailureDescription();
            EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
            EXPECT_EQ(testsupport::ReadBytes(real), "new text");
            EXPECT_EQ(modeOf(real), c.expected);
            EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), fs::directory_iterator()), 1);
        }
    }
}

TEST(TextOutputStream, CannotBeCreatedWhereNoFileCanBe) {
    // A path whose folder is a regular file refuses everyone, root included.
    const fs::path plain = scratch("plain-file");
    std::ofstream(plain) << "not a folder";
    EXPECT_EQ(platform::TextOutputStream::Create((plain / "x.txt").string()), nullptr);
    EXPECT_EQ(platform::TextOutputStream::Create("/nonexistent-folder/x.txt"), nullptr);
    // A folder that refuses new files, with no file to replace, either way
    // the file would be made.
    RefusingFolder locked(scratch("locked"));
    if (!locked.refuses) GTEST_SKIP() << "this system cannot make a folder refuse files";
    for (const Way& way : kWays) {
        takeWay(way, locked.dir);
        EXPECT_EQ(platform::TextOutputStream::Create((locked.dir / "x.txt").string()), nullptr) << way.name;
        platform::FileFaults::Install(nullptr);
    }
    // Nor where the file there may be written but not read: written in
    // place, a failed write could not put its earlier content back.
    const fs::path writeOnly = scratch("write-only");
    fs::create_directories(writeOnly);
    std::ofstream(writeOnly / "x.txt") << "the user's";
    fs::permissions(writeOnly / "x.txt", fs::perms::owner_write);
    // Nor where what lies at the name is no file: a named pipe is written
    // neither beside nor in place.
    fs::remove(writeOnly / "pipe");
    ASSERT_EQ(::mkfifo((writeOnly / "pipe").c_str(), 0600), 0);
    RefusingFolder refusing(writeOnly);
    EXPECT_EQ(platform::TextOutputStream::Create((writeOnly / "pipe").string()), nullptr);
    if (::geteuid() == 0) {
        std::cout << "a file the user may not read not tried: root may read any file\n";
    } else {
        EXPECT_EQ(platform::TextOutputStream::Create((writeOnly / "x.txt").string()), nullptr);
    }
}

TEST(TextOutputStream, ReplacesAWritableFileInAFolderThatRefusesNewFiles) {
    const fs::path dir = scratch("refusing");
    fs::create_directories(dir);
    std::ofstream(dir / "export.txt") << "an earlier export, longer than the next";
    RefusingFolder locked(dir);
    if (!locked.refuses) GTEST_SKIP() << "this system cannot make a folder refuse files";
    auto s = platform::TextOutputStream::Create((dir / "export.txt").string());
    ASSERT_TRUE(s);
    s->Write("new text");
    s->Close();
    EXPECT_FALSE(s->WriteError());
    EXPECT_EQ(testsupport::ReadBytes(dir / "export.txt"), "new text");

    // Written in place, a failed write is still reported.
    auto failing = platform::TextOutputStream::Create((dir / "export.txt").string());
    ASSERT_TRUE(failing);
    {
        FileSizeLimit limit(4);
        failing->Write("longer than four bytes");
        failing->Close();
    }
    EXPECT_TRUE(failing->WriteError());
}

// Written in place, the new text replaces the earlier one whatever their
// sizes; a write that fails, past the earlier end (a full disk) or while
// overwriting the earlier bytes, leaves the earlier file byte for byte.
TEST(TextOutputStream, InPlaceWritesPutTheEarlierFileBackWhenTheyFail) {
    struct Case {
        const char* name;
        size_t earlier, written;
        rlim_t limit;  // 0: none
        bool fails;
    };
    const Case cases[] = {
        {"longer", 100, 5000, 0, false},
        {"shorter", 5000, 100, 0, false},
        {"no room past the earlier end", 100, 5000, 300, true},
        {"no room at all", 100, 5000, 100, true},
        {"fails while overwriting", 5000, 3000, 1000, true},
    };
    const fs::path dir = scratch("in-place");
    fs::create_directories(dir);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string earlier, text;
        for (size_t i = 0; i < c.earlier; ++i) earlier += char('a' + i % 26);
        for (size_t i = 0; i < c.written; ++i) text += char('0' + i % 10);
        const fs::path path = dir / "file.txt";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << earlier;
        RefusingFolder locked(dir);
        if (!locked.refuses) GTEST_SKIP() << "this system cannot make a folder refuse files";
        auto s = platform::TextOutputStream::Create(path.string());
        ASSERT_TRUE(s);
        {
            std::optional<FileSizeLimit> limit;
            if (c.limit) limit.emplace(c.limit);
            s->Write(text);
            s->Close();
        }
        EXPECT_EQ(s->WriteError(), c.fails);
        EXPECT_EQ(s->WhatFailed(), c.fails ? platform::TextOutputStream::Failure::FileTooLarge
                                           : platform::TextOutputStream::Failure::None);
        EXPECT_EQ(testsupport::ReadBytes(path), c.fails ? earlier : text);
    }
}

TEST(TextOutputStream, AFailedWriteIsReportedAndLeavesTheEarlierFileWhole) {
    // A short text (held in a buffer until the close) and a long one, each
    // way the temporary file is written; none is left beside the file.
    for (const Way& way : kWays) {
        for (size_t size : {40u, 100000u}) {
            SCOPED_TRACE(std::string(way.name) + ", " + std::to_string(size));
            const fs::path path = scratch("kept.txt");
            {
                std::ofstream old(path);
                old << "earlier";
            }
            takeWay(way, path.parent_path());
            auto s = platform::TextOutputStream::Create(path.string());
            ASSERT_TRUE(s);
            {
                FileSizeLimit limit(16);
                s->Write(std::string(size, 'x'));
                s->Close();
            }
            platform::FileFaults::Install(nullptr);
            EXPECT_TRUE(s->WriteError());
            EXPECT_EQ(testsupport::ReadBytes(path), "earlier");
            for (const auto& entry : fs::directory_iterator(path.parent_path()))
                EXPECT_EQ(entry.path().filename().string().find(".tarvo-tmp"), std::string::npos) << entry.path();
        }
    }
}

// A file the user may not write is not replaced, even in a folder where a
// new file could take its name: the writer refuses it, as writing into it
// would be refused, and the file stays as it was. Run as another user,
// since root may write any file.
TEST(TextOutputStream, AFileTheUserMayNotWriteIsLeftAsItIs) {
    if (::geteuid() != 0) GTEST_SKIP() << "the writer runs as another user, which only root can arrange";
    constexpr uid_t kOtherUser = 65534;
    const fs::path root = std::getenv("TARVO_TEST_ROOT");
    const fs::path dir = root / "open-folder";
    fs::create_directories(dir);
    // The other user reaches the folder and may make files in it.
    for (const fs::path& above : {root.parent_path(), root})
        fs::permissions(above, fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(dir, fs::perms::all, fs::perm_options::replace);
    const fs::path file = dir / "export.txt";
    std::ofstream(file) << "the user's protected text";
    ASSERT_EQ(::chown(file.c_str(), kOtherUser, kOtherUser), 0);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace);

    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) ::_exit(120);
        auto stream = platform::TextOutputStream::Create(file.string());
        if (stream) {
            stream->Write("replaced");
            stream->Close();
        }
        ::_exit(stream ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    fs::permissions(root.parent_path(), fs::perms::others_exec, fs::perm_options::remove);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the file was opened for writing";
    EXPECT_EQ(testsupport::ReadBytes(file), "the user's protected text");
}

// A database put at the target's name while the file is written (a copy of
// the document, say) is kept: the file does not replace it, and the failure
// says why. Only the file at that very name counts: a symbolic link put
// there is replaced and the database it leads to stays; a database with
// another link loses nothing by the rename (its bytes stay under that
// name), so it is replaced without being opened, and the POSIX locks this
// process holds on it (as SQLite holds them on the document) stay. Written
// in place, a database found there is kept too.
TEST(TextOutputStream, ADatabaseAtTheNameWhenTheFileReplacesItIsKept) {
    const std::string database = std::string("SQLite format 3", 16) + std::string(1000, '\x01');
    enum class Put { Database, OtherText, LinkToDatabase, LinkedDatabase };
    const struct {
        const char* name;
        Put put;
        bool kept;
    } cases[] = {
        {"a database", Put::Database, true},
        {"a file that begins otherwise", Put::OtherText, false},
        {"a symbolic link to a database", Put::LinkToDatabase, false},
        {"a database with another link, locked by this process", Put::LinkedDatabase, false},
    };
    for (const Way& way : kWays) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(way.name) + ", " + c.name);
            const fs::path dir = scratch(std::string("appearing-") + way.name);
            fs::remove_all(dir);
            fs::create_directories(dir / "elsewhere");
            const fs::path path = dir / "out.txt", other = dir / "elsewhere" / "trips.db";
            std::ofstream(other, std::ios::binary) << database;
            // This process's lock on the other database, as SQLite locks a
            // database it has open.
            const platform::FileDescriptor held(::open(other.c_str(), O_RDWR | O_CLOEXEC));
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            lock.l_len = 1;
            ASSERT_EQ(::fcntl(held.get(), F_SETLK, &lock), 0);

            auto s = platform::TextOutputStream::Create(path.string());
            ASSERT_TRUE(s);
            s->Write("new text");
            platform::FileFaults::Install([&](const std::string& operation, const std::string& at) {
                if (!way.nameless && operation == "create" && at == dir.string()) return EOPNOTSUPP;
                if (operation != "rename" || at != path.string()) return 0;
                switch (c.put) {
                    case Put::Database: std::ofstream(path, std::ios::binary) << database; break;
                    case Put::OtherText: std::ofstream(path, std::ios::binary) << "SQLite format 3 notes"; break;
                    case Put::LinkToDatabase: fs::create_symlink(other, path); break;
                    case Put::LinkedDatabase: fs::create_hard_link(other, path); break;
                }
                return 0;
            });
            s->Close();
            platform::FileFaults::Install(nullptr);
            if (c.kept) {
                EXPECT_EQ(s->WhatFailed(), platform::TextOutputStream::Failure::Database);
                EXPECT_EQ(testsupport::ReadBytes(path), database);
            } else {
                EXPECT_FALSE(s->WriteError()) << s->FailureDescription();
                EXPECT_EQ(testsupport::ReadBytes(path), "new text");
                EXPECT_FALSE(fs::is_symlink(path));
            }
            // Nothing but the target and the other folder is left.
            EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
            // The lock holds: another process cannot take it. (Read through
            // the descriptor that holds it: closing any other would end it.)
            std::string kept(database.size() + 1, '\0');
            kept.resize(size_t(std::max<ssize_t>(0, ::pread(held.get(), kept.data(), kept.size(), 0))));
            EXPECT_EQ(kept, database);
            const pid_t child = ::fork();
            if (child == 0) {
                const int fd = ::open(other.c_str(), O_RDWR);
                ::_exit(fd >= 0 && ::fcntl(fd, F_SETLK, &lock) != 0 ? 0 : 1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "this process's lock was let go";
        }
    }

    const fs::path dir = scratch("database-in-place");
    fs::create_directories(dir);
    const fs::path path = dir / "trips.db";
    std::ofstream(path, std::ios::binary) << database;
    RefusingFolder locked(dir);
    if (!locked.refuses) GTEST_SKIP() << "this system cannot make a folder refuse files";
    auto s = platform::TextOutputStream::Create(path.string());
    ASSERT_TRUE(s);
    s->Write("new text");
    s->Close();
    EXPECT_EQ(s->WhatFailed(), platform::TextOutputStream::Failure::Database);
    EXPECT_EQ(testsupport::ReadBytes(path), database);
}

namespace {

// A file's extended attribute, nothing when it has none (or it cannot be read).
std::optional<std::string> attributeOf(const fs::path& path, const char* name) {
    char value[4096];
    const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
    if (size < 0) return std::nullopt;
    return std::string(value, size_t(size));
}

constexpr char kAccessACL[] = "system.posix_acl_access";
constexpr char kDefaultACL[] = "system.posix_acl_default";
constexpr char kUserAttribute[] = "user.shared-by";

// An ACL as the kernel keeps it in its extended attribute: version 2, then
// each entry's tag, permissions and id (little-endian), by tag and id.
std::string aclBytes(uint32_t otherUser, uint16_t otherUserPermissions) {
    const uint32_t none = 0xFFFFFFFF;
    const struct {
        uint16_t tag, permissions;
        uint32_t id;
    } entries[] = {{0x01, 6, none}, {0x02, otherUserPermissions, otherUser}, {0x04, 4, none}, {0x10, 7, none},
                   {0x20, 4, none}};
    std::string bytes;
    const auto put = [&bytes](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes += char((value >> (8 * i)) & 0xFF);
    };
    put(2, 4);
    for (const auto& entry : entries) {
        put(entry.tag, 2);
        put(entry.permissions, 2);
        put(entry.id, 4);
    }
    return bytes;
}

// Sets an extended attribute; false where the file system keeps none of
// its kind (any other refusal fails the test).
bool setAttribute(const fs::path& path, const char* name, const std::string& value) {
    if (::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0) return true;
    EXPECT_TRUE(errno == ENOTSUP || errno == EOPNOTSUPP) << name << ": " << std::strerror(errno);
    return false;
}

}  // namespace

// What `cp --preserve` keeps of a file it replaces, the file written over
// it keeps where the user may keep it, whether a stream or a PDF job
// writes it: its group, the set-group-ID bit (which a change of group
// clears), its ACL and its user extended attributes. A default ACL of the
// folder gives the new file no more than the earlier one had.
TEST(TextOutputStream, AReplacedFileKeepsItsGroupACLAndUserAttributes) {
    std::vector<std::string> skipped;
    // Another group the file can have: any for root, else one the user is in.
    std::optional<gid_t> group;
    if (::geteuid() == 0) {
        group = 4242;
    } else {
        gid_t groups[1024];
        const int count = ::getgroups(1024, groups);
        for (int i = 0; i < count && !group; ++i)
            if (groups[i] != ::getegid()) group = groups[i];
        if (!group) skipped.push_back("the user is in no group but their own, so no other group can be kept");
    }
    const std::string acl = aclBytes(4242, 4);
    bool acls = true, attributes = true;
    const char* const writers[] = {"nameless stream", "named stream", "PDF job"};
    for (const char* writer : writers) {
        SCOPED_TRACE(writer);
        const fs::path dir = scratch(std::string("keeping-") + writer);
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path path = dir / "shared.txt";
        std::ofstream(path) << "the group's earlier file";
        if (group) {
            ASSERT_EQ(::chown(path.c_str(), uid_t(-1), *group), 0);
        }
        acls = setAttribute(path, kAccessACL, acl) && acls;
        // The group may run it, so that a change of group clears the bit.
        ASSERT_EQ(::chmod(path.c_str(), 02775), 0);
        attributes = setAttribute(path, kUserAttribute, "the team") && attributes;
        struct stat earlier {};
        ASSERT_EQ(::stat(path.c_str(), &earlier), 0);
        ASSERT_EQ(earlier.st_mode & 07777, 02775u);
        const auto earlierACL = attributeOf(path, kAccessACL);

        if (std::string(writer) == "PDF job") {
            platform::PrinterSetup settings;
            platform::PrintDialogSeam::SetNextAnswerPDF(path.string());
            auto job = platform::OpenPrinterDialog(settings);
            ASSERT_TRUE(job);
            job->DrawString("kept", 0, 12);
            job.reset();
            EXPECT_EQ(testsupport::ReadBytes(path).substr(0, 5), "%PDF-");
        } else {
            takeWay(kWays[writer == writers[0] ? 0 : 1], dir);
            auto s = platform::TextOutputStream::Create(path.string());
            ASSERT_TRUE(s);
            s->Write("new text");
            s->Close();
            platform::FileFaults::Install(nullptr);
            EXPECT_FALSE(s->WriteError()) << s->FailureDescription();
            EXPECT_EQ(testsupport::ReadBytes(path), "new text");
        }
        struct stat now {};
        ASSERT_EQ(::stat(path.c_str(), &now), 0);
        EXPECT_NE(now.st_ino, earlier.st_ino);
        EXPECT_EQ(now.st_gid, earlier.st_gid);
        EXPECT_EQ(now.st_mode & 07777, 02775u);
        EXPECT_EQ(attributeOf(path, kAccessACL), earlierACL);
        if (attributes) {
            EXPECT_EQ(attributeOf(path, kUserAttribute), "the team");
        }
    }
    if (!acls) skipped.push_back("the test folder's file system keeps no ACLs");
    if (!attributes) skipped.push_back("the test folder's file system keeps no user extended attributes");

    if (acls) {
        // An earlier file without an ACL, in a folder whose default ACL
        // would give another user write access to new files.
        const fs::path dir = scratch("default-acl");
        fs::create_directories(dir);
        const fs::path path = dir / "private.txt";
        std::ofstream(path) << "the user's own";
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        ASSERT_TRUE(setAttribute(dir, kDefaultACL, aclBytes(4242, 6)));
        auto s = platform::TextOutputStream::Create(path.string());
        ASSERT_TRUE(s);
        s->Write("new text");
        s->Close();
        EXPECT_FALSE(s->WriteError());
        EXPECT_EQ(attributeOf(path, kAccessACL), std::nullopt);
        EXPECT_EQ(modeOf(path), 0640u);
    }

    if (!skipped.empty()) {
        std::string reasons;
        for (const std::string& reason : skipped) reasons += (reasons.empty() ? "" : "; ") + reason;
        GTEST_SKIP() << "in part: " << reasons;
    }
}

// Another user replaces a file of root's group 4242 that has both set-ID
// bits: a user in that group keeps the group and the set-group-ID bit
// (which the user's own writes would have cleared, had the mode been given
// before them); a user in no group of the file's still writes the file,
// which then has the user's own group and neither set-ID bit, as `cp
// --preserve` leaves it where it may not keep them.
TEST(TextOutputStream, AnotherUserKeepsTheGroupAndItsBitOnlyWhereTheGroupIsTheirs) {
    if (::geteuid() != 0) GTEST_SKIP() << "the writer runs as another user, which only root can arrange";
    constexpr uid_t kOtherUser = 65534;
    const fs::path root = std::getenv("TARVO_TEST_ROOT");
    for (const fs::path& above : {root.parent_path(), root})
        fs::permissions(above, fs::perms::others_exec, fs::perm_options::add);
    const struct {
        const char* name;
        std::vector<gid_t> groups;
        gid_t group;
        mode_t mode;
    } writers[] = {{"in the group", {4242}, 4242, 02777}, {"in no group of the file's", {}, kOtherUser, 0777}};
    for (const auto& w : writers) {
        SCOPED_TRACE(w.name);
        const fs::path dir = root / (std::string("open folder, ") + w.name);
        fs::create_directories(dir);
        fs::permissions(dir, fs::perms::all, fs::perm_options::replace);
        const fs::path path = dir / "shared.txt";
        std::ofstream(path) << "the group's earlier file";
        ASSERT_EQ(::chown(path.c_str(), 0, 4242), 0);
        ASSERT_EQ(::chmod(path.c_str(), 06777), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgroups(w.groups.size(), w.groups.data()) != 0 || ::setgid(kOtherUser) != 0 ||
                ::setuid(kOtherUser) != 0)
                ::_exit(120);
            auto stream = platform::TextOutputStream::Create(path.string());
            if (!stream) ::_exit(1);
            stream->Write("replaced");
            stream->Close();
            ::_exit(stream->WriteError() ? 2 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(testsupport::ReadBytes(path), "replaced");
        struct stat now {};
        ASSERT_EQ(::stat(path.c_str(), &now), 0);
        EXPECT_EQ(now.st_uid, kOtherUser);
        EXPECT_EQ(now.st_gid, w.group);
        EXPECT_EQ(now.st_mode & 07777, w.mode);
    }
    fs::permissions(root.parent_path(), fs::perms::others_exec, fs::perm_options::remove);
}

// A document reached through a symbolic link keeps its journal and log
// beside the file the link leads to: a save target there is refused as
// part of the document, as it is beside the link; another name is not.
TEST(SaveFileDialog, RefusesWhatSQLiteKeepsBesideTheFileADocumentLinkLeadsTo) {
    const fs::path root = std::getenv("TARVO_TEST_ROOT");
    const fs::path synced = root / "synced";
    const fs::path documents = root / "Documents";
    fs::create_directories(synced);
    fs::create_directories(documents);
    const fs::path real = synced / "trips.tarvo";
    std::ofstream(real) << "the document";
    const fs::path link = documents / "Tarvo Database.tarvo";
    fs::create_symlink(real, link);
    const platform::SaveFileDialog::Document document{link.string(),
                                                      platform::FileIdentity::Of(link.string())};
    for (const fs::path& target :
         {fs::path(real.string() + "-journal"), fs::path(real.string() + "-wal"), fs::path(real.string() + "-shm"),
          fs::path(link.string() + "-journal")}) {
        SCOPED_TRACE(target.string());
        const auto refusal = platform::SaveFileDialog::Refusal(target.string(), document);
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(*refusal, "\u201C" + target.string() + "\u201D is part of Tarvo's document \u201C" + link.string() +
                                "\u201D: SQLite keeps it beside the document, which holds your trips. Nothing was "
                                "saved: choose another name.");
    }
    EXPECT_FALSE(platform::SaveFileDialog::Refusal((synced / "trips.txt").string(), document).has_value());
}

// A write the system refuses is told by its cause, which the export's alert
// names: no room (a full disk or the user's quota used up), a file too large,
// no permission, or anything else in the system's words.
TEST(TextOutputStream, AFailedWriteIsToldByItsCause) {
    using Failure = platform::TextOutputStream::Failure;
    const struct {
        int code;
        Failure told;
    } cases[] = {
        {ENOSPC, Failure::DiskFull},     {EDQUOT, Failure::DiskFull}, {EFBIG, Failure::FileTooLarge},
        {EACCES, Failure::Permission},   {EPERM, Failure::Permission}, {EROFS, Failure::Permission},
        {EIO, Failure::Other},
    };
    const fs::path path = scratch("told.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        auto s = platform::TextOutputStream::Create(path.string());
        ASSERT_TRUE(s);
        platform::FileFaults::Install(
            [&](const std::string& operation, const std::string&) { return operation == "write" ? c.code : 0; });
        s->Write("a line of the export");
        s->Close();
        platform::FileFaults::Install(nullptr);
        EXPECT_TRUE(s->WriteError());
        EXPECT_EQ(s->WhatFailed(), c.told);
    }
}

// What is put at the PDF file's name after the dialog closed, while the
// printout is laid out, is not written over, and no job starts: a database
// (a copy of the document, say) is refused as the dialog refuses it, and
// stays byte for byte; a folder is told as a file that cannot be written.
TEST(PrintDialog, WhatIsPutAtTheNameWhileThePrintoutIsLaidOutIsKept) {
    const fs::path pdf = scratch("laid-out.pdf");
    const std::string database = std::string("SQLite format 3", 16) + std::string(4080, '\0');
    const struct {
        const char* name;
        bool folder;
        std::string alert;
    } cases[] = {
        {"a database", false,
         "\u201C" + pdf.string() +
             "\u201D is a database, perhaps Tarvo's document or a copy of it, which may hold your trips. Nothing was "
             "saved: choose another name."},
        {"a folder", true, "Could not print to the file \"" + pdf.string() + "\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(pdf);
        platform::MsgBoxSeam::Reset();
        platform::PrinterSetup settings;
        platform::PrintDialogSeam::SetNextAnswerPDF(pdf.string());
        const auto job = platform::OpenPrinterDialog(settings, nullptr, [&] {
            if (c.folder)
                fs::create_directory(pdf);
            else
                std::ofstream(pdf, std::ios::binary) << database;
            return true;
        });
        EXPECT_EQ(job, nullptr);
        EXPECT_EQ(platform::MsgBoxSeam::Texts(), std::vector<std::string>{c.alert});
        if (c.folder) {
            EXPECT_TRUE(fs::is_empty(pdf));
        } else {
            EXPECT_EQ(testsupport::ReadBytes(pdf), database);
        }
    }
}

// A print to a PDF file removes what earlier jobs for that very file, ended
// before they finished, left beside it under the writer's marked naming,
// and only that: not a file of the user's named like a temporary file, not
// another file's leftover, not one a running writer holds.
TEST(PrintDialog, APdfJobRemovesWhatEarlierJobsForThatFileLeftAndNothingElse) {
    const fs::path dir = scratch("pdf-leftovers");
    fs::create_directories(dir);
    const fs::path pdf = dir / "trips.pdf";
    const std::vector<std::string> kept = {"trips.pdf.backup", "trips.pdf.Sorted", "trips.pdf.AbCdEf",
                                           ".other.pdf.0123456789abcdef.tarvo-tmp",
                                           ".trips.pdf.0123456789abcdeX.tarvo-tmp"};
    for (const auto& name : kept) std::ofstream(dir / name) << "the user's";
    const std::string leftover = ".trips.pdf.00000000000e4a1e.tarvo-tmp";
    std::ofstream(dir / leftover) << "%PDF- left by a job that was ended";
    int error = 0;
    const auto held = platform::ScratchFile::Make(platform::FolderItem::FromShellPath(dir.string()), ".trips.pdf.",
                                                  ".tarvo-tmp", error);
    ASSERT_TRUE(held) << error;

    platform::PrinterSetup settings;
    platform::PrintDialogSeam::SetNextAnswerPDF(pdf.string());
    {
        auto job = platform::OpenPrinterDialog(settings);
        ASSERT_TRUE(job);
        job->DrawString("Trips", 0, 12);
    }
    EXPECT_EQ(testsupport::ReadBytes(pdf).substr(0, 5), "%PDF-");
    EXPECT_FALSE(fs::exists(dir / leftover));
    for (const auto& name : kept) EXPECT_EQ(testsupport::ReadBytes(dir / name), "the user's") << name;
    EXPECT_TRUE(fs::exists(held->Item()->ShellPath()));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), ptrdiff_t(kept.size() + 2));
}

TEST(PrinterSetup, DefaultsAndChosenPaperIn72DpiPixels) {
    platform::PrinterSetup settings;  // no printer here: the locale's paper
    EXPECT_EQ(settings.HorizontalResolution(), 72);
    EXPECT_EQ(settings.VerticalResolution(), 72);
    const bool letter = settings.PageWidth() == 612 && settings.PageHeight() == 792;
    const bool a4 = settings.PageWidth() == 595 && settings.PageHeight() == 842;
    EXPECT_TRUE(letter || a4) << settings.PageWidth() << " x " << settings.PageHeight();
    EXPECT_EQ(settings.PageLeft(), -18);
    EXPECT_EQ(settings.PageTop(), -18);
    EXPECT_EQ(settings.Width(), settings.PageWidth() - 36);
    EXPECT_EQ(settings.Height(), settings.PageHeight() - 36);

    settings.SetPaper(400, 300, 10, 20, 30, 40);
    EXPECT_EQ(settings.PageWidth(), 400);
    EXPECT_EQ(settings.PageHeight(), 300);
    EXPECT_EQ(settings.PageLeft(), -10);
    EXPECT_EQ(settings.PageTop(), -20);
    EXPECT_EQ(settings.Width(), 360);
    EXPECT_EQ(settings.Height(), 240);
}

TEST(PrinterSetup, PageSetupSeamAppliesOrCancels) {
    platform::PrinterSetup settings;
    platform::PrinterSetupSeam::SetNextPageSetupAnswer(
        true, [](platform::PrinterSetup& s) { s.SetPaper(300, 400, 0, 0, 0, 0); });
    EXPECT_TRUE(settings.PageSetupDialog());
    EXPECT_EQ(settings.PageWidth(), 300);
    platform::PrinterSetupSeam::SetNextPageSetupAnswer(
        false, [](platform::PrinterSetup& s) { s.SetPaper(500, 500, 0, 0, 0, 0); });
    EXPECT_FALSE(settings.PageSetupDialog());
    EXPECT_EQ(settings.PageWidth(), 300);
    EXPECT_EQ(platform::PrinterSetupSeam::PageSetupDialogCount(), 2);
}

TEST(PrintDialog, CancelGivesNoJob) {
    platform::PrinterSetup settings;
    platform::PrintDialogSeam::SetNextAnswerCancel();
    EXPECT_EQ(platform::OpenPrinterDialog(settings), nullptr);
    EXPECT_EQ(platform::PrintDialogSeam::AnsweredCount(), 1);
}

TEST(PrintDialog, PdfJobHasThePagesAndTextDrawnAt72Dpi) {
    const fs::path pdf = scratch("job.pdf");
    platform::PrinterSetup settings;
    settings.SetPaper(400, 300, 36, 36, 36, 36);
    platform::PrintDialogSeam::SetNextAnswerPDF(pdf.string());
    {
        auto g = platform::OpenPrinterDialog(settings);
        ASSERT_TRUE(g);
        g->TextFont("DejaVu Sans");
        g->TextSize(12);
        g->DrawString("FirstPage", 0, 12);
        g->NextPage();
        g->DrawString("SecondPage", 72, 12);
    }  // releasing the context ends the job
    const std::string info = pdftest::run("pdfinfo '" + pdf.string() + "'");
    const auto pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 2) << info;
    EXPECT_NE(info.find("400 x 300 pts"), std::string::npos) << info;
    // The document's properties name the program that made it.
    const auto creator = info.find("Creator:");
    ASSERT_NE(creator, std::string::npos) << info;
    EXPECT_NE(info.substr(creator, info.find('\n', creator) - creator).find("Tarvo"), std::string::npos) << info;
    const std::string bbox = pdftest::run("pdftotext -bbox '" + pdf.string() + "' -");
    // The origin is the printable area's corner: 36 points in from the paper's.
    const auto second = bbox.find(">SecondPage<");
    ASSERT_NE(second, std::string::npos) << bbox;
    const auto line = bbox.rfind("<word", second);
    const double xMin = std::atof(bbox.c_str() + bbox.find("xMin=\"", line) + 6);
    EXPECT_NEAR(xMin, 36 + 72, 2.0);
}

std::string printFailed(const fs::path& path) {
    return "Could not print to the file \"" + path.string() + "\".";
}

TEST(PrintDialog, AJobThatCannotStartIsReportedNamingTheFile) {
    const fs::path plain = scratch("plain-file");
    std::ofstream(plain) << "not a folder";
    for (const fs::path& target : {fs::path("/nonexistent-folder/job.pdf"), plain / "job.pdf"}) {
        SCOPED_TRACE(target);
        platform::MsgBoxSeam::Reset();
        platform::PrinterSetup settings;
        platform::PrintDialogSeam::SetNextAnswerPDF(target.string());
        EXPECT_EQ(platform::OpenPrinterDialog(settings), nullptr);
        EXPECT_EQ(platform::MsgBoxSeam::Texts(), std::vector<std::string>{printFailed(target)});
    }
}

TEST(PrintDialog, AJobThatFailsKeepsTheEarlierFileByteForByte) {
    const fs::path dir = scratch("failing-jobs");
    fs::create_directories(dir);
    const fs::path pdf = dir / "trips.pdf";
    const std::string earlier = "%PDF-1.4 an earlier, complete print";
    auto printPage = [&] {
        platform::PrinterSetup settings;
        platform::PrintDialogSeam::SetNextAnswerPDF(pdf.string());
        auto job = platform::OpenPrinterDialog(settings);
        if (job) job->DrawString(std::string(2000, 'x'), 0, 12);
        return job;
    };

    // The disk fills while the job is written: reported, the earlier file kept.
    std::ofstream(pdf) << earlier;
    platform::MsgBoxSeam::Reset();
    {
        auto job = printPage();
        ASSERT_TRUE(job);
        FileSizeLimit limit(200);
        job.reset();  // ends the job
    }
    EXPECT_EQ(platform::MsgBoxSeam::Texts(), std::vector<std::string>{printFailed(pdf)});
    EXPECT_EQ(testsupport::ReadBytes(pdf), earlier);

    // The drawing fails half way: the job goes without a word of its own
    // (the exception is reported) and the earlier file stays.
    platform::MsgBoxSeam::Reset();
    try {
        auto job = printPage();
        throw platform::IOException("drawing failed");
    } catch (const platform::IOException&) {
    }
    EXPECT_TRUE(platform::MsgBoxSeam::Texts().empty());
    EXPECT_EQ(testsupport::ReadBytes(pdf), earlier);
    // Neither left a temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // A job that ends well replaces it.
    printPage().reset();
    EXPECT_EQ(testsupport::ReadBytes(pdf).substr(0, 5), "%PDF-");
    EXPECT_NE(testsupport::ReadBytes(pdf), earlier);
    EXPECT_TRUE(platform::MsgBoxSeam::Texts().empty());
}

TEST(PrintDialog, RealPageSetupDialogKeepsTheOrientationChosen) {
    platform::PrinterSetup settings;
    const int width = settings.PageWidth(), height = settings.PageHeight();
    platform::PrinterSetupSeam::SetNextPageSetupScript([](platform::PrintDialogDriver& d) {
        d.Check("landscape");
        d.Push("OK");
    });
    EXPECT_TRUE(settings.PageSetupDialog());
    EXPECT_EQ(settings.PageWidth(), height);
    EXPECT_EQ(settings.PageHeight(), width);

    platform::PrinterSetupSeam::SetNextPageSetupScript([](platform::PrintDialogDriver& d) {
        d.Check("portrait");
        d.Push("Cancel");
    });
    EXPECT_FALSE(settings.PageSetupDialog());
    EXPECT_EQ(settings.PageWidth(), height);
}

// The real print dialog, set as a person sets it: the pages and copies
// chosen there are the pages drawn, in order.
TEST(PrintDialog, RealDialogPageRangeAndCopiesAreThePagesDrawn) {
    struct Case {
        const char* name;
        int from, to, copies;
        bool collate, reverse;
        std::vector<int> printed;  // page numbers, in the file's order
    };
    const Case cases[] = {
        {"all", 0, 0, 1, true, false, {1, 2, 3, 4}},
        {"range", 2, 3, 1, true, false, {2, 3}},
        {"range past the end", 3, 9, 1, true, false, {3, 4}},
        {"copies collated", 2, 3, 2, true, false, {2, 3, 2, 3}},
        {"copies page by page", 0, 0, 2, false, false, {1, 1, 2, 2, 3, 3, 4, 4}},
        {"reverse", 1, 2, 1, true, true, {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path pdf = scratch(std::string("range-") + c.name + ".pdf");
        platform::PrinterSetup settings;
        platform::PrintDialogSeam::SetNextDialogScript([&](platform::PrintDialogDriver& d) {
            d.Type("filename", pdf.string());
            d.Push("Options >>");
            if (c.from) {
                d.Check("printRange");
                d.SetNumber("to", c.to);
                d.SetNumber("from", c.from);
            }
            d.SetNumber("copies", c.copies);
            if (c.copies > 1) d.Check("collate", c.collate);
            d.Check("reverse", c.reverse);
            d.Push("Print");
        });
        {
            auto job = platform::OpenPrinterDialog(settings);
            ASSERT_TRUE(job);
            const std::vector<int> pages = settings.PagesToPrint(4);
            for (size_t i = 0; i < pages.size(); ++i) {
                job->DrawString("Page" + std::to_string(pages[i] + 1), 0, 12);
                if (i + 1 < pages.size()) job->NextPage();
            }
        }
        std::vector<int> printed;
        const std::string text = pdftest::run("pdftotext '" + pdf.string() + "' -");
        for (size_t at = text.find("Page"); at != std::string::npos; at = text.find("Page", at + 4))
            printed.push_back(std::atoi(text.c_str() + at + 4));
        EXPECT_EQ(printed, c.printed);
    }
}

// The next print dialog for the same settings starts with the file the
// last job printed to; other settings start with the default file.
TEST(PrintDialog, RealDialogOffersTheFileLastPrintedTo) {
    const fs::path pdf = scratch("chosen name.pdf");
    platform::PrinterSetup settings;
    std::string offered;
    platform::PrintDialogSeam::SetNextDialogScript([&](platform::PrintDialogDriver& d) {
        offered = d.Text("filename");
        d.Type("filename", pdf.string());
        d.Push("Print");
    });
    platform::OpenPrinterDialog(settings).reset();
    ASSERT_TRUE(fs::exists(pdf));
    const std::string firstOffer = offered;
    EXPECT_NE(firstOffer, pdf.string());

    for (int round = 0; round < 2; ++round) {
        platform::PrintDialogSeam::SetNextDialogScript([&](platform::PrintDialogDriver& d) {
            offered = d.Text("filename");
            d.Push("Cancel");
        });
        EXPECT_EQ(platform::OpenPrinterDialog(settings), nullptr);
        EXPECT_EQ(offered, pdf.string()) << round;  // a cancel keeps the offer
    }

    platform::PrinterSetup other;
    platform::PrintDialogSeam::SetNextDialogScript([&](platform::PrintDialogDriver& d) {
        offered = d.Text("filename");
        d.Push("Cancel");
    });
    platform::OpenPrinterDialog(other);
    EXPECT_EQ(offered, firstOffer);
}

namespace {
// Sets an environment variable for the scope, restoring what it was.
class EnvScope {
public:
    EnvScope(const char* name, const std::string& value) : mName(name) {
        const char* was = std::getenv(name);
        mWas = was ? std::optional<std::string>(was) : std::nullopt;
        setenv(name, value.c_str(), 1);
    }
    ~EnvScope() {
        if (mWas)
            setenv(mName.c_str(), mWas->c_str(), 1);
        else
            unsetenv(mName.c_str());
    }
    EnvScope(const EnvScope&) = delete;
    EnvScope& operator=(const EnvScope&) = delete;

private:
    std::string mName;
    std::optional<std::string> mWas;
};

// The folder the real save dialog opens in and the file the real print
// dialog offers, each cancelled once read.
struct Offered {
    std::string saveFolder, saveName, pdf;
};
Offered offeredByTheRealDialogs() {
    Offered offered;
    platform::SaveFileDialogSeam::SetNextDialogScript([&](platform::PrintDialogDriver& d) {
        offered.saveFolder = d.Folder();
        offered.saveName = d.Text("fileNameEdit");
        d.Push("Cancel");
    });
    EXPECT_EQ(platform::SaveFileDialog::Show("????", "Tarvo Export.txt"), std::nullopt);
    platform::PrinterSetup settings;
    platform::PrintDialogSeam::SetNextDialogScript([&](platform::PrintDialogDriver& d) {
        offered.pdf = d.Text("filename");
        d.Push("Cancel");
    });
    EXPECT_EQ(platform::OpenPrinterDialog(settings), nullptr);
    return offered;
}
}  // namespace

// Export's save dialog and the print dialog's PDF file start in the user's
// Documents folder, the one the user's XDG folders name (made when
// missing), never in the folder the program was started from.
TEST(PrintDialog, TheRealDialogsStartInTheDocumentsFolderTheUserNames) {
    const std::string home = std::getenv("HOME");
    const std::string config = std::getenv("XDG_CONFIG_HOME");
    fs::create_directories(config);
    std::ofstream(config + "/user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n";
    ASSERT_NE(fs::current_path(), fs::path(home + "/Papers"));
    const Offered offered = offeredByTheRealDialogs();
    EXPECT_EQ(offered.saveFolder, home + "/Papers");
    EXPECT_EQ(offered.saveName, "Tarvo Export.txt");
    EXPECT_EQ(offered.pdf, home + "/Papers/Tarvo Trips.pdf");
    EXPECT_TRUE(fs::is_directory(home + "/Papers"));
    EXPECT_TRUE(platform::MsgBoxSeam::Texts().empty());
}

// A home whose name is not UTF-8 cannot be shown by the dialogs, which hold
// names as text: the save dialog says so and opens elsewhere, and neither
// dialog offers, or makes, a folder whose name has U+FFFD in that byte's
// place (another folder than the user's).
TEST(PrintDialog, AHomeWhoseNameIsNotUTF8IsToldAndNoFolderIsMadeInItsStead) {
    const std::string root = std::getenv("TARVO_TEST_ROOT");
    const std::string home = root + "/ho\xFFme";
    fs::create_directories(home);
    const EnvScope scope("HOME", home);
    const Offered offered = offeredByTheRealDialogs();
    // (The alert, being text, shows the byte as U+FFFD.)
    EXPECT_EQ(platform::MsgBoxSeam::Texts(),
              std::vector<std::string>{"Your Documents folder \u201C" + root +
                                       "/ho\uFFFDme/Documents\u201D has a name that the save dialog cannot show, so "
                                       "the dialog opens in another folder."});
    for (const std::string& shown : {offered.saveFolder, offered.pdf}) {
        EXPECT_EQ(shown.find("\uFFFD"), std::string::npos) << shown;
        EXPECT_EQ(shown.find(home), std::string::npos) << shown;
    }
    EXPECT_FALSE(fs::exists(root + "/ho\uFFFDme"));
}

// A home that is not there has no Documents folder to open in: the dialogs
// open in the folder the program was started from, as they do for a
// Documents folder they cannot show, without a word about a Documents
// folder (the home's own problem is told where it is met), and no home is
// made.
TEST(PrintDialog, AHomeThatIsNotThereOpensTheDialogsInTheStartingFolder) {
    const std::string home = std::string(std::getenv("TARVO_TEST_ROOT")) + "/no-such-home";
    const EnvScope scope("HOME", home);
    const Offered offered = offeredByTheRealDialogs();
    EXPECT_EQ(platform::MsgBoxSeam::Texts(), std::vector<std::string>{});
    EXPECT_EQ(offered.saveFolder, fs::current_path().string());
    EXPECT_EQ(offered.saveName, "Tarvo Export.txt");
    EXPECT_EQ(offered.pdf, "Tarvo Trips.pdf");
    EXPECT_FALSE(fs::exists(home));
}

// A path goes to Qt only when its bytes come back from Qt's text unchanged:
// a byte that is not UTF-8 (Qt would read it as U+FFFD, another name), a
// form of UTF-8 that Qt writes back otherwise, or a NUL (which Qt keeps, and
// the system reads as the path's end) is refused.
TEST(PathAsText, GivesOnlyPathsWhoseBytesSurviveTheRoundTrip) {
    using namespace std::string_literals;
    const struct {
        const char* what;
        std::string path;
        bool carried;
    } cases[] = {
        {"ASCII", "/home/ann/Documents", true},
        {"UTF-8 beyond ASCII", "/home/\xC3\xA5sa/Dokument/\xF0\x9F\x9A\x97", true},
        {"U+FFFD itself, as UTF-8", "/home/a\xEF\xBF\xBD" "b", true},
        {"empty", "", true},
        {"a byte that is not UTF-8", "/home/a\xFF" "b", false},
        {"a Latin-1 name", "/home/j\xF6rg", false},
        {"a sequence cut short", "/home/a\xE2\x82", false},
        {"an overlong form of '/'", "/home/a\xC0\xAF" "b", false},
        {"a surrogate written as UTF-8", "/home/a\xED\xA0\x80" "b", false},
        {"a NUL inside", "/home/a\0b"s, false},
        {"a NUL at the end", "/home/ab\0"s, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto text = platform::PathTextProbe::PathAsText(c.path);
        ASSERT_EQ(text.has_value(), c.carried);
        if (text) {
            EXPECT_EQ(*text, c.path);
        }
    }
}
