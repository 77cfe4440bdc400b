#include "support/DocFixture.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <filesystem>
#include <fstream>

#include "platform/DatabaseRecord.h"
#include "platform/Date.h"
#include "platform/Exceptions.h"
#include "platform/FileHooks.h"
#include "platform/ScratchFile.h"
#include "platform/Text.h"
#include "support/ForeignLog.h"
#include "support/PartWayRead.h"

using platform::DatabaseException;
using platform::NilObjectException;
namespace FileHooks = platform::FileHooks;

namespace {
std::shared_ptr<TRVTrip> makeTrip(int32_t vehicle, int y, int m, int d, int32_t start, int32_t end,
                                  const std::string& from = "", const std::string& to = "",
                                  const std::string& label = "", const std::string& purpose = "") {
    auto trip = std::make_shared<TRVTrip>();
    trip->vehicle_id = vehicle;
    trip->dateOfTrip = std::make_shared<platform::Date>(y, m, d);
    trip->odometerStart = start;
    trip->odometerEnd = end;
    trip->fromLocation = from;
    trip->toLocation = to;
    trip->label = label;
    trip->purpose = purpose;
    return trip;
}
// A trip another program commits into the document.
constexpr char kLoggedTrip[] =
    "INSERT INTO trip ( date, label, vehicle_id ) VALUES ( '2026-03-01 00:00:00', 'logged', 1 )";
}  // namespace

using DocumentTest = DocFixture;

TEST_F(DocumentTest, FirstOperationCreatesTheCurrentDocument) {
    EXPECT_FALSE(file->Exists());
    EXPECT_EQ(doc.version(), 2);
    EXPECT_TRUE(file->Exists());
    EXPECT_EQ(scalar("SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type='table' "
                     "AND name NOT LIKE 'sqlite_%' ORDER BY name)"),
              "location,settings,trip,vehicle");
    auto vehicles = doc.vehicles();
    ASSERT_EQ(vehicles.size(), 1u);
    EXPECT_EQ(vehicles[0]->id, 1);
    EXPECT_EQ(vehicles[0]->name, "Default");
    EXPECT_EQ(vehicles[0]->make, "");
    EXPECT_EQ(scalar("SELECT auto_make IS NULL AND auto_model IS NULL FROM vehicle"), "1");
    EXPECT_EQ(scalar("SELECT count(*) FROM settings"), "1");
    EXPECT_TRUE(doc.trips(1).empty());
    EXPECT_TRUE(doc.locations().empty());
    // The folder was asked once; later operations reuse the file item.
    doc.labels();
    EXPECT_EQ(providerCalls, 1);
}

TEST_F(DocumentTest, TextWrittenToANewDocumentReadsBackExactly) {
    auto location = std::make_shared<TRVLocation>();
    location->name = "007";
    location->zip = "02134";
    location->state = "1e3";
    doc.UpdateLocation(location);
    doc.SetOption("code", "0042");
    auto vehicle = std::make_shared<TRVVehicle>();
    vehicle->name = "0815";
    doc.UpdateVehicle(vehicle);
    auto trip = makeTrip(1, 2026, 1, 2, 0, 0, "", "", "00", "1.50");
    doc.UpdateTrip(trip);

    auto found = doc.FindLocationWithName("007");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->zip, "02134");
    EXPECT_EQ(found->state, "1e3");
    EXPECT_EQ(doc.GetOption("code", ""), "0042");
    EXPECT_EQ(doc.vehicles()[0]->name, "0815");
    EXPECT_EQ(doc.tripWithID(trip->id)->label, "00");
    EXPECT_EQ(doc.purposes(), std::vector<std::string>{"1.50"});
}

TEST_F(DocumentTest, RemovedFileIsNotMadeAgainAndFolderErrorsRaise) {
    doc.version();
    ASSERT_TRUE(file->Delete());
    // The run's document is gone: no new one is made in its place.
    EXPECT_EQ(doc.version(), 0);
    EXPECT_FALSE(file->Exists());
    EXPECT_EQ(doc.OpenProblem().kind, TarvoDocument::Problem::Kind::Moved);
    EXPECT_EQ(providerCalls, 1);

    TarvoDocument noFolder;
    TarvoDocument::SetDocumentsFolderProvider(nullptr);
    EXPECT_THROW(noFolder.version(), NilObjectException);
    TarvoDocument::SetDocumentsFolderProvider([] { return std::shared_ptr<platform::FolderItem>(); });
    EXPECT_THROW(noFolder.trips(1), NilObjectException);

    // A folder that cannot hold the file: creating it fails.
    TarvoDocument missingFolder;
    TarvoDocument::SetDocumentsFolderProvider([this] { return folder->Child("no such folder"); });
    EXPECT_THROW(missingFolder.GetOption("version", "-1"), NilObjectException);

    // What stands where the folder should be is told as what it is.
    namespace fs = std::filesystem;
    const auto plain = folder->Child("plain");
    std::ofstream(plain->ShellPath()) << "a file";
    const auto nowhere = folder->Child("nowhere");
    fs::create_symlink(folder->ShellPath() + "/no such folder", nowhere->ShellPath());
    const auto loop = folder->Child("loop");
    fs::create_symlink("loop", loop->ShellPath());
    const struct {
        std::shared_ptr<platform::FolderItem> at;
        std::string is;
    } standing[] = {
        {plain, "is a file, not a folder"},
        {nowhere, "is a symbolic link to \u201C" + folder->ShellPath() + "/no such folder\u201D, where there is no folder"},
        {loop, "is a symbolic link to \u201Cloop\u201D that leads round in a loop of links, never to a folder"},
    };
    for (const auto& c : standing) {
        SCOPED_TRACE(c.at->ShellPath());
        TarvoDocument notAFolder;
        TarvoDocument::SetDocumentsFolderProvider([at = c.at] { return at; });
        EXPECT_THROW(notAFolder.version(), NilObjectException);
        EXPECT_EQ(notAFolder.CheckProblem().kind, TarvoDocument::Problem::Kind::Create);
        EXPECT_EQ(notAFolder.CheckProblem().cause, "its folder \u201C" + c.at->ShellPath() + "\u201D " + c.is);
        EXPECT_FALSE(fs::exists(folder->ShellPath() + "/no such folder"));
    }
}

