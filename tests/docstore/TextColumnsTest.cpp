#include "support/DocFixture.h"
#include "support/FileLimits.h"
#include "support/PartWayRead.h"
#include "support/VersionOneSchema.h"

#include "docstore/TextColumns.h"

#include <cerrno>

namespace {

class TextColumnsTest : public DocFixture {
protected:
    // The earlier program's document with what it already stored: numbers
    // where text was typed, a real, a NULL, a deleted last trip (so the
    // autoincrement sequence runs ahead of the ids) and an index.
    // A rebuild that was told changed nothing of the document (`before` its
    // bytes), and the next launch rebuilds it.
    void expectUnchangedAndRebuiltNextTime(const std::string& before) {
        EXPECT_TRUE(fileBytes() == before);
        EXPECT_EQ(columnType("trip", "label"), "string");
        TarvoDocument next;
        EXPECT_TRUE(next.checkOrUpdateVersion());
        EXPECT_EQ(next.CheckProblem().kind, TarvoDocument::Problem::Kind::None);
        EXPECT_EQ(columnType("trip", "label"), "text");
    }

    void makeOldDocument() {
        makeStringSchemaDocument();
        auto db = connect();
        for (const char* sql : {
                 "INSERT INTO trip ( date, label, memo, odo_start, odo_end, vehicle_id ) VALUES "
                 "( '2020-01-01 00:00:00', '02134', NULL, 1, 2, 1 )",
                 "INSERT INTO trip ( date, label, memo, odo_start, odo_end, vehicle_id ) VALUES "
                 "( '2020-01-02 00:00:00', '3.14159265358979', 'note', 2, 3, 1 )",
                 "INSERT INTO trip ( date, label, vehicle_id ) VALUES ( '2020-01-03 00:00:00', 'gone', 1 )",
                 "DELETE FROM trip WHERE id = 3",
                 "INSERT INTO location ( name, zip ) VALUES ( 'home', '02134' )",
                 "CREATE INDEX trip_by_label ON trip ( label )",
             }) {
            db->SQLExecute(sql);
            ASSERT_FALSE(db->Error()) << sql << ": " << db->ErrorMessage();
        }
        db->Commit();
    }
};

const char* const kTripColumns = "id,date,from_loc,to_loc,odo_end,odo_start,label,memo,purpose,vehicle_id";

}  // namespace

TEST_F(TextColumnsTest, StringColumnsBecomeTextWhenAVersion2DocumentOpens) {
    makeOldDocument();
    EXPECT_EQ(scalar("SELECT typeof(label) FROM trip WHERE id = 2"), "real");

    EXPECT_TRUE(doc.checkOrUpdateVersion());

    for (const char* column : {"from_loc", "to_loc", "label", "memo", "purpose"})
        EXPECT_EQ(columnType("trip", column), "text") << column;
    EXPECT_EQ(columnType("trip", "odo_end"), "integer");
    EXPECT_EQ(columnType("trip", "date"), "date");
    EXPECT_EQ(columnType("location", "zip"), "text");
    EXPECT_EQ(columnType("vehicle", "auto_model"), "text");
    EXPECT_EQ(columnType("settings", "value"), "text");
    EXPECT_EQ(scalar("SELECT group_concat(name, ',') FROM pragma_table_info('trip')"), kTripColumns);

    // Same rows and ids; values as CAST renders them (the lost zero stays
    // lost), NULL stays NULL, the version is still 2.
    EXPECT_EQ(scalar("SELECT group_concat(id || '=' || label, ' ') FROM trip"), "1=2134 2=3.14159265358979");
    EXPECT_EQ(scalar("SELECT typeof(label) || typeof(memo) FROM trip WHERE id = 2"), "texttext");
    EXPECT_EQ(scalar("SELECT memo IS NULL FROM trip WHERE id = 1"), "1");
    EXPECT_EQ(scalar("SELECT zip FROM location"), "2134");
    EXPECT_EQ(doc.version(), 2);
    EXPECT_EQ(scalar("SELECT count(*) FROM sqlite_master WHERE name = 'trip_by_label'"), "1");
    EXPECT_EQ(scalar("SELECT count(*) FROM sqlite_master WHERE sql LIKE '%autoincrement%'"), "3");
    EXPECT_EQ(scalar("SELECT count(*) FROM sqlite_master WHERE name LIKE '%text columns%'"), "0");

    // The sequence is kept: the next trip does not take the deleted one's id.
    auto trip = std::make_shared<TRVTrip>();
    trip->vehicle_id = 1;
    doc.UpdateTrip(trip);
    EXPECT_EQ(trip->id, 4);

    // Done once: the next opening changes nothing.
    const std::string converted = fileBytes();
    TarvoDocument again;
    EXPECT_TRUE(again.checkOrUpdateVersion());
    EXPECT_TRUE(fileBytes() == converted);

    expectTypedTextReadsBack(doc);
}

