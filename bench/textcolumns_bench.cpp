// The rebuild of a 100,000-trip document whose tables declare `string`
// columns (the earlier program's schema) into `text` columns, as the first
// launch after the change does it; and what the check for such columns adds
// to every later launch. Runs are made in alternating pairs and medians are
// quoted:
//   - rebuild: checkOrUpdateVersion on a fresh copy of the `string` document,
//     against copying that document file (the same bytes read and written);
//   - check: checkOrUpdateVersion on the rebuilt document (version read and
//     the look for `string` columns), against version() alone.
//
//   build/bench/textcolumns_bench
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "docstore/TarvoDocument.h"
#include "platform/FolderItem.h"
#include "platform/QtRuntime.h"
#include "platform/RecordSet.h"
#include "platform/SQLDatabase.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kTrips = 100000;
constexpr int kPairs = 7;

void must(platform::SQLDatabase& db, const std::string& sql, const std::vector<platform::SQLValue>& values = {}) {
    db.SQLExecute(sql, values);
    if (db.Error()) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), db.ErrorMessage().c_str());
        std::abort();
    }
}

// The earlier program's version-2 document with `kTrips` trips.
void makeStringDocument(const std::string& path) {
    platform::SQLDatabase db;
    db.SetDatabaseFile(platform::FolderItem::FromShellPath(path));
    if (!db.CreateDatabaseFile()) std::abort();
    must(db,
         "CREATE TABLE trip ( id integer primary key autoincrement, date date, from_loc string, to_loc string, "
         "odo_end integer, odo_start integer, label string, memo string, purpose string, vehicle_id integer )");
    must(db,
         "CREATE TABLE location ( id integer primary key autoincrement, name string, street string, street2 "
         "string, city string, state string, zip string )");
    must(db, "CREATE TABLE vehicle ( id integer primary key autoincrement, name string, auto_make string, "
             "auto_model string )");
    must(db, "INSERT INTO vehicle ( name ) VALUES( 'Default' )");
    must(db, "CREATE TABLE settings ( key string, value string )");
    must(db, "INSERT INTO settings ( key, value ) VALUES ( 'version', 2 )");
    must(db,
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO trip ( date, from_loc, to_loc, label, memo, odo_start, odo_end, purpose, vehicle_id ) "
         "SELECT date('2000-01-01', '+' || (i * 7919 % 10000) || ' days') || ' 08:30:00', 'Place ' || (i % 300), "
         "'0' || ((i * 7) % 300), 'Label ' || (i % 40), 'Memo for trip ' || i, i * 10, i * 10 + (i % 97), "
         "'Purpose ' || (i % 25), 1 FROM n",
         {int64_t(kTrips)});
    db.Commit();
    if (db.Error()) std::abort();
}

template <class F>
double milliseconds(F&& run) {
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::SetCommandLine(argc, argv);
    platform::EnsureQtApplication();
    std::string pattern = (fs::temp_directory_path() / "tarvo-textcolumns-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    const fs::path root = pattern;
    const fs::path folder = root / "documents";
    fs::create_directories(folder);
    const fs::path original = root / "string.tarvo";
    const fs::path document = folder / "Tarvo Database.tarvo";
    const fs::path copied = root / "copy.tarvo";
    makeStringDocument(original.string());
    TarvoDocument::SetDocumentsFolderProvider(
        [&] { return platform::FolderItem::FromShellPath(folder.string()); });

    std::vector<double> rebuild, copy, check, versionOnly;
    for (int i = 0; i < kPairs; ++i) {
        fs::remove(document);
        fs::copy_file(original, document);
        rebuild.push_back(milliseconds([] {
            TarvoDocument doc;
            if (!doc.checkOrUpdateVersion()) std::abort();
        }));
        fs::remove(copied);
        copy.push_back(milliseconds([&] { fs::copy_file(document, copied); }));
        // The document now has text columns: what every later launch pays.
        check.push_back(milliseconds([] {
            TarvoDocument doc;
            if (!doc.checkOrUpdateVersion()) std::abort();
        }));
        versionOnly.push_back(milliseconds([] {
            TarvoDocument doc;
            if (doc.version() != 2) std::abort();
        }));
    }
    platform::SQLDatabase db;
    db.SetDatabaseFile(platform::FolderItem::FromShellPath(document.string()));
    if (!db.Connect()) std::abort();
    // Every trip kept, its places now text.
    auto rs = db.SQLSelect("SELECT count(*) FROM trip WHERE typeof(to_loc) = 'text'");
    if (!rs || rs->AtEOF() || rs->IdxField(1)->Int64Value() != kTrips) std::abort();
    std::printf("rebuild of %d trips from string to text columns: median %.1f ms (copying the file: %.1f ms)\n",
                kTrips, median(rebuild), median(copy));
    std::printf("launch check on the rebuilt document: median %.3f ms (version read alone: %.3f ms)\n",
                median(check), median(versionOnly));
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
