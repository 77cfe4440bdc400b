// Launch of build/tarvo offscreen with a 100,000-trip document, from process
// start to the main window shown and back out (start-and-quit mode), against
// the launch of an empty Qt window from the same binary (same build flags).
// Target: at most 3 times the empty window.
//
//   build/bench/launch_bench
#include <benchmark/benchmark.h>
#include <unistd.h>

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

namespace fs = std::filesystem;

namespace {

constexpr int kTrips = 100000;

fs::path gRoot;
std::string gBinary;

// A home folder with a document of `trips` trips of one vehicle, the list
// filter set to "All" so that the main window lists every one of them.
void makeDocument(const std::string& homeName, int trips) {
    const fs::path documents = gRoot / homeName / "Documents";
    fs::create_directories(documents);
    const std::string folder = documents.string();
    MakeBenchDocument(folder, trips);
    TarvoDocument document;
    document.SetOption("lastfilter", "All");  // the list shows every trip
}

// One run of the binary in the private home; the mode variable picks what
// it does. Aborts when the run fails, so a broken launch is never timed.
void runBinary(const char* mode, const char* homeName = "home") {
    const fs::path home = gRoot / homeName;
    const std::string command = "HOME='" + home.string() + "' XDG_CONFIG_HOME='" + (home / ".config").string() +
                                "' XDG_DATA_HOME='" + (home / ".local/share").string() +
                                "' QT_QPA_PLATFORM=offscreen " + mode + "=1 '" + gBinary + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "launch failed: %s\n", command.c_str());
        std::abort();
    }
}

void BM_LaunchWithDocument(benchmark::State& state) {
    for (auto _ : state) runBinary("TARVO_QUIT_AFTER_LAUNCH");
}
BENCHMARK(BM_LaunchWithDocument)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_LaunchEmptyWindow(benchmark::State& state) {
    for (auto _ : state) runBinary("TARVO_EMPTY_WINDOW");
}
BENCHMARK(BM_LaunchEmptyWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

using Clock = std::chrono::steady_clock;

double bestMilliseconds(int runs, const char* mode, const char* homeName = "home") {
    double best = 1e100;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        runBinary(mode, homeName);
        best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return best;
}

void compare() {
    const double empty = bestMilliseconds(7, "TARVO_EMPTY_WINDOW");
    const double ours = bestMilliseconds(7, "TARVO_QUIT_AFTER_LAUNCH");
    const double noTrips = bestMilliseconds(7, "TARVO_QUIT_AFTER_LAUNCH", "empty-home");
    std::printf("\nlaunch to main window and out, %d trips: %.1f ms\n", kTrips, ours);
    std::printf("the same with a document without trips: %.1f ms\n", noTrips);
    std::printf("empty Qt window, same binary and flags: %.1f ms\n", empty);
    std::printf("ratio: %.2f (target: at most 3); without trips: %.2f\n", ours / empty, noTrips / empty);
}

}  // namespace

int main(int argc, char** argv) {
    gBinary = (fs::canonical("/proc/self/exe").parent_path().parent_path() / "tarvo").string();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::SetCommandLine(argc, argv);
    platform::EnsureQtApplication();
    std::string pattern = (fs::temp_directory_path() / "tarvo-launch-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    gRoot = pattern;
    makeDocument("home", kTrips);
    makeDocument("empty-home", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    compare();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(gRoot, ignored);
    return 0;
}