// Values of every storage class in `string` columns, blobs written by other
// programs included, come out of the rebuild as text (NULL stays NULL).
TEST_F(TextColumnsTest, ValuesOfEveryStorageClassComeOutAsText) {
    makeStringSchemaDocument();
    {
        auto db = connect();
        db->SQLExecute("INSERT INTO trip ( date, label, memo, purpose, from_loc, to_loc, vehicle_id ) VALUES ( "
                       "'2020-01-01 00:00:00', 2134, 1.5, x'303231333420c3a9', '007', NULL, 1 )");
        db->SQLExecute("INSERT INTO location ( name, zip ) VALUES ( x'686f6d65', x'3032313334' )");
        db->Commit();
        ASSERT_FALSE(db->Error()) << db->ErrorMessage();
    }
    const char* const kClasses =
        "SELECT typeof(label) || ' ' || typeof(memo) || ' ' || typeof(purpose) || ' ' || typeof(from_loc) || ' ' || "
        "typeof(to_loc) || ' ' || ( SELECT typeof(name) || ' ' || typeof(zip) FROM location ) FROM trip";
    ASSERT_EQ(scalar(kClasses), "integer real blob integer null blob blob");

    EXPECT_TRUE(doc.checkOrUpdateVersion());
    EXPECT_EQ(scalar(kClasses), "text text text text null text text");
    auto trip = doc.tripWithID(1);
    ASSERT_NE(trip, nullptr);
    EXPECT_EQ(trip->label + "|" + trip->memo + "|" + trip->purpose + "|" + trip->fromLocation, "2134|1.5|02134 \u00E9|7");
    auto home = doc.FindLocationWithName("home");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->zip, "02134");
}

// The rebuild cannot finish: the document opens as it was, the check says
// why (for the launch's one alert), and the next launch rebuilds it.
TEST_F(TextColumnsTest, ADocumentThatCannotBeWrittenOpensUnchanged) {
    std::unique_ptr<platform::SQLDatabase> other;
    std::shared_ptr<platform::RecordSet> reading;
    std::unique_ptr<RefusingFolder> refusing;
    struct Case {
        const char* what;
        std::function<void()> hold;
        std::string cause;
    };
    const Case cases[] = {
        {"another program in the middle of a change",
         [&] {
             other = connect();
             other->SQLExecute("BEGIN IMMEDIATE");
             ASSERT_FALSE(other->Error());
         },
         "another program is using it"},
        {"another program reading past the busy wait",
         [&] {
             other = connect();
             reading = other->SQLSelect("SELECT id FROM trip");
             ASSERT_TRUE(reading && !reading->AtEOF());
         },
         "another program is using it"},
        {"the disk fills",
         [&] {
             platform::FileFaults::Install([this](const std::string& op, const std::string& path) {
                 return op == "write" && path.rfind(file->ShellPath(), 0) == 0 ? ENOSPC : 0;
             });
         },
         "the disk is full"},
        // SQLite keeps its journal beside the document while it changes it.
        {"a folder that takes no new file",
         [&] { refusing = std::make_unique<RefusingFolder>(folder->ShellPath()); },
         "its folder \u201C" + folder->ShellPath() +
             "\u201D cannot take the journal SQLite writes beside it while it changes it: permission was denied"},
    };
    platform::SQLDatabase::SetDefaultBusyTimeout(50);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        file->Delete();
        makeOldDocument();
        const std::string before = fileBytes();
        c.hold();
        if (refusing && !refusing->refuses) {
            refusing.reset();
            continue;  // the file system cannot refuse new files here
        }
        TarvoDocument opened;
        EXPECT_TRUE(opened.checkOrUpdateVersion());
        EXPECT_EQ(opened.CheckProblem().kind, TarvoDocument::Problem::Kind::TextColumns);
        EXPECT_EQ(opened.CheckProblem().cause, c.cause);
        // Reals stored by the earlier program read as SQLite writes them, so
        // an unchanged save would write the same value back.
        auto trip = opened.tripWithID(2);
        ASSERT_NE(trip, nullptr);
        EXPECT_EQ(trip->label, "3.14159265358979");
        reading.reset();
        other.reset();
        refusing.reset();
        platform::FileFaults::Install(nullptr);
        expectUnchangedAndRebuiltNextTime(before);
    }
    platform::SQLDatabase::SetDefaultBusyTimeout(3000);
}

