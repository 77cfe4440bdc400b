#include "docstore/TarvoDocument.h"

#include <cerrno>
#include <unordered_set>

#include "docstore/RecordFields.h"
#include "docstore/TextColumns.h"
#include "platform/DatabaseRecord.h"
#include "platform/Date.h"
#include "platform/Exceptions.h"
#include "platform/FileHooks.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/ScratchFile.h"
#include "platform/SpecialFolder.h"
#include "platform/Text.h"

using platform::DatabaseException;
using platform::DatabaseRecord;
using platform::FolderItem;
using platform::NilObjectException;
using platform::SQLDatabase;

namespace {

TarvoDocument::FolderProvider gFolderProvider;
TarvoDocument::UpgradeQuestion gUpgradeQuestion;
TarvoDocument::DamageReport gDamageReport;

// A named step of the work on `file`, where a test build can stop it
// (platform/FileHooks.h); true when it is to fail.
bool stepFails(const char* step, const std::shared_ptr<FolderItem>& file) {
    return platform::FileHooks::Before(step, file ? file->ShellPath() : std::string()) != 0;
}

// The journals SQLite keeps beside a database file.
const char* const kJournalSuffixes[] = {"-journal", "-wal", "-shm"};

// Removes a database file of the program's own (a copy, a half-made
// document) with its journals: a journal left beside a name would be rolled
// into the next database made there. The journals go first, so that a run
// ended in between leaves no journal without its file. 0 when nothing
// stays, else the errno value of the first that stays (its path in
// `stayed`).
int removeWithJournals(const std::shared_ptr<FolderItem>& file, std::string* stayed = nullptr) {
    if (!file) return 0;
    int error = 0;
    const auto keep = [&](const std::shared_ptr<FolderItem>& item) {
        if (error != 0) return;
        error = item->LastErrorCode() ? item->LastErrorCode() : EEXIST;
        if (stayed) *stayed = item->ShellPath();
    };
    auto folder = file->Parent();
    for (const char* suffix : kJournalSuffixes) {
        auto journal = folder->Child(file->Name() + suffix);
        if (journal && journal->Exists() && !journal->Delete()) keep(journal);
    }
    if (file->Exists() && !file->Delete()) keep(file);
    return error;
}

// The file the upgrade places beside the document before it takes the
// document's name.
std::shared_ptr<FolderItem> besideDocument(const std::shared_ptr<FolderItem>& document, const char* suffix) {
    return document->Parent()->Child("." + document->Name() + suffix);
}
const char* const kUpgradingSuffix = ".upgrading";

// A new document is built beside its name in a file of its own creation,
// ".<name>.<random part>.new" (platform/ScratchFile.h): two launches making
// the document at once (through two paths to the folder, or from two
// machines) each build their own, and neither removes nor moves the
// other's. The creation holds its file until it has moved it into place;
// a file under that naming that nobody holds was left by a creation that
// was cut short, and only those are removed.
std::string newDocumentPrefix(const std::shared_ptr<FolderItem>& document) { return "." + document->Name() + "."; }
const char* const kNewSuffix = ".new";

const char* const kDocumentName = "Tarvo Database.tarvo";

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

std::string idText(int32_t id) { return platform::Format(id, "#;-#;0"); }

std::string selectList(const std::vector<std::string>& fields, const std::string& separator) {
    return platform::Join(fields, separator);
}

// A failed save: SQLite's own message and code when it gave one, else the
// store's words.
[[noreturn]] void fail(const std::string& what, const SQLDatabase* db = nullptr) {
    if (db && db->Error() && !db->ErrorMessage().empty()) throw DatabaseException(db->ErrorMessage(), db->ErrorCode());
    throw DatabaseException(what);
}

}  // namespace

std::shared_ptr<FolderItem> TarvoDocument::TemporaryCopyOf(const std::shared_ptr<FolderItem>& document) {
    if (!document) return nullptr;
    auto temporary = platform::SpecialFolder::Temporary();
    if (!temporary) return nullptr;
    // A symbolic link is followed: every name of one document leads to
    // one copy.
    const auto real = document->Resolved();
    return temporary->Child(real->Name() + "." + pathHash(real->ShellPath()));
}