TEST_F(DocumentTest, HalfMadeDocumentIsRemovedSoTheNextOperationStartsOver) {
    struct Case {
        std::string failing;
        int error;
        std::string cause;
    };
    const Case cases[] = {
        {FileHooks::CreateStep(3), EIO, "its tables could not be made"},
        {FileHooks::CreateStep(6), EIO, "its tables could not be made"},
        {FileHooks::kCreateCommit, EIO, "its tables could not be made"},
        // The finished document cannot take its name (a full disk can
        // refuse a rename).
        {"rename", ENOSPC, "the disk is full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        TarvoDocument fresh;
        platform::FileFaults::Install([&](const std::string& s, const std::string&) {
            return s == c.failing ? c.error : 0;
        });
        EXPECT_EQ(fresh.version(), 0);  // the open failed
        EXPECT_FALSE(file->Exists());
        EXPECT_FALSE(fresh.checkOrUpdateVersion());
        EXPECT_EQ(fresh.CheckProblem().kind, TarvoDocument::Problem::Kind::Open);
        EXPECT_EQ(fresh.CheckProblem().cause, c.cause);
        EXPECT_TRUE(std::filesystem::is_empty(folder->ShellPath()));
        platform::FileFaults::Install(nullptr);
        EXPECT_EQ(fresh.version(), 2);
        EXPECT_EQ(fresh.vehicles().size(), 1u);
        ASSERT_TRUE(file->Delete());
    }
    // SQLite cannot open the new file at all: the folder's refusal is told,
    // and the new file goes too.
    TarvoDocument refused;
    platform::FileFaults::Install([](const std::string& s, const std::string&) { return s == "open" ? EACCES : 0; });
    EXPECT_THROW(refused.version(), NilObjectException);
    platform::FileFaults::Install(nullptr);
    EXPECT_EQ(refused.CheckProblem().kind, TarvoDocument::Problem::Kind::Create);
    EXPECT_EQ(refused.CheckProblem().cause,
              "its folder \u201C" + folder->ShellPath() + "\u201D cannot take a new file: permission was denied");
    EXPECT_TRUE(std::filesystem::is_empty(folder->ShellPath()));
}

TEST_F(DocumentTest, FileThatIsNotADatabaseGivesFailureResultsAndIsNotTouched) {
    const std::string junk = "not a database, just some text that is long enough to be a header.\n";
    writeBytes(junk);
    std::vector<std::string> reported;
    TarvoDocument::SetDamageReport([&](const std::string& path) { reported.push_back(path); });
    EXPECT_EQ(doc.version(), 0);
    EXPECT_EQ(doc.GetOption("lastfilter", "This Year"), "");
    doc.SetOption("lastfilter", "x");
    EXPECT_TRUE(doc.trips(1).empty());
    EXPECT_TRUE(doc.vehicles().empty());
    EXPECT_TRUE(doc.locations().empty());
    EXPECT_EQ(doc.TotalTarvo(1), 0);
    EXPECT_EQ(doc.tripWithID(1), nullptr);
    EXPECT_EQ(doc.FindLocationWithName("x"), nullptr);
    EXPECT_FALSE(doc.DeleteTripWithID(1));
    EXPECT_FALSE(doc.DeleteVehicleWithID(1));
    EXPECT_THROW(doc.UpdateTrip(makeTrip(1, 2026, 1, 1, 0, 1)), DatabaseException);
    EXPECT_THROW(doc.UpdateVehicle(std::make_shared<TRVVehicle>()), DatabaseException);
    EXPECT_THROW(doc.UpdateLocation(std::make_shared<TRVLocation>()), DatabaseException);
    EXPECT_FALSE(doc.checkOrUpdateVersion());
    EXPECT_EQ(fileBytes(), junk);
    // Not a damaged document but no database at all, and told so.
    EXPECT_FALSE(doc.IsDamaged());
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(doc.CheckProblem().kind, TarvoDocument::Problem::Kind::Open);
    EXPECT_EQ(doc.CheckProblem().cause, "the file is not a database at all");
    TarvoDocument::SetDamageReport(nullptr);
}

TEST_F(DocumentTest, SettingsReadWithDefaultsAndWriteOneRowPerKey) {
    EXPECT_EQ(doc.GetOption("lastfilter", "This Year"), "This Year");
    doc.SetOption("lastfilter", "Last Month");
    doc.SetOption("lastfilter", "All");
    EXPECT_EQ(doc.GetOption("lastfilter", "This Year"), "All");
    EXPECT_EQ(scalar("SELECT count(*) FROM settings WHERE key = 'lastfilter'"), "1");

    doc.SetOption("empty", "");
    EXPECT_EQ(doc.GetOption("empty", "default"), "");

    const std::string odd = "it's \"quoted\"\nsecond line; DROP TABLE settings; --";
    doc.SetOption(odd, odd);
    doc.SetOption(odd, odd + "!");
    EXPECT_EQ(doc.GetOption(odd, ""), odd + "!");
    EXPECT_EQ(scalar("SELECT count(*) FROM settings"), "4");

    // Two rows with one key: the first is read and changed, the other kept.
    {
        auto db = connect();
        db->SQLExecute("INSERT INTO settings ( key, value ) VALUES ( 'dup', 'first' )");
        db->SQLExecute("INSERT INTO settings ( key, value ) VALUES ( 'dup', 'second' )");
        db->Commit();
    }
    EXPECT_EQ(doc.GetOption("dup", ""), "first");
    doc.SetOption("dup", "changed");
    EXPECT_EQ(doc.GetOption("dup", ""), "changed");
    EXPECT_EQ(scalar("SELECT group_concat(value, ',') FROM (SELECT value FROM settings WHERE key = 'dup' ORDER BY rowid)"),
              "changed,second");

    {
        auto db = connect();
        db->SQLExecute("DELETE FROM settings WHERE key = 'version'");
        db->Commit();
    }
    EXPECT_EQ(doc.version(), -1);
}

TEST_F(DocumentTest, TripsAreStoredReadByDateAndTotalled) {
    auto late = makeTrip(1, 2026, 5, 1, 100, 150, "Home", "Office", "Work", "Meeting");
    auto early = makeTrip(1, 2025, 12, 31, 10, 30);
    auto other = makeTrip(2, 2026, 1, 1, 0, 1000);
    doc.UpdateTrip(late);
    doc.UpdateTrip(early);
    doc.UpdateTrip(other);
    EXPECT_EQ(late->id, 1);
    EXPECT_EQ(early->id, 2);

    late->memo = "edited";
    doc.UpdateTrip(late);  // same object again: changes its row
    EXPECT_EQ(late->id, 1);
    EXPECT_EQ(scalar("SELECT count(*) FROM trip"), "3");

    auto list = doc.trips(1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->id, 2);
    EXPECT_EQ(list[1]->memo, "edited");
    EXPECT_EQ(list[1]->dateOfTrip->SQLDate(), "2026-05-01");
    EXPECT_EQ(list[1]->description(), "Work ( Home - Office ) : Meeting");
    EXPECT_EQ(doc.TotalTarvo(1), 70);
    EXPECT_TRUE(doc.trips(0).empty());
    EXPECT_TRUE(doc.trips(99).empty());
    EXPECT_EQ(doc.TotalTarvo(99), 0);

    auto byId = doc.tripWithID(2);
    ASSERT_NE(byId, nullptr);
    EXPECT_EQ(byId->odometerEnd, 30);
    EXPECT_EQ(doc.tripWithID(42), nullptr);

    // Distances wrap when summed.
    doc.UpdateTrip(makeTrip(3, 2026, 1, 1, 0, INT32_MAX));
    doc.UpdateTrip(makeTrip(3, 2026, 1, 2, 0, 2));
    EXPECT_EQ(doc.TotalTarvo(3), INT32_MIN + 1);
}

// Each trip read is an object of its own, its date included; a trip that
// eachTrip's `wanted` refuses is not visited.
TEST_F(DocumentTest, TripsReadAreSeparateObjectsAndRefusedTripsAreSkipped) {
    doc.UpdateTrip(makeTrip(1, 2026, 1, 2, 0, 5, "A", "B", "first"));
    doc.UpdateTrip(makeTrip(1, 2026, 3, 4, 5, 9, "", "", "second", "p"));
    doc.UpdateTrip(makeTrip(1, 2026, 5, 6, 9, 12, "C", "D", "third"));
    const auto list = doc.trips(1);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_NE(list[0]->dateOfTrip, list[1]->dateOfTrip);
    EXPECT_EQ(list[0]->dateOfTrip->SQLDate(), "2026-01-02");
    EXPECT_EQ(list[1]->dateOfTrip->SQLDate(), "2026-03-04");
    EXPECT_EQ(list[0]->description(), "first ( A - B )");
    EXPECT_EQ(list[2]->fromLocation, "C");

    // A date kept from a visit stays the date of its own trip.
    std::vector<std::shared_ptr<platform::Date>> kept;
    doc.eachTrip(1, [&](TRVTrip& trip) { kept.push_back(trip.dateOfTrip); });
    ASSERT_EQ(kept.size(), 3u);
    EXPECT_EQ(kept[0]->SQLDate(), "2026-01-02");
    EXPECT_EQ(kept[1]->SQLDate(), "2026-03-04");

    std::vector<std::string> visited;
    EXPECT_TRUE(doc.eachTrip(
        1, [&](TRVTrip& trip) { visited.push_back(trip.label + "|" + trip.purpose + "|" + trip.dateOfTrip->SQLDate()); },
        [](const TRVTrip& trip) { return trip.dateOfTrip->Month() != 3; }));
    EXPECT_EQ(visited, (std::vector<std::string>{"first||2026-01-02", "third||2026-05-06"}));

    // A trip of an earlier program's document, whose unset columns are NULL:
    // they read as empty text and the others as stored.
    {
        auto db = connect();
        db->SQLExecute("INSERT INTO trip ( vehicle_id, date, from_loc, to_loc, label, memo, odo_start, odo_end ) "
                       "VALUES ( 1, '2026-07-01 00:00:00', 'E', NULL, 'fourth', 'M', NULL, 4 )");
        db->Commit();
        ASSERT_FALSE(db->Error());
    }
    const auto all = doc.trips(1);
    ASSERT_EQ(all.size(), 4u);
    const auto& old = *all[3];
    EXPECT_EQ(old.fromLocation + "|" + old.toLocation + "|" + old.label + "|" + old.memo + "|" + old.purpose,
              "E||fourth|M|");
    EXPECT_EQ(old.odometerStart, 0);
    EXPECT_EQ(old.totalTarvo(), 4);
}

// The rows of a long list read the stored values as the trips do: dates
// of one day at several times, a day or a time that does not exist, dates
// in other forms or of other types, the first second of 1904 and a day
// before it; readings stored as text, reals, NULL and beyond 32 bits;
// texts that are NULL or not text.
TEST_F(DocumentTest, TripRowsReadWhatTheTripsRead) {
    doc.version();  // creates the document
    {
        auto db = connect();
        db->SQLExecute(
            "INSERT INTO trip ( vehicle_id, date, odo_start, odo_end, from_loc, to_loc, label, memo, purpose ) "
            "VALUES "
            "( 3, '2026-01-05 08:30:00', 3, 10, 'A', 'B', 'L', 'm', 'P' ), "
            "( 3, '2026-01-05 17:45:10', NULL, '12abc', NULL, 'B', NULL, NULL, 1.5 ), "
            "( 3, '2026-01-05 24:00:00', 2.9, 10.5, x'414243', '', 'L2', 'm2', 'P' ), "
            "( 3, '2026-01-05', 4294967299, 1, 'A', 'C', 'L', '', '' ), "
            "( 3, '2026-01-06 00:00:60', -5, 2147483647, 'A', 'C', 'L', '', '' ), "
            "( 3, '2026-02-30 10:00:00', 0, 1, 'A', 'C', 'L', '', '' ), "
            "( 3, '2026-02-30', 0, 2, 'A', 'C', 'L', '', '' ), "
            "( 3, '2026-1-5', 0, 3, '', '', '', '', '' ), "
            "( 3, NULL, 0, 4, '', '', '', '', '' ), "
            "( 3, 20260105, 0, 5, '', '', '', '', '' ), "
            "( 3, '1904-01-01 00:00:00', 0, 6, '', '', '', '', '' ), "
            "( 3, '1903-12-31 23:59:59', 0, 7, '', '', '', '', '' ), "
            "( 3, '2024-02-29 12:00:00', 0, 8, '', '', '', '', '' ), "
            "( 4, '2026-01-05 08:30:00', 0, 9, 'other', '', '', '', '' )");
        db->Commit();
        ASSERT_FALSE(db->Error());
    }
    const auto trips = doc.trips(3);
    ASSERT_EQ(trips.size(), 13u);
    size_t at = 0;
    int dated = 0;
    TRVTrip whole;
    EXPECT_TRUE(doc.eachTripRow(3, [&](const TarvoDocument::TripRow& row) {
        ASSERT_LT(at, trips.size());
        const TRVTrip& trip = *trips[at++];
        SCOPED_TRACE("trip " + std::to_string(trip.id));
        EXPECT_EQ(row.id(), trip.id);
        EXPECT_EQ(row.dated, trip.dateOfTrip != nullptr);
        if (row.dated && trip.dateOfTrip) {
            EXPECT_EQ(row.date, trip.dateOfTrip->TotalSeconds());
            ++dated;
        }
        EXPECT_EQ(row.odometerEnd, trip.odometerEnd);
        EXPECT_EQ(row.odometerStart, trip.odometerStart);
        EXPECT_EQ(row.totalTarvo(), trip.totalTarvo());
        EXPECT_EQ(row.label(), trip.label);
        EXPECT_EQ(row.fromLocation(), trip.fromLocation);
        EXPECT_EQ(row.toLocation(), trip.toLocation);
        EXPECT_EQ(row.purpose(), trip.purpose);
        row.readInto(whole);
        EXPECT_EQ(whole.id, trip.id);
        EXPECT_EQ(whole.dateOfTrip != nullptr, trip.dateOfTrip != nullptr);
        if (whole.dateOfTrip && trip.dateOfTrip) {
            EXPECT_EQ(whole.dateOfTrip->SQLDateTime(), trip.dateOfTrip->SQLDateTime());
        }
        EXPECT_EQ(whole.description(), trip.description());
        EXPECT_EQ(whole.memo, trip.memo);
        EXPECT_EQ(whole.totalTarvo(), trip.totalTarvo());
        EXPECT_EQ(whole.vehicle_id, trip.vehicle_id);
    }));
    EXPECT_EQ(at, trips.size());
    // 08:30 and 17:45:10 of one day, the day alone, 1904 and before, 2024-02-29.
    EXPECT_EQ(dated, 6);
    const auto firstDated = std::find_if(trips.begin(), trips.end(), [](const auto& t) { return t->dateOfTrip; });
    ASSERT_NE(firstDated, trips.end());
    EXPECT_EQ((*firstDated)->dateOfTrip->SQLDateTime(), "1903-12-31 23:59:59");
}

// Readings another program stored as text (with a unit, say) read as their
// leading number, its sign included, wherever the trips are read: the list,
// one trip, and the total, which SQL sums.
TEST_F(DocumentTest, ReadingsStoredAsTextReadAsTheirLeadingNumber) {
    doc.version();  // creates the document
    const struct {
        const char* start;
        const char* end;
        int32_t startRead, endRead;
    } readings[] = {
        {"-50 km", "100 km", -50, 100},
        {" -7 mi", "+12 mi", -7, 12},
        {"about 30", "-0 km", 0, 0},
    };
    {
        auto db = connect();
        int day = 0;
        for (const auto& r : readings)
            db->SQLExecute("INSERT INTO trip ( vehicle_id, date, odo_start, odo_end ) VALUES ( 9, ?, ?, ? )",
                           {"2026-01-0" + std::to_string(++day), std::string(r.start), std::string(r.end)});
        db->Commit();
        ASSERT_FALSE(db->Error()) << db->ErrorMessage();
    }
    ASSERT_EQ(scalar("SELECT count(*) FROM trip WHERE typeof(odo_start) = 'text' AND typeof(odo_end) = 'text'"), "3");
    const auto trips = doc.trips(9);
    ASSERT_EQ(trips.size(), 3u);
    int32_t total = 0;
    for (size_t i = 0; i < trips.size(); ++i) {
        SCOPED_TRACE(readings[i].start);
        EXPECT_EQ(trips[i]->odometerStart, readings[i].startRead);
        EXPECT_EQ(trips[i]->odometerEnd, readings[i].endRead);
        const auto one = doc.tripWithID(trips[i]->id);
        ASSERT_NE(one, nullptr);
        EXPECT_EQ(one->odometerStart, readings[i].startRead);
        EXPECT_EQ(one->odometerEnd, readings[i].endRead);
        total += trips[i]->totalTarvo();
    }
    size_t at = 0;
    EXPECT_TRUE(doc.eachTripRow(9, [&](const TarvoDocument::TripRow& row) {
        ASSERT_LT(at, trips.size());
        EXPECT_EQ(row.odometerStart, readings[at].startRead);
        EXPECT_EQ(row.odometerEnd, readings[at++].endRead);
    }));
    EXPECT_EQ(total, 150 + 19);
    EXPECT_EQ(doc.TotalTarvo(9), total);
}

// The total is one sum in SQL: it must give what adding up the trips as
// they are read gives, for readings the program never writes itself too.
TEST_F(DocumentTest, TotalIsTheWrappedSumOfTheTripsDistances) {
    doc.version();  // creates the document
    {
        auto db = connect();
        db->SQLExecute(
            "INSERT INTO trip ( vehicle_id, date, odo_start, odo_end ) VALUES "
            "( 5, '2026-01-01', NULL, 7 ), ( 5, '2026-01-02', '12abc', '20' ), ( 5, '2026-01-03', 2.9, 10.5 ), "
            "( 5, '2026-01-04', 4294967299, 1 ), ( 5, '2026-01-05', -5, 2147483647 ), ( 5, NULL, 1, 3 ), "
            "( 6, '2026-01-01', 0, 100 ), "
            "( 7, '2026-01-01', 0, 9223372036854775807 ), ( 7, '2026-01-02', 0, 9223372036854775807 )");
        db->Commit();
        ASSERT_FALSE(db->Error());
    }
    int32_t added = 0;
    for (const auto& trip : doc.trips(5)) added = platform::WrapAdd32(added, trip->totalTarvo());
    // 7 + 8 + 8 + (1 - 3) + (2147483647 + 5, wrapped) + 2
    EXPECT_EQ(added, INT32_MIN + 27);
    EXPECT_EQ(doc.TotalTarvo(5), added);
    EXPECT_EQ(doc.TotalTarvo(6), 100);
    // Readings whose plain sum would not fit 64 bits: each counts as its low
    // 32 bits (-1 here), as a trip reads it.
    EXPECT_EQ(doc.TotalTarvo(7), -2);
}

// A list too long for the sort's memory is read back row by row from
// SQLite's temporary files, and a total reads the document page by page: a
// read that fails part way, with rows already read, makes the whole answer
// no answer (empty, or false, and LastReadFailed), never the rows read so
// far as if they were all.
TEST_F(DocumentTest, AListWhoseReadFailsPartWayIsNoAnswer) {
    constexpr int kTrips = 1500;
    doc.version();  // creates the document
    {
        auto db = connect();
        const std::string numbers =
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kTrips) + ") ";
        db->SQLExecute(numbers +
                       "INSERT INTO trip ( vehicle_id, date, odo_start, odo_end, label, memo ) SELECT 1, "
                       "printf('2024-%02d-%02d 08:00:00', i % 12 + 1, i % 28 + 1), 0, 2, 'trip ' || i, "
                       "hex(randomblob(1500)) FROM n");
        db->SQLExecute(numbers + "INSERT INTO vehicle ( name, auto_make ) SELECT 'vehicle ' || i, "
                                 "hex(randomblob(1500)) FROM n");
        db->Commit();
        ASSERT_FALSE(db->Error()) << db->ErrorMessage();
    }
    int visited = 0;
    const struct {
        const char* what;
        std::string path;             // whose reads fail: "" for SQLite's temporary files
        std::function<size_t()> read;  // what the list gave: items, or rows visited when it answered
    } lists[] = {
        {"the trips", "", [&] { return doc.trips(1).size(); }},
        {"the trips one by one", "",
         [&] { return doc.eachTrip(1, [&](TRVTrip&) { ++visited; }) ? size_t(visited) : 0; }},
        {"the trip list's rows", "",
         [&] { return doc.eachTripRow(1, [&](const TarvoDocument::TripRow&) { ++visited; }) ? size_t(visited) : 0; }},
        {"the vehicles", "", [&] { return doc.vehicles().size(); }},
        {"the total", file->Resolved()->ShellPath(), [&] { return size_t(doc.TotalTarvo(1)) / 2; }},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.what);
        visited = 0;
        size_t whole = 0;
        const int reads = PartWayReadFault::CountReads(list.path, [&] { whole = list.read(); });
        EXPECT_FALSE(doc.LastReadFailed());
        EXPECT_GE(whole, size_t(kTrips));
        ASSERT_GT(reads, 10);  // read row after row, not in one go
        visited = 0;
        {
            PartWayReadFault fault(list.path, reads / 2);
            EXPECT_EQ(list.read(), 0u);
        }
        EXPECT_TRUE(doc.LastReadFailed());
        EXPECT_EQ(doc.FailureCause(), "the disk reported an error");
        EXPECT_FALSE(doc.IsDamaged());
        // Part way: the rows before the failure were read (and visited).
        if (std::string(list.what).find("one by one") != std::string::npos ||
            std::string(list.what).find("rows") != std::string::npos) {
            EXPECT_GT(visited, 0);
            EXPECT_LT(visited, kTrips);
        }
    }
}

