// What saving one trip costs, and what syncing the folder after each commit
// adds to it. A document of 100,000 trips; each sample saves a run of new
// trips, one commit each, and is quoted per trip:
//   - program: TarvoDocument::UpdateTrip, the program's own save (a
//     connection opened, the trip inserted, the commit, the connection
//     closed);
//   - FULL and EXTRA: the same insert and commit on a connection of SQLite's
//     own opened for each trip, with `PRAGMA synchronous` FULL (SQLite's
//     default: the journal and the file synced) or EXTRA (the folder synced
//     too, after the journal's removal that ends the commit).
// The three run in alternating order in each pair; the medians of each and
// the medians of the pairs' ratios and differences are printed.
//
//   build/bench/save_bench [pairs] [trips per sample]     (21 pairs, 20 trips)
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "docstore/TRVTrip.h"
#include "docstore/TarvoDocument.h"
#include "platform/Date.h"
#include "platform/QtRuntime.h"
#include "support/BenchDocument.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kTrips = 100000;

// One trip saved through a connection of SQLite's own with the given
// synchronous setting.
void saveWithSQLite(const std::string& path, const char* synchronous, int n) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) std::abort();
    const std::string pragma = std::string("PRAGMA synchronous = ") + synchronous;
    sqlite3_stmt* insert = nullptr;
    if (sqlite3_exec(db, pragma.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db,
                           "INSERT INTO trip ( date, from_loc, to_loc, label, memo, odo_start, odo_end, purpose, "
                           "vehicle_id ) VALUES ( '2026-03-01 08:30:00', 'Home', 'Office', 'Work', ?, 100, 142, "
                           "'Client visit', 1 )",
                           -1, &insert, nullptr) != SQLITE_OK)
        std::abort();
    const std::string memo = "saved trip " + std::to_string(n);
    sqlite3_bind_text(insert, 1, memo.c_str(), -1, SQLITE_TRANSIENT);
    // One statement outside a transaction: its own commit.
    if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

void saveWithProgram(TarvoDocument& document, int n) {
    auto trip = std::make_shared<TRVTrip>();
    trip->dateOfTrip = std::make_shared<platform::Date>(2026, 3, 1, 8, 30, 0);
    trip->fromLocation = "Home";
    trip->toLocation = "Office";
    trip->label = "Work";
    trip->purpose = "Client visit";
    trip->memo = "saved trip " + std::to_string(n);
    trip->odometerStart = 100;
    trip->odometerEnd = 142;
    trip->vehicle_id = 1;
    document.UpdateTrip(trip);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::atoi(argv[1]) : 21;
    const int perSample = argc > 2 ? std::atoi(argv[2]) : 20;
    if (pairs <= 0 || perSample <= 0) {
        std::fprintf(stderr, "usage: %s [pairs] [trips per sample]\n", argv[0]);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::SetCommandLine(argc, argv);
    platform::EnsureQtApplication();
    std::string pattern = (fs::temp_directory_path() / "tarvo-save-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    const std::string folder = pattern;
    MakeBenchDocument(folder, kTrips);
    const std::string path = folder + "/Tarvo Database.tarvo";
    TarvoDocument document;
    if (document.version() != 2) std::abort();

    int saved = 0;
    // Milliseconds per trip over one sample.
    const auto sample = [&](const std::function<void(int)>& save) {
        const auto start = Clock::now();
        for (int i = 0; i < perSample; ++i) save(++saved);
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / perSample;
    };
    const auto full = [&] { return sample([&](int n) { saveWithSQLite(path, "FULL", n); }); };
    const auto extra = [&] { return sample([&](int n) { saveWithSQLite(path, "EXTRA", n); }); };
    const auto program = [&] { return sample([&](int n) { saveWithProgram(document, n); }); };

    std::vector<double> f, e, p, extraRatio, extraAdded, programRatio;
    for (int pair = 0; pair < pairs; ++pair) {
        double a, b, c;
        if (pair % 2 == 0) {
            a = full();
            b = extra();
            c = program();
        } else {
            c = program();
            b = extra();
            a = full();
        }
        f.push_back(a);
        e.push_back(b);
        p.push_back(c);
        extraRatio.push_back(b / a);
        extraAdded.push_back(b - a);
        programRatio.push_back(c / a);
    }
    std::printf("one trip saved into a document of %d trips (%d pairs of %d trips each):\n", kTrips, pairs, perSample);
    std::printf("  synchronous FULL:  median %.3f ms\n", median(f));
    std::printf("  synchronous EXTRA: median %.3f ms (median ratio to FULL %.2f, median added %.3f ms)\n", median(e),
                median(extraRatio), median(extraAdded));
    std::printf("  the program's save (UpdateTrip): median %.3f ms (median ratio to FULL %.2f)\n", median(p),
                median(programRatio));
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
