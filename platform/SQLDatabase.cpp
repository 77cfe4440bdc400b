#include "platform/SQLDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/BusyPause.h"
#include "platform/BusyTick.h"
#include "platform/DatabaseRecord.h"
#include "platform/FileDescriptor.h"
#include "platform/FileHooks.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLStatement.h"

namespace platform {

namespace {
int gBusyTimeout = 3000;

// How long one retry of a wait for a lock sleeps (ms).
constexpr int kLockRetry = 10;
// The pages a copy of a whole database takes per step (BackupTo).
constexpr int kBackupPagesPerStep = 256;
// The virtual machine's operations between two of SQLite's progress calls
// in a compacting copy (CompactInto).
constexpr int kCompactOperationsPerTick = 1000;

// The wait for another connection's lock (SQLite's busy handler, called as
// each retry fails, `count` being the retries so far of this wait): retries
// until the busy timeout, showing the user that the program waits once the
// wait lasts longer than a moment (platform/Busy.h). Answers 0 to give up.
int waitForLock(void* handle, int count) {
    using Clock = std::chrono::steady_clock;
    static Clock::time_point started;
    const auto now = Clock::now();
    if (count == 0) started = now;
    const double waited = double(std::chrono::duration_cast<std::chrono::microseconds>(now - started).count());
    if (waited >= gBusyTimeout * 1000.0) {
        BusyLockWaitEnded();
        return 0;
    }
    // A step a test can watch the wait at.
    const char* file = sqlite3_db_filename(static_cast<sqlite3*>(handle), "main");
    (void)FileHooks::Before(FileHooks::kLockWait, file ? file : "");
    BusyWaitingForLock(waited);
    sqlite3_sleep(int(std::min<double>(kLockRetry, gBusyTimeout - waited / 1000.0 + 1)));
    return 1;
}
}  // namespace

void SQLDatabase::SetDefaultBusyTimeout(int milliseconds) { gBusyTimeout = milliseconds < 0 ? 0 : milliseconds; }
int SQLDatabase::DefaultBusyTimeout() { return gBusyTimeout; }

namespace {

// What the database file's header (its first 100 bytes) says of a log beside
// it, read through SQLite's own handle of the file, so that no descriptor of
// it is opened and closed here (which would end the POSIX locks other
// connections of this process hold on it).
struct DatabaseHeader {
    int64_t size = 0;         // the file's, in bytes
    bool begins = false;      // the file begins with SQLite's magic text (16 bytes)
    bool readable = false;    // the file holds a whole header
    bool database = false;    // which begins with SQLite's magic text
    bool keptInALog = false;  // and whose versions (bytes 18, 19) say write-ahead log
    uint32_t pageSize = 0;
    uint32_t changeCounter = 0;  // bytes 24-27: one more at every change of the file
    // The pages SQLite counts in the file (the last one may be cut short).
    uint32_t pages() const { return pageSize ? uint32_t((size + pageSize - 1) / pageSize) : 0; }
};

uint32_t bigEndian32(const unsigned char* bytes) {
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
}

DatabaseHeader headerOf(sqlite3_file* file) {
    DatabaseHeader header;
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK) return header;
    header.size = size;
    unsigned char bytes[100];
    if (size < 16 || file->pMethods->xRead(file, bytes, 16, 0) != SQLITE_OK) return header;
    header.begins = std::memcmp(bytes, "SQLite format 3", 16) == 0;  // the final zero too
    if (size < 100 || file->pMethods->xRead(file, bytes, sizeof bytes, 0) != SQLITE_OK) return header;
    header.readable = true;
    header.database = header.begins;
    header.keptInALog = bytes[18] == 2 && bytes[19] == 2;
    const uint32_t page = (uint32_t(bytes[16]) << 8) | bytes[17];
    header.pageSize = page == 1 ? 65536 : page;
    header.changeCounter = bigEndian32(bytes + 24);
    return header;
}

// The database file SQLite has open for a connection (nil when it has none).
sqlite3_file* mainFileOf(sqlite3* handle) {
    sqlite3_file* file = nullptr;
    if (!handle || sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return nullptr;
    return file;
}

// Whether the file a connection has open begins as a database (SQLite's
// magic text), read as headerOf reads it. A file SQLite has not opened
// counts as one: what went wrong is then told as SQLite tells it.
bool beginsAsDatabase(sqlite3* handle) {
    sqlite3_file* file = mainFileOf(handle);
    return !file || headerOf(file).begins;
}

// The size of the pages a write-ahead log holds, as its own header gives it;
// 0 when it has no header SQLite would take (SQLite then reads the log as
// empty). Read through a descriptor of its own: SQLite keeps no lock on a
// log file, so closing it ends none.
uint32_t logPageSize(const std::string& log) {
    const FileDescriptor handle(::open(log.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    unsigned char bytes[32];
    if (!handle || ::pread(handle.get(), bytes, sizeof bytes, 0) != ssize_t(sizeof bytes)) return 0;
    const auto word = [&bytes](int at) { return bigEndian32(bytes + at); };
    if ((word(0) & ~1u) != 0x377f0682u || word(4) != 3007000u) return 0;
    const uint32_t page = word(8);
    if (page < 512 || page > 65536 || (page & (page - 1)) != 0) return 0;
    return page;
}

// What lies at one of the names SQLite gives the files it keeps beside a
// database (its write-ahead log, the log's shared index, its rollback
// journal), as SQLite would open it (symbolic links not followed, as SQLite
// does not follow them).
struct Beside {
    std::string path;  // "" when SQLite gives no name
    bool exists = false;
    bool regular = false;
    std::string kind;  // what it is when not a file, with its article
    int64_t size = 0;
};

Beside besideAt(const char* path) {
    Beside beside;
    if (!path || !*path) return beside;
    beside.path = path;
    struct stat info {};
    if (::lstat(path, &info) != 0) return beside;
    beside.exists = true;
    beside.regular = S_ISREG(info.st_mode);
    beside.size = int64_t(info.st_size);
    beside.kind = S_ISDIR(info.st_mode)                        ? "a folder"
                  : S_ISLNK(info.st_mode)                      ? "a symbolic link"
                  : S_ISFIFO(info.st_mode)                     ? "a named pipe (FIFO)"
                  : S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode) ? "a device"
                  : S_ISSOCK(info.st_mode)                     ? "a socket"
                                                               : "a file";
    return beside;
}

// A rollback journal beside a database, read as SQLite reads one it finds
// "hot" at its first read of the file, which it then plays back into the
// file before anything else: it cuts the file back to the size the journal
// gives and writes the pages the journal holds over the file's. The journal
// names no database: whose it is can only be judged from what it holds.
//
// A journal is a header (the magic bytes, the number of pages that follow,
// a nonce for their checksums, the database's size in pages before the
// change, the sector size the header fills, the page size) and after it
// records of a page number, the page as it was, and a checksum; a journal
// written in several syncs has several such segments, each header at the
// start of a sector.
struct Journal {
    bool hot = false;            // SQLite plays it back at its next read
    std::string unreadable;      // why it cannot be read ("" when it can)
    bool header = false;         // it begins with a header SQLite plays
    uint32_t pageSize = 0;       // of the pages it holds
    uint32_t originalPages = 0;  // the size it cuts the file back to
    bool holdsPageOne = false;   // among the pages SQLite would put back
    uint32_t pageOneCounter = 0; // that page's change counter as it was
};

constexpr unsigned char kJournalMagic[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};

bool powerOfTwoWithin(uint32_t value, uint32_t lowest, uint32_t highest) {
    return value >= lowest && value <= highest && (value & (value - 1)) == 0;
}

// SQLite's test of a journal as hot: a file at the journal's name that is
// not empty and whose first byte is not zero, while no connection holds the
// database's RESERVED lock. SQLite writes the header's magic bytes only once
// the journal holds every page it needs, just before it changes the file,
// and removes the journal once the change is done; a connection that holds
// the RESERVED lock is still writing its journal, which is then not left
// over from anything. Read through a descriptor of its own, as the log is
// (SQLite keeps no lock on a journal). `file` is the database as SQLite
// has it open, whose page size is `databasePageSize`.
Journal journalAt(sqlite3_file* file, const Beside& at, uint32_t databasePageSize) {
    Journal journal;
    if (!at.exists) return journal;
    // SQLite takes anything else at the name for a hot journal, which it then
    // cannot open (a folder, a link): that is told before this is asked.
    if (!at.regular || at.size == 0) {
        journal.hot = !at.regular;
        return journal;
    }
    int reserved = 0;
    if (file->pMethods->xCheckReservedLock(file, &reserved) != SQLITE_OK || reserved) return journal;
    const FileDescriptor handle(::open(at.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    unsigned char head[28] = {};
    const ssize_t read = handle ? ::pread(handle.get(), head, sizeof head, 0) : -1;
    // Gone since it was looked at: the connection that was writing it has
    // finished its change (it removes the journal before it lets go of its
    // lock).
    if (read < 0 && errno == ENOENT) return journal;
    if (read < 0) {
        // SQLite takes a journal it cannot read for hot as well.
        journal.hot = true;
        journal.unreadable = DescribeFileError(errno);
        return journal;
    }
    if (read == 0 || head[0] == 0) return journal;
    journal.hot = true;
    if (read != ssize_t(sizeof head) || std::memcmp(head, kJournalMagic, sizeof kJournalMagic) != 0) return journal;
    const uint32_t sector = bigEndian32(head + 20);
    // SQLite before 3.5.8 wrote no page size: the database's is meant.
    const uint32_t page = bigEndian32(head + 24) ? bigEndian32(head + 24) : databasePageSize;
    if (!powerOfTwoWithin(page, 512, 65536) || !powerOfTwoWithin(sector, 32, 65536)) return journal;
    journal.header = true;
    journal.pageSize = page;
    journal.originalPages = bigEndian32(head + 16);
    struct stat info {};
    if (::fstat(handle.get(), &info) != 0) return journal;
    const int64_t size = info.st_size;
    // The records SQLite would put back, segment by segment, until the first
    // of page 1 (the page as it was before the change). SQLite stops at a
    // segment without a header, a record cut short, a record of page 0 or of
    // the page that holds the locks (1 GiB into the file), and a record whose
    // checksum fails: nothing after that is played back.
    const int64_t record = int64_t(page) + 8;
    const uint32_t lockingPage = 0x40000000u / page + 1;
    std::vector<unsigned char> bytes(size_t(record), 0);
    for (int64_t segment = 0; segment + sector <= size;) {
        unsigned char words[16];
        if (::pread(handle.get(), words, sizeof words, segment) != ssize_t(sizeof words) ||
            std::memcmp(words, kJournalMagic, sizeof kJournalMagic) != 0)
            break;
        // A count of all ones: the records fill the rest of the file.
        uint32_t count = bigEndian32(words + 8);
        if (count == 0xffffffffu) count = uint32_t((size - sector) / record);
        const uint32_t nonce = bigEndian32(words + 12);
        int64_t offset = segment + sector;
        for (uint32_t n = 0; n < count; ++n, offset += record) {
            if (::pread(handle.get(), bytes.data(), bytes.size(), offset) != ssize_t(record)) return journal;
            const uint32_t number = bigEndian32(bytes.data());
            if (number == 0 || number == lockingPage) return journal;
            uint32_t checksum = nonce;
            for (int64_t i = int64_t(page) - 200; i > 0; i -= 200) checksum += bytes[size_t(4 + i)];
            if (checksum != bigEndian32(bytes.data() + 4 + page)) return journal;
            // SQLite skips a page past the size it cuts the file back to.
            if (number == 1 && journal.originalPages >= 1) {
                journal.holdsPageOne = true;
                journal.pageOneCounter = bigEndian32(bytes.data() + 4 + 24);
                return journal;
            }
        }
        // The next segment's header begins at the next sector.
        segment = ((offset - 1) / sector + 1) * sector;
    }
    return journal;
}

// Why a hot journal cannot be the database's own, "" when it can. SQLite
// raises the file's change counter (bytes 24-27 of page 1) by one in every
// change it makes, and keeps page 1 as it was in the journal before it
// writes the page: a change cut short leaves the file's counter at the
// journal's or one more. A journal that holds no page 1 is of a change that
// had not yet touched page 1, which it does before the file grows or shrinks
// (page 1 keeps the file's size): the file then still has the size the
// journal gives. A copy restored from a backup, or another database, almost
// never meets both.
std::string journalMisfit(const DatabaseHeader& header, const Journal& journal) {
    if (!journal.unreadable.empty()) return "it cannot be read: " + journal.unreadable;
    if (!journal.header) return "it does not begin as a journal that SQLite writes";
    if (journal.pageSize != header.pageSize)
        return "it holds pages of " + std::to_string(journal.pageSize) + " bytes where the document's are " +
               std::to_string(header.pageSize) + " bytes, so another database left that file there";
    const bool fits = journal.holdsPageOne ? header.changeCounter == journal.pageOneCounter ||
                                                 header.changeCounter == journal.pageOneCounter + 1
                                           : header.pages() == journal.originalPages;
    if (fits) return std::string();
    return "it would undo a change made to another state of the file than the one there now (a journal left by "
           "a crash before the document was restored from a backup, or another database's), and playing it back "
           "would damage the document";
}

// What SQLite finds at the head of a database file and beside it when it
// first reads the file, taken before anything can make it read: the header
// read through its own handle of the file, what lies at the names of its
// log, index and journal, and the journal as it would be played back.
// `item` is the file as the user knows it (not a shorter name SQLite may have
// been given), whose path the files beside it are told by.
struct Surroundings {
    sqlite3_file* file = nullptr;
    const FolderItem* item = nullptr;
    DatabaseHeader header;
    Beside log, index, journalName;
    Journal journal;
    // The file beside it with this suffix, quoted, for the user.
    std::string named(const char* suffix) const {
        return "\u201C" + item->Resolved()->ShellPath() + suffix + "\u201D";
    }
};

Surroundings surroundingsOf(sqlite3* handle, sqlite3_file* file, const FolderItem& item) {
    Surroundings around;
    around.file = file;
    around.item = &item;
    if (!file) return around;
    around.header = headerOf(file);
    const char* name = sqlite3_db_filename(handle, "main");
    if (!name || !*name) return around;
    around.log = besideAt(sqlite3_filename_wal(name));
    around.index = besideAt((std::string(name) + "-shm").c_str());
    around.journalName = besideAt(sqlite3_filename_journal(name));
    around.journal = journalAt(file, around.journalName, around.header.pageSize);
    return around;
}

}  // namespace

// Why an opening is refused before SQLite reads the file: the words for
// ErrorMessage and ErrorCause, and what they say of the file.
struct detail::OpeningRefusal {
    int code = SQLITE_CANTOPEN;
    std::string message;
    std::string cause;
    bool notADatabase = false;
    bool foreignLog = false;  // a log or journal beside the file that is not its own
};

namespace {
using Refusal = detail::OpeningRefusal;
using Verdict = std::optional<Refusal>;

const char* const kNotADatabaseAtAll = "the file is not a database at all";
const char* const kLogUntouched = "Nothing of the log is applied and neither file is changed";
const char* const kJournalUntouched = "Nothing of the journal is played back and neither file is changed";

// Anything but a file where SQLite keeps the log, the journal, or (for a
// file kept in a log) the log's shared index: SQLite could not use the file
// while it is there.
Verdict notAFileAtItsNames(Surroundings& around) {
    struct Name {
        const Beside& at;
        const char* suffix;
        const char* keeps;     // what SQLite keeps there
        const char* notA;      // what it is not
        const char* blocked;   // what SQLite cannot do while it is there
        const char* taken;     // ErrorMessage
    };
    const Name names[] = {
        {around.log, "-wal", "log file", "a log file", "open the document",
         "the name of the write-ahead log is taken by "},
        {around.journalName, "-journal", "journal file", "a journal file", "open the document",
         "the name of the rollback journal is taken by "},
        // SQLite opens it only for a file kept in a log, and then reads the
        // file without it but can write nothing.
        {around.index, "-shm", "index of its log", "an index file", "write into the document",
         "the name of the write-ahead log's index is taken by "},
    };
    for (const auto& name : names) {
        if (!name.at.exists || name.at.regular) continue;
        if (&name.at == &around.index && !around.header.keptInALog) continue;
        return Refusal{SQLITE_CANTOPEN, name.taken + name.at.kind,
                       around.named(name.suffix) + ", where SQLite keeps the document's " + name.keeps +
                           ", is " + name.at.kind + ", not " + name.notA + ", and SQLite cannot " + name.blocked +
                           " while it is there. Nothing is changed; move or rename it to use the document",
                       false, false};
    }
    return std::nullopt;
}

// What a file that is not a database, or too short to hold a header, is
// called.
std::string notADatabase(const DatabaseHeader& header) {
    return header.readable ? kNotADatabaseAtAll
                           : "the file is too short to be a database (" + std::to_string(header.size) + " bytes)";
}

// A hot journal beside a file that is not a database: SQLite would write the
// journal's pages into it, whatever it is.
Verdict journalBesideNoDatabase(Surroundings& around) {
    if (!around.journal.hot || (around.header.readable && around.header.database)) return std::nullopt;
    return Refusal{SQLITE_NOTADB, "a rollback journal lies beside a file that is not a database",
                   notADatabase(around.header) + ", so the journal file beside it, " +
                       around.named("-journal") + ", cannot be its own. " + kJournalUntouched,
                   true, true};
}

// A write-ahead log beside a file that is not a database: a log that
// belongs to the file never lies beside a file that has no header at all.
Verdict logBesideNoDatabase(Surroundings& around) {
    if (!around.log.exists || (around.header.readable && around.header.database)) return std::nullopt;
    return Refusal{SQLITE_NOTADB, "a write-ahead log lies beside a file that is not a database",
                   notADatabase(around.header) + ", so the log file beside it, " + around.named("-wal") +
                       ", cannot be its own. " + kLogUntouched,
                   true, true};
}

// A hot journal that cannot be the database's own (journalMisfit).
Verdict journalOfAnotherState(Surroundings& around) {
    if (!around.journal.hot) return std::nullopt;
    const std::string misfit = journalMisfit(around.header, around.journal);
    if (misfit.empty()) return std::nullopt;
    return Refusal{SQLITE_CANTOPEN, "a rollback journal that does not belong to the database lies beside it",
                   "a journal file that does not belong to it lies beside it, " + around.named("-journal") +
                       ": " + misfit + ". " + kJournalUntouched +
                       "; move the journal file out of the folder to use the document",
                   false, true};
}

// A log the file's header does not call for. A log is the file's own only
// while the file's header says it is kept in one: SQLite writes that into
// the header before it makes a log, and removes the log before it writes the
// header back, so a log that belongs to the file never lies beside a header
// without it.
Verdict logNotCalledFor(Surroundings& around) {
    if (!around.log.exists || around.header.keptInALog) return std::nullopt;
    // Read again: another program may have turned the file to the log
    // meanwhile, and made the log.
    around.header = headerOf(around.file);
    if (around.header.keptInALog) return std::nullopt;
    return Refusal{SQLITE_CANTOPEN, "a write-ahead log that does not belong to the database lies beside it",
                   "a log file that does not belong to it lies beside it, " + around.named("-wal") +
                       ": its own header says it keeps no such log, so another database left that file there. " +
                       kLogUntouched + "; move the log file out of the folder to use the document",
                   false, true};
}

// A file at the log's name that is not a log: SQLite takes a file there that
// does not begin as its log for an empty log and removes it at the close, so
// a file the user or another program put there would be lost. An empty file
// is SQLite's own empty log; one that cannot be read is left to SQLite, which
// then cannot open the document.
Verdict logThatIsNoLog(Surroundings& around) {
    if (!around.log.exists || !around.log.regular || around.log.size == 0 ||
        ::access(around.log.path.c_str(), R_OK) != 0 || logPageSize(around.log.path) != 0)
        return std::nullopt;
    return Refusal{SQLITE_CANTOPEN, "a file that is not a write-ahead log lies at the log's name",
                   "a file that is not a log lies beside it at the log's name, " + around.named("-wal") +
                       ": it does not begin as a log that SQLite writes, and SQLite would take it for an empty "
                       "log and remove it. " +
                       kLogUntouched + "; move that file out of the folder to use the document",
                   false, true};
}

// A log whose pages are not the size of the file's: SQLite changes no page
// size while a file is kept in a log.
Verdict logOfAnotherPageSize(Surroundings& around) {
    const uint32_t logPage = around.log.exists ? logPageSize(around.log.path) : 0;
    if (logPage == 0 || logPage == around.header.pageSize) return std::nullopt;
    return Refusal{SQLITE_CANTOPEN, "a write-ahead log that does not belong to the database lies beside it",
                   "a log file that does not belong to it lies beside it, " + around.named("-wal") +
                       ": it holds pages of " + std::to_string(logPage) + " bytes where the document's are " +
                       std::to_string(around.header.pageSize) + " bytes, so another database left that file there. " +
                       kLogUntouched + "; move the log file out of the folder to use the document",
                   false, true};
}

// The checks made before SQLite reads the file, in order: a log or journal
// that is not the file's own would be applied at the first read (SQLite plays
// a hot journal back into the file, and reads a log's pages as the file's and
// writes them into it at the close) whatever the file turns out to be.
Verdict refusalBeforeReading(Surroundings& around) {
    if (!around.file) return std::nullopt;
    for (const auto check : {notAFileAtItsNames, journalBesideNoDatabase, logBesideNoDatabase, journalOfAnotherState,
                             logNotCalledFor, logThatIsNoLog, logOfAnotherPageSize})
        if (Verdict refusal = check(around)) return refusal;
    return std::nullopt;
}

// Why SQLite could make no database file at `file`'s place: SQLite retries
// a file it could not create by opening it for reading, so its errno tells
// of the retry ("no such file"); the folder says why no file could be made
// in it. 0 when a file is there or the folder takes one.
int folderRefusal(const FolderItem& file) {
    if (file.Exists()) return 0;
    return ::access(file.Parent()->ShellPath().c_str(), W_OK | X_OK) != 0 ? errno : 0;
}

// SQLite's handle of `file`, opened with `flags` (rc: SQLite's answer; no
// handle at all is SQLITE_NOMEM), held by a connection that closes it
// (SQLite makes one also when the opening fails) and after it the folder of
// a shorter name. A connection is used by one thread at a time (the main
// thread): no locking of its own on every call, which a long read makes
// millions of. A path too long for SQLite is opened through a shorter name
// of its folder.
std::shared_ptr<detail::SQLConnection> connectionTo(const FolderItem& file, int flags, int& rc) {
    sqlite3* handle = nullptr;
    auto shorter = detail::ShortPathFor(file.ShellPath());
    rc = sqlite3_open_v2(shorter.layer ? shorter.path.c_str() : file.ShellPath().c_str(), &handle,
                         flags | SQLITE_OPEN_NOMUTEX, shorter.layer);
    if (rc == SQLITE_OK && !handle) rc = SQLITE_NOMEM;
    auto connection = std::make_shared<detail::SQLConnection>(handle);
    connection->folderHandle = std::move(shorter.folderHandle);
    return connection;
}

// A path longer than SQLite takes (its own limit, well below the system's)
// is told as a file that is not there: the words for it when SQLite could
// not open `path` (`code`) for that, "" otherwise.
std::string pathTooLong(int code, const std::string& path) {
    if ((code & 0xff) != SQLITE_CANTOPEN) return std::string();
    const int longest = detail::longestPathLength(path);
    if (longest <= detail::longestDatabasePath()) return std::string();
    return "its path is " + std::to_string(longest) + " characters long, longer than the " +
           std::to_string(detail::longestDatabasePath()) +
           " that the database library can open; move it to a folder with a shorter path";
}

// For a connection that leaves a file kept in a log as it is at its close
// (SetKeepLog): where no index lies beside the file, the index in memory,
// which takes SQLite's exclusive lock; and a log SQLite makes where there
// was none noted, for the close to remove while it holds nothing. SQLite
// does both only through a descriptor that may write: false, with nothing
// done, for a connection opened for reading only.
bool keepLogAsItIs(detail::SQLConnection& connection, const Surroundings& around, int flags) {
    if ((flags & SQLITE_OPEN_READONLY) != 0) return false;
    if (!around.index.exists && !sqlite3_db_readonly(connection.db, "main"))
        sqlite3_exec(connection.db, "PRAGMA locking_mode = EXCLUSIVE", nullptr, nullptr, nullptr);
    if (!around.log.exists) connection.madeLog = around.log.path;
    return true;
}

// How every connection reads and commits, set before its first read.
// `readsOnly`: statements may only read.
void setUpReading(sqlite3* handle, bool readsOnly) {
    if (readsOnly) sqlite3_exec(handle, "PRAGMA query_only = ON", nullptr, nullptr, nullptr);
    // A page whose cell pointers lead outside it is refused as damaged when
    // it is read; without the check SQLite follows such a pointer past the
    // page, and whether the damage is noticed then depends on what memory
    // lies beyond it.
    sqlite3_exec(handle, "PRAGMA cell_size_check = ON", nullptr, nullptr, nullptr);
    // A commit ends with the journal's removal: EXTRA syncs the folder after
    // it, so that a power cut soon after cannot bring the journal back as
    // hot and have the next start roll the saved change away.
    sqlite3_exec(handle, "PRAGMA synchronous = EXTRA", nullptr, nullptr, nullptr);
}

}  // namespace

SQLDatabase::SQLDatabase() = default;

SQLDatabase::~SQLDatabase() { Close(); }

void SQLDatabase::Close() { mConnection.reset(); }

void SQLDatabase::startOpening() {
    Close();
    mNoConnectionError = true;
    mOpenErrorCode = 0;
    mOpenSystemError = 0;
    mOpenErrorMessage.clear();
    mOpenCause.clear();
    mNotADatabase = false;
    mForeignLog = false;
}

bool SQLDatabase::open(int flags, bool readsOnly) {
    startOpening();
    if (!mFile) return false;
    int rc = SQLITE_OK;
    auto connection = connectionTo(*mFile, flags, rc);
    sqlite3* handle = connection->db;
    if (rc != SQLITE_OK) return failOpening(*connection, rc);
    sqlite3_busy_handler(handle, waitForLock, handle);
    sqlite3_extended_result_codes(handle, 1);
    if (mKeepLog) sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Before any statement: opening reads no more than the header, unlocked,
    // but the first statement that loads the schema (the probe, readSchema,
    // and already some pragmas: synchronous, journal_mode; not locking_mode,
    // query_only or cell_size_check) makes SQLite read the file. At that
    // first read SQLite plays back a hot journal it finds beside a database,
    // and replays a log beside it whatever the database's header says
    // (removing it when the file is empty), and neither names the database
    // it belongs to: one left by another database or by another state of
    // this one (another program's, a restored copy's, a sync tool's) would
    // be written into the file. Each is judged first (refusalBeforeReading),
    // the file and what lies beside it left as they are when it is refused.
    Surroundings around = surroundingsOf(handle, mainFileOf(handle), *mFile);
    if (Verdict refusal = refusalBeforeReading(around)) return refuseOpening(*refusal);
    if (mKeepLog && around.header.keptInALog && !keepLogAsItIs(*connection, around, flags)) {
        connection.reset();
        return open((flags & ~SQLITE_OPEN_READONLY) | SQLITE_OPEN_READWRITE, true);
    }
    setUpReading(handle, readsOnly);
    if (!readSchema(*connection)) return false;
    connection->onDamage = mDamageHandler;
    mConnection = std::move(connection);
    mNoConnectionError = false;
    return true;
}

bool SQLDatabase::failOpening(const detail::SQLConnection& connection, int code) {
    sqlite3* handle = connection.db;
    mOpenErrorCode = code;
    mOpenErrorMessage = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(code);
    mOpenSystemError = handle ? sqlite3_system_errno(handle) : 0;
    // SQLite calls any file without its header "not a database", like a
    // database whose header is damaged: a file that does not even begin as a
    // database (a text put there) is not a damaged one.
    mNotADatabase = (code & 0xff) == SQLITE_NOTADB && !beginsAsDatabase(handle);
    mOpenCause = mNotADatabase ? kNotADatabaseAtAll : pathTooLong(code, mFile->ShellPath());
    if (mOpenCause.empty() && detail::isDamageCode(code) && mDamageHandler) mDamageHandler();
    return false;
}

bool SQLDatabase::refuseOpening(const detail::OpeningRefusal& refusal) {
    mOpenErrorCode = refusal.code;
    mOpenErrorMessage = refusal.message;
    mOpenCause = refusal.cause;
    mNotADatabase = refusal.notADatabase;
    mForeignLog = refusal.foreignLog;
    return false;
}

bool SQLDatabase::readSchema(detail::SQLConnection& connection) {
    // Opening is lazy: the schema read now refuses here a file that is not a
    // database, or one locked past the timeout. The failure is taken while
    // the statement stands, SQLite's words on it those of its step.
    detail::SQLStatement probe;
    if (!probe.prepare(connection, "SELECT count(*) FROM sqlite_master"))
        return failOpening(connection, connection.errorCode);
    const int step = probe.step();
    return step == SQLITE_ROW || failOpening(connection, step);
}

void SQLDatabase::SetDamageHandler(std::function<void()> handler) {
    mDamageHandler = std::move(handler);
    if (mConnection) mConnection->onDamage = mDamageHandler;
}

bool SQLDatabase::Connect() {
    if (!mFile || !mFile->Exists() || mFile->Directory()) {
        startOpening();
        return false;
    }
    return open(mReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
}

bool SQLDatabase::CreateDatabaseFile() {
    if (mFile && mFile->Directory()) {
        startOpening();
        return false;
    }
    if (open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) return true;
    if (mOpenCause.empty() && mFile)
        if (const int refused = folderRefusal(*mFile)) mOpenSystemError = refused;
    return false;
}

void SQLDatabase::failNotConnected() { mNoConnectionError = true; }

void SQLDatabase::SQLExecute(const std::string& sql) { SQLExecute(sql, std::vector<SQLValue>()); }

void SQLDatabase::SQLExecute(const std::string& sql, const std::vector<SQLValue>& parameters) {
    if (!mConnection) return failNotConnected();
    mNoConnectionError = false;
    mConnection->clearError();
    detail::executeStatement(*mConnection, sql, parameters);
}

std::shared_ptr<RecordSet> SQLDatabase::SQLSelect(const std::string& sql) {
    return SQLSelect(sql, std::vector<SQLValue>());
}

std::shared_ptr<RecordSet> SQLDatabase::SQLSelect(const std::string& sql, const std::vector<SQLValue>& parameters) {
    if (!mConnection) {
        failNotConnected();
        return nullptr;
    }
    mNoConnectionError = false;
    mConnection->clearError();
    auto statement = std::make_unique<detail::SQLStatement>();
    if (!statement->prepare(*mConnection, sql) || !statement->bind(*mConnection, parameters)) return nullptr;
    if (!statement->readOnly() && !mConnection->beginIfNeeded()) return nullptr;
    std::shared_ptr<RecordSet> records(new RecordSet(mConnection, std::move(statement)));
    if (!records->step()) return nullptr;
    return records;
}

void SQLDatabase::InsertRecord(const std::string& table, const DatabaseRecord& record) {
    if (!mConnection) return failNotConnected();
    mNoConnectionError = false;
    mConnection->clearError();
    std::string sql = "INSERT INTO " + detail::quoteIdentifier(table);
    std::vector<SQLValue> values;
    if (record.Values().empty()) {
        sql += " DEFAULT VALUES";
    } else {
        std::string names, marks;
        for (const auto& [name, value] : record.Values()) {
            if (!values.empty()) {
                names += ", ";
                marks += ", ";
            }
            names += detail::quoteIdentifier(name);
            marks += "?";
            values.push_back(value);
        }
        sql += " (" + names + ") VALUES (" + marks + ")";
    }
    detail::executeStatement(*mConnection, sql, values);
}

void SQLDatabase::Commit() {
    if (!mConnection) return failNotConnected();
    mNoConnectionError = false;
    mConnection->clearError();
    if (sqlite3_get_autocommit(mConnection->db)) return;  // nothing pending
    const int rc = sqlite3_exec(mConnection->db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) mConnection->setError(rc);
}

void SQLDatabase::Rollback() {
    if (!mConnection) return failNotConnected();
    mNoConnectionError = false;
    mConnection->clearError();
    if (sqlite3_get_autocommit(mConnection->db)) return;
    const int rc = sqlite3_exec(mConnection->db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) mConnection->setError(rc);
}

bool SQLDatabase::Error() const { return mNoConnectionError || (mConnection && mConnection->error); }

int SQLDatabase::ErrorCode() const {
    if (mConnection && mConnection->error) return mConnection->errorCode;
    if (!mNoConnectionError) return 0;
    return mOpenErrorCode ? mOpenErrorCode : SQLITE_CANTOPEN;
}

std::string SQLDatabase::ErrorMessage() const {
    if (mConnection && mConnection->error) return mConnection->errorMessage;
    if (!mNoConnectionError) return std::string();
    return mOpenErrorMessage.empty() ? "The database is not connected." : mOpenErrorMessage;
}

bool SQLDatabase::ErrorIsBusy() const { return Error() && detail::isBusyCode(ErrorCode()); }
bool SQLDatabase::ErrorIsDamage() const {
    return Error() && detail::isDamageCode(ErrorCode()) && !(mNoConnectionError && mNotADatabase);
}
bool SQLDatabase::ErrorIsInStatement() const { return Error() && (ErrorCode() & 0xff) == SQLITE_ERROR; }

std::string SQLDatabase::ErrorCause() const {
    if (!Error()) return std::string();
    if (mConnection && mConnection->error) {
        const int code = mConnection->errorCode;
        // SQLite writes a journal beside the file for every change: a folder
        // that takes no new file refuses the change, not the file itself.
        // SQLite answers READONLY_DIRECTORY only when the folder refused to
        // make the journal (EACCES), whoever asks (root, for whom the folder's
        // mode bits alone would not tell).
        if (mFile && (code == SQLITE_READONLY_DIRECTORY || (code & 0xff) == SQLITE_CANTOPEN)) {
            const std::string folder = mFile->Resolved()->Parent()->ShellPath();
            const bool refused = ::access(folder.c_str(), W_OK | X_OK) != 0;
            const int why = refused ? errno : EACCES;
            if (refused || code == SQLITE_READONLY_DIRECTORY)
                return "its folder \u201C" + folder + "\u201D cannot take the journal SQLite writes beside it while it "
                       "changes it: " + DescribeFileError(why);
        }
        return detail::describeError(code, mConnection->systemError, mConnection->errorMessage);
    }
    if (!mOpenCause.empty()) return mOpenCause;
    if (!mOpenErrorCode) return "the file could not be opened";
    return detail::describeError(mOpenErrorCode, mOpenSystemError, mOpenErrorMessage);
}

namespace {
// The one-row answer of a pragma, as text ("" when there is none).
std::string pragmaText(detail::SQLConnection& connection, const char* sql) {
    detail::SQLStatement statement;
    if (!statement.prepare(connection, sql)) return std::string();
    const int rc = statement.step();
    if (rc != SQLITE_ROW) {
        connection.setError(rc);
        return std::string();
    }
    const auto* text = sqlite3_column_text(statement.handle(), 0);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

// Makes `to` an empty file with the permission bits of the file at `from`:
// SQLite would create it with the process's default ones (readable by
// everyone under the usual mask), and a copy of a private document must be
// as private. An existing `to`, or a `from` that cannot be read, is left to
// SQLite. Answers the system's refusal of the new file, or 0.
int createWithPermissionsOf(const std::string& from, const std::string& to) {
    struct stat source {};
    if (from.empty() || ::stat(from.c_str(), &source) != 0) return 0;
    const FileDescriptor made(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!made) return errno == EEXIST ? 0 : errno;
    ::fchmod(made.get(), source.st_mode & 0777);
    return 0;
}
}  // namespace

bool SQLDatabase::HoldExclusively() {
    if (!mConnection) {
        failNotConnected();
        return false;
    }
    mNoConnectionError = false;
    mConnection->clearError();
    sqlite3* db = mConnection->db;
    const auto run = [&](const char* sql) {
        const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) mConnection->setError(rc);
        return rc;
    };
    if (!sqlite3_get_autocommit(db) && run("ROLLBACK") != SQLITE_OK) return false;
    const std::string mode = pragmaText(*mConnection, "PRAGMA journal_mode");
    if (mConnection->error) return false;
    if (mode == "wal") {
        // Leaving the log needs the file to itself; SQLite does not wait for
        // that (no busy handler), so the wait is made here, as long as a
        // statement would wait for a lock.
        for (int waited = 0;; waited += 20) {
            mConnection->clearError();
            const int rc = run("PRAGMA journal_mode = DELETE");
            if (rc == SQLITE_OK) break;
            if (!detail::isBusyCode(rc) || waited >= gBusyTimeout) {
                if (detail::isBusyCode(rc)) BusyLockWaitEnded();
                return false;
            }
            // The same step as the connection's own wait (waitForLock).
            (void)FileHooks::Before(FileHooks::kLockWait, mFile ? mFile->ShellPath() : std::string());
            BusyWaitingForLock(waited * 1000.0);
            sqlite3_sleep(20);
        }
        mConnection->clearError();
    }
    // In exclusive locking mode the lock a transaction takes stays after it
    // ends: BEGIN EXCLUSIVE waits (the busy timeout) for every other
    // connection to let go, and the file is then this connection's alone.
    // The transaction is rolled back, its journal kept in memory: a write
    // transaction on a file whose header an old SQLite left (no page count)
    // puts the page count into the header, and a commit would write that
    // into the file; rolled back, nothing of the file changes, and no
    // journal is made beside it.
    if (run("PRAGMA locking_mode = EXCLUSIVE") != SQLITE_OK) return false;
    if (run("PRAGMA journal_mode = MEMORY") != SQLITE_OK || run("BEGIN EXCLUSIVE") != SQLITE_OK) {
        sqlite3_exec(db, "PRAGMA locking_mode = NORMAL", nullptr, nullptr, nullptr);
        return false;
    }
    if (run("ROLLBACK") != SQLITE_OK) return false;
    // Should another program have put the file back into the log meanwhile,
    // its readers would still go on beside this connection.
    if (pragmaText(*mConnection, "PRAGMA journal_mode") == "wal" && !mConnection->error)
        mConnection->setError(SQLITE_BUSY, "another connection uses the write-ahead log");
    if (mConnection->error) return false;
    // From here on the connection only reads: with its journal in memory, a
    // change made through it and cut short by a crash would leave the file
    // half written, with nothing beside it to roll it back.
    return run("PRAGMA query_only = 1") == SQLITE_OK;
}

bool SQLDatabase::BackupTo(const std::shared_ptr<FolderItem>& destination) {
    if (!mConnection) {
        failNotConnected();
        return false;
    }
    mNoConnectionError = false;
    mConnection->clearError();
    if (!destination) {
        mConnection->setError(SQLITE_CANTOPEN, "There is no file to copy into.");
        return false;
    }
    const int refused = createWithPermissionsOf(mFile ? mFile->ShellPath() : std::string(), destination->ShellPath());
    sqlite3* target = nullptr;
    int rc = sqlite3_open_v2(destination->ShellPath().c_str(), &target,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // The destination's own words on a failure there (a full disk), the
    // source's on one here (a damaged page).
    const auto fail = [&](int code, sqlite3* from) {
        mConnection->setError(code, from ? sqlite3_errmsg(from) : sqlite3_errstr(code));
        if (from) mConnection->systemError = sqlite3_system_errno(from);
        if (target) sqlite3_close_v2(target);
        return false;
    };
    if (rc != SQLITE_OK) {
        fail(rc, target);
        // SQLite's last try opens the file to read, which answers that it
        // does not exist: the creation's own refusal tells why, where there
        // was one (a rule of the system that permission bits do not show).
        if (const int folder = refused ? refused : folderRefusal(*destination)) mConnection->systemError = folder;
        return false;
    }
    sqlite3_extended_result_codes(target, 1);
    // As every connection (open): its journal's removal reaches the disk.
    sqlite3_exec(target, "PRAGMA synchronous = EXTRA", nullptr, nullptr, nullptr);
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", mConnection->db, "main");
    if (!backup) return fail(sqlite3_extended_errcode(target), target);
    // Some pages at a time, so that the busy window stays drawn over a
    // large copy.
    do {
        rc = sqlite3_backup_step(backup, kBackupPagesPerStep);
        BusyTick();
    } while (rc == SQLITE_OK);
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        // A damaged page or a lock is the source's trouble; anything else
        // (a full disk) the destination's, whose handle finish has told.
        const bool atSource = detail::isDamageCode(rc) || detail::isBusyCode(rc);
        return fail(rc, atSource ? nullptr : target);
    }
    if (finished != SQLITE_OK) return fail(finished, target);
    rc = sqlite3_close_v2(target);
    target = nullptr;
    if (rc != SQLITE_OK) return fail(rc, nullptr);
    return true;
}

bool SQLDatabase::CompactInto(const std::shared_ptr<FolderItem>& destination) {
    if (!mConnection) {
        failNotConnected();
        return false;
    }
    mNoConnectionError = false;
    mConnection->clearError();
    if (!destination) {
        mConnection->setError(SQLITE_CANTOPEN, "There is no file to copy into.");
        return false;
    }
    // SQLite takes an empty file at the destination, and would make a new
    // one with the default permission bits.
    const int refused = createWithPermissionsOf(mFile ? mFile->ShellPath() : std::string(), destination->ShellPath());
    // The copy is one statement with no steps of its own: SQLite's progress
    // calls keep the busy window drawn.
    sqlite3_progress_handler(
        mConnection->db, kCompactOperationsPerTick,
        [](void*) {
            BusyTick();
            return 0;
        },
        nullptr);
    // Outside any transaction of the connection's own (VACUUM runs in none).
    detail::SQLStatement statement;
    if (!statement.prepare(*mConnection, "VACUUM INTO ?") ||
        !statement.bind(*mConnection, {destination->ShellPath()}))
        return false;
    const int rc = statement.step();
    if (rc == SQLITE_DONE) return true;
    mConnection->setError(rc);
    // The creation's own refusal tells why, where there was one.
    if (refused) mConnection->systemError = refused;
    return false;
}

bool SQLDatabase::CopyFileTo(const std::shared_ptr<FolderItem>& destination) {
    sqlite3_file* file = mConnection ? mainFileOf(mConnection->db) : nullptr;
    if (!file || !mFile) {
        failNotConnected();
        return false;
    }
    mNoConnectionError = false;
    mConnection->clearError();
    const auto read = [file](char* buffer, int64_t size, int64_t offset) -> int64_t {
        sqlite3_int64 length = 0;
        if (file->pMethods->xFileSize(file, &length) != SQLITE_OK) {
            errno = EIO;
            return -1;
        }
        if (offset >= length) return 0;
        const int count = int(std::min<int64_t>(size, length - offset));
        if (file->pMethods->xRead(file, buffer, count, offset) != SQLITE_OK) {
            errno = EIO;
            return -1;
        }
        return count;
    };
    if (mFile->CopyFileTo(destination, read)) return true;
    // Told as the system's failure with files (ErrorCause: "the disk is
    // full"), whichever side it was on.
    const int error = mFile->LastErrorCode() ? mFile->LastErrorCode() : EIO;
    mConnection->setError(SQLITE_IOERR, DescribeFileError(error));
    mConnection->systemError = error;
    return false;
}

std::string SQLDatabase::QuoteName(const std::string& name) { return detail::quoteIdentifier(name); }

int64_t SQLDatabase::LastRowID() const { return mConnection ? sqlite3_last_insert_rowid(mConnection->db) : 0; }

}  // namespace platform
