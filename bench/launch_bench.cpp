// Launch of the program offscreen with a 100,000-trip document, from process
// start to the main window shown and back out (start-and-quit mode), against
// the launch of an empty Qt window from the same binary (same build flags).
// The binary is build/tarvo_test: the program's own main with the launch
// switches (platform/testing/LaunchSeam.h) linked in, which build/tarvo does not have.
// The comparison runs the three launches in turn, seven rounds, and gives
// the medians.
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
#include <vector>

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

double milliseconds(const char* mode, const char* homeName = "home") {
    const auto start = Clock::now();
    runBinary(mode, homeName);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void compare() {
    std::vector<double> empty, ours, noTrips;
    for (int round = 0; round < 7; ++round) {
        empty.push_back(milliseconds("TARVO_EMPTY_WINDOW"));
        ours.push_back(milliseconds("TARVO_QUIT_AFTER_LAUNCH"));
        noTrips.push_back(milliseconds("TARVO_QUIT_AFTER_LAUNCH", "empty-home"));
    }
    const double e = median(empty), o = median(ours), n = median(noTrips);
    std::printf("\nmedians of 7 rounds, each launching the three in turn:\n");
    std::printf("launch to main window and out, %d trips: %.1f ms\n", kTrips, o);
    std::printf("the same with a document without trips: %.1f ms\n", n);
    std::printf("empty Qt window, same binary and flags: %.1f ms\n", e);
    std::printf("times the empty window: %.2f with the trips, %.2f without\n", o / e, n / e);
}

}  // namespace

int main(int argc, char** argv) {
    gBinary = (fs::canonical("/proc/self/exe").parent_path().parent_path() / "tarvo_test").string();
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
