// TarvoDocument: the check of the format version at launch, the version-1
// upgrade with its backup swap into the Trash, the rebuild of `string`
// columns as `text`, and the clean-up of what a cut upgrade or creation
// left. The rest of the class is in TarvoDocument.cpp.
#include "docstore/TarvoDocument.h"

#include <cerrno>

#include "docstore/DocumentFiles.h"
#include "docstore/RecordFields.h"
#include "docstore/TextColumns.h"
#include "platform/Date.h"
#include "platform/FileHooks.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/ScratchFile.h"
#include "platform/SpecialFolder.h"
#include "platform/Text.h"

using docstore_detail::idText;
using docstore_detail::kNewSuffix;
using docstore_detail::newDocumentPrefix;
using docstore_detail::removeWithJournals;
using docstore_detail::stepFails;
using platform::FolderItem;
using platform::SQLDatabase;

namespace {

TarvoDocument::UpgradeQuestion gUpgradeQuestion;

// The file the upgrade places beside the document before it takes the
// document's name.
std::shared_ptr<FolderItem> besideDocument(const std::shared_ptr<FolderItem>& document, const char* suffix) {
    return document->Parent()->Child("." + document->Name() + suffix);
}
const char* const kUpgradingSuffix = ".upgrading";

// The compacted copy of the updated temporary copy, beside it in the
// temporary folder (compactBackup).
std::shared_ptr<FolderItem> compactCopyOf(const std::shared_ptr<FolderItem>& copy) {
    return copy ? copy->Parent()->Child(copy->Name() + ".compact") : nullptr;
}

// FNV-1a, 64 bits: the same on every run and every build, as the name of a
// copy left by a cut run must be found again by the next launch.
std::string pathHash(const std::string& path) {
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : path) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    static const char kDigits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4) text[i] = kDigits[hash & 15];
    return text;
}

// The old document's copy in the Trash while the upgrade is under way:
// written complete under this hidden name, named from the document's real
// path so that a later launch finds it, and given its Trash name only once
// the upgraded document is in place. Nil when there is no Trash folder.
std::shared_ptr<FolderItem> trashingCopyOf(const std::shared_ptr<FolderItem>& document) {
    const auto trash = FolderItem::FromShellPath(platform::SpecialFolder::TrashPath());
    if (!trash) return nullptr;
    return trash->Child("." + document->Name() + "." + pathHash(document->ShellPath()) + ".trashing");
}

// Removes that copy with its record in the Trash (which a run cut short
// may have written before the copy itself). False when the copy stays.
bool removeTrashing(const std::shared_ptr<FolderItem>& trashing) {
    if (trashing->Exists() && !trashing->Delete()) return false;
    const auto info = trashing->Parent()->Parent()->Child("info");
    const auto record = info ? info->Child(trashing->Name() + ".trashinfo") : nullptr;
    if (record && record->Exists()) record->Delete();
    return true;
}

// Gives the old document's copy its name in the Trash: the document's name
// and the seconds of this moment. A file of that name there (from a run cut
// short a moment ago, or another document of the same name) keeps its
// place: this one takes the next free name, "-2", "-3" and so on after the
// seconds. The error of the move that failed, 0 when it is done.
int finishTrashing(const std::shared_ptr<FolderItem>& trashing, const std::shared_ptr<FolderItem>& document) {
    const auto trash = trashing->Parent();
    const std::string stamped = document->Name() + platform::Format(double(platform::Date().TotalSeconds()), "#");
    for (int n = 1; n <= 1000; ++n) {
        auto candidate = trash->Child(n == 1 ? stamped : stamped + "-" + std::to_string(n));
        if (!candidate) break;
        if (candidate->Exists()) continue;
        if (trashing->MoveFileTo(candidate)) return 0;
        if (trashing->LastErrorCode() != EEXIST) return trashing->LastErrorCode();
    }
    return EEXIST;
}

