#pragma once
// The one trip document: an SQLite file, "Tarvo Database.tarvo", in the
// folder the application names. Every operation opens its own connection
// and drops it when it returns; the only state kept is the file item.
//
// docstore does not know the application, and shows nothing to the user
// itself. The application installs small hooks at start-up:
// - SetDocumentsFolderProvider: the folder that holds the document. Asked
//   once, at the first operation. With no provider installed, or when it
//   gives nil, that operation raises NilObjectException.
// - SetUpgradeQuestion: whether the user lets a version-1 document be
//   updated to the current format (true) or not. Asked by
//   checkOrUpdateVersion before anything is changed; without a question
//   installed the document is not updated. What follows a refusal is the
//   application's to decide (CheckProblem gives Declined).
// - SetDamageReport: see below.
//
// Failures follow one rule: list reads give an empty list, also when a row
// part way through fails (the sheet's lists of locations, labels and
// purposes: what was gathered before the failure), TotalTarvo gives 0,
// lookups give nil, GetOption its default ("" when the file cannot be
// opened), SetOption does nothing,
// deletes give false, and updates raise DatabaseException (with SQLite's
// message when SQLite gave one, the document's path, and what befell the
// document in plain words).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "docstore/TRVBackupInfo.h"
#include "docstore/TRVLocation.h"
#include "docstore/TRVTrip.h"
#include "docstore/TRVVehicle.h"
#include "platform/FileIdentity.h"

namespace platform {
class DatabaseField;
class FolderItem;
class RecordSet;
class SQLDatabase;
}  // namespace platform

class TarvoDocument {
public:
    using FolderProvider = std::function<std::shared_ptr<platform::FolderItem>()>;
    using UpgradeQuestion = std::function<bool()>;
    using DamageReport = std::function<void(const std::string& documentPath)>;
    // The document file's name in its folder: the one name under which the
    // document is opened, made, and claimed for one running program.
    static constexpr const char* DocumentFileName() { return "Tarvo Database.tarvo"; }
    static void SetDocumentsFolderProvider(FolderProvider provider);
    static void SetUpgradeQuestion(UpgradeQuestion question);
    // Called once per document object, with the file's path, when SQLite
    // first reports the document damaged (or not a database). From then on
    // the document is opened for reading only: nothing is written into a
    // damaged file, and updates raise DatabaseException.
    static void SetDamageReport(DamageReport report);

    // Why the last opening of the document (or the last failed read,
    // setting write or delete) failed: another program held it locked past
    // the busy timeout, or SQLite found it damaged.
    bool IsBusy() const { return mBusy; }
    // Whether the last operation could not read the document (it could not
    // be opened, or the read of a list, a total or a lookup failed, at its
    // first row or part way through the rows), as opposed to finding
    // nothing: an empty list, a zero total or a nil lookup is then no answer.
    bool LastReadFailed() const { return mReadFailed; }
    // For a save that depends on a read that failed (LastReadFailed): raises
    // the DatabaseException the save itself would, with SQLite's word on the
    // failure when it gave one. `what` names the record ("location").
    [[noreturn]] void RaiseLastReadFailure(const char* what) const;
    bool IsDamaged() const { return mDamaged; }
    // The document file's path as the application names it ("" before the
    // first operation); also while the upgrade works on its temporary copy.
    std::string DocumentPath() const;
    // The document file as first opened in this run, held (nothing before).
    const platform::FileIdentity& DocumentIdentity() const { return mIdentity; }

    // What kept the last checkOrUpdateVersion from doing all of its work,
    // for the launch to tell the user: the document could not be opened or
    // created, the version-1 upgrade could not finish, or (with the check
    // passed, the document opening as it is) its text columns could not be
    // rebuilt; or its version is the trouble (Version: a version this
    // program cannot use, none at all, or a document marked version 1 whose
    // tables are not those of version 1). `cause` says why in plain words
    // ("the disk is full"; for Version what the document holds, to follow
    // its path). Kind None when nothing stood in the way, and also when the
    // document is damaged or busy (IsDamaged, IsBusy). Declined when the
    // user declined the upgrade: the document is left as it was.
    //
    // Moved and Replaced are told by OpenProblem, for any operation: once a
    // run has opened its document, that file (device and inode) is the
    // document, for the whole run: the file is held (FileIdentity::Held), so
    // that its inode number stays its own also when it is deleted, and no
    // file put at its path later can pass for it. When nothing is at its
    // path any more (Moved) or another file is (Replaced), every operation
    // fails without touching the path: no new document is made there, and no
    // id read from the one file is acted on in the other. Should the file
    // come back, the operations work again.
    struct Problem {
        enum class Kind { None, Open, Create, Upgrade, TextColumns, Version, Declined, Moved, Replaced };
        Kind kind = Kind::None;
        std::string cause;
    };
    const Problem& CheckProblem() const { return mProblem; }
    // Why the last operation could not use the document because it is not
    // the file opened first in this run (kind Moved or Replaced, cause in
    // plain words); kind None otherwise.
    const Problem& OpenProblem() const { return mOpenProblem; }
    // Why the last failed operation could not open, read or write the
    // document, in plain words ("the disk is full"); "" when it gave none.
    const std::string& FailureCause() const { return mOpenCause; }