// A disk that reports an error at any read of the document while the
// rebuild runs (each of its steps reads the pages it needs as it comes to
// them), once or from then on: the rebuild is whole or not at all. Either
// SQLite read the page again and the rebuild is done with every row, or the
// error is told (as unreadable when it meets the version's read), nothing
// of the document changes and the next launch rebuilds it.
TEST_F(TextColumnsTest, ADiskErrorAtAnyReadOfTheRebuildLeavesTheDocumentAsItWas) {
    file->Delete();
    makeOldDocument();
    const std::string path = file->Resolved()->ShellPath();
    const int reads = PartWayReadFault::CountReads(path, [] { TarvoDocument().checkOrUpdateVersion(); });
    ASSERT_EQ(columnType("trip", "label"), "text");
    ASSERT_GT(reads, 3);
    int rebuildsCut = 0;
    for (const int failing : {1, reads}) {
        for (int allowed = 0; allowed < reads; ++allowed) {
            SCOPED_TRACE("reads before the error: " + std::to_string(allowed) +
                         ", failing: " + std::to_string(failing));
            file->Delete();
            makeOldDocument();
            const std::string before = fileBytes();
            bool told = false;
            {
                PartWayReadFault fault(path, allowed, failing);
                TarvoDocument opened;
                const bool checked = opened.checkOrUpdateVersion();
                told = opened.CheckProblem().kind != TarvoDocument::Problem::Kind::None;
                if (told) {
                    EXPECT_EQ(opened.CheckProblem().kind,
                              checked ? TarvoDocument::Problem::Kind::TextColumns : TarvoDocument::Problem::Kind::Open);
                    EXPECT_EQ(opened.CheckProblem().cause, "the disk reported an error");
                    rebuildsCut += checked;
                }
                EXPECT_FALSE(opened.IsDamaged());
            }
            if (told) expectUnchangedAndRebuiltNextTime(before);
            // Rebuilt now, with every row and the next id where it was.
            EXPECT_EQ(columnType("trip", "label"), "text");
            EXPECT_EQ(scalar("SELECT group_concat(id || ':' || label || ':' || typeof(label), ' ') || ' next ' || "
                             "(SELECT seq FROM sqlite_sequence WHERE name = 'trip') FROM trip"),
                      "1:2134:text 2:3.14159265358979:text next 3");
            EXPECT_EQ(scalar("SELECT name || ':' || zip || ':' || typeof(zip) FROM location"), "home:2134:text");
        }
    }
    EXPECT_GT(rebuildsCut, 1);  // the errors met the rebuild's own steps, not only the version's read
}

