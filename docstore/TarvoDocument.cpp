// TarvoDocument: the connection to the document file and its creation, the
// settings, and the reads, updates and deletes of the records. The format
// check and the version-1 upgrade are in TarvoDocumentUpgrade.cpp.
#include "docstore/TarvoDocument.h"

#include <string>
#include <unordered_set>

#include "docstore/DocumentFiles.h"
#include "docstore/RecordFields.h"
#include "platform/DatabaseRecord.h"
#include "platform/Date.h"
#include "platform/Exceptions.h"
#include "platform/FileHooks.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/ScratchFile.h"
#include "platform/Text.h"

using docstore_detail::idText;
using docstore_detail::kNewSuffix;
using docstore_detail::newDocumentPrefix;
using docstore_detail::removeWithJournals;
using docstore_detail::stepFails;
using platform::DatabaseException;
using platform::DatabaseRecord;
using platform::FolderItem;
using platform::NilObjectException;
using platform::SQLDatabase;

namespace {

TarvoDocument::FolderProvider gFolderProvider;
TarvoDocument::DamageReport gDamageReport;

// Columns that hold text are declared `text`: a column declared `string`
// gets numeric affinity in SQLite, which would store a postal code "02134"
// as the number 2134.
const char* const kSchema[] = {
    "CREATE TABLE trip ( id integer primary key autoincrement, date date, from_loc text, to_loc text, "
    "odo_end integer, odo_start integer, label text, memo text, purpose text, vehicle_id integer )",
    "CREATE TABLE location ( id integer primary key autoincrement, name text, street text, street2 text, "
    "city text, state text, zip text )",
    "CREATE TABLE vehicle ( id integer primary key autoincrement, name text, auto_make text, auto_model text )",
    "INSERT INTO vehicle ( name ) VALUES( 'Default' )",
    "CREATE TABLE settings ( key text, value text )",
};

std::string selectList(const std::vector<std::string>& fields, const std::string& separator) {
    return platform::Join(fields, separator);
}

// A failed save of the document at `document`: SQLite's own message and
// code when it gave one, else the store's words; what befell the document
// in plain words for the user.
[[noreturn]] void fail(const std::string& document, const std::string& what, const SQLDatabase* db = nullptr) {
    if (db && db->Error() && !db->ErrorMessage().empty())
        throw DatabaseException(db->ErrorMessage(), db->ErrorCode(), document,
                                db->ErrorIsDamage() ? "is damaged" : "could not be written: " + db->ErrorCause());
    throw DatabaseException(what, 0, document, "could not be written");
}

}  // namespace

void TarvoDocument::SetDocumentsFolderProvider(FolderProvider provider) { gFolderProvider = std::move(provider); }
void TarvoDocument::SetDamageReport(DamageReport report) { gDamageReport = std::move(report); }

std::string TarvoDocument::DocumentPath() const {
    if (mDocumentFile) return mDocumentFile->ShellPath();
    return mFile ? mFile->ShellPath() : std::string();
}

void TarvoDocument::noteError(const SQLDatabase& db) {
    mBusy = db.ErrorIsBusy();
    mOpenError = db.ErrorMessage();
    mOpenErrorCode = db.ErrorCode();
    mOpenCause = db.ErrorCause();
}

void TarvoDocument::noteReadFailure(const SQLDatabase& db) {
    noteError(db);
    mReadFailed = true;
}

void TarvoDocument::RaiseLastReadFailure(const char* what) const { failToOpen(what); }

TarvoDocument::~TarvoDocument() { mergeLog(); }

void TarvoDocument::mergeLog() noexcept {
    if (!mAccepted || mDamaged || !mDocumentFile || !mIdentity.Exists()) return;
    try {
        if (!platform::FileIdentity::Of(mDocumentFile->Resolved()->ShellPath() + "-wal").IsRegularFile()) return;
        if (!platform::FileIdentity::Of(mDocumentFile->ShellPath()).SameFileAs(mIdentity)) return;
        // The connection's close merges the log: it keeps no log itself.
        {
            SQLDatabase merging;
            merging.SetDatabaseFile(mDocumentFile);
            merging.Connect();
        }
        // SQLite removes the log and its index at the close without syncing
        // their folder (synchronous = EXTRA syncs it for a journal only):
        // the merge ends once the folder is on the disk too, so that the
        // document is one file again also after a power cut.
        mDocumentFile->Resolved()->Parent()->SyncFolder();
    } catch (...) {
        // Nothing is merged; the log stays beside the document as SQLite
        // leaves it, and the next run applies it.
    }
}