// Why the Trash has no folder for the old document: asked again of the
// folder that keeps the files and of the one that keeps their records, the
// first that cannot be made is named with its cause ("\u201C.../Trash/info\u201D:
// it is a file, not a folder").
std::string trashFolderTrouble() {
    const auto files = FolderItem::FromShellPath(platform::SpecialFolder::TrashPath());
    if (!files) return "as there is no home folder to hold it";
    for (const auto& folder : {files, files->Parent()->Child("info")}) {
        const std::string named = "\u201C" + folder->ShellPath() + "\u201D: ";
        if (const auto kind = platform::FileIdentity::Of(folder->ShellPath()); kind.Exists() && !folder->Directory())
            return named + "it is " + kind.KindName() + ", not a folder";
        if (!folder->CreateAsFolder())
            return named + platform::DescribeFileError(folder->LastErrorCode() ? folder->LastErrorCode() : ENOTDIR);
    }
    // Made now, after all: the Trash could not be made a moment ago.
    return "\u201C" + files->ShellPath() + "\u201D: it could not be made";
}

// True for a name the old document's copy takes in the Trash: the
// document's name, the seconds, and "-2", "-3"... after them.
bool isTrashNameOf(const std::string& name, const std::shared_ptr<FolderItem>& document) {
    const std::string prefix = document->Name();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix)) return false;
    const auto digits = [](const std::string& part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string::npos;
    };
    const std::string stamp = name.substr(prefix.size());
    const size_t dash = stamp.find('-');
    return dash == std::string::npos ? digits(stamp) : digits(stamp.substr(0, dash)) && digits(stamp.substr(dash + 1));
}

}  // namespace

void TarvoDocument::SetUpgradeQuestion(UpgradeQuestion question) { gUpgradeQuestion = std::move(question); }

std::shared_ptr<FolderItem> TarvoDocument::TemporaryCopyOf(const std::shared_ptr<FolderItem>& document) {
    if (!document) return nullptr;
    auto temporary = platform::SpecialFolder::Temporary();
    if (!temporary) return nullptr;
    // A symbolic link is followed: every name of one document leads to
    // one copy.
    const auto real = document->Resolved();
    return temporary->Child(real->Name() + "." + pathHash(real->ShellPath()));
}

int32_t TarvoDocument::checkedVersion(std::string& versionCause) {
    std::unique_ptr<SQLDatabase> db;
    if (!openDB(db)) return 0;
    auto rs = db->SQLSelect("SELECT value FROM settings WHERE key = ? LIMIT 1", {std::string("version")});
    if (db->Error() && !db->ErrorIsInStatement() && !db->ErrorIsDamage()) {
        // The file stood in the way (another program's lock, a read
        // error), not the document's version.
        mBusy = db->ErrorIsBusy();
        mOpenFailed = true;
        mOpenCause = db->ErrorCause();
        return 0;
    }
    if (db->Error() || !rs) {
        versionCause = "holds no settings, where the version of its format is kept";
        return -1;
    }
    if (rs->AtEOF()) {
        versionCause = "holds no version of its format (its settings have no \u201Cversion\u201D)";
        return -1;
    }
    const std::string stored = rs->Field("value")->StringValue();
    const int32_t version = platform::ToInt32(platform::Val(stored));
    if (version > 2)
        versionCause = "is at version " + std::to_string(version) +
                       " of the format, a later one than this version of Tarvo can read";
    else if (version < 1)
        versionCause = "is marked as version \u201C" + stored + "\u201D, which is no version of the format";
    return version;
}

bool TarvoDocument::checkOrUpdateVersion() {
    mProblem = {};
    mAccepted = false;
    std::string versionCause;
    const int32_t current = checkedVersion(versionCause);
    if (mDamaged) return false;
    if (mOpenFailed) {
        // A lock is told as busy (IsBusy); anything else by its cause.
        if (!mBusy) mProblem = {Problem::Kind::Open, mOpenCause};
        return false;
    }
    // No version, or a later format: the document is left untouched.
    if (current != 1 && current != 2) {
        mProblem = {Problem::Kind::Version, versionCause + readWithLog()};
        return false;
    }
    cleanUpAfterCutRun(current);
    if (current == 2) {
        convertStringColumnsToText();
        mAccepted = !mDamaged;
        return mAccepted;
    }
    // The user decides; without a question to ask, nothing is updated.
    if (!gUpgradeQuestion || !gUpgradeQuestion()) {
        mProblem = {Problem::Kind::Declined, std::string()};
        return false;
    }
    // The upgrade puts a new file in the document's place: the document is
    // that file from then on.
    mIdentity = {};
    const bool upgraded = upgradeVersion1();
    mIdentity = upgraded ? platform::FileIdentity::Held(mDocumentFile->ShellPath()) : platform::FileIdentity();
    mAccepted = upgraded;
    return upgraded;
}