// A lookup whose read fails, wherever the disk's error meets it (as the
// document is opened or at the lookup's own query), is no answer: nil and
// LastReadFailed with the disk's cause, never a nil that means "not there".
TEST_F(DocumentTest, ALookupWhoseReadFailsIsNoAnswer) {
    auto location = std::make_shared<TRVLocation>();
    location->name = "Home";
    doc.UpdateLocation(location);
    auto trip = makeTrip(1, 2026, 1, 2, 0, 5);
    doc.UpdateTrip(trip);
    const struct {
        const char* what;
        std::function<bool()> found;
    } lookups[] = {
        {"a location by its name", [&] { return doc.FindLocationWithName("Home") != nullptr; }},
        {"a trip by its id", [&] { return doc.tripWithID(trip->id) != nullptr; }},
    };
    const std::string path = file->Resolved()->ShellPath();
    for (const auto& lookup : lookups) {
        bool found = false;
        const int reads = PartWayReadFault::CountReads(path, [&] { found = lookup.found(); });
        ASSERT_TRUE(found) << lookup.what;
        for (int allowed = 0; allowed < reads; ++allowed) {
            SCOPED_TRACE(std::string(lookup.what) + ", reads before the error: " + std::to_string(allowed));
            {
                PartWayReadFault fault(path, allowed);
                EXPECT_FALSE(lookup.found());
            }
            EXPECT_TRUE(doc.LastReadFailed());
            EXPECT_EQ(doc.FailureCause(), "the disk reported an error");
        }
    }
}