void TarvoDocument::noteDamage() {
    if (mDamaged) return;
    mDamaged = true;
    if (gDamageReport) gDamageReport(DocumentPath());
}

// ---- connection ---------------------------------------------------------------

bool TarvoDocument::openDB(std::unique_ptr<SQLDatabase>& db) {
    db.reset();
    // Cleared again once a connection stands.
    mReadFailed = true;
    if (!mFile) {
        if (!gFolderProvider) throw NilObjectException("The application gives no documents folder.");
        auto folder = gFolderProvider();
        if (!folder) throw NilObjectException("The application gives no documents folder.");
        mFile = folder->Child(DocumentFileName());
        mDocumentFile = mFile;
    }
    if (!mFile) return false;
    mOpenFailed = true;
    mOpenCause.clear();
    mOpenProblem = {};
    // The document's own path (not the upgrade's copy) must still lead to
    // the file opened first: checked before the file is created or
    // connected, and again once it is connected, in case it was swapped
    // in between.
    const bool isDocument = mDocumentFile && mFile->ShellPath() == mDocumentFile->ShellPath();
    if (isDocument && mIdentity.Exists() && !stillTheDocument()) return false;
    bool opened = mFile->Exists() ? connectDocument(db) : createDocumentFile(db);
    if (opened && isDocument) {
        if (!mIdentity.Exists())
            mIdentity = platform::FileIdentity::Held(mFile->ShellPath());
        else if (!stillTheDocument())
            opened = false;
    }
    if (!opened) db.reset();
    mOpenFailed = !opened;
    return opened;
}

bool TarvoDocument::stillTheDocument() {
    const auto now = platform::FileIdentity::Of(mFile->ShellPath());
    if (now.SameFileAs(mIdentity)) return true;
    mBusy = false;
    mReadFailed = true;
    mOpenError.clear();
    mOpenErrorCode = 0;
    // The advice keeps the user's work where it can: the program goes on
    // with the document once it is back (quitting and starting again would
    // make a new, empty document at the path, and end any sheet with its
    // typing). A document deleted, or replaced by a file renamed over it,
    // cannot come back: the user is told so, and that only a backup holds
    // it now.
    const std::string back = "\u201C" + mFile->ShellPath() + "\u201D";
    const std::string restore = ". Quit Tarvo and restore the document from a backup";
    if (mIdentity.IsDeleted()) {
        if (now.IsLinkLoop()) {
            mOpenCause = "it was deleted since Tarvo opened it, and its path has become a symbolic link that leads "
                         "round in a loop, never to a file" + restore;
            mOpenProblem = {Problem::Kind::Replaced, mOpenCause};
        } else if (!now.Exists()) {
            mOpenCause = "it was deleted since Tarvo opened it, and Tarvo makes no new document in its place" + restore;
            mOpenProblem = {Problem::Kind::Moved, mOpenCause};
        } else {
            mOpenCause = "it was deleted or replaced since Tarvo opened it: the file now at its path is another one, "
                         "which Tarvo does not use as its document and writes nothing into" + restore;
            mOpenProblem = {Problem::Kind::Replaced, mOpenCause};
        }
    } else if (now.IsLinkLoop()) {
        mOpenCause = "its path has become a symbolic link that leads round in a loop, never to a file, and Tarvo "
                     "does not use it as its document. Put the document back at " + back +
                     ", and Tarvo goes on with it";
        mOpenProblem = {Problem::Kind::Replaced, mOpenCause};
    } else if (!now.Exists()) {
        // A file not held may have been deleted as well.
        mOpenCause = std::string("it is no longer there: it was ") +
                     (mIdentity.IsHeld() ? "moved or renamed" : "moved, renamed or deleted") +
                     " since Tarvo opened it, and Tarvo makes no new document in its place. Put it back at " + back +
                     ", and Tarvo goes on with it";
        mOpenProblem = {Problem::Kind::Moved, mOpenCause};
    } else {
        mOpenCause = "another file has taken its place since Tarvo opened it, and Tarvo does not use that file "
                     "as its document. Move that file away and put the document back at " + back +
                     ", and Tarvo goes on with it";
        mOpenProblem = {Problem::Kind::Replaced, mOpenCause};
    }
    return false;
}

