#include "BenchDocument.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "docstore/TarvoDocument.h"
#include "platform/FolderItem.h"
#include "platform/SQLDatabase.h"

namespace {

// Creates the document in `folder` and runs the statements on it in one
// transaction, `trips` bound to each; aborts when any step fails.
void makeDocument(const std::string& folder, const std::vector<std::string>& statements, int trips) {
    TarvoDocument::SetDocumentsFolderProvider([folder] { return platform::FolderItem::FromShellPath(folder); });
    TarvoDocument document;
    if (document.version() != 2) std::abort();  // creates the document
    if (trips <= 0) return;
    platform::SQLDatabase db;
    db.SetDatabaseFile(platform::FolderItem::FromShellPath(folder + "/Tarvo Database.tarvo"));
    if (!db.Connect()) std::abort();
    for (const auto& statement : statements) {
        if (statement.find('?') != std::string::npos)
            db.SQLExecute(statement, {int64_t(trips)});
        else
            db.SQLExecute(statement);
        if (db.Error()) break;
    }
    if (!db.Error()) db.Commit();
    if (db.Error()) {
        std::fprintf(stderr, "filling the document failed: %s\n", db.ErrorMessage().c_str());
        std::abort();
    }
}

}  // namespace

void MakeBenchDocument(const std::string& folder, int trips) {
    makeDocument(
        folder,
        {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO trip ( date, from_loc, to_loc, label, memo, odo_start, odo_end, purpose, vehicle_id ) "
         "SELECT date('2000-01-01', '+' || (i * 7919 % 10000) || ' days') || ' 08:30:00', 'Place ' || (i % 300), "
         "'Place ' || ((i * 7) % 300), 'Label ' || (i % 40), 'Memo for trip ' || i, i * 10, i * 10 + (i % 97), "
         "'Purpose ' || (i % 25), 1 FROM n"},
        trips);
}

void MakeRecentBenchDocument(const std::string& folder, int trips, BenchPlaces places) {
    const auto place = [places](const std::string& number) {
        const std::string name = "'Place ' || (" + number + ")";
        if (places == BenchPlaces::Short) return name;
        return name + " || ', ' || (1000 + (" + number + ") * 7) || ' Harbourview Avenue, Northfield Heights'";
    };
    // 3653 days (ten years) and the stride 7919 share no factor: the trips
    // fall on every day of the ten years, in no date order of their ids.
    makeDocument(
        folder,
        {"INSERT INTO vehicle ( name, auto_make, auto_model ) VALUES ( 'Second', 'Make', 'Model' )",
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO trip ( date, from_loc, to_loc, label, memo, odo_start, odo_end, purpose, vehicle_id ) "
         "SELECT strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', 'start of day', "
         "'-' || (i * 7919 % 3653) || ' days', '+' || (7 + i % 12) || ' hours', '+' || (i * 13 % 60) || ' minutes'), " +
             place("i % 300") + ", " + place("(i * 7) % 300") +
             ", 'Label ' || (i % 40), 'Memo for trip ' || i, "
             "i * 10, i * 10 + (i % 97), 'Purpose ' || (i % 25), CASE WHEN i % 100000 = 0 THEN 2 ELSE 1 END FROM n"},
        trips);
}
