// The trip document with 100,000 trips of one vehicle: times trips(vehicle),
// TotalTarvo and locations, and compares trips with the sqlite3 command-line
// shell printing the same SELECT to /dev/null (target: within 3 times).
//
//   build/bench/docstore_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "docstore/TarvoDocument.h"
#include "support/BenchDocument.h"
#include "platform/FolderItem.h"
#include "platform/QtRuntime.h"
#include "platform/SQLDatabase.h"

namespace {

// The trip count given to MakeBenchDocument, checked against the size of every trips(1) result,
// and printed by the shell comparison.
constexpr int kTrips = 100000;
// The query the shell runs; its vehicle_id=1 matches the vehicle id that every benchmark here
// passes to the document.
const char* const kTripsSelect =
    "SELECT id, from_loc, to_loc, label, date, memo, odo_start, odo_end, purpose, vehicle_id FROM trip WHERE "
    "vehicle_id=1 ORDER BY date ASC";

std::string gFolder;
std::string gFile;

// mkdtemp rewrites the trailing XXXXXX of the pattern in place, so the pattern string becomes the
// new folder's path; a failed creation aborts before anything is timed.
void makeDocument() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvo-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    gFolder = pattern;
    // The shell is pointed at this file; the space in its name is why compareWithShell quotes it.
    gFile = gFolder + "/Tarvo Database.tarvo";
    MakeBenchDocument(gFolder, kTrips);
}

void BM_trips(benchmark::State& state) {
    TarvoDocument document;
    for (auto _ : state) {
        auto trips = document.trips(1);
        // A wrong count reports the benchmark as an error instead of timing a read that missed
        // trips.
        if (trips.size() != size_t(kTrips)) state.SkipWithError("wrong trip count");
        benchmark::DoNotOptimize(trips.data());
    }
}
BENCHMARK(BM_trips)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_TotalTarvo(benchmark::State& state) {
    TarvoDocument document;
    for (auto _ : state) benchmark::DoNotOptimize(document.TotalTarvo(1));
}
BENCHMARK(BM_TotalTarvo)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_locations(benchmark::State& state) {
    TarvoDocument document;
    for (auto _ : state) benchmark::DoNotOptimize(document.locations().size());
}
BENCHMARK(BM_locations)->Unit(benchmark::kMillisecond)->MinTime(1.0);

using Clock = std::chrono::steady_clock;

template <typename F>
double bestMilliseconds(int runs, F&& f) {
    // The best run, not the mean, is kept, so a run slowed by other work does not count; starting
    // at 1e100 lets the first run always replace it.
    double best = 1e100;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

// The shell's figure includes its start-up, as a person timing the command
// would see it.
void compareWithShell() {
    const std::string command = "sqlite3 '" + gFile + "' '" + kTripsSelect + "' > /dev/null";
    // command -v exits nonzero when no sqlite3 is on the PATH; the comparison is then skipped.
    if (std::system("command -v sqlite3 > /dev/null") != 0) {
        std::printf("sqlite3 command-line shell not found; no comparison made\n");
        return;
    }
    TarvoDocument document;
    const double shell = bestMilliseconds(7, [&] {
        // A failing shell run aborts, so a quick failure is never taken for a fast read.
        if (std::system(command.c_str()) != 0) std::abort();
    });
    const double ours = bestMilliseconds(7, [&] { benchmark::DoNotOptimize(document.trips(1).size()); });
    std::printf("\ntrips(vehicle) for %d trips: %.1f ms\n", kTrips, ours);
    std::printf("sqlite3 shell, same SELECT to /dev/null: %.1f ms\n", shell);
    // A ratio above 1 means the document's read is slower than the shell.
    std::printf("ratio: %.2f (target: at most 3)\n", ours / shell);
}

}  // namespace

int main(int argc, char** argv) {
    platform::SetCommandLine(argc, argv);
    platform::EnsureQtApplication();
    makeDocument();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    compareWithShell();
    benchmark::Shutdown();
    std::error_code ignored;
    // The error_code form keeps a failed removal from throwing at exit.
    std::filesystem::remove_all(gFolder, ignored);
    return 0;
}