bool TarvoDocument::connectDocument(std::unique_ptr<SQLDatabase>& db) {
    mBusy = false;
    mOpenError.clear();
    mOpenErrorCode = 0;
    // What SQLite would not refuse, or would refuse in words of its own.
    // An empty file it would take for an empty database, and the program
    // would then call it a document of no version: nothing of the user's is
    // in it, nothing is written into it, and the user is told what it is.
    if (mFile->BrokenLink()) {
        mOpenCause = platform::FileIdentity::Of(mFile->ShellPath()).IsLinkLoop()
                         ? "it is a symbolic link to \u201C" + mFile->LinkTarget() +
                               "\u201D that leads round in a loop of links, never to a file"
                         : "it is a link to \u201C" + mFile->LinkTarget() + "\u201D, where there is no file";
        return false;
    }
    if (mFile->Directory()) {
        mOpenCause = "it is a folder, not a document";
        return false;
    }
    // A named pipe or a device (a link to /dev/zero) reads as empty, or as
    // endless zeros: neither can hold a document.
    if (const auto what = platform::FileIdentity::Of(mFile->ShellPath()); !what.IsRegularFile()) {
        mOpenCause = "it is " + what.KindName() + ", not a file that can hold a document";
        return false;
    }
    if (mFile->Length() == 0) {
        mOpenCause = "it is empty (0 bytes) and holds no trips. Restore it from a backup, or move it away to "
                     "start a new document";
        return false;
    }
    auto connection = std::make_unique<SQLDatabase>();
    connection->SetDatabaseFile(mFile);
    // Nothing is written into a document that SQLite has found damaged.
    connection->SetReadOnly(mDamaged);
    // A log beside the document is applied, never merged, by the
    // operations: a document that is refused (damaged, of a version this
    // program cannot use, or not updated) keeps its file and its log as
    // they are, also when that is found only later in the run. The log is
    // merged once, when the document is let go (mergeLog).
    connection->SetKeepLog(true);
    connection->SetDamageHandler([this] { noteDamage(); });
    if (!connection->Connect()) {
        mBusy = connection->ErrorIsBusy();
        mOpenError = connection->ErrorMessage();
        mOpenErrorCode = connection->ErrorCode();
        mOpenCause = connection->ErrorCause();
        return false;
    }
    db = std::move(connection);
    mReadFailed = false;
    return true;
}

bool TarvoDocument::createDocumentFile(std::unique_ptr<SQLDatabase>& db) {
    // SQLite would tell a file where the folder should be as a permission
    // denied, and a symbolic link that leads nowhere as no such file.
    if (const auto folder = mFile->Parent(); folder->Exists() && !folder->Directory()) {
        const std::string named = "its folder \u201C" + folder->ShellPath() + "\u201D";
        if (!folder->BrokenLink())
            mOpenCause = named + " is " + platform::FileIdentity::Of(folder->ShellPath()).KindName() + ", not a folder";
        else if (platform::FileIdentity::Of(folder->ShellPath()).IsLinkLoop())
            mOpenCause = named + " is a symbolic link to \u201C" + folder->LinkTarget() +
                         "\u201D that leads round in a loop of links, never to a folder";
        else
            mOpenCause = named + " is a symbolic link to \u201C" + folder->LinkTarget() +
                         "\u201D, where there is no folder";
        mProblem = {Problem::Kind::Create, mOpenCause};
        throw NilObjectException("The document file could not be created: " + mOpenCause + ".");
    }
    // A journal or log at the document's names was left by an earlier
    // document there (one moved away to start anew while a crash's journal
    // stayed): SQLite would take it for the new document's own and play it
    // into it at the first read. Nothing is made while one lies there.
    for (const std::string what : {"journal", "log"}) {
        const auto left = mFile->Parent()->Child(mFile->Name() + (what == "log" ? "-wal" : "-journal"));
        if (!left || !left->Exists()) continue;
        const std::string named = "\u201C" + left->ShellPath() + "\u201D";
        const auto kind = platform::FileIdentity::Of(left->ShellPath());
        if (kind.IsRegularFile())
            mOpenCause = "a " + what + " file that belongs to an earlier document lies where the new document's " +
                         "would be, " + named + ", and SQLite would read it into the new document. Nothing is made; " +
                         "move that file out of the folder to start a new document";
        else
            mOpenCause = named + ", where SQLite keeps the document's " + what + " file, is " +
                         (kind.Exists() ? kind.KindName() : std::string("a symbolic link")) + ", not a " + what +
                         " file. Nothing is made; move or rename it to start a new document";
        mProblem = {Problem::Kind::Create, mOpenCause};
        throw NilObjectException("The document file could not be created: " + mOpenCause + ".");
    }
    int error = 0;
    const auto scratch = platform::ScratchFile::Make(mFile->Parent(), newDocumentPrefix(mFile), kNewSuffix, error);
    if (!scratch) {
        mOpenCause = "its folder \u201C" + mFile->Parent()->ShellPath() +
                     "\u201D cannot take a new file: " + platform::DescribeFileError(error);
        mProblem = {Problem::Kind::Create, mOpenCause};
        throw NilObjectException("The document file could not be created: " + mOpenCause + ".");
    }
    const auto fresh = scratch->Item();
    auto connection = std::make_unique<SQLDatabase>();
    connection->SetDatabaseFile(fresh);
    if (!connection->CreateDatabaseFile()) {
        mOpenCause = "its folder \u201C" + mFile->Parent()->ShellPath() + "\u201D cannot take a new file: " +
                     connection->ErrorCause();
        mProblem = {Problem::Kind::Create, mOpenCause};
        connection.reset();
        removeWithJournals(fresh);
        throw NilObjectException("The document file could not be created: " + mOpenCause + ".");
    }
    const bool made = createDocument(*connection);
    mOpenCause = made ? std::string() : connection->ErrorCause();
    connection.reset();
    if (!made) {
        removeWithJournals(fresh);
        if (mOpenCause.empty()) mOpenCause = "its tables could not be made";
        return false;
    }
    if (!fresh->MoveFileTo(mFile)) {
        error = fresh->LastErrorCode();
        removeWithJournals(fresh);
        // Another program made the document meanwhile: that one is opened.
        if (!mFile->Exists()) {
            mOpenCause = platform::DescribeFileError(error);
            return false;
        }
    }
    return connectDocument(db);
}

