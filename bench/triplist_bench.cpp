// The trip list's refill against the document read it is built on.
//
// A document with 100,000 trips of one vehicle; the filter is "All". Times
// MainWindow::RefreshTripList (read, filter, rows, total) and
// TarvoDocument::trips alone, in the same run, and prints both with their
// ratio (target: the refill within 2 times the read).
//
// Runs offscreen in a private temporary HOME; never touches the real one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/MainWindow.h"
#include "app/RangeSelectionComboBox.h"
#include "docstore/TarvoDocument.h"
#include "platform/Application.h"
#include "platform/Date.h"
#include "platform/FolderItem.h"
#include "platform/Listbox.h"
#include "platform/PopupMenu.h"
#include "platform/QtRuntime.h"
#include "platform/SQLDatabase.h"

namespace {

// The count every listed row is checked against before timing; at 20 odometer units per trip the
// last start reading is 1000 + 99,999 × 20 = 2,000,980, well within int32.
constexpr int kTrips = 100000;

// Shared between main and the benchmark bodies, which take no arguments of their own; main sets
// all three before any benchmark runs.
std::shared_ptr<TarvoDocument> gDocument;
std::shared_ptr<MainWindow> gWindow;
// The id of the document's first vehicle; every inserted trip carries it, and both timed calls
// read it.
int32_t gVehicle = 0;

// Makes a fresh directory under the system temporary folder, points HOME, the XDG folders and
// TMPDIR into it and Qt at its offscreen platform; it has to run before Qt starts, since Qt reads
// the platform variable when its application is made.
std::filesystem::path privateRoot() {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "tarvo-bench-XXXXXX").string();
    // mkdtemp rewrites the trailing XXXXXX of the string in place, so `pattern` then holds the
    // created directory's path; any failure ends the run.
    if (!mkdtemp(pattern.data())) std::abort();
    const fs::path root(pattern);
    for (const char* sub : {"home/Documents", "tmp", "docs"}) fs::create_directories(root / sub);
    // The last argument 1 overwrites a value the caller's environment already has, so no variable
    // still points at the real home.
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "home/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "home/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "home/.cache").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (root / "home/Documents").c_str(), 1);
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return root;
}

// Writes the trips in one transaction straight into the document file.
void fillDocument(const std::filesystem::path& folder) {
    platform::SQLDatabase db;
    // Opens the document file in the private docs folder, the one checkOrUpdateVersion made in
    // main.
    db.SetDatabaseFile(platform::FolderItem::FromShellPath((folder / "Tarvo Database.tarvo").string()));
    if (!db.Connect()) std::abort();
    // One to three trips a day: 100,000 trips over about 90 years.
    platform::Date day(1930, 1, 1);
    for (int i = 0; i < kTrips; ++i) {
        // The day advances on 9 of every 21 indices (those divisible by 3 or 7, starting at i =
        // 0), about 42,857 steps in all; the gaps between steps are 1 to 3, so each day gets one
        // to three trips.
        if (i % 3 == 0 || i % 7 == 0) day.SetDay(day.Day() + 1);
        // Start readings climb by 20 per trip and each trip covers 17: i = 2 runs from 1040 to
        // 1057.
        const int64_t start = 1000 + int64_t{i} * 20;
        db.SQLExecute(
            "INSERT INTO trip ( date, from_loc, to_loc, odo_end, odo_start, label, memo, purpose, "
            "vehicle_id ) VALUES ( ?, ?, ?, ?, ?, ?, ?, ?, ? )",
            {day.SQLDateTime(), std::string("Home"), std::string("Office ") + std::to_string(i % 50),
             start + 17, start, std::string("Commute"), std::string("memo ") + std::to_string(i),
             std::string("Work"), int64_t{gVehicle}});
        // Any failed insert aborts, so no timing ever runs on a partly filled document.
        if (db.Error()) std::abort();
    }
    // An error at the commit also aborts the run.
    db.Commit();
    if (db.Error()) std::abort();
}

// Returns the median of `runs` timings, not the least: after sorting it takes index runs / 2, the
// third of five when runs is 5.
template <class F>
double bestMilliseconds(int runs, F&& run) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];  // the median
}

void BM_Trips(benchmark::State& state) {
    // DoNotOptimize keeps the returned trips from being dropped as unused.
    for (auto _ : state) benchmark::DoNotOptimize(gDocument->trips(gVehicle));
}

void BM_RefreshTripList(benchmark::State& state) {
    for (auto _ : state) gWindow->RefreshTripList();
    // Reports the listed row count beside the timing, as a check that the list stayed full.
    state.counters["rows"] = gWindow->TripList->ListCount();
}

}  // namespace

int main(int argc, char** argv) {
    // The private root is made first, before SetCommandLine, Qt and Startup, so all of them see
    // the rewritten environment.
    const auto root = privateRoot();
    platform::SetCommandLine(argc, argv);
    platform::EnsureQtApplication();
    Startup();
    const std::string docs = (root / "docs").string();
    // Set before the document is made, so it is created in the private docs folder.
    TarvoDocument::SetDocumentsFolderProvider([docs] { return platform::FolderItem::FromShellPath(docs); });

    gDocument = std::make_shared<TarvoDocument>();
    if (!gDocument->checkOrUpdateVersion()) std::abort();
    // Read before fillDocument, which stamps this id into every trip.
    gVehicle = gDocument->vehicles().front()->id;
    fillDocument(root / "docs");
    gDocument->SetOption("lastfilter", "All");

    gWindow = platform::Window::make<MainWindow>();
    gWindow->setup(gDocument);
    gWindow->EditRange->Text("All");
    gWindow->CalculationMode = 1;
    // One refresh and the pending events before any timing; the check below exits with 1 unless
    // all 100,000 trips are listed.
    gWindow->RefreshTripList();
    platform::Application::DoEvents();
    if (gWindow->TripList->ListCount() != kTrips) {
        std::fprintf(stderr, "expected %d rows, listed %d\n", kTrips, gWindow->TripList->ListCount());
        return 1;
    }

    // Initialize comes after the setup and takes its own flags out of argc and argv.
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("trips(vehicle)", BM_Trips)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RefreshTripList/All", BM_RefreshTripList)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();

    // The ratio, from medians of runs taken one after the other.
    const double read = bestMilliseconds(5, [] { benchmark::DoNotOptimize(gDocument->trips(gVehicle)); });
    const double refill = bestMilliseconds(5, [] { gWindow->RefreshTripList(); });
    std::printf("trips(vehicle) of %d trips: %.1f ms\n", kTrips, read);
    std::printf("RefreshTripList under \"All\":  %.1f ms\n", refill);
    // Above 2 the refill costs more than twice the read; the run still returns 0, so the target is
    // only printed.
    std::printf("ratio: %.2f (target: at most 2)\n", refill / read);

    // The window is closed and its events handled before the last reference goes; then the whole
    // private root is removed, with any removal error ignored.
    gWindow->Close();
    platform::Application::DoEvents();
    gWindow.reset();
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return 0;
}