void TarvoDocument::SetDocumentsFolderProvider(FolderProvider provider) { gFolderProvider = std::move(provider); }
void TarvoDocument::SetUpgradeQuestion(UpgradeQuestion question) { gUpgradeQuestion = std::move(question); }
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
        mFile = folder->Child(kDocumentName);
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
            mIdentity = platform::FileIdentity::Of(mFile->ShellPath());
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
    if (!now.Exists()) {
        mOpenCause = "it is no longer there: it was moved, renamed or deleted since Tarvo opened it, and Tarvo "
                     "makes no new document in its place. Put it back, or quit Tarvo and open it again";
        mOpenProblem = {Problem::Kind::Moved, mOpenCause};
    } else {
        mOpenCause = "another file has taken its place since Tarvo opened it, and Tarvo does not use that file "
                     "as its document. Put the document back, or quit Tarvo and open it again";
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
        mOpenCause = "it is a link to \u201C" + mFile->LinkTarget() + "\u201D, where there is no file";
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
    // denied.
    if (const auto folder = mFile->Parent(); folder->Exists() && !folder->Directory()) {
        mOpenCause = "its folder \u201C" + folder->ShellPath() + "\u201D is a file, not a folder";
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
    // and Commit ends it.
    static const char* const kSteps[] = {"create:1", "create:2", "create:3", "create:4", "create:5"};
    const auto& file = db.DatabaseFile();
    int step = 0;
    for (const char* statement : kSchema) {
        if (stepFails(kSteps[step++], file)) return false;
        db.SQLExecute(statement);
        if (db.Error()) return false;
    }
    DatabaseRecord record;
    record.Column("key", "version");
    record.IntegerColumn("value", 2);
    if (stepFails("create:6", file)) return false;
    db.InsertRecord("settings", record);
    if (db.Error()) return false;
    if (stepFails("create:commit", file)) return false;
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
    eachTrip(vehicleId, [&result](TRVTrip& trip) { result.push_back(std::make_shared<TRVTrip>(std::move(trip))); });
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
    if (db->Error() || !rs || rs->AtEOF()) return 0;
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
    if (db->Error()) noteReadFailure(*db);
    return result;
}

std::vector<std::string> TarvoDocument::readTextColumn(const std::string& sql, const char* column) {
    std::vector<std::string> result;
    std::unique_ptr<SQLDatabase> db;
    if (!openDB(db)) return result;
    auto rs = db->SQLSelect(sql);
    if (db->Error() || !rs) return result;
    while (!rs->AtEOF()) {
        result.push_back(rs->Field(column)->StringValue());
        rs->MoveNext();
    }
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
        if (db->Error() || !rs) return false;
        while (!rs->AtEOF()) {
            std::string name = rs->Field(column)->StringValue();
            const bool isNew = listed.insert(platform::FoldCase(name)).second;
            if (always || isNew) result.push_back(std::move(name));
            rs->MoveNext();
        }
        return true;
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
                    const std::string& what) {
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
        if (db->Error()) fail("The " + what + " could not be saved.", db.get());
        // The record takes its id only once the row is committed: a failed
        // commit leaves it new (-1), not naming a row that does not exist.
        const int32_t newId = platform::WrapNarrow32(db->LastRowID());
        db->Commit();
        if (db->Error()) fail("The " + what + " could not be saved.", db.get());
        return newId;
    }
    auto rs = db->SQLSelect("SELECT " + platform::Join(fields, ", ") + " FROM " + table + " WHERE id = " + idString +
                            " LIMIT 1");
    if (db->Error() || !rs) fail("The " + what + " could not be saved.", db.get());
    if (rs->AtEOF()) throw DatabaseException("The " + what + " to save is no longer in the document.");
    rs->Edit();
    if (db->Error()) fail("The " + what + " could not be saved.", db.get());
    for (const auto& v : values) {
        platform::DatabaseField* field = rs->Field(v.column);
        if (!field) fail("The " + what + " could not be saved.");
        switch (v.kind) {
        case ColumnValue::Text: field->SetStringValue(v.text); break;
        case ColumnValue::Integer: field->SetIntegerValue(v.number); break;
        case ColumnValue::DateKind: field->SetDateValue(v.date); break;
        }
    }
    rs->Update();
    if (db->Error()) fail("The " + what + " could not be saved.", db.get());
    rs.reset();
    db->Commit();
    if (db->Error()) fail("The " + what + " could not be saved.", db.get());
    return id;
}

ColumnValue text(const char* column, const std::string& value) { return {column, ColumnValue::Text, value, 0, nullptr}; }
ColumnValue integer(const char* column, int32_t value) { return {column, ColumnValue::Integer, {}, value, nullptr}; }
ColumnValue dateValue(const char* column, const std::shared_ptr<platform::Date>& value) {
    return {column, ColumnValue::DateKind, {}, 0, value};
}

}  // namespace

bool TarvoDocument::openForSaving(std::unique_ptr<SQLDatabase>& db) {
    if (mDamaged) throw DatabaseException("The document is damaged: nothing is written into it.");
    return openDB(db);
}

void TarvoDocument::failToOpen(const char* what) const {
    if (mOpenProblem.kind != Problem::Kind::None)
        throw DatabaseException(std::string("The ") + what + " could not be saved: the document \u201C" +
                                DocumentPath() + "\u201D cannot be used: " + mOpenProblem.cause + ".");
    if (mOpenErrorCode) throw DatabaseException(mOpenError, mOpenErrorCode);
    throw DatabaseException(std::string("The ") + what + " could not be saved: the document could not be opened.");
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
                           "trip");
}

