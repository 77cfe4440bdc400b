#include "BenchDocument.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "docstore/TarvoDocument.h"
#include "platform/FolderItem.h"
#include "platform/SQLDatabase.h"

void MakeBenchDocument(const std::string& folder, int trips) {
    TarvoDocument::SetDocumentsFolderProvider([folder] { return platform::FolderItem::FromShellPath(folder); });
    TarvoDocument document;
    if (document.version() != 2) std::abort();  // creates the document
    if (trips <= 0) return;
    platform::SQLDatabase db;
    db.SetDatabaseFile(platform::FolderItem::FromShellPath(folder + "/Tarvo Database.tarvo"));
    if (!db.Connect()) std::abort();
    db.SQLExecute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO trip ( date, from_loc, to_loc, label, memo, odo_start, odo_end, purpose, vehicle_id ) "
        "SELECT date('2000-01-01', '+' || (i * 7919 % 10000) || ' days') || ' 08:30:00', 'Place ' || (i % 300), "
        "'Place ' || ((i * 7) % 300), 'Label ' || (i % 40), 'Memo for trip ' || i, i * 10, i * 10 + (i % 97), "
        "'Purpose ' || (i % 25), 1 FROM n",
        {int64_t(trips)});
    db.Commit();
    if (db.Error()) {
        std::fprintf(stderr, "filling the document failed: %s\n", db.ErrorMessage().c_str());
        std::abort();
    }
}

void MakeRecentBenchDocument(const std::string& folder, int trips) {
    MakeBenchDocument(folder, 0);
    platform::SQLDatabase db;
    db.SetDatabaseFile(platform::FolderItem::FromShellPath(folder + "/Tarvo Database.tarvo"));
    if (!db.Connect()) std::abort();
    db.SQLExecute("INSERT INTO vehicle ( name, auto_make, auto_model ) VALUES ( 'Second', 'Make', 'Model' )");
    // 3653 days (ten years) and the stride 7919 share no factor: the trips
    // fall on every day of the ten years, in no date order of their ids.
    db.SQLExecute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO trip ( date, from_loc, to_loc, label, memo, odo_start, odo_end, purpose, vehicle_id ) "
        "SELECT strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime', 'start of day', "
        "'-' || (i * 7919 % 3653) || ' days', '+' || (7 + i % 12) || ' hours', '+' || (i * 13 % 60) || ' minutes'), "
        "'Place ' || (i % 300), 'Place ' || ((i * 7) % 300), 'Label ' || (i % 40), 'Memo for trip ' || i, "
        "i * 10, i * 10 + (i % 97), 'Purpose ' || (i % 25), CASE WHEN i % 100000 = 0 THEN 2 ELSE 1 END FROM n",
        {int64_t(trips)});
    db.Commit();
    if (db.Error()) {
        std::fprintf(stderr, "filling the document failed: %s\n", db.ErrorMessage().c_str());
        std::abort();
    }
}