std::string TarvoDocument::readWithLog() const {
    if (!mDocumentFile) return std::string();
    // A log of a header alone (32 bytes) holds no page.
    const auto log = FolderItem::FromShellPath(mDocumentFile->Resolved()->ShellPath() + "-wal");
    if (!platform::FileIdentity::Of(log->ShellPath()).IsRegularFile() || log->Length() <= 32) return std::string();
    return ", as SQLite reads it together with the log file beside it, \u201C" + log->ShellPath() +
           "\u201D, which may be another database's. Neither file is changed";
}

void TarvoDocument::noteUpgradeFailure(const std::string& cause) { mProblem = {Problem::Kind::Upgrade, cause}; }

namespace {

// Why a document that says it is at version 1 refuses the upgrade's
// statements: its tables are not those of version 1. Read on the
// connection that ran them.
// (The table first: the column the first statement added is still there.)
std::string version1Mismatch(SQLDatabase& db) {
    auto rs = db.SQLSelect("SELECT name FROM sqlite_master WHERE lower(name) = 'vehicle' LIMIT 1");
    if (rs && !rs->AtEOF())
        return "is marked as version 1, yet it already holds a table named \u201C" + rs->IdxField(1)->StringValue() +
               "\u201D, which the update makes";
    rs = db.SQLSelect("SELECT count(*) FROM pragma_table_info('trip') WHERE lower(name) = 'vehicle_id'");
    if (rs && !rs->AtEOF() && rs->IdxField(1)->IntegerValue() > 0)
        return "is marked as version 1, yet its trips already have a vehicle (a column \u201Cvehicle_id\u201D)";
    return "is marked as version 1, yet its tables are not those of version 1";
}

}  // namespace

