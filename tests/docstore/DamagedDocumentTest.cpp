#include "support/DocFixture.h"

#include <functional>

#include "platform/Exceptions.h"

using platform::DatabaseException;

namespace {

class DamagedDocumentTest : public DocFixture {
protected:
    void SetUp() override {
        DocFixture::SetUp();
        TarvoDocument::SetDamageReport([this](const std::string& path) { reported.push_back(path); });
    }

    // A current document with trips, then one page of a table overwritten.
    void makeDamaged(const std::string& table) {
        for (int i = 0; i < 3; ++i) {
            auto trip = std::make_shared<TRVTrip>();
            trip->vehicle_id = 1;
            trip->label = "trip " + std::to_string(i);
            doc.UpdateTrip(trip);
        }
        const int64_t page = std::stoll(scalar("SELECT rootpage FROM sqlite_master WHERE name = '" + table + "'"));
        const int64_t size = std::stoll(scalar("PRAGMA page_size"));
        std::string bytes = fileBytes();
        ASSERT_LE(page * size, int64_t(bytes.size()));
        std::fill(bytes.begin() + (page - 1) * size, bytes.begin() + page * size, '\xAB');
        writeBytes(bytes);
    }

    // A current document with trips, then the first cell pointer of the
    // trip table's page (a leaf that holds them all) led out of the page:
    // one page size past the second cell. SQLite, asked to read it without
    // checking the cells of the page, masks the pointer back into the page,
    // onto the second cell, and reads a row that is not there.
    void pointFirstTripCellOutOfItsPage() {
        for (int i = 0; i < 3; ++i) {
            auto trip = std::make_shared<TRVTrip>();
            trip->vehicle_id = 1;
            trip->label = "trip " + std::to_string(i);
            doc.UpdateTrip(trip);
        }
        const int64_t page = std::stoll(scalar("SELECT rootpage FROM sqlite_master WHERE name = 'trip'"));
        const int64_t size = std::stoll(scalar("PRAGMA page_size"));
        std::string bytes = fileBytes();
        ASSERT_GT(page, 1);
        ASSERT_LE(page * size, int64_t(bytes.size()));
        const size_t at = size_t((page - 1) * size);
        ASSERT_EQ(bytes[at], '\x0D');  // a leaf of a table
        ASSERT_EQ((uint8_t(bytes[at + 3]) << 8) | uint8_t(bytes[at + 4]), 3);
        const int second = (uint8_t(bytes[at + 10]) << 8) | uint8_t(bytes[at + 11]);
        const int outside = second + int(size);
        bytes[at + 8] = char(outside >> 8);
        bytes[at + 9] = char(outside & 0xff);
        writeBytes(bytes);
    }

    std::vector<std::string> reported;
};

// The words a failed save raises, for the alert that tells it.
std::string saveFailure(const std::function<void()>& save) {
    try {
        save();
    } catch (const DatabaseException& error) {
        return error.what();
    }
    return "<saved>";
}

}  // namespace

TEST_F(DamagedDocumentTest, DamagedTripsAreReportedOnceAndNothingIsWritten) {
    makeDamaged("trip");
    const std::string before = fileBytes();
    TarvoDocument opened;
    EXPECT_TRUE(opened.checkOrUpdateVersion());  // the pages read at opening are whole
    EXPECT_TRUE(opened.trips(1).empty());
    // An empty list that is no answer: the window keeps what it shows.
    EXPECT_TRUE(opened.LastReadFailed());
    EXPECT_TRUE(opened.IsDamaged());
    EXPECT_EQ(reported, std::vector<std::string>{file->ShellPath()});

    // What can still be read is read; nothing is written, and saying so
    // once is enough.
    EXPECT_EQ(opened.vehicles().size(), 1u);
    EXPECT_FALSE(opened.LastReadFailed());
    EXPECT_EQ(opened.TotalTarvo(1), 0);
    auto trip = std::make_shared<TRVTrip>();
    trip->vehicle_id = 1;
    // The alert says why, not SQLite's words for the read-only connection.
    const std::string refused = "The document is damaged: nothing is written into it.";
    EXPECT_EQ(saveFailure([&] { opened.UpdateTrip(trip); }), refused);
    EXPECT_EQ(trip->id, -1);
    EXPECT_EQ(saveFailure([&] { opened.UpdateVehicle(opened.vehicles()[0]); }), refused);
    opened.SetOption("lastfilter", "All");
    EXPECT_FALSE(opened.DeleteVehicleWithID(1));
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_TRUE(fileBytes() == before);
}

