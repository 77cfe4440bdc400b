/*
 * Gives each test a document file named "Tarvo Database.tarvo" in its own folder, a TarvoDocument
 * member, and ways to inspect or shape that file outside the document object. SetUp replaces the
 * base fixture's folder provider with one that counts its calls, so providerCalls shows how often
 * the document asked for its folder. It also clears file faults, and TearDown clears them and the
 * damage report again. The helpers open a separate SQLDatabase connection on each call, so what
 * they read is what the file holds. makeStringSchemaDocument builds a file with the earlier
 * schema, and expectTypedTextReadsBack checks that stored texts survive unchanged.
 */
#pragma once
// A document in a fresh folder of the test's private root, with helpers to
// look at the file through a connection of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <vector>
#include <sstream>
#include <string>

#include "docstore/TarvoDocument.h"
#include "platform/FolderItem.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"
#include "platform/testing/FileFaults.h"
#include "support/DocumentFixture.h"
#include "support/FileBytes.h"

class DocFixture : public testsupport::DocumentFixture {
protected:
    void SetUp() override {
        DocumentFixture::SetUp();
        // The file is only named here; nothing creates it.
        file = folder->Child("Tarvo Database.tarvo");
        providerCalls = 0;
        // The count is reset just before this, so it covers only calls made during this test.
        documentsFolder.use([this] {
            ++providerCalls;
            return folder;
        });
        // Clears any fault a previous test left installed.
        platform::FileFaults::Install(nullptr);
    }
    void TearDown() override {
        DocumentFixture::TearDown();
        // The damage report and file faults are process-wide, so they are cleared here or the next
        // test would inherit them.
        TarvoDocument::SetDamageReport(nullptr);
        platform::FileFaults::Install(nullptr);
    }

    // A connection to the document file, made without the document object.
    std::unique_ptr<platform::SQLDatabase> connect() {
        auto db = std::make_unique<platform::SQLDatabase>();
        db->SetDatabaseFile(file);
        // A failed connect is recorded as a test failure, but the connection is still returned to
        // the caller.
        EXPECT_TRUE(db->Connect());
        return db;
    }
    std::unique_ptr<platform::SQLDatabase> create() {
        auto db = std::make_unique<platform::SQLDatabase>();
        db->SetDatabaseFile(file);
        EXPECT_TRUE(db->CreateDatabaseFile());
        return db;
    }
    std::string scalar(const std::string& sql) {
        auto db = connect();
        auto rs = db->SQLSelect(sql);
        if (!rs) return "<error: " + db->ErrorMessage() + ">";
        if (rs->AtEOF()) return "<none>";
        return rs->IdxField(1)->StringValue();
    }
    std::string fileBytes() { return testsupport::ReadBytes(file->ShellPath()); }
    // std::ofstream opened for output truncates, so afterwards the file holds exactly `bytes`.
    void writeBytes(const std::string& bytes) { std::ofstream(file->ShellPath(), std::ios::binary) << bytes; }

    // A version-2 document with the earlier program's schema: every text
    // column declared `string` (numeric affinity).
    void makeStringSchemaDocument() {
        auto db = create();
        for (const char* sql : {
                 "CREATE TABLE trip ( id integer primary key autoincrement, date date, from_loc string, to_loc "
                 "string, odo_end integer, odo_start integer, label string, memo string, purpose string, "
                 "vehicle_id integer )",
                 "CREATE TABLE location ( id integer primary key autoincrement, name string, street string, "
                 "street2 string, city string, state string, zip string )",
                 "CREATE TABLE vehicle ( id integer primary key autoincrement, name string, auto_make string, "
                 "auto_model string )",
                 "INSERT INTO vehicle ( name ) VALUES( 'Default' )",
                 "CREATE TABLE settings ( key string, value string )",
                 "INSERT INTO settings ( key, value ) VALUES ( 'version', 2 )",
             }) {
            db->SQLExecute(sql);
            // ASSERT in a void helper returns from it at the first failing statement, so the later
            // statements and the commit are skipped.
            ASSERT_FALSE(db->Error()) << sql << ": " << db->ErrorMessage();
        }
        db->Commit();
    }
    // Texts that numeric affinity would change, saved through every path
    // that stores typed text, must read back exactly.
    void expectTypedTextReadsBack(TarvoDocument& d) {
        // Leading zeros, an exponent, a sign and surrounding spaces each look numeric; the
        // 100000-character text covers a long value.
        const std::vector<std::string> typed = {"02134", "007", "1e3", "+5", " 42 ", "0815",
                                                std::string(100000, 'm')};
        for (const auto& text : typed) {
            // Only the first ten characters go into the trace, so the long text does not flood
            // failure messages.
            SCOPED_TRACE(text.substr(0, 10));
            auto trip = std::make_shared<TRVTrip>();
            trip->vehicle_id = 1;
            trip->label = trip->purpose = trip->fromLocation = trip->toLocation = trip->memo = text;
            // The lookup below relies on UpdateTrip having set trip->id.
            d.UpdateTrip(trip);
            auto back = d.tripWithID(trip->id);
            ASSERT_NE(back, nullptr);
            EXPECT_TRUE(back->label == text && back->purpose == text && back->fromLocation == text &&
                        back->toLocation == text && back->memo == text);
            // Changed in place, too.
            back->memo = text + text;
            d.UpdateTrip(back);
            EXPECT_TRUE(d.tripWithID(trip->id)->memo == text + text);

            auto location = std::make_shared<TRVLocation>();
            location->name = "at " + text;
            location->zip = location->street = text;
            d.UpdateLocation(location);
            // Looked up by its prefixed name, so the text itself is checked only in zip and
            // street.
            auto found = d.FindLocationWithName("at " + text);
            ASSERT_NE(found, nullptr);
            EXPECT_TRUE(found->zip == text && found->street == text);

            auto vehicle = std::make_shared<TRVVehicle>();
            vehicle->name = vehicle->make = text;
            d.UpdateVehicle(vehicle);
            bool listed = false;
            // A match anywhere in the list sets the flag, but it must have the saved id and both
            // name and make intact.
            for (const auto& v : d.vehicles()) listed = listed || (v->id == vehicle->id && v->name == text && v->make == text);
            EXPECT_TRUE(listed);

            d.SetOption("lastfilter", text);
            EXPECT_TRUE(d.GetOption("lastfilter", "") == text);
        }
        // "007" and "7" stay two places.
        auto seven = std::make_shared<TRVTrip>();
        seven->vehicle_id = 1;
        seven->toLocation = "7";
        d.UpdateTrip(seven);
        int sevens = 0;
        // Counts only exact "7" and "007", so names such as "at 007" from the saved locations do
        // not match; 2 means each name is listed once.
        for (const auto& name : d.locations()) sevens += (name == "7" || name == "007") ? 1 : 0;
        EXPECT_EQ(sevens, 2);
    }

    // The declared type of a column.
    std::string columnType(const std::string& table, const std::string& column) {
        auto db = connect();
        // lower() makes the declared type compare without regard to case; table and column are
        // bound as parameters.
        auto rs = db->SQLSelect("SELECT lower(type) FROM pragma_table_info(?) WHERE name = ?", {table, column});
        return rs && !rs->AtEOF() ? rs->IdxField(1)->StringValue() : "<none>";
    }

    std::shared_ptr<platform::FolderItem> file;
    // How often the document asked the provider for its folder since SetUp.
    int providerCalls = 0;
    // Constructed with the fixture, before SetUp installs the counting provider.
    TarvoDocument doc;
};