// Views and triggers of the user's own on the program's tables, and tables
// of the user's own, survive the rebuild unchanged: on opening a document of
// the earlier program and in the upgrade of a version-1 document.
TEST_F(TextColumnsTest, TheUsersViewsTriggersAndTablesAreKeptAsTheyWere) {
    const char* const extras[] = {
        "CREATE TABLE my_codes ( code string, note STRING )",
        "INSERT INTO my_codes VALUES ( '02134', 'kept as it was' )",
        "CREATE TABLE my_log ( what text )",
        "CREATE INDEX trip_by_label ON trip ( label )",
        "CREATE VIEW long_trips AS SELECT id, label FROM trip WHERE odo_end - odo_start > 10",
        "CREATE VIEW long_labels AS SELECT label FROM long_trips",
        "CREATE TRIGGER trip_logged AFTER INSERT ON trip BEGIN INSERT INTO my_log VALUES ( 'trip ' || new.label ); END",
        "CREATE TRIGGER code_to_trip AFTER INSERT ON my_codes BEGIN INSERT INTO \"TRIP\" ( label ) VALUES ( new.code "
        "); END",
        "CREATE TRIGGER long_renamed INSTEAD OF UPDATE ON long_trips BEGIN UPDATE trip SET label = new.label WHERE id "
        "= old.id; END",
        // A view and a trigger that name a table the user dropped: SQLite
        // allows it, and a rename of a table checks them all again.
        "CREATE TABLE oldstuff ( x )",
        "CREATE VIEW old_summary AS SELECT count(*) AS n FROM oldstuff",
        "CREATE TRIGGER old_cleanup AFTER DELETE ON my_log BEGIN DELETE FROM oldstuff; END",
        "DROP TABLE oldstuff",
    };
    struct Fixture {
        const char* what;
        std::function<void()> make;
    };
    const Fixture fixtures[] = {
        {"earlier program's document", [this] { makeStringSchemaDocument(); }},
        {"version 1",
         [this] {
             auto db = create();
             testsupport::WriteVersionOneSchema(*db);
             db->Commit();
         }},
    };
    // The user's own part of the schema, as SQLite keeps it.
    const char* const kUsersSchema =
        "SELECT group_concat(type || ' ' || name || ' on ' || tbl_name || ': ' || sql, '\n') FROM ( SELECT * FROM "
        "sqlite_master WHERE name NOT IN ( 'trip', 'location', 'vehicle', 'settings', 'sqlite_sequence' ) ORDER BY "
        "name )";
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.what);
        file->Delete();
        f.make();
        {
            auto db = connect();
            for (const char* sql : extras) {
                db->SQLExecute(sql);
                ASSERT_FALSE(db->Error()) << sql << ": " << db->ErrorMessage();
            }
            db->SQLExecute("INSERT INTO trip ( label, odo_start, odo_end ) VALUES ( 'far', 0, 50 )");
            db->Commit();
        }
        const std::string usersSchema = scalar(kUsersSchema);
        const std::string usersRows = scalar("SELECT group_concat(typeof(code) || ':' || code || ',' || note) FROM my_codes") +
                                      scalar("SELECT group_concat(what) FROM my_log");

        TarvoDocument opened;
        TarvoDocument::SetUpgradeQuestion([] { return true; });  // the user agrees to the upgrade
        const bool checked = opened.checkOrUpdateVersion();
        TarvoDocument::SetUpgradeQuestion(nullptr);
        ASSERT_TRUE(checked);
        EXPECT_EQ(opened.CheckProblem().kind, TarvoDocument::Problem::Kind::None);
        EXPECT_EQ(opened.version(), 2);
        EXPECT_EQ(columnType("trip", "label"), "text");
        EXPECT_EQ(columnType("location", "zip"), "text");
        EXPECT_EQ(columnType("my_codes", "code"), "string");
        EXPECT_EQ(scalar(kUsersSchema), usersSchema);
        EXPECT_EQ(scalar("SELECT group_concat(typeof(code) || ':' || code || ',' || note) FROM my_codes") +
                      scalar("SELECT group_concat(what) FROM my_log"),
                  usersRows);

        // What the user typed stays text, and the triggers and views work on
        // the rebuilt table.
        auto trip = std::make_shared<TRVTrip>();
        trip->vehicle_id = 1;
        trip->label = "02134";
        trip->odometerEnd = 20;
        opened.UpdateTrip(trip);
        EXPECT_EQ(opened.tripWithID(trip->id)->label, "02134");
        EXPECT_EQ(scalar("SELECT what FROM my_log ORDER BY rowid DESC LIMIT 1"), "trip 02134");
        EXPECT_EQ(scalar("SELECT group_concat(label) FROM long_labels"), "far,02134");
        auto db = connect();
        db->SQLExecute("INSERT INTO my_codes VALUES ( '007', '' )");
        db->SQLExecute("UPDATE long_trips SET label = 'farther' WHERE label = 'far'");
        db->Commit();
        EXPECT_FALSE(db->Error()) << db->ErrorMessage();
        // The user's table keeps its own `string` column: "007" went in as 7.
        EXPECT_EQ(scalar("SELECT count(*) FROM trip WHERE label IN ( '7', 'farther' )"), "2");
    }
}

TEST_F(TextColumnsTest, OnlyColumnTypesThatAreTheWordStringAreRewritten) {
    struct Case {
        const char* sql;
        const char* columns;
        int changed;
    } cases[] = {
        {"CREATE TABLE trip ( id integer primary key autoincrement, from_loc string, label STRING )",
         "( id integer primary key autoincrement, from_loc text, label text )", 2},
        // Quoted names, a name that is the word, sized types, defaults and
        // comments are left alone.
        {"CREATE TABLE \"a b\" ( \"string\" string, [x,y] string(20), z text DEFAULT 'string, string' -- string\n)",
         "( \"string\" text, [x,y] string(20), z text DEFAULT 'string, string' -- string\n)", 1},
        {"CREATE TABLE t ( a integer, CONSTRAINT pk PRIMARY KEY ( a ) )",
         "( a integer, CONSTRAINT pk PRIMARY KEY ( a ) )", 0},
        {"CREATE TABLE t AS SELECT 1", "", 0},
    };
    for (const auto& c : cases) {
        int changed = -1;
        EXPECT_EQ(TextColumns::WithTextTypes(c.sql, changed), c.columns) << c.sql;
        EXPECT_EQ(changed, c.changed) << c.sql;
    }
}