bool TarvoDocument::createDocument(SQLDatabase& db) {
    // All in one transaction: the connection opens it at the first change
    // and Commit ends it. Each statement is a step of the creation named by
    // its place in the schema ("create:1" for the first), and the version's
    // row the step after the last: the names come from the statements
    // themselves, so a statement added to the schema has its step.
    const auto& file = db.DatabaseFile();
    size_t number = 0;
    for (const char* statement : kSchema) {
        if (stepFails(platform::FileHooks::CreateStep(++number).c_str(), file)) return false;
        db.SQLExecute(statement);
        if (db.Error()) return false;
    }
    DatabaseRecord record;
    record.Column("key", "version");
    record.IntegerColumn("value", 2);
    if (stepFails(platform::FileHooks::CreateStep(++number).c_str(), file)) return false;
    db.InsertRecord("settings", record);
    if (db.Error()) return false;
    if (stepFails(platform::FileHooks::kCreateCommit, file)) return false;
    db.Commit();
    return !db.Error();
}

// ---- settings -----------------------------------------------------------------

std::string TarvoDocument::GetOption(const std::string& key, const std::string& defaultValue) {
    std::unique_ptr<SQLDatabase> db;
    if (!openDB(db)) return std::string();
    auto rs = db->SQLSelect("SELECT value FROM settings WHERE key = ? LIMIT 1", {key});
    if (db->Error() || !rs || rs->AtEOF()) return defaultValue;
    return rs->Field("value")->StringValue();
}

void TarvoDocument::SetOption(const std::string& key, const std::string& value) { StoreOption(key, value); }

bool TarvoDocument::StoreOption(const std::string& key, const std::string& value) {
    std::unique_ptr<SQLDatabase> db;
    if (!openDB(db)) return false;
    const auto failed = [&] {
        noteError(*db);
        return false;
    };
    // The same first row as GetOption reads; its rowid lets the record set
    // write it back.
    auto rs = db->SQLSelect("SELECT rowid, value FROM settings WHERE key = ? LIMIT 1", {key});
    if (db->Error() || !rs) return failed();
    if (rs->AtEOF()) {
        DatabaseRecord record;
        record.Column("key", key);
        record.Column("value", value);
        db->InsertRecord("settings", record);
        if (db->Error()) return failed();
    } else {
        rs->Edit();
        if (db->Error()) return failed();
        rs->Field("value")->SetStringValue(value);
        rs->Update();
        if (db->Error()) return failed();
    }
    rs.reset();
    db->Commit();
    if (db->Error()) return failed();
    return true;
}

int32_t TarvoDocument::version() { return platform::ToInt32(platform::Val(GetOption("version", "-1"))); }

// ---- queries --------------------------------------------------------------------

std::vector<std::shared_ptr<TRVTrip>> TarvoDocument::trips(int32_t vehicleId) {
    std::vector<std::shared_ptr<TRVTrip>> result;
    // Each row's texts and date move into the new trip: copied once.
    // Trips read before a row that could not be read are no answer.
    if (!eachTrip(vehicleId, [&result](TRVTrip& trip) { result.push_back(std::make_shared<TRVTrip>(std::move(trip))); }))
        result.clear();
    return result;
}

