// Export of 100,000 trips, compared with reading the same trips alone
// (trips(vehicle)) from the same document in the same run. The export reads
// them too, then formats and writes the file: target within 2 times.
//
//   build/bench/export_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/App.h"
#include "app/MainWindow.h"
#include "app/RangeSelectionComboBox.h"
#include "docstore/TRVTrip.h"
#include "docstore/TarvoDocument.h"
#include "output/TripExport.h"
#include "support/BenchDocument.h"
#include "platform/FolderItem.h"
#include "platform/MsgBox.h"
#include "platform/QtRuntime.h"
#include "platform/SQLDatabase.h"
#include "platform/SaveFileDialog.h"
#include "platform/Window.h"
#include "platform/testing/MsgBoxSeam.h"
#include "platform/testing/SaveFileDialogSeam.h"

namespace {

// The trip count given to MakeBenchDocument and printed beside both timings.
constexpr int kTrips = 100000;
std::string gFolder;

void makeDocument() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tarvo-export-bench-XXXXXX").string();
    // mkdtemp fills in the XXXXXX of the pattern in place, so the pattern becomes the folder's
    // path; failure aborts before any timing.
    if (!mkdtemp(pattern.data())) std::abort();
    gFolder = pattern;
    MakeBenchDocument(gFolder, kTrips);
}

// Every export writes this same file, so the size read after the timed runs is that of the last
// export.
std::string exportPath() { return gFolder + "/Tarvo Export.txt"; }

void exportOnce(TarvoDocument& document) {
    // The save dialog's answer is set before every export, so the export writes to this path
    // without waiting for a user.
    platform::SaveFileDialogSeam::SetNextAnswer(exportPath());
    // The trips come from trips(1), the same read BM_tripsAlone times, and the filter accepts
    // every trip, so both benchmarks handle the same 100,000 trips.
    TripExport::Run([&] { return document.trips(1); }, [](const TRVTrip&) { return true; },
                    {document.DocumentPath(), document.DocumentIdentity()});
}

void BM_Export(benchmark::State& state) {
    TarvoDocument document;
    for (auto _ : state) exportOnce(document);
}
BENCHMARK(BM_Export)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_tripsAlone(benchmark::State& state) {
    TarvoDocument document;
    for (auto _ : state) benchmark::DoNotOptimize(document.trips(1).size());
}
BENCHMARK(BM_tripsAlone)->Unit(benchmark::kMillisecond)->MinTime(1.0);

template <typename F>
double bestMilliseconds(int runs, F&& f) {
    using Clock = std::chrono::steady_clock;
    double best = 1e100;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        f();
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    platform::SetCommandLine(argc, argv);
    platform::EnsureQtApplication();
    platform::MsgBoxSeam::SetSuppressed(true);  // the export-only note
    makeDocument();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    TarvoDocument document;
    // These timings run after benchmark::Shutdown, outside the library, each as the best of seven
    // runs.
    const double trips = bestMilliseconds(7, [&] { benchmark::DoNotOptimize(document.trips(1).size()); });
    const double exported = bestMilliseconds(7, [&] { exportOnce(document); });
    // file_size throws when the file is missing, so a run in which no export wrote the file stops
    // here.
    const auto bytes = std::filesystem::file_size(exportPath());
    std::printf("\ntrips(vehicle) for %d trips: %.1f ms\n", kTrips, trips);
    std::printf("export of the same %d trips (%ju bytes): %.1f ms\n", kTrips, static_cast<uintmax_t>(bytes),
                exported);
    // The export includes the same read, so the ratio is at least about 1; above 2 misses the
    // target.
    std::printf("ratio: %.2f (target: at most 2)\n", exported / trips);

    // The same export as the user runs it: the main window's command, its
    // range filter at "All".
    Startup();
    // The window's document is made with no path, so the provider points its documents folder at
    // the bench folder holding the 100,000 trips.
    TarvoDocument::SetDocumentsFolderProvider([] { return platform::FolderItem::FromShellPath(gFolder); });
    {
        auto window = platform::Window::make<MainWindow>();
        window->setup(std::make_shared<TarvoDocument>());
        // With the text "All", currentFilter returns a Filter of kind All, which passes every
        // trip.
        window->EditRange->Text("All");
        const double command = bestMilliseconds(7, [&] {
            // Set again before each command, as in exportOnce.
            platform::SaveFileDialogSeam::SetNextAnswer(exportPath());
            window->FileExport_Action();
        });
        std::printf("the main window's Export command, filter \"All\": %.1f ms, ratio %.2f\n", command,
                    command / trips);
        // The window is closed inside the block, before the folder its document reads from is
        // removed.
        window->Close();
    }
    std::error_code ignored;
    std::filesystem::remove_all(gFolder, ignored);
    return 0;
}