TEST_F(DocumentTest, UpdatesOfMissingRowsRaiseAndWriteNothing) {
    auto trip = makeTrip(1, 2026, 1, 1, 0, 5);
    doc.UpdateTrip(trip);
    ASSERT_TRUE(doc.DeleteTripWithID(trip->id));
    trip->label = "ghost";
    EXPECT_THROW(doc.UpdateTrip(trip), DatabaseException);
    auto zero = std::make_shared<TRVVehicle>();
    zero->id = 0;
    EXPECT_THROW(doc.UpdateVehicle(zero), DatabaseException);
    auto location = std::make_shared<TRVLocation>();
    location->id = 7;
    EXPECT_THROW(doc.UpdateLocation(location), DatabaseException);
    EXPECT_THROW(doc.UpdateTrip(nullptr), NilObjectException);
    EXPECT_EQ(scalar("SELECT count(*) FROM trip"), "0");
    EXPECT_EQ(scalar("SELECT count(*) FROM location"), "0");
}

// A record that another program deleted while it was being edited: saving
// it says so and changes nothing (no row comes back, no other row moves,
// the record keeps its id), for every kind of record.
TEST_F(DocumentTest, SavingARecordAnotherProgramDeletedIsToldAndChangesNothing) {
    auto trip = makeTrip(1, 2026, 1, 1, 0, 5, "Home", "Work", "trip");
    doc.UpdateTrip(trip);
    doc.UpdateTrip(makeTrip(1, 2026, 1, 2, 5, 9, "Work", "Home", "kept"));
    auto location = std::make_shared<TRVLocation>();
    location->name = "Depot";
    doc.UpdateLocation(location);
    auto vehicle = std::make_shared<TRVVehicle>();
    vehicle->name = "Van";
    doc.UpdateVehicle(vehicle);
    struct Case {
        const char* table;
        int32_t id;
        std::function<void()> save;
        const char* told;
    };
    const Case cases[] = {
        {"trip", trip->id, [&] { trip->label = "edited"; doc.UpdateTrip(trip); },
         "The trip to save is no longer in the document."},
        {"location", location->id, [&] { location->city = "Springfield"; doc.UpdateLocation(location); },
         "The location to save is no longer in the document."},
        {"vehicle", vehicle->id, [&] { vehicle->model = "Transit"; doc.UpdateVehicle(vehicle); },
         "The vehicle to save is no longer in the document."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        {
            auto other = connect();
            other->SQLExecute(std::string("DELETE FROM ") + c.table + " WHERE id = " + std::to_string(c.id));
            other->Commit();
            ASSERT_FALSE(other->Error());
        }
        const std::string before = fileBytes();
        try {
            c.save();
            ADD_FAILURE() << "saved";
        } catch (const DatabaseException& error) {
            EXPECT_STREQ(error.what(), c.told);
        }
        EXPECT_TRUE(fileBytes() == before);
    }
    EXPECT_EQ(trip->id, cases[0].id);
    EXPECT_EQ(location->id, cases[1].id);
    EXPECT_EQ(vehicle->id, cases[2].id);
    EXPECT_EQ(scalar("SELECT group_concat(label) FROM trip"), "kept");
    EXPECT_EQ(scalar("SELECT count(*) FROM location"), "0");
    EXPECT_EQ(scalar("SELECT group_concat(name) FROM vehicle"), "Default");
}

TEST_F(DocumentTest, LocationsListEachPlaceOnceSavedNamesFirst) {
    auto saved = std::make_shared<TRVLocation>();
    saved->name = "O'Hare Airport";
    saved->street = "10000 W O'Hare Ave";
    doc.UpdateLocation(saved);
    auto second = std::make_shared<TRVLocation>();
    second->name = "Office";
    doc.UpdateLocation(second);
    // Saved locations are each listed, also two whose names differ only in
    // letter case; only trip places are listed once whatever their case.
    auto third = std::make_shared<TRVLocation>();
    third->name = "office";
    doc.UpdateLocation(third);
    doc.UpdateTrip(makeTrip(1, 2026, 1, 1, 0, 1, "Home", "o'hare airport"));
    doc.UpdateTrip(makeTrip(1, 2026, 1, 2, 0, 1, "OFFICE", "Gym"));
    doc.UpdateTrip(makeTrip(1, 2026, 1, 3, 0, 1, "home", ""));

    EXPECT_EQ(doc.locations(), (std::vector<std::string>{"O'Hare Airport", "Office", "office", "Gym", "Home"}));

    auto found = doc.FindLocationWithName("O'Hare Airport");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->street, "10000 W O'Hare Ave");
    EXPECT_EQ(found->id, saved->id);
    EXPECT_EQ(doc.FindLocationWithName("o'hare airport"), nullptr);  // SQL equality keeps case

    found->city = "Chicago";
    doc.UpdateLocation(found);
    EXPECT_EQ(doc.FindLocationWithName("O'Hare Airport")->city, "Chicago");
    EXPECT_EQ(scalar("SELECT count(*) FROM location"), "3");
}

TEST_F(DocumentTest, LabelsAndPurposesAreDistinctNonEmptyAndCaseSensitive) {
    doc.UpdateTrip(makeTrip(1, 2026, 1, 1, 0, 1, "", "", "Work", "Client"));
    doc.UpdateTrip(makeTrip(1, 2026, 1, 2, 0, 1, "", "", "work", "Client"));
    doc.UpdateTrip(makeTrip(1, 2026, 1, 3, 0, 1, "", "", "", ""));
    doc.UpdateTrip(makeTrip(1, 2026, 1, 4, 0, 1, "", "", "Work", "client"));
    EXPECT_EQ(doc.labels(), (std::vector<std::string>{"Work", "work"}));
    EXPECT_EQ(doc.purposes(), (std::vector<std::string>{"Client", "client"}));
}