bool TarvoDocument::upgradeVersion1() {
    // The document as the application names it: when that is a symbolic
    // link, the upgrade replaces the file it leads to and the link stays.
    const auto documentFile = mFile;
    // The moment between the user's answer and the document's lock (where
    // another program may take the document).
    if (stepFails(platform::FileHooks::kUpgradeConfirmed, mFile)) return false;
    // SQLite's exclusive lock on the document, held from before the copy
    // until after the swap: no other program reads or writes it meanwhile,
    // nothing of another program's is lost (a transaction under way keeps
    // the lock, and the upgrade waits for it, then tells the document busy),
    // and a log of another program's is written into the file first.
    SQLDatabase hold;
    hold.SetDatabaseFile(mFile->Resolved());
    hold.SetDamageHandler([this] { noteDamage(); });
    if (!hold.Connect() || !hold.HoldExclusively()) {
        mBusy = hold.ErrorIsBusy();
        if (!mBusy && !mDamaged) noteUpgradeFailure(hold.ErrorCause());
        return false;
    }
    auto info = prepareBackupSwap(hold);
    if (!info) return false;
    {
        std::unique_ptr<SQLDatabase> db;
        if (!openDB(db)) {
            if (!mDamaged) noteUpgradeFailure(mOpenCause);
            abortBackupSwap(info);
            return false;
        }
        db->SQLExecute("ALTER TABLE trip ADD COLUMN vehicle_id integer");
        if (!db->Error())
            db->SQLExecute(
                "CREATE TABLE vehicle ( id integer primary key autoincrement, name text, auto_make text, "
                "auto_model text )");
        if (!db->Error()) db->SQLExecute("INSERT INTO vehicle ( name ) VALUES( 'Default' )");
        if (!db->Error())
            db->SQLExecute("UPDATE trip SET vehicle_id = " + idText(platform::WrapNarrow32(db->LastRowID())));
        // A statement SQLite refuses for what it says (a `vehicle_id` column
        // already there) means the document is not the version-1 document
        // it claims to be: a version problem, told as one. The file's own
        // troubles (a full disk, damage) are told by their cause.
        if (db->Error() && db->ErrorIsInStatement()) mProblem = {Problem::Kind::Version, version1Mismatch(*db)};
        // The version-1 tables declare `string` columns: the copy gets text
        // columns in the same transaction, and its version, before it
        // replaces the document; one commit makes the copy current.
        if (!db->Error() && !TextColumns::RebuildStringColumnsAsText(*db) && !db->Error())
            noteUpgradeFailure("its tables could not be rebuilt");
        if (!db->Error() && mProblem.kind == Problem::Kind::None)
            db->SQLExecute("UPDATE settings SET value = '2' WHERE rowid = ( SELECT rowid FROM settings WHERE key = "
                           "'version' LIMIT 1 )");
        if (!db->Error() && mProblem.kind == Problem::Kind::None) db->Commit();
        if (db->Error() || mProblem.kind != Problem::Kind::None) {
            if (db->Error() && mProblem.kind == Problem::Kind::None && !db->ErrorIsDamage())
                noteUpgradeFailure(db->ErrorCause());
            db.reset();
            abortBackupSwap(info);
            return false;
        }
    }
    // The copy's version read back after its commit: a copy that cannot be
    // read now (a disk that reports an error) ends the upgrade, told by its
    // cause as every other failure of the upgrade is.
    std::string copyVersionCause;
    if (checkedVersion(copyVersionCause) != 2) {
        if (!mDamaged)
            noteUpgradeFailure(mOpenCause.empty() ? "its updated copy does not read as the new version" : mOpenCause);
        abortBackupSwap(info);
        return false;
    }
    if (stepFails(platform::FileHooks::kUpgradeUpgraded, mFile) || !compactBackup(info) ||
        !completeBackupSwap(info, hold)) {
        abortBackupSwap(info);
        return false;
    }
    mFile = documentFile;
    return true;
}

void TarvoDocument::convertStringColumnsToText() {
    std::unique_ptr<SQLDatabase> db;
    if (!openDB(db)) {
        if (!mDamaged && !mOpenCause.empty()) mProblem = {Problem::Kind::TextColumns, mOpenCause};
        return;
    }
    const bool needed = TextColumns::HasStringColumns(*db);
    bool done = !needed && !db->Error();
    // One transaction: a failure (a read-only file, another program's lock,
    // a full disk) rolls it all back when the connection is dropped, the
    // document opens as it was, and the next launch tries again.
    if (needed && !stepFails(platform::FileHooks::kRebuild, mFile) && TextColumns::RebuildStringColumnsAsText(*db)) {
        db->Commit();
        done = !db->Error();
    }
    if (done || mDamaged) return;
    mProblem = {Problem::Kind::TextColumns, db->Error() ? db->ErrorCause() : "its tables could not be rebuilt"};
}

void TarvoDocument::cleanUpAfterCutRun(int32_t current) {
    // Where an upgrade or a creation that was cut short left them: beside
    // the file the document's name leads to, and in the temporary folder.
    if (!mDocumentFile) return;
    const auto document = mDocumentFile->Resolved();
    removeWithJournals(besideDocument(document, kUpgradingSuffix));
    platform::ScratchFile::RemoveUnheld(mDocumentFile->Parent(), newDocumentPrefix(mDocumentFile), kNewSuffix,
                                        [](const std::shared_ptr<FolderItem>& left) { removeWithJournals(left); });
    // The one fixed name earlier builds made a new document under.
    platform::ScratchFile::RemoveUnheldNamed(mDocumentFile->Parent(), "." + mDocumentFile->Name() + kNewSuffix,
                                             [](const std::shared_ptr<FolderItem>& left) { removeWithJournals(left); });
    // Only this document's copy: another document's upgrade may be using
    // its own copy at this moment.
    removeWithJournals(TemporaryCopyOf(mDocumentFile));
    removeWithJournals(compactCopyOf(TemporaryCopyOf(mDocumentFile)));
    // The old file's copy in the Trash under its working name. Once the
    // swap was done (the document is current) it is the only copy of the
    // old file and takes its Trash name; before the swap the upgrade was
    // cut short, and the next one makes the copy again.
    const auto trashing = trashingCopyOf(document);
    if (!trashing) return;
    // A record the copy was given with its Trash name by a run cut short
    // before the copy took that name.
    platform::RemoveTrashRecordsWithoutFile(
        [&](const std::string& name) { return isTrashNameOf(name, document); }, document->ShellPath());
    if (current == 2 && trashing->Exists())
        finishTrashing(trashing, document);
    else
        removeTrashing(trashing);
}

