// Layout and print to PDF of 10,000 and 20,000 trips. The second should
// take about twice the first: no step may grow faster than the trip count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "docstore/TRVTrip.h"
#include "layout/LYTDocument.h"
#include "output/TripPrint.h"
#include "platform/Date.h"
#include "platform/Graphics.h"
#include "platform/PrintDialog.h"
#include "platform/PrinterSetup.h"
#include "platform/QtRuntime.h"
#include "platform/testing/PrintDialogSeam.h"

namespace {

// Trip i gets day argument 1 + i / 10 (ten trips per day; i = 25 gives 3), one of 17 office names,
// and a distance of i % 40 on an odometer that rises by 10 per trip.
TripPrint::TripList makeTrips(int count) {
    TripPrint::TripList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto t = std::make_shared<TRVTrip>();
        t->dateOfTrip = std::make_shared<platform::Date>(2000, 1, 1 + i / 10);
        t->fromLocation = "Home";
        t->toLocation = "Office " + std::to_string(i % 17);
        t->label = "Commute";
        t->purpose = "Work";
        t->odometerStart = 1000 + i * 10;
        t->odometerEnd = 1000 + i * 10 + (i % 40);
        list.push_back(t);
    }
    return list;
}

std::string pdfPath() {
    return (std::filesystem::temp_directory_path() / "tarvo-print-bench.pdf").string();
}

// Each iteration starts from fresh printer settings and queues a PDF answer for the next print
// dialog before Print, so printing proceeds without a person; Layout then lays out the same
// settings again to count pages.
void BM_LayoutAndPrintToPdf(benchmark::State& state) {
    const auto trips = makeTrips(static_cast<int>(state.range(0)));
    const TripPrint::RangeTest all = [](const TRVTrip&) { return true; };
    size_t pages = 0;
    for (auto _ : state) {
        auto settings = std::make_shared<platform::PrinterSetup>();
        platform::PrintDialogSeam::SetNextAnswerPDF(pdfPath());
        TripPrint::Print(settings, [&] { return trips; }, all, {});
        pages = TripPrint::Layout(*settings, {}, all)->Page.size();  // keeps the optimiser honest
    }
    state.counters["trips"] = static_cast<double>(state.range(0));
    benchmark::DoNotOptimize(pages);
}
// main looks up the runs by the names these arguments produce, such as
// "BM_LayoutAndPrintToPdf/10000/iterations:3"; changing an argument or the iteration count changes
// the names, and then no ratio is printed.
BENCHMARK(BM_LayoutAndPrintToPdf)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Prints the usual table and keeps each run's time for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> seconds;
    // Only per-iteration runs are kept, not aggregates; their adjusted real time is in the
    // benchmark's unit, milliseconds, so dividing by 1000 gives seconds.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration)
                seconds[r.benchmark_name()] = r.GetAdjustedRealTime() / 1000.0;
    }
};

}  // namespace

int main(int argc, char** argv) {
    platform::SetCommandLine(argc, argv);
    // Offscreen unless the caller chose a platform, so it runs without a display; it must be set
    // before the Qt application is created.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::EnsureQtApplication();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double a = reporter.seconds["BM_LayoutAndPrintToPdf/10000/iterations:3"];
    const double b = reporter.seconds["BM_LayoutAndPrintToPdf/20000/iterations:3"];
    // A run that did not happen reads as 0 from the map, and then nothing is printed. With 1.20 s
    // and 2.50 s the ratio is 2.08.
    if (a > 0 && b > 0)
        std::printf("layout and print: 10,000 trips %.3f s, 20,000 trips %.3f s, ratio %.2f (linear: 2.00)\n",
                    a, b, b / a);
    std::filesystem::remove(pdfPath());
    return 0;
}