std::shared_ptr<platform::RecordSet> TarvoDocument::selectTrips(SQLDatabase& db, int32_t vehicleId) {
    auto rs = db.SQLSelect("SELECT " + selectList(TRVTrip::db_fields(), ", ") + " FROM trip WHERE vehicle_id=" +
                           idText(vehicleId) + " ORDER BY date ASC");
    if (db.Error() || !rs) {
        noteReadFailure(db);
        return nullptr;
    }
    return rs;
}

bool TarvoDocument::eachTrip(int32_t vehicleId, const std::function<void(TRVTrip&)>& visit,
                            const std::function<bool(const TRVTrip&)>& wanted) {
    std::unique_ptr<SQLDatabase> db;
    if (!openDB(db)) return false;
    const auto rs = selectTrips(*db, vehicleId);
    if (!rs) return false;
    // The columns are looked up once, not once per row.
    using docstore_detail::field;
    platform::DatabaseField& id = field(rs, "id");
    platform::DatabaseField& date = field(rs, "date");
    platform::DatabaseField& fromLocation = field(rs, "from_loc");
    platform::DatabaseField& label = field(rs, "label");
    platform::DatabaseField& memo = field(rs, "memo");
    platform::DatabaseField& odometerEnd = field(rs, "odo_end");
    platform::DatabaseField& odometerStart = field(rs, "odo_start");
    platform::DatabaseField& purpose = field(rs, "purpose");
    platform::DatabaseField& toLocation = field(rs, "to_loc");
    platform::DatabaseField& vehicle = field(rs, "vehicle_id");
    TRVTrip trip;
    platform::Date day(1904, 1, 1);
    while (!rs->AtEOF()) {
        // As TRVTrip::initWithDabaseRecord reads a row.
        trip.id = id.IntegerValue();
        if (!date.ReadDate(day))
            trip.dateOfTrip.reset();
        else if (trip.dateOfTrip && trip.dateOfTrip.use_count() == 1)
            *trip.dateOfTrip = day;  // nobody else holds the last row's date
        else
            trip.dateOfTrip = std::make_shared<platform::Date>(day);
        trip.odometerEnd = odometerEnd.IntegerValue();
        trip.odometerStart = odometerStart.IntegerValue();
        if (wanted && !wanted(trip)) {
            rs->MoveNext();
            continue;
        }
        fromLocation.ReadString(trip.fromLocation);
        label.ReadString(trip.label);
        memo.ReadString(trip.memo);
        purpose.ReadString(trip.purpose);
        toLocation.ReadString(trip.toLocation);
        trip.vehicle_id = vehicle.IntegerValue();
        visit(trip);
        rs->MoveNext();
    }
    // A row that could not be read ends the rows early: the read failed.
    if (db->Error()) {
        noteReadFailure(*db);
        return false;
    }
    return true;
}

int32_t TarvoDocument::TripRow::id() const { return mFields[Id]->IntegerValue(); }
std::string_view TarvoDocument::TripRow::label() const { return mFields[Label]->TextView(); }
std::string_view TarvoDocument::TripRow::fromLocation() const { return mFields[From]->TextView(); }
std::string_view TarvoDocument::TripRow::toLocation() const { return mFields[To]->TextView(); }
std::string_view TarvoDocument::TripRow::purpose() const { return mFields[Purpose]->TextView(); }

void TarvoDocument::TripRow::readInto(TRVTrip& trip) const {
    // As TRVTrip::initWithDabaseRecord reads a row.
    trip.id = id();
    if (!dated) {
        trip.dateOfTrip.reset();
    } else {
        if (!trip.dateOfTrip || trip.dateOfTrip.use_count() != 1)  // nobody else holds the last one
            trip.dateOfTrip = std::make_shared<platform::Date>(1904, 1, 1);
        trip.dateOfTrip->SetTotalSeconds(date);
    }
    mFields[From]->ReadString(trip.fromLocation);
    mFields[Label]->ReadString(trip.label);
    mFields[Memo]->ReadString(trip.memo);
    trip.odometerEnd = odometerEnd;
    trip.odometerStart = odometerStart;
    mFields[Purpose]->ReadString(trip.purpose);
    mFields[To]->ReadString(trip.toLocation);
    trip.vehicle_id = mFields[Vehicle]->IntegerValue();
}