std::shared_ptr<TRVBackupInfo> TarvoDocument::prepareBackupSwap(SQLDatabase& hold) {
    auto info = std::make_shared<TRVBackupInfo>();
    // The copy goes to the user's private temporary folder, never to a
    // fixed name in a shared one.
    auto temporary = platform::SpecialFolder::Temporary();
    if (!temporary) {
        noteUpgradeFailure("there is no private temporary folder to work in");
        return nullptr;
    }
    if (!mFile) return nullptr;
    auto copyPlace = TemporaryCopyOf(mFile);
    if (!copyPlace) return nullptr;
    info->backupPath = copyPlace->ShellPath();
    // A symbolic link is followed: the file it leads to is upgraded.
    info->documentPath = mFile->Resolved()->ShellPath();
    if (info->backupPath.empty() || info->documentPath.empty()) return nullptr;

    auto backup = info->getBackupReference();
    if (!backup) return nullptr;
    // A copy left by an earlier attempt goes first, with its journal (which
    // would otherwise be rolled into the new copy); when either stays, the
    // upgrade stops here rather than work on something else.
    std::string stayed = backup->ShellPath();
    if (const int error = removeWithJournals(backup, &stayed); error || backup->Exists()) {
        noteUpgradeFailure("a copy left by an earlier attempt, \u201C" + stayed +
                           "\u201D, cannot be removed: " + platform::DescribeFileError(error ? error : EEXIST));
        return nullptr;
    }

    // The copy is SQLite's own, made through the document's connection
    // that holds the lock: what another program committed (in its log as
    // well) is in it, and nothing it had not committed.
    if (!hold.BackupTo(backup)) {
        noteUpgradeFailure("it could not be copied to the temporary folder \u201C" + temporary->ShellPath() +
                           "\u201D: " + hold.ErrorCause());
        removeWithJournals(info->getBackupReference());
        return nullptr;
    }
    auto made = info->getBackupReference();
    if (!made->Exists() || made->Directory() || stepFails(platform::FileHooks::kUpgradeCopied, made)) {
        removeWithJournals(made);
        return nullptr;
    }
    mFile = made;
    return info;
}

// The update rebuilds every table of the copy (a column added to each trip,
// then the `string` columns rebuilt as `text`), which leaves the old
// tables' pages free: half the file for a large document. SQLite writes the
// copy again compact into a fresh file (VACUUM INTO: the same schema, rows
// and ids), which then stands for the copy; the updated copy goes. Both lie
// in the private temporary folder, where a run cut short leaves them to the
// next launch's clean-up; the document is not touched here.
bool TarvoDocument::compactBackup(const std::shared_ptr<TRVBackupInfo>& info) {
    const auto copy = info->getBackupReference();
    const auto compact = compactCopyOf(copy);
    if (!copy || !compact) return false;
    const auto failure = [&](const std::string& cause) {
        if (!mDamaged)
            noteUpgradeFailure("it could not be copied to the temporary folder \u201C" +
                               copy->Parent()->ShellPath() + "\u201D: " + cause);
        removeWithJournals(compact);
        return false;
    };
    // Left by an attempt cut short, and the launch's clean-up could not
    // remove it: told as the copy before it is.
    std::string stayed = compact->ShellPath();
    if (const int error = removeWithJournals(compact, &stayed); error || compact->Exists()) {
        noteUpgradeFailure("a copy left by an earlier attempt, \u201C" + stayed + "\u201D, cannot be removed: " +
                           platform::DescribeFileError(error ? error : EEXIST));
        return false;
    }
    {
        SQLDatabase source;
        source.SetDatabaseFile(copy);
        source.SetDamageHandler([this] { noteDamage(); });
        if (!source.Connect() || !source.CompactInto(compact)) return failure(source.ErrorCause());
    }
    removeWithJournals(copy);
    info->backupPath = compact->ShellPath();
    mFile = compact;
    return true;
}