// The trip sheet's lists drawn from the trips are no answer where the trips
// cannot all be read: the first page of the trips damaged (the list's query
// fails), or a page of later trips (the rows end early).
TEST_F(DamagedDocumentTest, TheTripSheetsListsAreNoAnswerWhereTheTripsAreDamaged) {
    ASSERT_TRUE(doc.checkOrUpdateVersion());
    {
        auto db = connect();
        db->SQLExecute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) INSERT INTO "
                       "trip (vehicle_id, label, purpose, to_loc, from_loc) SELECT 1, 'label ' || i, 'purpose ' || "
                       "i, 'to ' || i, 'from ' || i FROM n");
        db->Commit();
        ASSERT_FALSE(db->Error()) << db->ErrorMessage();
    }
    const std::string whole = fileBytes();
    const int64_t size = std::stoll(scalar("PRAGMA page_size"));
    const int64_t first = std::stoll(scalar("SELECT rootpage FROM sqlite_master WHERE name = 'trip'"));
    const int64_t last = int64_t(whole.size()) / size;  // the trips' latest rows
    ASSERT_NE(first, last);
    for (const int64_t page : {first, last}) {
        SCOPED_TRACE(page == first ? "the first page" : "a page of later trips");
        std::string bytes = whole;
        std::fill(bytes.begin() + (page - 1) * size, bytes.begin() + page * size, '\xAB');
        writeBytes(bytes);
        TarvoDocument opened;
        ASSERT_TRUE(opened.checkOrUpdateVersion());
        const std::pair<const char*, std::function<std::vector<std::string>()>> lists[] = {
            {"labels", [&] { return opened.labels(); }},
            {"purposes", [&] { return opened.purposes(); }},
            {"places", [&] { return opened.locations(); }},
        };
        for (const auto& [name, list] : lists) {
            SCOPED_TRACE(name);
            opened.vehicles();  // a read that succeeds first
            ASSERT_FALSE(opened.LastReadFailed());
            list();
            EXPECT_TRUE(opened.LastReadFailed());
        }
        EXPECT_TRUE(opened.IsDamaged());
        writeBytes(whole);
    }
}

// A page whose cell points outside it is found damaged when it is read,
// whatever lies beyond the page: the trips are no answer, the damage is
// reported, and nothing is written into the document.
TEST_F(DamagedDocumentTest, ACellThatPointsOutsideItsPageIsFoundWhenThePageIsRead) {
    pointFirstTripCellOutOfItsPage();
    const std::string before = fileBytes();
    TarvoDocument opened;
    EXPECT_TRUE(opened.checkOrUpdateVersion());
    EXPECT_TRUE(opened.trips(1).empty());
    EXPECT_TRUE(opened.LastReadFailed());
    EXPECT_TRUE(opened.IsDamaged());
    EXPECT_EQ(reported, std::vector<std::string>{file->ShellPath()});
    auto trip = std::make_shared<TRVTrip>();
    trip->vehicle_id = 1;
    EXPECT_EQ(saveFailure([&] { opened.UpdateTrip(trip); }), "The document is damaged: nothing is written into it.");
    EXPECT_TRUE(fileBytes() == before);
}

TEST_F(DamagedDocumentTest, DamageFoundByTheVersionCheckFailsTheCheck) {
    makeDamaged("settings");
    const std::string before = fileBytes();
    TarvoDocument opened;
    EXPECT_FALSE(opened.checkOrUpdateVersion());
    EXPECT_TRUE(opened.IsDamaged());
    EXPECT_FALSE(opened.IsBusy());
    EXPECT_EQ(reported.size(), 1u);
    EXPECT_TRUE(fileBytes() == before);
}