// SQLite gives a column declared "STRING" or "String" numeric affinity as it
// does one declared "string": each is rebuilt as text, whatever the letter
// case of its type, so that what the user types keeps its leading zero and a
// value another program stored as a blob comes out as text.
TEST_F(TextColumnsTest, StringColumnsOfEveryLetterCaseBecomeText) {
    const std::vector<std::vector<std::string>> spellings = {
        {"string"}, {"STRING"}, {"String"}, {"String", "STRING", "string"}};
    for (const auto& spelling : spellings) {
        SCOPED_TRACE(::testing::PrintToString(spelling));
        file->Delete();
        size_t next = 0;
        // The statement with each "{}" the next spelling of `string`.
        const auto typed = [&](std::string sql) {
            for (size_t at; (at = sql.find("{}")) != std::string::npos;)
                sql.replace(at, 2, spelling[next++ % spelling.size()]);
            return sql;
        };
        {
            auto db = create();
            for (const char* sql : {
                     "CREATE TABLE trip ( id integer primary key autoincrement, date date, from_loc {}, to_loc {}, "
                     "odo_end integer, odo_start integer, label {}, memo {}, purpose {}, vehicle_id integer )",
                     "CREATE TABLE location ( id integer primary key autoincrement, name {}, street {}, street2 {}, "
                     "city {}, state {}, zip {} )",
                     "CREATE TABLE vehicle ( id integer primary key autoincrement, name {}, auto_make {}, "
                     "auto_model {} )",
                     "INSERT INTO vehicle ( name ) VALUES( 'Default' )",
                     "CREATE TABLE settings ( key {}, value {} )",
                     "INSERT INTO settings ( key, value ) VALUES ( 'version', 2 )",
                     "INSERT INTO trip ( date, label, to_loc, vehicle_id ) VALUES ( '2020-01-01 00:00:00', "
                     "x'3032313334', x'303037', 1 )",
                     "INSERT INTO location ( name, zip ) VALUES ( 'home', x'3032313334' )",
                 }) {
                db->SQLExecute(typed(sql));
                ASSERT_FALSE(db->Error()) << sql << ": " << db->ErrorMessage();
            }
            db->Commit();
        }
        TarvoDocument opened;
        EXPECT_TRUE(opened.checkOrUpdateVersion());
        EXPECT_EQ(opened.CheckProblem().kind, TarvoDocument::Problem::Kind::None);
        // Every column that was a `string` column is a text column.
        EXPECT_EQ(scalar("SELECT group_concat(m.name || '.' || p.name || ' ' || p.type) FROM sqlite_master AS m, "
                         "pragma_table_info(m.name) AS p WHERE m.name IN ( 'trip', 'location', 'vehicle', "
                         "'settings' ) AND lower(p.type) <> 'text' AND p.name NOT IN ( 'id', 'date', 'odo_end', "
                         "'odo_start', 'vehicle_id' )"),
                  "");
        EXPECT_EQ(scalar("SELECT typeof(label) || ' ' || label || ' ' || typeof(to_loc) || ' ' || to_loc FROM trip"),
                  "text 02134 text 007");
        EXPECT_EQ(scalar("SELECT typeof(zip) || ' ' || zip FROM location"), "text 02134");

        auto trip = std::make_shared<TRVTrip>();
        trip->vehicle_id = 1;
        trip->label = trip->memo = trip->purpose = trip->fromLocation = trip->toLocation = "02134";
        opened.UpdateTrip(trip);
        const auto back = opened.tripWithID(trip->id);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->label + back->memo + back->purpose + back->fromLocation + back->toLocation,
                  "0213402134021340213402134");
        auto location = std::make_shared<TRVLocation>();
        location->name = location->street = location->street2 = location->city = location->state =
            location->zip = "02134";
        opened.UpdateLocation(location);
        const auto found = opened.FindLocationWithName("02134");
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->street + found->street2 + found->city + found->state + found->zip,
                  "0213402134021340213402134");
        auto vehicle = std::make_shared<TRVVehicle>();
        vehicle->name = vehicle->make = vehicle->model = "007";
        opened.UpdateVehicle(vehicle);
        EXPECT_EQ(scalar("SELECT name || auto_make || auto_model FROM vehicle WHERE id = 2"), "007007007");
        opened.SetOption("lastfilter", "0815");
        EXPECT_EQ(opened.GetOption("lastfilter", ""), "0815");
    }
}
