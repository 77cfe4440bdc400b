#include "DocFixture.h"

#include "docstore/TextColumns.h"

namespace {

class TextColumnsTest : public DocFixture {
protected:
    // The earlier program's document with what it already stored: numbers
    // where text was typed, a real, a NULL, a deleted last trip (so the
    // autoincrement sequence runs ahead of the ids) and an index.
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

TEST_F(TextColumnsTest, ADocumentThatCannotBeWrittenOpensUnchanged) {
    makeOldDocument();
    const std::string before = fileBytes();
    platform::SQLDatabase::SetDefaultBusyTimeout(50);
    auto writer = connect();  // another program in the middle of a change
    writer->SQLExecute("BEGIN IMMEDIATE");
    ASSERT_FALSE(writer->Error());

    EXPECT_TRUE(doc.checkOrUpdateVersion());
    // Reals stored by the earlier program read as SQLite writes them, so an
    // unchanged save would write the same value back.
    auto trip = doc.tripWithID(2);
    ASSERT_NE(trip, nullptr);
    EXPECT_EQ(trip->label, "3.14159265358979");
    writer.reset();
    platform::SQLDatabase::SetDefaultBusyTimeout(3000);
    EXPECT_TRUE(fileBytes() == before);
    EXPECT_EQ(columnType("trip", "label"), "string");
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