void TarvoDocument::UpdateLocation(const std::shared_ptr<TRVLocation>& location) {
    if (!location) throw NilObjectException("There is no location to save.");
    std::unique_ptr<SQLDatabase> db;
    if (!openForSaving(db)) failToOpen("location");
    location->id = storeRecord(db, "location", TRVLocation::db_fields(), location->id, location->id_to_s(),
                               {text("name", location->name), text("city", location->city),
                                text("state", location->state), text("street", location->street),
                                text("street2", location->street2), text("zip", location->zip)},
                               "location");
}

void TarvoDocument::UpdateVehicle(const std::shared_ptr<TRVVehicle>& vehicle) {
    if (!vehicle) throw NilObjectException("There is no vehicle to save.");
    std::unique_ptr<SQLDatabase> db;
    if (!openForSaving(db)) failToOpen("vehicle");
    vehicle->id = storeRecord(db, "vehicle", TRVVehicle::db_fields(), vehicle->id, vehicle->id_to_s(),
                              {text("name", vehicle->name), text("auto_make", vehicle->make),
                               text("auto_model", vehicle->model)},
                              "vehicle");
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

// ---- format version -------------------------------------------------------------------

int32_t TarvoDocument::checkedVersion() {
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
    if (db->Error() || !rs || rs->AtEOF()) return -1;
    return platform::ToInt32(platform::Val(rs->Field("value")->StringValue()));
}

bool TarvoDocument::checkOrUpdateVersion() {
    mProblem = {};
    const int32_t current = checkedVersion();
    if (mDamaged) return false;
    if (mOpenFailed) {
        // A lock is told as busy (IsBusy); anything else by its cause.
        if (!mBusy) mProblem = {Problem::Kind::Open, mOpenCause};
        return false;
    }
    if (current != 1 && current != 2) return false;  // no version, or a later format: untouched
    removeLeftovers(current);
    if (current == 2) {
        convertStringColumnsToText();
        return !mDamaged;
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
    mIdentity = upgraded ? platform::FileIdentity::Of(mDocumentFile->ShellPath()) : platform::FileIdentity();
    return upgraded;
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
    if (stepFails("upgrade:confirmed", mFile)) return false;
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
    if (version() != 2 || stepFails("upgrade:upgraded", mFile) || !completeBackupSwap(info)) {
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
    if (needed && !stepFails("rebuild", mFile) && TextColumns::RebuildStringColumnsAsText(*db)) {
        db->Commit();
        done = !db->Error();
    }
    if (done || mDamaged) return;
    mProblem = {Problem::Kind::TextColumns, db->Error() ? db->ErrorCause() : "its tables could not be rebuilt"};
}

void TarvoDocument::removeLeftovers(int32_t current) {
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
    if (!made->Exists() || made->Directory() || stepFails("upgrade:copied", made)) {
        removeWithJournals(made);
        return nullptr;
    }
    mFile = made;
    return info;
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
// caller holds the document's lock.
bool TarvoDocument::completeBackupSwap(const std::shared_ptr<TRVBackupInfo>& info) {
    auto document = info->getDocumentReference();
    auto backup = info->getBackupReference();
    if (!document || !backup) return false;
    auto beside = besideDocument(document, kUpgradingSuffix);
    if (!beside) return false;
    auto trash = platform::SpecialFolder::Trash();
    if (!trash) {
        // Asked again for its reason: the Trash folder cannot be made.
        FolderItem wanted(platform::SpecialFolder::TrashPath());
        wanted.CreateAsFolder();
        noteUpgradeFailure("the old version cannot be put into the Trash, \u201C" + wanted.ShellPath() + "\u201D: " +
                           platform::DescribeFileError(wanted.LastErrorCode() ? wanted.LastErrorCode() : ENOTDIR));
        return false;
    }
    auto trashing = trashingCopyOf(document);
    if (!trashing) return false;
    auto undo = [&] {
        removeWithJournals(beside);
        removeTrashing(trashing);
        return false;
    };
    const auto trashFailure = [&](int error) {
        noteUpgradeFailure("the old version cannot be put into the Trash, \u201C" + trash->ShellPath() + "\u201D: " +
                           platform::DescribeFileError(error));
        return undo();
    };

    removeWithJournals(beside);  // left by an attempt that was cut short
    if (!backup->CopyFileTo(beside)) {
        noteUpgradeFailure("the updated document cannot be written into its folder \u201C" +
                           document->Parent()->ShellPath() + "\u201D: " +
                           platform::DescribeFileError(backup->LastErrorCode()));
        return undo();
    }
    if (stepFails("upgrade:placed", beside)) return undo();

    if (!removeTrashing(trashing)) return trashFailure(trashing->LastErrorCode());
    if (!document->CopyFileTo(trashing)) return trashFailure(document->LastErrorCode());
    if (stepFails("upgrade:trashed", trashing)) return undo();
    if (!beside->RenameOver(document)) {
        noteUpgradeFailure("the updated document cannot take its place: " +
                           platform::DescribeFileError(beside->LastErrorCode()));
        return undo();
    }
    stepFails("upgrade:replaced", document);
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