    // The place of the format upgrade's temporary copy of `document` in the
    // private temporary folder: the document's name followed by a short hash
    // of its real path, so that the upgrades of two documents (two copies
    // of the program, each with its own document) never share a copy, and
    // one launch's clean-up never removes another document's copy. Nil when
    // there is no private temporary folder.
    static std::shared_ptr<platform::FolderItem> TemporaryCopyOf(const std::shared_ptr<platform::FolderItem>& document);

    TarvoDocument() = default;
    // Merges the log the operations kept beside an accepted document into
    // it (see mergeLog).
    virtual ~TarvoDocument();

    // Sum of the vehicle's trip distances, wrapping at 32 bits.
    virtual int32_t TotalTarvo(int32_t vehicleId);
    virtual void SetOption(const std::string& key, const std::string& value);
    // SetOption that tells whether the value was stored and committed.
    virtual bool StoreOption(const std::string& key, const std::string& value);
    virtual std::string GetOption(const std::string& key, const std::string& defaultValue);
    // The vehicle's trips by date.
    virtual std::vector<std::shared_ptr<TRVTrip>> trips(int32_t vehicleId);
    // The rows of trips, handed to `visit` one at a time in one trip object
    // that is reused for the next row (valid only during the call), so that
    // a caller that keeps few of them builds none of the others. When given,
    // `wanted` is asked first, with only the trip's id, date and readings
    // read; a trip it refuses is not read further nor visited. False when
    // the document cannot be read (nothing visited).
    bool eachTrip(int32_t vehicleId, const std::function<void(TRVTrip& trip)>& visit,
                  const std::function<bool(const TRVTrip& trip)>& wanted = nullptr);

    // One row of the trips as a long list reads it: the numbers and the
    // date's total seconds read before the visit, each text viewed where it
    // lies when asked for, and a whole trip made only on request. Valid
    // during its visit only.
    class TripRow {
    public:
        // Read when asked: a filter that turns a row away never needs it.
        int32_t id() const;
        bool dated = false;  // whether the row holds a date
        int64_t date = 0;    // its platform::Date::TotalSeconds, when dated
        int32_t odometerEnd = 0;
        int32_t odometerStart = 0;
        int32_t totalTarvo() const { return TRVTrip::distance(odometerEnd, odometerStart); }
        std::string_view label() const;
        std::string_view fromLocation() const;
        std::string_view toLocation() const;
        std::string_view purpose() const;
        // The whole row into a trip, as TRVTrip::initWithDabaseRecord reads
        // it (reusing the trip's storage).
        void readInto(TRVTrip& trip) const;

    private:
        friend class TarvoDocument;
        enum Column { Id, Date, From, Label, Memo, End, Start, Purpose, To, Vehicle, Columns };
        platform::DatabaseField* mFields[Columns] = {};
    };
    // The vehicle's trips by date, one row at a time. False when the
    // document cannot be read (rows visited before a failing row are no
    // answer either).
    bool eachTripRow(int32_t vehicleId, const std::function<void(const TripRow& row)>& visit);
    virtual std::shared_ptr<TRVLocation> FindLocationWithName(const std::string& name);
    // Saved location names, then trip destinations and starting places not
    // listed yet (compared ignoring case); no empty names.
    virtual std::vector<std::string> locations();
    virtual void UpdateLocation(const std::shared_ptr<TRVLocation>& location);
    // Inserts a new trip (giving it its id) or changes the stored one.
    virtual void UpdateTrip(const std::shared_ptr<TRVTrip>& trip);
    virtual std::vector<std::string> labels();
    virtual std::vector<std::string> purposes();
    // The format version: 2 current, 1 old, -1 no version row, 0 no file.
    virtual int32_t version();
    virtual std::shared_ptr<TRVTrip> tripWithID(int32_t tripId);
    virtual bool DeleteTripWithID(int32_t tripId);
    // True when the document is at version 2, upgrading a version-1
    // document after the user agrees (the upgrade question). Anything else
    // gives false untouched.
    // Files left by an upgrade or a creation that was cut short (the process
    // ended) are removed first; CheckProblem tells what stood in the way.
    virtual bool checkOrUpdateVersion();
    // The vehicles by name.
    virtual std::vector<std::shared_ptr<TRVVehicle>> vehicles();
    virtual void UpdateVehicle(const std::shared_ptr<TRVVehicle>& vehicle);
    // Deletes the vehicle and all its trips in one commit.
    virtual bool DeleteVehicleWithID(int32_t vehicleId);

protected:
    // Makes a new connection on the document file into `db` (nil on
    // failure). A missing file is created with the current schema.
    virtual bool openDB(std::unique_ptr<platform::SQLDatabase>& db);

private:
    // The copy is made through `hold`, the document's connection that holds
    // its lock for the whole upgrade.
    std::shared_ptr<TRVBackupInfo> prepareBackupSwap(platform::SQLDatabase& hold);
    // The updated copy compacted into a fresh copy beside it, which then
    // stands for it (`info`'s temporary copy).
    bool compactBackup(const std::shared_ptr<TRVBackupInfo>& info);
    bool completeBackupSwap(const std::shared_ptr<TRVBackupInfo>& info, platform::SQLDatabase& hold);
    void abortBackupSwap(const std::shared_ptr<TRVBackupInfo>& info);