// The swap keeps the document's path holding either the old document or the
// upgraded one at every instant, so that a process ended at any step leaves
// a document there: the upgraded copy is first placed beside the document
// under a temporary name (on the same file system), the old file is copied
// whole into the Trash under a working name, one rename then puts the
// upgraded file in its place, and the Trash copy takes its name last. A
// launch after a cut run finds the Trash copy by its working name: it goes
// when the document is still the old one (the next upgrade makes it again),
// and takes its name when the swap was done, so the Trash holds one whole
// copy of the old file or none. Whatever fails before the rename, what the
// swap made goes again and the document stays. All of it runs while the
// caller holds the document's lock (`hold`), through which the old file is
// copied: a descriptor of its own, once closed, would end the lock.
bool TarvoDocument::completeBackupSwap(const std::shared_ptr<TRVBackupInfo>& info, SQLDatabase& hold) {
    auto document = info->getDocumentReference();
    auto backup = info->getBackupReference();
    if (!document || !backup) return false;
    auto beside = besideDocument(document, kUpgradingSuffix);
    if (!beside) return false;
    auto trash = platform::SpecialFolder::Trash();
    if (!trash) {
        noteUpgradeFailure("the old version cannot be put into the Trash, " + trashFolderTrouble());
        return false;
    }
    auto trashing = trashingCopyOf(document);
    if (!trashing) return false;
    auto undo = [&] {
        removeWithJournals(beside);
        removeTrashing(trashing);
        return false;
    };
    const auto trashFailure = [&](const std::string& cause) {
        noteUpgradeFailure("the old version cannot be put into the Trash, \u201C" + trash->ShellPath() + "\u201D: " +
                           cause);
        return undo();
    };

    removeWithJournals(beside);  // left by an attempt that was cut short
    if (!backup->CopyFileTo(beside)) {
        noteUpgradeFailure("the updated document cannot be written into its folder \u201C" +
                           document->Parent()->ShellPath() + "\u201D: " +
                           platform::DescribeFileError(backup->LastErrorCode()));
        return undo();
    }
    if (stepFails(platform::FileHooks::kUpgradePlaced, beside)) return undo();

    if (!removeTrashing(trashing)) return trashFailure(platform::DescribeFileError(trashing->LastErrorCode()));
    if (!hold.CopyFileTo(trashing)) return trashFailure(hold.ErrorCause());
    if (stepFails(platform::FileHooks::kUpgradeTrashed, trashing)) return undo();
    if (!beside->RenameOver(document)) {
        noteUpgradeFailure("the updated document cannot take its place: " +
                           platform::DescribeFileError(beside->LastErrorCode()));
        return undo();
    }
    // The path leads to the updated document from here on: it is held as
    // the old one was until the upgrade ends, so that another program meets
    // a busy document, not one whose upgrade is still being finished. (Not
    // before the rename, which opens and closes the file to flush it.)
    SQLDatabase holdUpdated;
    holdUpdated.SetDatabaseFile(document);
    if (holdUpdated.Connect()) holdUpdated.HoldExclusively();
    stepFails(platform::FileHooks::kUpgradeReplaced, document);
    mFile = info->getDocumentReference();
    // Should the name not be given now, the next launch gives it.
    finishTrashing(trashing, document);
    removeWithJournals(backup);
    return true;
}

void TarvoDocument::abortBackupSwap(const std::shared_ptr<TRVBackupInfo>& info) {
    removeWithJournals(info->getBackupReference());
    // The document again, not the place of the copy that is gone (a later
    // operation would make a new document there).
    mFile = mDocumentFile;
}
