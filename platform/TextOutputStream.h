#pragma once
// A file being written for the user (an export, a printed PDF). The bytes go
// to a temporary file of the program's own beside the target, which
// replaces the target only when Close succeeds, so a failed write never
// leaves an earlier file of that name half-written. In a folder that
// refuses new files an existing file the user may read and write is
// written in place instead (unless the caller forbids it), at Close, in an
// order that puts its earlier content back when the write fails. Failures
// are kept, not thrown: WriteError tells whether anything went wrong,
// WhatFailed why.
//
// The temporary file carries a name no person gives a file: hidden, the
// target's name, a random part and the program's mark,
// ".<name>.<16 hex digits>.tarvo-tmp". Where the file system can, it has no
// name at all until it is renamed over the target; it is held while it is
// written (platform/ScratchFile.h). Creating or writing a stream removes
// nothing else; RemoveLeftovers is a step of its own.
//
// A replaced file's successor keeps what the user may keep of it, as
// `cp --preserve` keeps it: its permission bits, its group, its access ACL
// and its user extended attributes. A database (a file that begins with
// SQLite's magic text) is never replaced: IsDatabase tells one before a
// stream is made, and Close checks again at the very rename.
#include <memory>
#include <string>

namespace platform {

class TextOutputStream {
public:
    // Why a write or the close failed.
    enum class Failure {
        None,
        Permission,    // the file or its folder may not be written
        DiskFull,      // no room left on the disk (or the user's quota)
        FileTooLarge,  // the file would pass the largest size allowed
        Database,      // a database lay at the name when it was to be replaced: it was kept
        Other,         // anything else: FailureDescription says what
    };

    // What Create does where the target's folder refuses the temporary file.
    enum class Fallback {
        WriteInPlace,  // an existing file there that may be read and written is written in place
        None,          // the stream cannot be created
    };

    // Starts writing the file at path (symbolic links followed to the file
    // they lead to, as Target gives it); nil when it cannot be created: the
    // path's folder is not a folder, the file there is a folder or may not
    // be written, or the folder refuses a new file and there is no file to
    // write in place (or `fallback` forbids it).
    static std::shared_ptr<TextOutputStream> Create(const std::string& path,
                                                    Fallback fallback = Fallback::WriteInPlace);

    // The file a stream for `path` writes: symbolic links followed to the
    // last one's target, also where nothing is there yet. `path` itself when
    // its links lead round in a loop.
    static std::string Target(const std::string& path);

    // Whether the file a stream for `path` would replace (Target) is a
    // database: a regular file that begins with SQLite's 16-byte magic text,
    // as every SQLite database does (the program's document, a copy of it,
    // any other). No stream replaces one. A file that cannot be read is not
    // known to be one.
    static bool IsDatabase(const std::string& path);

    // Removes what streams for `path`, ended before they finished (the
    // process killed at their rename, say), left beside its target: files
    // of this user under the temporary naming for that very name, regular,
    // with no other link, that no running stream holds. Nothing else: not a
    // file that only looks like one, nor a temporary file of the earlier
    // naming ("<name>." and six letters), which no one can tell from a file
    // of the user's.
    static void RemoveLeftovers(const std::string& path);

    ~TextOutputStream();  // closes (and keeps) what was written
    TextOutputStream(const TextOutputStream&) = delete;
    TextOutputStream& operator=(const TextOutputStream&) = delete;

    // Writes text (UTF-8, or any bytes) as it stands.
    void Write(const std::string& text);
    // Finishes the file: the written text replaces the target. After a
    // failed write the target is left as it was, and so is a database that
    // lies at the target's name by now (Failure::Database). Idempotent.
    void Close();
    // Ends the stream without touching the target: what was written is
    // dropped, and the temporary file with it.
    void Cancel();
    // True once a write or the close failed.
    bool WriteError() const;
    // The first failure's cause, and the system's own words for it.
    Failure WhatFailed() const;
    std::string FailureDescription() const;

    struct Impl;

private:
    explicit TextOutputStream(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> mImpl;
};

}  // namespace platform