bool TarvoDocument::eachTripRow(int32_t vehicleId, const std::function<void(const TripRow&)>& visit) {
    std::unique_ptr<SQLDatabase> db;
    if (!openDB(db)) return false;
    const auto rs = selectTrips(*db, vehicleId);
    if (!rs) return false;
    // The columns are looked up once, not once per row.
    using docstore_detail::field;
    TripRow row;
    const char* const names[TripRow::Columns] = {"id",      "date",      "from_loc", "label",  "memo",
                                                 "odo_end", "odo_start", "purpose",  "to_loc", "vehicle_id"};
    for (int column = 0; column < TripRow::Columns; ++column) row.mFields[column] = &field(rs, names[column]);
    while (!rs->AtEOF()) {
        row.dated = row.mFields[TripRow::Date]->ReadTotalSeconds(row.date);
        row.odometerEnd = row.mFields[TripRow::End]->IntegerValue();
        row.odometerStart = row.mFields[TripRow::Start]->IntegerValue();
        visit(row);
        rs->MoveNext();
    }
    // A row that could not be read ends the rows early: the read failed.
    if (db->Error()) {
        noteReadFailure(*db);
        return false;
    }
    return true;
}

int32_t TarvoDocument::TotalTarvo(int32_t vehicleId) {
    std::unique_ptr<SQLDatabase> db;
    if (!openDB(db)) return 0;
    // One sum in SQL of what TRVTrip::totalTarvo gives per row: the readings
    // as integers (NULL as 0), each cut to its low 32 bits; the sum of these
    // differences fits 64 bits, and its low 32 bits are the 32-bit sum.
    auto rs = db->SQLSelect(
        "SELECT sum((coalesce(CAST(odo_end AS INTEGER), 0) & 4294967295) - "
        "(coalesce(CAST(odo_start AS INTEGER), 0) & 4294967295)) AS total FROM trip WHERE vehicle_id=" +
        idText(vehicleId));
    // A sum that could not read every trip is no total.
    if (db->Error() || !rs) {
        noteReadFailure(*db);
        return 0;
    }
    if (rs->AtEOF()) return 0;
    return platform::WrapNarrow32(rs->Field("total")->Int64Value());
}

std::shared_ptr<TRVTrip> TarvoDocument::tripWithID(int32_t tripId) {
    std::unique_ptr<SQLDatabase> db;
    if (!openDB(db)) return nullptr;
    auto rs = db->SQLSelect("SELECT " + selectList(TRVTrip::db_fields(), ",") + " FROM trip WHERE id=" +
                            idText(tripId) + " LIMIT 1");
    // A failed read is told apart from a trip that is not there.
    if (db->Error() || !rs) {
        noteReadFailure(*db);
        return nullptr;
    }
    if (rs->AtEOF()) return nullptr;
    auto trip = std::make_shared<TRVTrip>();
    trip->initWithDabaseRecord(rs);
    return trip;
}

std::vector<std::shared_ptr<TRVVehicle>> TarvoDocument::vehicles() {
    std::vector<std::shared_ptr<TRVVehicle>> result;
    std::unique_ptr<SQLDatabase> db;
    if (!openDB(db)) return result;
    auto rs = db->SQLSelect("SELECT " + selectList(TRVVehicle::db_fields(), ", ") + " FROM vehicle ORDER BY name ASC");
    if (db->Error() || !rs) {
        noteReadFailure(*db);
        return result;
    }
    while (!rs->AtEOF()) {
        auto vehicle = std::make_shared<TRVVehicle>();
        vehicle->initWithDabaseRecord(rs);
        result.push_back(std::move(vehicle));
        rs->MoveNext();
    }
    // Vehicles read before a row that could not be read are no answer.
    if (db->Error()) {
        noteReadFailure(*db);
        result.clear();
    }
    return result;
}

std::vector<std::string> TarvoDocument::readTextColumn(const std::string& sql, const char* column) {
    std::vector<std::string> result;
    std::unique_ptr<SQLDatabase> db;
    if (!openDB(db)) return result;
    auto rs = db->SQLSelect(sql);
    // A list that could not be read is told apart from an empty one.
    if (db->Error() || !rs) {
        noteReadFailure(*db);
        return result;
    }
    while (!rs->AtEOF()) {
        result.push_back(rs->Field(column)->StringValue());
        rs->MoveNext();
    }
    if (db->Error()) noteReadFailure(*db);
    return result;
}

std::vector<std::string> TarvoDocument::labels() {
    return readTextColumn("SELECT DISTINCT label FROM trip WHERE label != ''", "label");
}

std::vector<std::string> TarvoDocument::purposes() {
    return readTextColumn("SELECT DISTINCT purpose FROM trip WHERE purpose != ''", "purpose");
}