TEST_F(DocumentTest, VehiclesByNameAndDeletes) {
    auto zed = std::make_shared<TRVVehicle>();
    zed->name = "Zed";
    zed->make = "Make";
    zed->model = "Model";
    doc.UpdateVehicle(zed);
    auto alpha = std::make_shared<TRVVehicle>();
    alpha->name = "Alpha";
    doc.UpdateVehicle(alpha);
    auto names = [&] {
        std::vector<std::string> out;
        for (const auto& v : doc.vehicles()) out.push_back(v->name);
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Alpha", "Default", "Zed"}));
    zed->name = "Beta";
    doc.UpdateVehicle(zed);
    EXPECT_EQ(names(), (std::vector<std::string>{"Alpha", "Beta", "Default"}));
    EXPECT_EQ(doc.vehicles()[1]->make, "Make");

    doc.UpdateTrip(makeTrip(zed->id, 2026, 1, 1, 0, 1));
    doc.UpdateTrip(makeTrip(zed->id, 2026, 1, 2, 0, 1));
    doc.UpdateTrip(makeTrip(1, 2026, 1, 3, 0, 1));

    EXPECT_FALSE(doc.DeleteTripWithID(0));
    EXPECT_FALSE(doc.DeleteVehicleWithID(-1));
    EXPECT_EQ(scalar("SELECT count(*) FROM trip"), "3");
    EXPECT_TRUE(doc.DeleteTripWithID(999));  // nothing to delete

    EXPECT_TRUE(doc.DeleteVehicleWithID(zed->id));
    EXPECT_TRUE(doc.trips(zed->id).empty());
    EXPECT_EQ(doc.trips(1).size(), 1u);
    EXPECT_EQ(names(), (std::vector<std::string>{"Alpha", "Default"}));
}

namespace {
// The names in a folder, sorted.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs `work` in a child process that ends just before its `n`th file
// operation, as a kill would end it; true when the work finished first.
bool finishesBeforeOperation(int n, const std::function<void()>& work) {
    const pid_t child = fork();
    if (child == 0) {
        platform::FileFaults::Install(platform::FileFaults::EndProcessBefore(n, 0));
        work();
        _exit(3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << n;
    return WIFEXITED(status) && WEXITSTATUS(status) == 3;
}
}  // namespace

// A new document is built beside its name and moved there complete, so a
// launch ended at any file operation of the creation leaves either no
// document or a whole one, never an empty file the next launch would refuse.
TEST_F(DocumentTest, ACreationCutShortAtAnyFileOperationLeavesNoHalfMadeDocument) {
    int n = 1;
    for (; n < 200; ++n) {
        SCOPED_TRACE(n);
        const bool finished = finishesBeforeOperation(n, [] {
            TarvoDocument made;
            made.version();
        });
        if (file->Exists()) {
            EXPECT_EQ(scalar("SELECT value FROM settings WHERE key = 'version'"), "2");
        }
        TarvoDocument next;
        EXPECT_TRUE(next.checkOrUpdateVersion());
        EXPECT_EQ(next.vehicles().size(), 1u);
        EXPECT_EQ(namesIn(folder->ShellPath()), std::vector<std::string>{"Tarvo Database.tarvo"});
        ASSERT_TRUE(file->Delete());
        if (finished) break;
    }
    EXPECT_GT(n, 5);  // the creation was cut at each of its file operations
    EXPECT_LT(n, 200);
}

// A save cut short at any of its file operations (a kill, a crash) leaves
// the document's own journal beside it, hot once SQLite is about to write
// the file: the next opening plays it back, as SQLite does, and the document
// opens with exactly the trips whose saves were done (the one cut short is
// done once its journal is removed), never refused for that journal, as the
// file's change counter is the journal's or (page 1 written) one more.
TEST_F(DocumentTest, ASaveCutShortAtAnyFileOperationOpensWithExactlyTheSavedTrips) {
    const auto save = [](int day, const char* label) {
        TarvoDocument saving;
        saving.UpdateTrip(makeTrip(1, 2026, 1, day, 10, 20, "", "", label));
    };
    save(1, "saved");
    const std::string start = fileBytes();
    const std::string journal = file->ShellPath() + "-journal";
    // The file operations of the save, as one not cut short makes them,
    // counted as FileFaults::EndProcessBefore counts them.
    std::vector<std::string> operations;
    platform::FileFaults::Install([&](const std::string& operation, const std::string& path) {
        if (!platform::FileFaults::IsStep(operation) && operation != "open") operations.push_back(operation + " " + path);
        return 0;
    });
    save(2, "cut");
    platform::FileFaults::Install(nullptr);
    const auto removal = std::find(operations.begin(), operations.end(), "remove " + journal);
    ASSERT_NE(removal, operations.end());
    const size_t done = size_t(removal - operations.begin()) + 1;  // a cut after it comes too late
    writeBytes(start);
    int playedBack = 0;
    for (size_t n = 1; n <= operations.size() + 1; ++n) {
        SCOPED_TRACE(n <= operations.size() ? "cut before " + operations[n - 1] : std::string("not cut"));
        finishesBeforeOperation(int(n), [&] { save(2, "cut"); });
        const std::string left = testsupport::ReadBytes(journal);
        if (!left.empty() && left[0] != '\0' && fileBytes() != start) ++playedBack;
        {
            TarvoDocument next;
            EXPECT_TRUE(next.checkOrUpdateVersion()) << next.CheckProblem().cause;
            std::vector<std::string> labels;
            for (const auto& trip : next.trips(1)) labels.push_back(trip->label);
            const std::vector<std::string> saved = {"saved", "cut"};
            EXPECT_EQ(labels, std::vector<std::string>(saved.begin(), saved.begin() + (n > done ? 2 : 1)));
        }
        EXPECT_EQ(scalar("PRAGMA integrity_check"), "ok");
        // A journal cut short before SQLite wrote its header (its first
        // byte zero) is none SQLite plays back: it stays until the next save
        // takes its place.
        const std::string stays = testsupport::ReadBytes(journal);
        EXPECT_TRUE(stays.empty() || stays[0] == '\0');
        std::remove(journal.c_str());
        writeBytes(start);
    }
    // The file was written, and its journal played back, at several cuts.
    EXPECT_GE(playedBack, 2);
}

// Two launches making the document at once (through two paths to its
// folder, or from two machines): a whole other launch runs while this one
// builds its document. Each builds in a file of its own; the other neither
// removes this one's file in the making nor puts it in place, while it does
// remove what a creation cut short left. Both end on the one whole document
// the other made.
TEST_F(DocumentTest, ALaunchRacingACreationNeitherRemovesNorPlacesItsFile) {
    namespace fs = std::filesystem;
    const std::string left = folder->ShellPath() + "/.Tarvo Database.tarvo.0123456789abcdef.new";
    std::ofstream(left) << "left by a creation that was killed";
    std::ofstream(left + "-journal") << "its journal";
    std::string building;  // this launch's file, half made
    bool otherOpened = false, buildingStayed = false, leftStayed = true;
    platform::FileFaults::Install([&](const std::string& operation, const std::string& path) {
        if (operation != FileHooks::CreateStep(3) || !building.empty()) return 0;
        building = path;
        try {
            TarvoDocument other;
            otherOpened = other.checkOrUpdateVersion();
            other.UpdateTrip(makeTrip(1, 2026, 3, 1, 0, 42, "", "", "the other's"));
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        buildingStayed = fs::exists(building);
        leftStayed = fs::exists(left) || fs::exists(left + "-journal");
        return 0;
    });
    TarvoDocument made;
    EXPECT_TRUE(made.checkOrUpdateVersion());
    ASSERT_FALSE(building.empty());
    EXPECT_NE(building, file->ShellPath());
    EXPECT_TRUE(otherOpened);
    EXPECT_TRUE(buildingStayed);
    EXPECT_FALSE(leftStayed);
    const auto trips = made.trips(1);
    ASSERT_EQ(trips.size(), 1u);
    EXPECT_EQ(trips[0]->label, "the other's");
    EXPECT_EQ(made.vehicles().size(), 1u);
    EXPECT_EQ(scalar("SELECT value FROM settings WHERE key = 'version'"), "2");
    EXPECT_EQ(namesIn(folder->ShellPath()), std::vector<std::string>{"Tarvo Database.tarvo"});
}

// Another launch's clean-up that comes between the making of this launch's
// new file and its hold takes the file for one left behind, and removes it.
// The creation goes on only in a file that still stands at its name and
// that it holds: never in the one removed (SQLite, which opens the file by
// its name, would make another there that nobody holds, and a later
// clean-up would remove that one under the creation too).
TEST_F(DocumentTest, ANewFileRemovedBeforeItIsHeldIsNotBuiltIn) {
    const auto cleanUp = [&](std::vector<std::string>& removed) {
        platform::ScratchFile::RemoveUnheld(folder, ".Tarvo Database.tarvo.", ".new",
                                            [&](const std::shared_ptr<platform::FolderItem>& left) {
                                                removed.push_back(left->ShellPath());
                                                left->Delete();
                                            });
    };
    std::vector<std::string> made, removedBeforeTheHold, removedWhileBuilt;
    platform::FileFaults::Install([&](const std::string& operation, const std::string& path) {
        if (operation == FileHooks::kScratchMade) {
            made.push_back(path);
            if (made.size() == 1) cleanUp(removedBeforeTheHold);
        }
        if (operation == FileHooks::CreateStep(3)) cleanUp(removedWhileBuilt);
        return 0;
    });
    TarvoDocument creating;
    EXPECT_TRUE(creating.checkOrUpdateVersion()) << creating.CheckProblem().cause;
    platform::FileFaults::Install(nullptr);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_NE(made[0], made[1]);
    EXPECT_EQ(removedBeforeTheHold, std::vector<std::string>{made[0]});
    EXPECT_EQ(removedWhileBuilt, std::vector<std::string>{});
    EXPECT_EQ(creating.version(), 2);
    EXPECT_EQ(creating.vehicles().size(), 1u);
    EXPECT_EQ(namesIn(folder->ShellPath()), std::vector<std::string>{"Tarvo Database.tarvo"});
}

// The creation's steps are named after the statements they run, in order,
// each met once: "create:1" to "create:5" for the schema's statements,
// "create:6" for the version's row, then the commit.
TEST_F(DocumentTest, TheCreationNamesEachOfItsStepsOnceInOrder) {
    std::vector<std::string> steps;
    platform::FileFaults::Install([&](const std::string& operation, const std::string&) {
        if (operation.rfind("create:", 0) == 0) steps.push_back(operation);
        return 0;
    });
    EXPECT_EQ(doc.version(), 2);
    platform::FileFaults::Install(nullptr);
    EXPECT_EQ(steps, (std::vector<std::string>{FileHooks::CreateStep(1), FileHooks::CreateStep(2),
                                               FileHooks::CreateStep(3), FileHooks::CreateStep(4),
                                               FileHooks::CreateStep(5), FileHooks::CreateStep(6),
                                               FileHooks::kCreateCommit}));
}

// Earlier builds made a new document under one fixed name beside it: the
// launch removes a file left under that name, with its journal, unless
// SQLite holds it (an earlier build at work on it); other names stay.
TEST_F(DocumentTest, TheFixedNameEarlierBuildsMadeADocumentUnderIsClearedWhenNobodyHoldsIt) {
    namespace fs = std::filesystem;
    const std::string old = folder->ShellPath() + "/.Tarvo Database.tarvo.new";
    const std::string other = folder->ShellPath() + "/.Tarvo Database.tarvo.new.keep";
    struct Case {
        const char* what;
        bool file, journal, held;
    };
    const Case cases[] = {
        {"file and journal", true, true, false},
        {"file alone", true, false, false},
        {"journal alone", false, true, false},
        {"held by SQLite", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<platform::SQLDatabase> holder;
        if (c.file) {
            holder = std::make_unique<platform::SQLDatabase>();
            holder->SetDatabaseFile(platform::FolderItem::FromShellPath(old));
            ASSERT_TRUE(holder->CreateDatabaseFile());
            holder->SQLExecute("CREATE TABLE t ( x )");
            holder->Commit();
            if (c.held) {
                holder->SQLExecute("BEGIN IMMEDIATE");
                holder->SQLExecute("INSERT INTO t VALUES ( 1 )");
            } else {
                holder.reset();
            }
        }
        if (c.journal && !c.held) std::ofstream(old + "-journal") << "its journal";
        std::ofstream(other) << "not the fixed name";
        TarvoDocument next;
        EXPECT_TRUE(next.checkOrUpdateVersion());
        EXPECT_EQ(fs::exists(old), c.held);
        EXPECT_EQ(fs::exists(old + "-journal"), c.held);
        EXPECT_TRUE(fs::exists(other));
        holder.reset();
        fs::remove(old);
        fs::remove(old + "-journal");
        fs::remove(other);
    }
}

// What stands in the way of opening is told by its cause; only another
// program's lock is called busy. Nothing at the path is changed.
TEST_F(DocumentTest, OnlyALockIsCalledBusyAndOtherTroublesAreToldByTheirCause) {
    using Kind = TarvoDocument::Problem::Kind;
    platform::SQLDatabase::SetDefaultBusyTimeout(50);
    std::unique_ptr<platform::SQLDatabase> holder;
    std::vector<std::string> damaged;
    TarvoDocument::SetDamageReport([&](const std::string& path) { damaged.push_back(path); });
    const std::string elsewhere = folder->ShellPath() + "/gone/trips.tarvo";
    struct Case {
        const char* what;
        std::function<void()> make;
        bool busy;
        Kind kind;
        std::string cause;  // how the cause begins
    };
    std::vector<Case> cases = {
        {"held by another program",
         [&] {
             TarvoDocument().version();
             holder = connect();
             holder->SQLExecute("BEGIN EXCLUSIVE");
         },
         true, Kind::None, ""},
        {"empty file", [&] { writeBytes(""); }, false, Kind::Open, "it is empty (0 bytes)"},
        {"folder", [&] { file->CreateAsFolder(); }, false, Kind::Open, "it is a folder, not a document"},
        {"link to nothing", [&] { std::filesystem::create_symlink(elsewhere, file->ShellPath()); }, false, Kind::Open,
         "it is a link to \u201C" + elsewhere + "\u201D, where there is no file"},
        {"not a database", [&] { writeBytes(std::string(4096, 'x')); }, false, Kind::Open,
         "the file is not a database at all"},
        // A database whose header is damaged is damaged (and reported).
        {"damaged header", [&] { writeBytes(std::string("SQLite format 3", 16) + std::string(4080, 'x')); }, false,
         Kind::None, ""},
        {"named pipe", [&] { ::mkfifo(file->ShellPath().c_str(), 0600); }, false, Kind::Open,
         "it is a named pipe (FIFO), not a file that can hold a document"},
        {"link to a device", [&] { std::filesystem::create_symlink("/dev/zero", file->ShellPath()); }, false,
         Kind::Open, "it is a device, not a file that can hold a document"},
        // (Bound through the folder's descriptor: a socket's path must be short.)
        {"socket",
         [&] {
             const int dir = ::open(folder->ShellPath().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
             const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::snprintf(address.sun_path, sizeof address.sun_path, "/proc/self/fd/%d/%s", dir,
                           file->Name().c_str());
             ASSERT_EQ(::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << errno;
             ::close(s);
             ::close(dir);
         },
         false, Kind::Open, "it is a socket, not a file that can hold a document"},
    };
    // A block device where the system has one to link to (a loop device).
    for (const auto& entry : std::filesystem::directory_iterator("/dev")) {
        if (!entry.is_block_file()) continue;
        const std::string device = entry.path().string();
        cases.push_back({"link to a block device",
                         [&, device] { std::filesystem::create_symlink(device, file->ShellPath()); }, false,
                         Kind::Open, "it is a device, not a file that can hold a document"});
        break;
    }
    // A disk that reports an error once the document is open, as its
    // version is read.
    std::unique_ptr<PartWayReadFault> failing;
    cases.push_back({"a disk that fails to read it",
                     [&] {
                         TarvoDocument().version();
                         const int opening = PartWayReadFault::CountReads(file->Resolved()->ShellPath(), [&] {
                             platform::SQLDatabase db;
                             db.SetDatabaseFile(file);
                             db.Connect();
                         });
                         failing = std::make_unique<PartWayReadFault>(file->Resolved()->ShellPath(), opening);
                     },
                     false, Kind::Open, "the disk reported an error"});
    if (::geteuid() != 0)  // the superuser reads any file
        cases.push_back({"unreadable",
                         [&] {
                             TarvoDocument().version();
                             ::chmod(file->ShellPath().c_str(), 0);
                         },
                         false, Kind::Open, "permission was denied"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(file->ShellPath());
        damaged.clear();
        c.make();
        const auto before = std::filesystem::symlink_status(file->ShellPath()).type();
        const bool regular = std::filesystem::is_regular_file(file->ShellPath());
        const std::string bytes = regular ? fileBytes() : std::string();
        TarvoDocument opened;
        EXPECT_FALSE(opened.checkOrUpdateVersion());
        EXPECT_EQ(opened.IsBusy(), c.busy);
        EXPECT_EQ(opened.CheckProblem().kind, c.kind);
        EXPECT_EQ(opened.CheckProblem().cause.substr(0, c.cause.size()), c.cause);
        EXPECT_EQ(opened.IsDamaged(), std::string(c.what) == "damaged header");
        EXPECT_EQ(damaged.size(), opened.IsDamaged() ? 1u : 0u);
        holder.reset();
        failing.reset();
        EXPECT_EQ(std::filesystem::symlink_status(file->ShellPath()).type(), before);
        if (regular) {
            EXPECT_TRUE(fileBytes() == bytes);
        }
        EXPECT_EQ(namesIn(folder->ShellPath()), std::vector<std::string>{"Tarvo Database.tarvo"});
        ::chmod(file->ShellPath().c_str(), 0600);
    }
    TarvoDocument::SetDamageReport(nullptr);
}

// Once a document object has opened its file, that file (device and inode)
// is its document. Moved away, nothing is made at its path; replaced by
// another document, no operation reads or changes that one. Each failure
// names its cause; the file back in its place is the document again.
TEST_F(DocumentTest, AFileMovedAwayOrReplacedIsNeitherMadeAgainNorUsed) {
    using Kind = TarvoDocument::Problem::Kind;
    auto mine = makeTrip(1, 2026, 1, 1, 0, 10, "", "", "mine");
    doc.UpdateTrip(mine);
    const auto moved = folder->Child("moved.tarvo");
    const auto other = folder->Child("other");
    other->CreateAsFolder();
    {
        TarvoDocument::SetDocumentsFolderProvider([other] { return other; });
        TarvoDocument theirs;
        theirs.UpdateTrip(makeTrip(1, 2026, 2, 2, 0, 99, "", "", "theirs"));
        TarvoDocument::SetDocumentsFolderProvider([this] { return folder; });
    }
    struct Case {
        const char* what;
        Kind kind;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"moved away", Kind::Moved, [&] { ASSERT_TRUE(file->MoveFileTo(moved)); }},
        {"replaced by another document", Kind::Replaced,
         [&] {
             ASSERT_TRUE(file->MoveFileTo(moved));
             ASSERT_TRUE(other->Child("Tarvo Database.tarvo")->CopyFileTo(file));
         }},
        // A copy of the document itself is another file too.
        {"replaced by its own copy", Kind::Replaced,
         [&] {
             ASSERT_TRUE(file->MoveFileTo(moved));
             ASSERT_TRUE(moved->CopyFileTo(file));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const bool replaced = c.kind == Kind::Replaced;
        const std::string before = replaced ? fileBytes() : std::string();
        EXPECT_EQ(doc.version(), 0);
        EXPECT_EQ(doc.OpenProblem().kind, c.kind);
        EXPECT_EQ(doc.FailureCause(), doc.OpenProblem().cause);
        EXPECT_TRUE(doc.trips(1).empty());
        EXPECT_TRUE(doc.LastReadFailed());
        EXPECT_EQ(doc.tripWithID(1), nullptr);
        EXPECT_TRUE(doc.LastReadFailed());
        EXPECT_FALSE(doc.DeleteTripWithID(1));
        EXPECT_FALSE(doc.DeleteVehicleWithID(1));
        EXPECT_FALSE(doc.StoreOption("lastfilter", "All"));
        auto fresh = makeTrip(1, 2026, 3, 3, 0, 1);
        try {
            doc.UpdateTrip(fresh);
            ADD_FAILURE() << "saved";
        } catch (const DatabaseException& error) {
            EXPECT_EQ(std::string(error.what()), "The trip could not be saved: the document \u201C" + file->ShellPath() +
                                                     "\u201D cannot be used: " + doc.OpenProblem().cause + ".");
        }
        EXPECT_EQ(fresh->id, -1);
        mine->memo = "changed";
        EXPECT_THROW(doc.UpdateTrip(mine), DatabaseException);
        if (replaced) {
            EXPECT_TRUE(fileBytes() == before);
            ASSERT_TRUE(file->Delete());
        } else {
            EXPECT_FALSE(file->Exists());
        }
        ASSERT_TRUE(moved->MoveFileTo(file));
        EXPECT_EQ(doc.version(), 2);
        EXPECT_EQ(doc.OpenProblem().kind, Kind::None);
        ASSERT_EQ(doc.trips(1).size(), 1u);
        EXPECT_EQ(doc.trips(1)[0]->label, "mine");
    }
    // Only the file first opened counts: a new document object opens the
    // file now at the path.
    ASSERT_TRUE(file->MoveFileTo(moved));
    ASSERT_TRUE(other->Child("Tarvo Database.tarvo")->CopyFileTo(file));
    TarvoDocument later;
    ASSERT_EQ(later.trips(1).size(), 1u);
    EXPECT_EQ(later.trips(1)[0]->label, "theirs");
}

namespace {
// Whether the file system of `folder` gives a deleted file's inode number to
// the next file made there (ext4 does so at once; tmpfs never).
bool reusesInodeNumbers(const std::string& folder) {
    const std::string first = folder + "/number-probe-1", second = folder + "/number-probe-2";
    struct stat info {};
    std::ofstream(first) << "1";
    if (::stat(first.c_str(), &info) != 0) return false;
    const ino_t number = info.st_ino;
    ::unlink(first.c_str());
    std::ofstream(second) << "2";
    const bool reused = ::stat(second.c_str(), &info) == 0 && info.st_ino == number;
    ::unlink(second.c_str());
    return reused;
}
}  // namespace

// The document is deleted while the program runs and another document is
// copied to its path at once, where the file system would give the copy the
// deleted file's inode number: the document is held for the run, so its
// number stays its own, the copy is told as another file, and no read, delete
// or setting reaches it. (In a folder on a file system that reuses numbers
// where the machine has one, so that the case is the real one.)
TEST_F(DocumentTest, ADocumentDeletedWhileOpenKeepsItsNumberFromAFileCopiedToItsPath) {
    namespace fs = std::filesystem;
    std::string place = folder->ShellPath();
    struct RemoveAfter {
        std::string path;
        ~RemoveAfter() {
            std::error_code ignored;
            if (!path.empty()) fs::remove_all(path, ignored);
        }
    } onDisk;
    if (!reusesInodeNumbers(place)) {
        std::string pattern = "/var/tmp/tarvo-test-numbers-XXXXXX";
        if (::mkdtemp(pattern.data())) {
            onDisk.path = pattern;
            if (reusesInodeNumbers(pattern)) place = pattern;
        }
    }
    const auto mineFolder = platform::FolderItem::FromShellPath(place + "/mine");
    const auto otherFolder = platform::FolderItem::FromShellPath(place + "/other");
    ASSERT_TRUE(mineFolder->CreateAsFolder());
    ASSERT_TRUE(otherFolder->CreateAsFolder());
    TarvoDocument::SetDocumentsFolderProvider([otherFolder] { return otherFolder; });
    {
        TarvoDocument theirs;
        theirs.UpdateTrip(makeTrip(1, 2026, 2, 2, 0, 99, "", "", "theirs"));
    }
    TarvoDocument::SetDocumentsFolderProvider([mineFolder] { return mineFolder; });
    TarvoDocument mine;
    mine.UpdateTrip(makeTrip(1, 2026, 1, 1, 0, 10, "", "", "mine"));
    const auto path = mineFolder->Child("Tarvo Database.tarvo");
    struct stat info {};
    ASSERT_EQ(::stat(path->ShellPath().c_str(), &info), 0);
    const ino_t number = info.st_ino;

    ASSERT_TRUE(path->Delete());
    ASSERT_TRUE(otherFolder->Child("Tarvo Database.tarvo")->CopyFileTo(path));
    ASSERT_EQ(::stat(path->ShellPath().c_str(), &info), 0);
    EXPECT_NE(info.st_ino, number) << "the copy got the deleted document's number";
    // The deleted document is still held by this process.
    bool held = false;
    std::error_code unreadable;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", unreadable))
        held = held || fs::read_symlink(entry.path(), unreadable).string() == path->ShellPath() + " (deleted)";
    EXPECT_TRUE(held);

    const std::string before = testsupport::ReadBytes(path->ShellPath());
    EXPECT_EQ(mine.tripWithID(1), nullptr);
    EXPECT_EQ(mine.OpenProblem().kind, TarvoDocument::Problem::Kind::Replaced);
    EXPECT_TRUE(mine.trips(1).empty());
    EXPECT_FALSE(mine.DeleteTripWithID(1));
    EXPECT_FALSE(mine.StoreOption("lastfilter", "All"));
    EXPECT_THROW(mine.UpdateTrip(makeTrip(1, 2026, 3, 3, 0, 1)), DatabaseException);
    EXPECT_TRUE(testsupport::ReadBytes(path->ShellPath()) == before);
}

// A document deleted while the program runs, and a symbolic link in a loop
// put at its path: told as both, as a document that cannot come back, and
// nothing is made or written there.
TEST_F(DocumentTest, ADeletedDocumentWhosePathBecameALoopIsToldAsBoth) {
    namespace fs = std::filesystem;
    doc.UpdateTrip(makeTrip(1, 2026, 1, 1, 0, 10, "", "", "mine"));
    const std::string path = file->ShellPath();
    ASSERT_TRUE(file->Delete());
    fs::create_symlink(path + ".loop", path);
    fs::create_symlink(path, path + ".loop");
    EXPECT_TRUE(doc.trips(1).empty());
    EXPECT_EQ(doc.OpenProblem().kind, TarvoDocument::Problem::Kind::Replaced);
    EXPECT_EQ(doc.OpenProblem().cause,
              "it was deleted since Tarvo opened it, and its path has become a symbolic link that leads round in a "
              "loop, never to a file. Quit Tarvo and restore the document from a backup");
    EXPECT_THROW(doc.UpdateTrip(makeTrip(1, 2026, 3, 3, 0, 1)), DatabaseException);
    EXPECT_EQ(namesIn(folder->ShellPath()),
              (std::vector<std::string>{"Tarvo Database.tarvo", "Tarvo Database.tarvo.loop"}));
}

// A write-ahead log that is not the document's appears beside it while the
// program runs: no operation applies it. Reads fail, saves and deletes are
// refused, each telling the log by its path; both files stay as they were,
// and with the log gone the document is used again.
TEST_F(DocumentTest, ALogFileThatIsNotTheDocumentsIsAppliedByNoOperation) {
    namespace fs = std::filesystem;
    doc.UpdateTrip(makeTrip(1, 2026, 1, 1, 0, 10, "", "", "mine"));
    const std::string log = file->ShellPath() + "-wal";
    const std::string logged = testsupport::PutForeignLog(folder->ShellPath(), log);
    ASSERT_FALSE(logged.empty());
    const std::string before = fileBytes();
    const std::string cause = "a log file that does not belong to it lies beside it, \u201C" + log + "\u201D";

    EXPECT_TRUE(doc.trips(1).empty());
    EXPECT_TRUE(doc.LastReadFailed());
    EXPECT_EQ(doc.FailureCause().substr(0, cause.size()), cause);
    EXPECT_EQ(doc.GetOption("lastfilter", "default"), "");
    EXPECT_FALSE(doc.StoreOption("lastfilter", "All"));
    EXPECT_FALSE(doc.DeleteTripWithID(1));
    try {
        doc.UpdateTrip(makeTrip(1, 2026, 3, 3, 0, 1));
        ADD_FAILURE() << "saved";
    } catch (const DatabaseException& error) {
        EXPECT_EQ(error.Document(), file->ShellPath());
        EXPECT_EQ(error.Cause().substr(0, 21 + cause.size()), "could not be opened: " + cause);
    }
    EXPECT_TRUE(fileBytes() == before);
    EXPECT_TRUE(testsupport::ReadBytes(log) == logged);
    EXPECT_FALSE(fs::exists(file->ShellPath() + "-shm"));

    fs::remove(log);
    ASSERT_EQ(doc.trips(1).size(), 1u);
    EXPECT_EQ(doc.trips(1)[0]->label, "mine");
}

// Another file put in the document's place in the instant between the check
// of its identity and the connection: the connection has the document open
// (here, while SQLite rolls back a journal left by another program's cut
// transaction), yet the path now leads to another file, which is told and
// left as it is.
TEST_F(DocumentTest, AFileSwappedInWhileTheDocumentIsBeingConnectedIsNotUsed) {
    namespace fs = std::filesystem;
    doc.UpdateTrip(makeTrip(1, 2026, 1, 1, 0, 10, "", "", "mine"));
    const std::string path = file->ShellPath();
    const std::string swapIn = folder->ShellPath() + "/swap-in.tarvo";
    fs::copy_file(path, swapIn);
    const std::string swapped = [&] {
        std::ifstream in(swapIn, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    // Another program's transaction, ended once its journal is on the disk
    // and the document's own pages are being written.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::FileFaults::Install([&](const std::string& op, const std::string& at) {
            if (op == "write" && at == path) _exit(0);
            return 0;
        });
        auto db = connect();
        db->SQLExecute("INSERT INTO trip ( date, label ) VALUES ( '2026-02-02 00:00:00', 'cut' )");
        db->Commit();
        _exit(3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_TRUE(fs::exists(path + "-journal"));

    bool swappedWhileConnecting = false;
    platform::FileFaults::Install([&](const std::string& op, const std::string& at) {
        if (op != "open" && !swappedWhileConnecting && (at == path || at == path + "-journal")) {
            swappedWhileConnecting = true;
            EXPECT_EQ(std::rename(swapIn.c_str(), path.c_str()), 0);
        }
        return 0;
    });
    EXPECT_EQ(doc.version(), 0);
    platform::FileFaults::Install(nullptr);
    EXPECT_TRUE(swappedWhileConnecting);
    EXPECT_EQ(doc.OpenProblem().kind, TarvoDocument::Problem::Kind::Replaced);
    EXPECT_TRUE(doc.LastReadFailed());
    EXPECT_TRUE(fileBytes() == swapped);
}

// SQLite opens no path longer than its limit less the room for the
// journal's name (about 500 characters): such a document is made and opened
// through a shorter name of its folder, its journal included, and leaves
// nothing else beside it. So is every document whose path is about as long
// as SQLite takes, on either side of the limit.
TEST_F(DocumentTest, ADocumentWhosePathIsLongerThanSQLiteTakesIsMadeAndOpened) {
    const std::string name = "/Tarvo Database.tarvo";
    // SQLite's own limit; it opens paths of up to 8 characters less.
    const int limit = sqlite3_vfs_find(nullptr)->mxPathname;
    for (const int length : {limit - 9, limit - 8, limit - 7, limit - 2, limit, limit + 40}) {
        SCOPED_TRACE(length);
        // Folders of up to 60 characters down to the length asked.
        std::string deep = folder->ShellPath() + "/" + std::to_string(length);
        while (deep.size() + name.size() < size_t(length))
            deep += "/" + std::string(std::min<size_t>(60, length - name.size() - deep.size() - 1), 'd');
        ASSERT_EQ(deep.size() + name.size(), size_t(length));
        const auto longFolder = platform::FolderItem::FromShellPath(deep);
        ASSERT_TRUE(longFolder->CreateAsFolder());
        TarvoDocument::SetDocumentsFolderProvider([longFolder] { return longFolder; });
        {
            TarvoDocument made;
            EXPECT_TRUE(made.checkOrUpdateVersion());
            made.UpdateTrip(makeTrip(1, 2026, 1, 1, 0, 7, "", "", "far"));
            made.SetOption("lastfilter", "All");
        }
        TarvoDocument opened;
        EXPECT_TRUE(opened.checkOrUpdateVersion());
        ASSERT_EQ(opened.trips(1).size(), 1u);
        EXPECT_EQ(opened.trips(1)[0]->label, "far");
        EXPECT_EQ(opened.GetOption("lastfilter", ""), "All");
        EXPECT_TRUE(opened.DeleteTripWithID(opened.trips(1)[0]->id));
        EXPECT_TRUE(opened.trips(1).empty());
        EXPECT_EQ(namesIn(deep), std::vector<std::string>{"Tarvo Database.tarvo"});
    }
}

// A change the program has saved survives a power cut: the removal that ends
// it (the journal's, at each commit; the log's, as the log is merged into the
// document when the document is let go) is followed by the sync of the
// folder, as the file fault layer sees it. Until then a power cut could bring
// the journal back as hot, and the next start would roll the saved change
// away.
TEST_F(DocumentTest, TheRemovalThatEndsASaveReachesTheDiskWithItsFolder) {
    ASSERT_EQ(doc.version(), 2);
    const std::string document = file->Resolved()->ShellPath();
    const std::string documents = file->Resolved()->Parent()->ShellPath();
    struct Case {
        const char* what;
        std::string removed;
        std::function<void()> save;
    };
    const Case cases[] = {
        {"a trip saved", document + "-journal", [&] { doc.UpdateTrip(makeTrip(1, 2026, 2, 10, 10, 25)); }},
        {"a trip deleted", document + "-journal", [&] { EXPECT_TRUE(doc.DeleteTripWithID(1)); }},
        {"a setting stored", document + "-journal", [&] { EXPECT_TRUE(doc.StoreOption("lastfilter", "All")); }},
        {"the log merged as the document is let go", document + "-wal",
         [&] {
             // Another program's change left in the log (it ended without
             // closing), which the program's operations apply and keep.
             ASSERT_TRUE(testsupport::LeaveInALog(document, kLoggedTrip));
             ASSERT_TRUE(std::filesystem::exists(document + "-wal"));
             TarvoDocument merging;
             ASSERT_TRUE(merging.checkOrUpdateVersion());
             EXPECT_EQ(merging.trips(1).size(), 1u);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<std::string, std::string>> seen;
        platform::FileFaults::Install([&](const std::string& operation, const std::string& path) {
            seen.emplace_back(operation, path);
            return 0;
        });
        c.save();
        platform::FileFaults::Install(nullptr);
        const auto removal = std::find(seen.rbegin(), seen.rend(), std::make_pair(std::string("remove"), c.removed));
        ASSERT_NE(removal, seen.rend()) << "no removal of " << c.removed;
        const bool synced =
            std::find(seen.rbegin(), removal, std::make_pair(std::string("sync"), documents)) != removal;
        EXPECT_TRUE(synced) << "the folder was not synced after the removal of " << c.removed;
        EXPECT_FALSE(std::filesystem::exists(c.removed));
    }
}

// The log beside a document kept in one is merged into it as the document
// object is let go only while the path still leads to the document: moved
// away with its log while the program runs, and another file put at its
// path with a log beside it (another database's, or a copy of the document
// and of its log), neither the document nor the file at its path is
// written, and both logs stay.
TEST_F(DocumentTest, TheLogIsMergedAtTheEndOnlyWhileThePathLeadsToTheDocument) {
    namespace fs = std::filesystem;
    const std::string path = file->ShellPath();
    const std::string moved = folder->ShellPath() + "/moved.tarvo";
    const std::string other = folder->ShellPath() + "/other.sqlite";
    struct Case {
        const char* what;
        std::function<void()> put;  // a file and its log at the path
    };
    const Case cases[] = {
        {"another database kept in a log",
         [&] {
             ASSERT_TRUE(testsupport::LeaveInALog(other, "CREATE TABLE other ( x text ); INSERT INTO other "
                                                         "VALUES ( 'theirs' )"));
             fs::rename(other, path);
             fs::rename(other + "-wal", path + "-wal");
             fs::remove(other + "-shm");
         }},
        {"a copy of the document and of its log",
         [&] {
             fs::copy_file(moved, path);
             fs::copy_file(moved + "-wal", path + "-wal");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : {path, moved})
            for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(name + suffix);
        std::vector<std::string> before;
        {
            TarvoDocument mine;
            ASSERT_TRUE(mine.checkOrUpdateVersion());
            ASSERT_TRUE(testsupport::LeaveInALog(path, kLoggedTrip));
            fs::remove(path + "-shm");
            ASSERT_EQ(mine.trips(1).size(), 1u);
            fs::rename(path, moved);
            fs::rename(path + "-wal", moved + "-wal");
            c.put();
            if (HasFatalFailure()) return;
            for (const std::string& name : {path, path + "-wal", moved, moved + "-wal"}) {
                before.push_back(testsupport::ReadBytes(name));
                ASSERT_FALSE(before.back().empty()) << name;
            }
        }
        size_t n = 0;
        for (const std::string& name : {path, path + "-wal", moved, moved + "-wal"})
            EXPECT_TRUE(testsupport::ReadBytes(name) == before[n++]) << name << " was changed";
        EXPECT_FALSE(fs::exists(path + "-shm"));
    }
}
