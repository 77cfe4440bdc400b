#pragma once
// What makes a save fail as a user meets it, started and ended by a test:
// another program holding the document locked (a second SQLite connection
// inside an exclusive transaction), or a disk that takes no more bytes
// (files may not grow past a small size, as on a full disk); and the two
// that let every change of the save go through and fail only its commit:
// another program reading the document past the wait, and a disk that
// fills as the commit writes the document. Each fault lasts as long as the
// object that started it.
#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/testing/FileFaults.h"
#include "support/FileLimits.h"

class SaveFault {
public:
    virtual ~SaveFault() = default;
};

class DocumentLock : public SaveFault {
public:
    // Holds the document file locked. Statements wait only briefly for the
    // lock, so that a test does not wait out the program's busy timeout.
    // With "BEGIN IMMEDIATE" the other program only writes: reads still go
    // through, writes wait for it.
    explicit DocumentLock(const std::shared_ptr<platform::FolderItem>& file,
                          const std::string& begin = "BEGIN EXCLUSIVE") {
        platform::SQLDatabase::SetDefaultBusyTimeout(50);
        mHolder.SetDatabaseFile(file);
        mLocked = mHolder.Connect();
        if (mLocked) mHolder.SQLExecute(begin);
        mLocked = mLocked && !mHolder.Error();
    }
    ~DocumentLock() override { mHolder.Close(); }
    bool Locked() const { return mLocked; }

private:
    platform::SQLDatabase mHolder;
    bool mLocked = false;
};

// Another program that only reads the document: its transaction has read
// and not ended, so it holds a shared lock. Changes go ahead; their commit
// waits for the reader, briefly, and fails busy.
class DocumentReader : public SaveFault {
public:
    explicit DocumentReader(const std::shared_ptr<platform::FolderItem>& file) {
        platform::SQLDatabase::SetDefaultBusyTimeout(50);
        mReader.SetDatabaseFile(file);
        if (!mReader.Connect()) return;
        mReader.SQLExecute("BEGIN");
        if (!mReader.Error()) mReading = mReader.SQLSelect("SELECT count(*) FROM settings");
    }
    ~DocumentReader() override {
        mReading.reset();
        mReader.Close();
    }
    bool Reading() const { return mReading != nullptr; }

private:
    platform::SQLDatabase mReader;
    std::shared_ptr<platform::RecordSet> mReading;
};

class FullDisk : public SaveFault {
    FileSizeLimit mLimit{1024};  // smaller than any document: no write goes through
};

// The disk fills when the commit writes the changed pages into the document
// itself: the journal before them was written whole, so every change of
// the save went through and only the commit fails.
class FullDiskAtCommit : public SaveFault {
public:
    explicit FullDiskAtCommit(const std::shared_ptr<platform::FolderItem>& file) {
        platform::FileFaults::Install([path = file->Resolved()->ShellPath()](const std::string& operation,
                                                                           const std::string& at) {
            return operation == "write" && at == path ? ENOSPC : 0;
        });
    }
    ~FullDiskAtCommit() override { platform::FileFaults::Install(nullptr); }
};

struct SaveFaultCase {
    const char* name;
    std::function<std::unique_ptr<SaveFault>(const std::shared_ptr<platform::FolderItem>& documentFile)> start;
    // What the failed-save alert says, naming the document file.
    std::function<std::string(const std::shared_ptr<platform::FolderItem>& documentFile)> reason;
};

inline std::vector<SaveFaultCase> SaveFaultCases() {
    return {
        {"document locked by another program",
         [](const std::shared_ptr<platform::FolderItem>& file) { return std::make_unique<DocumentLock>(file); },
         [](const std::shared_ptr<platform::FolderItem>& file) {
             return "The change could not be saved. Another program is using the document \u201C" +
                    file->ShellPath() + "\u201D; try again when it has finished.";
         }},
        // A write refused past the size limit fails as a file grown too
        // large (a device that is really full says "full").
        {"disk full", [](const std::shared_ptr<platform::FolderItem>&) { return std::make_unique<FullDisk>(); },
         [](const std::shared_ptr<platform::FolderItem>& file) {
             return "The change could not be saved. The document \u201C" + file->ShellPath() +
                    "\u201D could not be written: the file is too large.";
         }},
        {"commit held up by a program reading the document",
         [](const std::shared_ptr<platform::FolderItem>& file) { return std::make_unique<DocumentReader>(file); },
         [](const std::shared_ptr<platform::FolderItem>& file) {
             return "The change could not be saved. Another program is using the document \u201C" +
                    file->ShellPath() + "\u201D; try again when it has finished.";
         }},
        {"disk full at the commit",
         [](const std::shared_ptr<platform::FolderItem>& file) { return std::make_unique<FullDiskAtCommit>(file); },
         [](const std::shared_ptr<platform::FolderItem>& file) {
             return "The change could not be saved. The document \u201C" + file->ShellPath() +
                    "\u201D could not be written: the disk is full.";
         }},
    };
}