std::vector<std::string> TarvoDocument::locations() {
    std::vector<std::string> result;
    std::unique_ptr<SQLDatabase> db;
    if (!openDB(db)) return result;
    // Names already listed, case-folded, so that a place is listed once
    // however its letters are cased.
    std::unordered_set<std::string> listed;
    auto gather = [&](const char* sql, const char* column, bool always) {
        auto rs = db->SQLSelect(sql);
        if (db->Error() || !rs) {
            noteReadFailure(*db);
            return false;
        }
        while (!rs->AtEOF()) {
            std::string name = rs->Field(column)->StringValue();
            const bool isNew = listed.insert(platform::FoldCase(name)).second;
            if (always || isNew) result.push_back(std::move(name));
            rs->MoveNext();
        }
        if (!db->Error()) return true;
        noteReadFailure(*db);
        return false;
    };
    if (!gather("SELECT DISTINCT name FROM location WHERE name != ''", "name", true)) return result;
    if (!gather("SELECT DISTINCT to_loc FROM trip WHERE to_loc != ''", "to_loc", false)) return result;
    gather("SELECT DISTINCT from_loc FROM trip WHERE from_loc != ''", "from_loc", false);
    return result;
}

std::shared_ptr<TRVLocation> TarvoDocument::FindLocationWithName(const std::string& name) {
    std::unique_ptr<SQLDatabase> db;
    if (!openDB(db)) return nullptr;
    auto rs = db->SQLSelect(
        "SELECT " + selectList(TRVLocation::db_fields(), ", ") + " FROM location WHERE name = ? LIMIT 1", {name});
    if (db->Error() || !rs) {
        noteReadFailure(*db);
        return nullptr;
    }
    if (rs->AtEOF()) return nullptr;
    auto location = std::make_shared<TRVLocation>();
    location->city = rs->Field("city")->StringValue();
    location->name = rs->Field("name")->StringValue();
    location->street = rs->Field("street")->StringValue();
    location->street2 = rs->Field("street2")->StringValue();
    location->state = rs->Field("state")->StringValue();
    location->zip = rs->Field("zip")->StringValue();
    location->id = rs->Field("id")->IntegerValue();
    return location;
}

// ---- updates ----------------------------------------------------------------------

namespace {

// One column written by an update: set into an insert record or into the
// field of an edited row.
struct ColumnValue {
    const char* column;
    enum Kind { Text, Integer, DateKind } kind;
    std::string text;
    int32_t number = 0;
    std::shared_ptr<platform::Date> date;
};

// Inserts a new record or edits the stored row with the given id; raises
// DatabaseException on every failure.
int32_t storeRecord(std::unique_ptr<SQLDatabase>& db, const char* table, const std::vector<std::string>& fields,
                    int32_t id, const std::string& idString, const std::vector<ColumnValue>& values,
                    const std::string& what, const std::string& document) {
    if (id == -1) {
        DatabaseRecord record;
        for (const auto& v : values) {
            switch (v.kind) {
            case ColumnValue::Text: record.Column(v.column, v.text); break;
            case ColumnValue::Integer: record.IntegerColumn(v.column, v.number); break;
            case ColumnValue::DateKind: record.DateColumn(v.column, v.date); break;
            }
        }
        db->InsertRecord(table, record);
        if (db->Error()) fail(document, "The " + what + " could not be saved.", db.get());
        // The record takes its id only once the row is committed: a failed
        // commit leaves it new (-1), not naming a row that does not exist.
        const int32_t newId = platform::WrapNarrow32(db->LastRowID());
        db->Commit();
        if (db->Error()) fail(document, "The " + what + " could not be saved.", db.get());
        return newId;
    }
    auto rs = db->SQLSelect("SELECT " + platform::Join(fields, ", ") + " FROM " + table + " WHERE id = " + idString +
                            " LIMIT 1");
    if (db->Error() || !rs) fail(document, "The " + what + " could not be saved.", db.get());
    if (rs->AtEOF())
        throw DatabaseException("The " + what + " to save is no longer in the document.", 0, document,
                                "no longer holds the " + what + " to save: it was deleted while it was being edited");
    rs->Edit();
    if (db->Error()) fail(document, "The " + what + " could not be saved.", db.get());
    for (const auto& v : values) {
        platform::DatabaseField* field = rs->Field(v.column);
        if (!field) fail(document, "The " + what + " could not be saved.");
        switch (v.kind) {
        case ColumnValue::Text: field->SetStringValue(v.text); break;
        case ColumnValue::Integer: field->SetIntegerValue(v.number); break;
        case ColumnValue::DateKind: field->SetDateValue(v.date); break;
        }
    }
    rs->Update();
    if (db->Error()) fail(document, "The " + what + " could not be saved.", db.get());
    rs.reset();
    db->Commit();
    if (db->Error()) fail(document, "The " + what + " could not be saved.", db.get());
    return id;
}

ColumnValue text(const char* column, const std::string& value) { return {column, ColumnValue::Text, value, 0, nullptr}; }
ColumnValue integer(const char* column, int32_t value) { return {column, ColumnValue::Integer, {}, value, nullptr}; }
ColumnValue dateValue(const char* column, const std::shared_ptr<platform::Date>& value) {
    return {column, ColumnValue::DateKind, {}, 0, value};
}

}  // namespace