    bool createDocument(platform::SQLDatabase& db);
    // Makes the missing document file: built complete under a name beside
    // it, then moved to the document's name, so that the path never holds a
    // half-made document. Raises NilObjectException when no file can be
    // made there.
    bool createDocumentFile(std::unique_ptr<platform::SQLDatabase>& db);
    // Connects to the existing document file; false with the cause noted.
    bool connectDocument(std::unique_ptr<platform::SQLDatabase>& db);
    // Whether the document's path still leads to the file first opened in
    // this run; false with the problem and its cause noted.
    bool stillTheDocument();
    // version(), noting a settings read that failed for the file's sake
    // (busy, unreadable) rather than for the version's; `versionCause` says
    // what the document holds where its version is none this program can
    // use (a version of the Version problem).
    int32_t checkedVersion(std::string& versionCause);
    bool upgradeVersion1();
    void noteUpgradeFailure(const std::string& cause);
    // Removes the temporary copy, the file placed beside the document and a
    // half-made new document, with their journals, left by a run that ended
    // in the middle of an upgrade or a creation; the old file's copy in the
    // Trash takes its name when the document is now `current` (2).
    void cleanUpAfterCutRun(int32_t current);
    // Gives a document whose tables still declare `string` columns (written
    // by the earlier program, or upgraded from version 1) `text` columns, in
    // one transaction. A document that cannot be written stays as it is.
    void convertStringColumnsToText();
    void noteDamage();
    // The operations apply a write-ahead log beside the document and leave
    // it there (SQLDatabase::SetKeepLog). When the document is let go, the
    // log is written into it and removed, as SQLite does at its last
    // connection's close, so that the document is one file again (a copy of
    // that one file is a whole backup): only when the last check accepted
    // the document, nothing found it damaged since, and its path still
    // leads to it. A document refused keeps its file and its log as they
    // were. (While another program has it open, SQLite merges nothing.)
    void mergeLog() noexcept;
    // What the log beside the document, when it holds anything, has to do
    // with a version this program cannot use: ", as SQLite reads it together
    // with the log file..."; "" when there is none.
    std::string readWithLog() const;
    // openDB for an update; raises DatabaseException for a damaged document.
    bool openForSaving(std::unique_ptr<platform::SQLDatabase>& db);
    // Raises DatabaseException for a save whose document could not be opened.
    [[noreturn]] void failToOpen(const char* what) const;
    std::vector<std::string> readTextColumn(const std::string& sql, const char* column);
    // Keeps SQLite's word on a failed statement (busy or not, message, code).
    void noteError(const platform::SQLDatabase& db);
    // A read whose statement failed: noteError, and the read counts as failed.
    void noteReadFailure(const platform::SQLDatabase& db);
    // A vehicle's trips in date order, every column; null (the failure
    // noted) when the statement fails.
    std::shared_ptr<platform::RecordSet> selectTrips(platform::SQLDatabase& db, int32_t vehicleId);

    std::shared_ptr<platform::FolderItem> mFile;
    // The document file as the application names it (mFile names the
    // temporary copy while the upgrade works on it).
    std::shared_ptr<platform::FolderItem> mDocumentFile;
    Problem mProblem;
    Problem mOpenProblem;
    // The document file as first opened in this run (nothing before), held
    // for the run.
    platform::FileIdentity mIdentity;
    // Why the last openDB gave false (words for the user), and whether it did.
    std::string mOpenCause;
    bool mOpenFailed = false;
    bool mBusy = false;
    bool mDamaged = false;
    bool mReadFailed = false;
    // The last checkOrUpdateVersion accepted the document.
    bool mAccepted = false;
    // SQLite's word on the last failed opening (or failed read), for the
    // exception of a save.
    std::string mOpenError;
    int mOpenErrorCode = 0;
};
