// The update of a version-1 document, as the first launch after the user
// agrees makes it (checkOrUpdateVersion: the copy into the temporary folder,
// the vehicle column, the `string` columns rebuilt as `text`, the compacted
// copy, the swap beside the document and the old file's copy into the
// Trash), at 200,000 and 1,000,000 trips. Each update is paired with a
// reference in the same run: copying the version-1 document file and
// syncing the copy, the least a swap of the whole file costs. The pairs
// alternate which side runs first; the medians of each side and the median
// of the pairs' ratios are printed (a passing load weighs on both runs of a
// pair). Then the updated document's size: its pages, the free ones among
// them, and a compacted copy of it (VACUUM INTO) to compare with.
//
//   build/bench/upgrade_bench [pairs] [trips ...]     (5 pairs; 200000 1000000)
#include <fcntl.h>
#include <sqlite3.h>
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
#include "platform/SQLDatabase.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

void must(platform::SQLDatabase& db, const std::string& sql, const std::vector<platform::SQLValue>& values = {}) {
    db.SQLExecute(sql, values);
    if (db.Error()) {
        std::fprintf(stderr, "%s: %s\n", sql.c_str(), db.ErrorMessage().c_str());
        std::abort();
    }
}

// One number read by SQLite itself, outside the program's own layer.
int64_t number(sqlite3* db, const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK || sqlite3_step(statement) != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
        std::abort();
    }
    const int64_t value = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return value;
}

// A version-1 document (the earlier program's tables, `string` columns, no
// vehicles) with `trips` trips whose places, labels and purposes repeat.
void makeVersion1(const fs::path& path, int trips) {
    platform::SQLDatabase db;
    db.SetDatabaseFile(platform::FolderItem::FromShellPath(path.string()));
    if (!db.CreateDatabaseFile()) std::abort();
    must(db, "CREATE TABLE trip ( id integer primary key autoincrement, date date, from_loc string, to_loc string, "
             "odo_end integer, odo_start integer, label string, memo string, purpose string )");
    must(db, "CREATE TABLE location ( id integer primary key autoincrement, name string, street string, street2 "
             "string, city string, state string, zip string )");
    must(db, "CREATE TABLE settings ( key string, value string )");
    must(db, "INSERT INTO settings ( key, value ) VALUES ( 'version', '1' )");
    must(db,
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
         "INSERT INTO trip ( date, from_loc, to_loc, label, odo_start, odo_end, purpose ) "
         "SELECT date('2000-01-01', '+' || (i * 7919 % 10000) || ' days') || ' 08:30:00', 'Place ' || (i % 300), "
         "'Place ' || ((i * 7) % 300), 'Label ' || (i % 40), i * 10, i * 10 + (i % 97), 'Purpose ' || (i % 25) "
         "FROM n",
         {int64_t(trips)});
    db.Commit();
    if (db.Error()) std::abort();
}

// The reference: the file copied and the copy synced.
void copyAndSync(const fs::path& from, const fs::path& to) {
    fs::remove(to);
    fs::copy_file(from, to);
    const int fd = ::open(to.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) std::abort();
    ::close(fd);
}

template <class F>
double seconds(F&& run) {
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double megabytes(int64_t bytes) { return double(bytes) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
    int pairs = 5;
    std::vector<int> counts;
    for (int i = 1; i < argc; ++i) {
        const int value = std::atoi(argv[i]);
        if (value <= 0) {
            std::fprintf(stderr, "usage: %s [pairs] [trips ...]\n", argv[0]);
            return 2;
        }
        if (i == 1)
            pairs = value;
        else
            counts.push_back(value);
    }
    if (counts.empty()) counts = {200000, 1000000};

    std::string pattern = (fs::temp_directory_path() / "tarvo-upgrade-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    const fs::path root = pattern;
    // The Trash and the private temporary folder of a home of its own.
    for (const char* part : {"home", "home/.local/share", "tmp", "documents"}) fs::create_directories(root / part);
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "home/.local/share").c_str(), 1);
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::SetCommandLine(argc, argv);
    platform::EnsureQtApplication();
    const fs::path folder = root / "documents";
    const fs::path document = folder / "Tarvo Database.tarvo";
    TarvoDocument::SetDocumentsFolderProvider([&] { return platform::FolderItem::FromShellPath(folder.string()); });
    TarvoDocument::SetUpgradeQuestion([] { return true; });

    for (const int trips : counts) {
        const fs::path original = root / ("version1-" + std::to_string(trips) + ".tarvo");
        makeVersion1(original, trips);
        std::vector<double> update, reference, ratios;
        for (int pair = 0; pair < pairs; ++pair) {
            fs::remove(document);
            fs::remove_all(root / "home/.local/share/Trash");
            fs::copy_file(original, document);
            const auto updateOnce = [&] {
                return seconds([] {
                    TarvoDocument doc;
                    if (!doc.checkOrUpdateVersion()) {
                        std::fprintf(stderr, "the update failed: %s\n", doc.CheckProblem().cause.c_str());
                        std::abort();
                    }
                });
            };
            const auto referenceOnce = [&] { return seconds([&] { copyAndSync(original, root / "copy.tarvo"); }); };
            double u, r;
            if (pair % 2 == 0) {
                u = updateOnce();
                r = referenceOnce();
            } else {
                r = referenceOnce();
                u = updateOnce();
            }
            update.push_back(u);
            reference.push_back(r);
            ratios.push_back(u / r);
        }
        // The last update's document, as it was left, read by SQLite alone.
        const fs::path compacted = root / "compacted.tarvo";
        fs::remove(compacted);
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(document.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) std::abort();
        if (number(db, "SELECT count(*) FROM trip WHERE vehicle_id = 1") != trips ||
            number(db, "SELECT count(*) FROM pragma_integrity_check WHERE integrity_check = 'ok'") != 1)
            std::abort();
        const int64_t pageSize = number(db, "PRAGMA page_size");
        const int64_t pages = number(db, "PRAGMA page_count");
        const int64_t free = number(db, "PRAGMA freelist_count");
        if (sqlite3_exec(db, ("VACUUM INTO '" + compacted.string() + "'").c_str(), nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            std::abort();
        sqlite3_close(db);
        if (sqlite3_open_v2(compacted.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) std::abort();
        const int64_t compactPages = number(db, "PRAGMA page_count");
        sqlite3_close(db);

        std::printf("version-1 document of %d trips, %.1f MB: update median %.2f s, reference (copy and sync) "
                    "%.2f s, median ratio %.2f (%d pairs)\n",
                    trips, megabytes(int64_t(fs::file_size(original))), median(update), median(reference),
                    median(ratios), pairs);
        std::printf("  updated document %.1f MB, %lld pages of which %lld free (%.1f%%); compacted copy %.1f MB: "
                    "%.2f times\n",
                    megabytes(pages * pageSize), (long long)pages, (long long)free,
                    100.0 * double(free) / double(pages), megabytes(compactPages * pageSize),
                    double(pages) / double(compactPages));
        fs::remove(original);
        std::fflush(stdout);
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return 0;
}