bool TarvoDocument::openForSaving(std::unique_ptr<SQLDatabase>& db) {
    if (mDamaged)
        throw DatabaseException("The document is damaged: nothing is written into it.", 0, DocumentPath(),
                                "is damaged, so nothing is written into it");
    return openDB(db);
}

void TarvoDocument::failToOpen(const char* what) const {
    const std::string document = DocumentPath();
    if (mOpenProblem.kind != Problem::Kind::None)
        throw DatabaseException(std::string("The ") + what + " could not be saved: the document \u201C" + document +
                                    "\u201D cannot be used: " + mOpenProblem.cause + ".",
                                0, document, "cannot be used: " + mOpenProblem.cause);
    // The cause of the failed opening, or of the read that failed once the
    // document was open.
    const std::string predicate = std::string(mOpenFailed ? "could not be opened" : "could not be read") +
                                  (mOpenCause.empty() ? std::string() : ": " + mOpenCause);
    if (mOpenErrorCode) throw DatabaseException(mOpenError, mOpenErrorCode, document, predicate);
    throw DatabaseException(std::string("The ") + what + " could not be saved: the document could not be opened.", 0,
                            document, predicate);
}

void TarvoDocument::UpdateTrip(const std::shared_ptr<TRVTrip>& trip) {
    if (!trip) throw NilObjectException("There is no trip to save.");
    std::unique_ptr<SQLDatabase> db;
    if (!openForSaving(db)) failToOpen("trip");
    trip->id = storeRecord(db, "trip", TRVTrip::db_fields(), trip->id, trip->id_to_s(),
                           {dateValue("date", trip->dateOfTrip), text("from_loc", trip->fromLocation), text("label", trip->label),
                            text("memo", trip->memo), integer("odo_end", trip->odometerEnd),
                            integer("odo_start", trip->odometerStart), text("purpose", trip->purpose),
                            text("to_loc", trip->toLocation), integer("vehicle_id", trip->vehicle_id)},
                           "trip", DocumentPath());
}

void TarvoDocument::UpdateLocation(const std::shared_ptr<TRVLocation>& location) {
    if (!location) throw NilObjectException("There is no location to save.");
    std::unique_ptr<SQLDatabase> db;
    if (!openForSaving(db)) failToOpen("location");
    location->id = storeRecord(db, "location", TRVLocation::db_fields(), location->id, location->id_to_s(),
                               {text("name", location->name), text("city", location->city),
                                text("state", location->state), text("street", location->street),
                                text("street2", location->street2), text("zip", location->zip)},
                               "location", DocumentPath());
}

void TarvoDocument::UpdateVehicle(const std::shared_ptr<TRVVehicle>& vehicle) {
    if (!vehicle) throw NilObjectException("There is no vehicle to save.");
    std::unique_ptr<SQLDatabase> db;
    if (!openForSaving(db)) failToOpen("vehicle");
    vehicle->id = storeRecord(db, "vehicle", TRVVehicle::db_fields(), vehicle->id, vehicle->id_to_s(),
                              {text("name", vehicle->name), text("auto_make", vehicle->make),
                               text("auto_model", vehicle->model)},
                              "vehicle", DocumentPath());
}

// ---- deletes ----------------------------------------------------------------------

// A refused delete keeps SQLite's word on it (IsBusy: another program
// holds the document); dropping the connection rolls back what was done.
bool TarvoDocument::DeleteTripWithID(int32_t tripId) {
    std::unique_ptr<SQLDatabase> db;
    if (!openDB(db)) return false;
    if (tripId < 1) return false;
    db->SQLExecute("DELETE FROM trip WHERE id=" + idText(tripId));
    if (!db->Error()) db->Commit();
    if (!db->Error()) return true;
    noteError(*db);
    return false;
}

bool TarvoDocument::DeleteVehicleWithID(int32_t vehicleId) {
    std::unique_ptr<SQLDatabase> db;
    if (!openDB(db)) return false;
    if (vehicleId < 1) return false;
    db->SQLExecute("DELETE FROM trip WHERE vehicle_id=" + idText(vehicleId));
    if (!db->Error()) db->SQLExecute("DELETE FROM vehicle WHERE id=" + idText(vehicleId));
    if (!db->Error()) db->Commit();
    if (!db->Error()) return true;
    noteError(*db);
    return false;
}