TEST_F(DamagedDocumentTest, ALockedDocumentIsBusyNotDamaged) {
    EXPECT_TRUE(doc.checkOrUpdateVersion());
    platform::SQLDatabase::SetDefaultBusyTimeout(50);
    auto holder = connect();
    holder->SQLExecute("BEGIN EXCLUSIVE");  // another program writing
    ASSERT_FALSE(holder->Error());
    TarvoDocument opened;
    EXPECT_FALSE(opened.checkOrUpdateVersion());
    EXPECT_TRUE(opened.IsBusy());
    EXPECT_FALSE(opened.IsDamaged());
    EXPECT_TRUE(reported.empty());
    holder.reset();
    EXPECT_TRUE(opened.checkOrUpdateVersion());
    EXPECT_FALSE(opened.IsBusy());
    platform::SQLDatabase::SetDefaultBusyTimeout(3000);
}

TEST_F(DamagedDocumentTest, ANewTripWhoseCommitFailsStaysNewAndRaisesSQLitesMessage) {
    EXPECT_TRUE(doc.checkOrUpdateVersion());
    platform::SQLDatabase::SetDefaultBusyTimeout(50);
    // Another program reading: the insert may go ahead, the commit may not.
    auto reader = connect();
    auto reading = reader->SQLSelect("SELECT id FROM vehicle");
    ASSERT_TRUE(reading && !reading->AtEOF());
    auto trip = std::make_shared<TRVTrip>();
    trip->vehicle_id = 1;
    try {
        doc.UpdateTrip(trip);
        ADD_FAILURE() << "the failed commit was not reported";
    } catch (const DatabaseException& error) {
        EXPECT_STREQ(error.what(), "database is locked");
        EXPECT_EQ(error.Code() & 0xff, 5);  // SQLITE_BUSY
    }
    EXPECT_EQ(trip->id, -1);
    reading.reset();
    reader.reset();
    platform::SQLDatabase::SetDefaultBusyTimeout(3000);
    EXPECT_EQ(scalar("SELECT count(*) FROM trip"), "0");
}

// A page that only a save reads (the free page a long memo is given) is
// found damaged by that save: the save fails as one into a damaged document
// ("is damaged", not "could not be written"), the damage is reported once,
// nothing is written, and the next save is refused before it starts.
TEST_F(DamagedDocumentTest, DamageASaveFindsIsToldAsDamageAndNothingIsWritten) {
    ASSERT_TRUE(doc.checkOrUpdateVersion());
    {
        auto db = connect();
        db->SQLExecute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50) INSERT INTO "
                       "trip ( vehicle_id, memo ) SELECT 1, hex(randomblob(2000)) FROM n");
        db->Commit();
        db->SQLExecute("DELETE FROM trip");
        db->Commit();
        ASSERT_FALSE(db->Error()) << db->ErrorMessage();
    }
    // The first page of the free list: its number at offset 32 of the header.
    std::string bytes = fileBytes();
    const int64_t size = std::stoll(scalar("PRAGMA page_size"));
    const int64_t trunk = (int64_t(uint8_t(bytes[32])) << 24) | (uint8_t(bytes[33]) << 16) |
                          (uint8_t(bytes[34]) << 8) | uint8_t(bytes[35]);
    ASSERT_GT(trunk, 1);
    ASSERT_LE(trunk * size, int64_t(bytes.size()));
    std::fill(bytes.begin() + (trunk - 1) * size, bytes.begin() + trunk * size, '\xAB');
    writeBytes(bytes);

    TarvoDocument opened;
    ASSERT_TRUE(opened.checkOrUpdateVersion());
    EXPECT_TRUE(opened.trips(1).empty());
    ASSERT_FALSE(opened.LastReadFailed());  // nothing read so far is damaged
    auto trip = std::make_shared<TRVTrip>();
    trip->vehicle_id = 1;
    trip->memo = std::string(20000, 'm');
    try {
        opened.UpdateTrip(trip);
        ADD_FAILURE() << "the save into a damaged page was not reported";
    } catch (const DatabaseException& error) {
        EXPECT_EQ(error.Document(), file->ShellPath());
        EXPECT_EQ(error.Cause(), "is damaged");
    }
    EXPECT_EQ(trip->id, -1);
    EXPECT_TRUE(opened.IsDamaged());
    EXPECT_EQ(reported, std::vector<std::string>{file->ShellPath()});
    EXPECT_EQ(saveFailure([&] { opened.UpdateTrip(trip); }), "The document is damaged: nothing is written into it.");
    EXPECT_TRUE(fileBytes() == bytes);
}
