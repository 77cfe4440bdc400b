#pragma once
// A text file being written. The text goes to a temporary file beside the
// target, which replaces the target only when Close succeeds, so a failed
// write never leaves an earlier file of that name half-written. In a folder
// that refuses new files an existing file the user may read and write is
// written in place instead, at Close, in an order that puts its earlier
// content back when the write fails. Failures are kept, not thrown:
// WriteError tells whether anything went wrong, WhatFailed why.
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
        Other,         // anything else: FailureDescription says what
    };

    // Starts writing the file at path; nil when it cannot be created (the
    // folder refuses a new file and there is no file to replace that may be
    // read and written, or the path's folder is not a folder). First it
    // removes what earlier writes of that very file, killed before their
    // rename, left beside it: regular files of this user, with no other
    // link, under the temporary file's name (the file's name, ".", and six
    // letters); nothing else.
    static std::shared_ptr<TextOutputStream> Create(const std::string& path);

    ~TextOutputStream();  // closes (and keeps) what was written
    TextOutputStream(const TextOutputStream&) = delete;
    TextOutputStream& operator=(const TextOutputStream&) = delete;

    // Writes text (UTF-8) as it stands.
    void Write(const std::string& text);
    // Finishes the file: the written text replaces the target. After a
    // failed write the target is left as it was. Idempotent.
    void Close();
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
