// The main window against a lean reference list over the same rows.
//
// For 100,000 and 1,000,000 trips of one vehicle spread over the last ten
// years, with short place names ("Place 12") and with address-length ones
// ("Place 12, 1084 Harbourview Avenue, Northfield Heights"), under
// "This Year" and under "All":
// - launch until usable, with each program's own peak memory:
//   build/tarvo_test (the program with its test switches) with
//   TARVO_QUIT_AFTER_LAUNCH=1 against build/bench/reference_list
//   --quit-after-launch (bench/reference/ReferenceList.h), in alternating
//   pairs; the time runs from each program's start to the start of its
//   exit, and the peak is its VmHWM read at that moment (support/
//   ProgramRuns.h);
// - the first frame with rows: the shipped build/tarvo against
//   reference_list on an X display (DISPLAY, or a private Xvfb started
//   here), in alternating pairs: the time from start until the window is
//   mapped, and until a frame of it shows the rows' tint;
// - every refill, in this process (offscreen), against the reference doing
//   the same work, in alternating pairs: the range typed and Return (with
//   either kind of total), a vehicle change (which both store in the
//   document's settings), a save, a delete; and a search text + Return.
// Prints the medians of each side and the median of the pairs' ratios.
// Goals: every time ratio (launch, first frame, refills) at most 1.2, and
// peak memory at 1,000,000 trips at most 1.3 times the reference's.
//
//   build/bench/mainwindow_bench [--only=launch|frame|refill] [--raw] [pairs] [trips ...]
//   build/bench/mainwindow_bench --document=FOLDER [--addresses] trips
//
// pairs: the number of alternating pairs (default 11 at every size: on a
// shared machine single runs swing by 40%, and a median over fewer pairs
// too often falls on the slow runs of one side). --only runs one part of
// the measures; --raw also prints every pair. With --document it only
// writes its document of that many trips (address-length places with
// --addresses) into FOLDER, to try the program on by hand. Runs in a
// private temporary HOME; never touches the real one. Each program's first
// run on a document is untimed: it brings the file into the page cache.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/App.h"
#include "app/MainWindow.h"
#include "app/RangeSelectionComboBox.h"
#include "docstore/TarvoDocument.h"
#include "platform/Application.h"
#include "platform/BevelButton.h"
#include "platform/FolderItem.h"
#include "platform/Listbox.h"
#include "platform/PopupMenu.h"
#include "platform/QtRuntime.h"
#include "platform/StaticText.h"
#include "reference/ReferenceList.h"
#include "support/BenchDocument.h"
#include "support/ProgramRuns.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The tint of the even rows of the trip list (the reference tints its rows
// alike): a frame that shows it shows rows.
constexpr uint32_t kRowTint = 0xF1F5FA;
constexpr double kTimeGoal = 1.2;
constexpr double kMemoryGoal = 1.3;

fs::path gRoot;
std::string gTarvoTest;
std::string gTarvo;
std::string gReference;
int gPairsGiven = 0;
bool gRaw = false;
int gPairs = 11;
std::unique_ptr<XDisplay> gDisplay;
std::vector<std::string> gOver;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

struct Home {
    fs::path home;
    fs::path documents;
    std::string document() const { return (documents / "Tarvo Database.tarvo").string(); }
    // The programs' environment, on Qt's platform plugin `qpa`.
    std::vector<std::string> env(const std::string& qpa = "offscreen") const {
        return {"HOME=" + home.string(),
                "XDG_CONFIG_HOME=" + (home / ".config").string(),
                "XDG_DATA_HOME=" + (home / ".local/share").string(),
                "XDG_CACHE_HOME=" + (home / ".cache").string(),
                "XDG_RUNTIME_DIR=" + (home / "runtime").string(),
                "XDG_DOCUMENTS_DIR=" + documents.string(),
                "QT_QPA_PLATFORM=" + qpa};
    }
};

Home makeHome(int trips, BenchPlaces places) {
    Home h;
    h.home = gRoot / ("home-" + std::to_string(trips) + (places == BenchPlaces::Short ? "-short" : "-addresses"));
    h.documents = h.home / "Documents";
    fs::create_directories(h.documents);
    fs::create_directories(h.home / "runtime");
    fs::permissions(h.home / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    const auto start = Clock::now();
    MakeRecentBenchDocument(h.documents.string(), trips, places);
    std::printf("document of %d trips with %s places written in %.1f s\n", trips,
                places == BenchPlaces::Short ? "short" : "address-length",
                std::chrono::duration<double>(Clock::now() - start).count());
    return h;
}

void setFilter(const Home& h, const std::string& filter) {
    const std::string folder = h.documents.string();
    TarvoDocument::SetDocumentsFolderProvider([folder] { return platform::FolderItem::FromShellPath(folder); });
    TarvoDocument document;
    document.SetOption("lastfilter", filter);
}

// The medians of each side, and the median of the ratios of the pairs: each
// pair ran close together in time, so a load that comes and goes on the
// machine weighs on both of its runs.
void printPair(const std::string& what, const std::vector<double>& ours, const std::vector<double>& reference,
               const char* unit, double goal) {
    std::vector<double> ratios;
    for (size_t i = 0; i < ours.size() && i < reference.size(); ++i) ratios.push_back(ours[i] / reference[i]);
    const double a = median(ours), b = median(reference), ratio = median(ratios);
    const bool over = goal > 0 && ratio > goal;
    if (over) gOver.push_back(what);
    char goalText[32] = "";
    if (goal > 0) std::snprintf(goalText, sizeof goalText, "(goal <= %.1f)", goal);
    std::printf("  %-40s tarvo %8.1f %s  reference %8.1f %s  ratio %5.2f  %s%s\n", what.c_str(), a, unit, b, unit,
                ratio, goalText, over ? "  OVER" : "");
    if (gRaw) {
        std::printf("    pairs (tarvo/reference):");
        for (size_t i = 0; i < ours.size() && i < reference.size(); ++i)
            std::printf(" %.0f/%.0f", ours[i], reference[i]);
        std::printf("\n");
    }
}

void launches(const Home& h, int trips, const std::string& filter) {
    setFilter(h, filter);
    std::vector<std::string> tarvoEnv = h.env();
    tarvoEnv.push_back("TARVO_QUIT_AFTER_LAUNCH=1");
    const std::vector<std::string> referenceArgs = {gReference, h.document(), filter, "--quit-after-launch"};
    RunProgram({gTarvoTest}, tarvoEnv);
    RunProgram(referenceArgs, h.env());
    std::vector<double> ms[2], mb[2];
    for (int pair = 0; pair < gPairs; ++pair) {
        const ProgramRun ours = RunProgram({gTarvoTest}, tarvoEnv);
        const ProgramRun reference = RunProgram(referenceArgs, h.env());
        ms[0].push_back(ours.ms), mb[0].push_back(ours.peakMB);
        ms[1].push_back(reference.ms), mb[1].push_back(reference.peakMB);
    }
    printPair("launch, \"" + filter + "\"", ms[0], ms[1], "ms", kTimeGoal);
    printPair("  peak memory, \"" + filter + "\"", mb[0], mb[1], "MB", trips >= 1000000 ? kMemoryGoal : 0);
}

void firstFrames(const Home& h, const std::string& filter) {
    if (!gDisplay) return;
    setFilter(h, filter);
    std::vector<std::string> env = h.env("xcb");
    env.push_back(gDisplay->environment());
    const std::vector<std::string> referenceArgs = {gReference, h.document(), filter};
    gDisplay->FirstFrame({gTarvo}, env, kRowTint);
    gDisplay->FirstFrame(referenceArgs, env, kRowTint);
    std::vector<double> rows[2], blank[2];
    for (int pair = 0; pair < gPairs; ++pair) {
        const auto ours = gDisplay->FirstFrame({gTarvo}, env, kRowTint);
        const auto reference = gDisplay->FirstFrame(referenceArgs, env, kRowTint);
        rows[0].push_back(ours.rowsMs), blank[0].push_back(ours.rowsMs - ours.mappedMs);
        rows[1].push_back(reference.rowsMs), blank[1].push_back(reference.rowsMs - reference.mappedMs);
    }
    printPair("first frame with rows, \"" + filter + "\"", rows[0], rows[1], "ms", kTimeGoal);
    printPair("  blank after mapping, \"" + filter + "\"", blank[0], blank[1], "ms", 0);
}

double timed(const std::function<void()>& action) {
    platform::Application::DoEvents();
    const auto start = Clock::now();
    action();
    platform::Application::DoEvents();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Both lists must show the same rows, or the comparison means nothing.
void checkSameRows(MainWindow& window, ReferenceList& reference, const std::string& what) {
    auto& list = *window.TripList;
    bool same = list.ListCount() == reference.rowCount();
    for (int row : {0, list.ListCount() / 2, list.ListCount() - 1}) {
        if (!same || row < 0) break;
        for (int column = 0; column < 3; ++column)
            same = same && list.Cell(row, column) == reference.cellText(row, column);
        same = same && list.CellTag(row, 0).IntegerValue() == reference.idAt(row);
    }
    if (!same) {
        std::fprintf(stderr, "%s: the program lists %d rows, the reference %d, or their texts differ\n",
                     what.c_str(), list.ListCount(), reference.rowCount());
        std::abort();
    }
}

// One kind of refill in alternating pairs: each side's preparation runs
// untimed before it; `ours` and `theirs` are timed with the events they
// cause.
void refillPairs(const std::string& what, const std::function<void()>& prepareOurs,
                 const std::function<void()>& ours, const std::function<void()>& prepareTheirs,
                 const std::function<void()>& theirs) {
    std::vector<double> a, b;
    for (int pair = 0; pair < gPairs; ++pair) {
        prepareOurs();
        a.push_back(timed(ours));
        prepareTheirs();
        b.push_back(timed(theirs));
    }
    printPair(what, a, b, "ms", kTimeGoal);
}

void refills(const Home& h, const std::string& filter, bool withSearch) {
    setFilter(h, filter);
    auto document = std::make_shared<TarvoDocument>();
    auto window = platform::Window::make<MainWindow>();
    window->setup(document);
    ReferenceList reference(h.document());
    reference.fill(1, filter);
    reference.show();
    platform::Application::DoEvents();
    checkSameRows(*window, reference, "refill, \"" + filter + "\"");

    const auto typed = [&](const std::string& text) {
        window->EditRange->Text(text);
        window->ShowBtn->Enabled(true);
        window->Event_KeyDown("\r");
    };
    const auto nothing = [] {};
    refillPairs("\"" + filter + "\" typed + Return", nothing, [&] { typed(filter); }, nothing,
                [&] { reference.fill(1, filter); });
    // The same with the kind of total that sums all the vehicle's trips.
    window->CalculationMode = 0;
    refillPairs("\"" + filter + "\" typed + Return, \"Total:\"", nothing, [&] { typed(filter); }, nothing,
                [&] { reference.fill(1, filter); });
    if (window->TotalLabel->Text() != "Total: " + std::to_string(int32_t(reference.vehicleTotal()))) {
        std::fprintf(stderr, "the totals differ: %s\n", window->TotalLabel->Text().c_str());
        std::abort();
    }
    window->CalculationMode = 1;
    // From the second vehicle (a handful of trips) to the first. The
    // program stores the chosen vehicle's id in the document's settings at
    // each change; the reference stores it too.
    const auto chooseVehicle = [&](int32_t id) {
        reference.execute("UPDATE settings SET value = '" + std::to_string(id) +
                          "' WHERE key = 'last_vehicle_selected'");
        reference.fill(id, filter);
    };
    refillPairs("vehicle change, \"" + filter + "\"", [&] { window->VehicleMenu->ListIndex(1); },
                [&] { window->VehicleMenu->ListIndex(0); }, [&] { chooseVehicle(2); }, [&] { chooseVehicle(1); });
    checkSameRows(*window, reference, "vehicle change, \"" + filter + "\"");

    // A selected trip in the middle, changed and saved, then the refill.
    int edits = 0;
    const auto selectOurs = [&] { window->TripList->ListIndex(window->TripList->ListCount() / 2); };
    const auto selectTheirs = [&] { reference.select(reference.rowCount() / 2); };
    refillPairs("after a save, \"" + filter + "\"", selectOurs,
                [&] {
                    auto trip = document->tripWithID(window->TripList->CellTag(window->TripList->ListIndex(), 0)
                                                         .IntegerValue());
                    trip->memo = "Saved " + std::to_string(++edits);
                    document->UpdateTrip(trip);
                    window->RefreshTripList();
                },
                selectTheirs,
                [&] {
                    const int32_t id = reference.idAt(reference.selectedRow());
                    reference.execute("UPDATE trip SET memo = 'Saved " + std::to_string(++edits) +
                                      "' WHERE id = " + std::to_string(id));
                    reference.fill(1, filter);
                });
    refillPairs("after a delete, \"" + filter + "\"", selectOurs,
                [&] {
                    document->DeleteTripWithID(
                        window->TripList->CellTag(window->TripList->ListIndex(), 0).IntegerValue());
                    window->RefreshTripList();
                },
                selectTheirs,
                [&] {
                    reference.execute("DELETE FROM trip WHERE id = " +
                                      std::to_string(reference.idAt(reference.selectedRow())));
                    reference.fill(1, filter);
                });
    if (withSearch) {
        const std::string search = "place 12";  // "Place 12", "Place 120" ... in either place
        reference.fill(1, search);
        typed(search);
        platform::Application::DoEvents();
        checkSameRows(*window, reference, "search");
        refillPairs("search text + Return", nothing, [&] { typed(search); }, nothing,
                    [&] { reference.fill(1, search); });
    }
    window->Close();
    platform::Application::DoEvents();
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<int> sizes;
    std::string only;
    std::string documentFolder;
    BenchPlaces places = BenchPlaces::Short;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--only=", 0) == 0)
            only = arg.substr(7);
        else if (arg.rfind("--document=", 0) == 0)
            documentFolder = arg.substr(11);
        else if (arg == "--raw")
            gRaw = true;
        else if (arg == "--addresses")
            places = BenchPlaces::Addresses;
        else if (!documentFolder.empty())
            sizes.push_back(std::atoi(argv[i]));
        else if (positional++ == 0)
            gPairsGiven = std::max(0, std::atoi(argv[i]));
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    const auto runs = [&](const char* part) { return only.empty() || only == part; };
    if (!documentFolder.empty()) {
        if (sizes.size() != 1) {
            std::fprintf(stderr, "usage: mainwindow_bench --document=FOLDER [--addresses] trips\n");
            return 2;
        }
        fs::create_directories(documentFolder);
        MakeRecentBenchDocument(documentFolder, sizes[0], places);
        return 0;
    }
    if (sizes.empty()) sizes = {100000, 1000000};

    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    gTarvoTest = (bin.parent_path() / "tarvo_test").string();
    gTarvo = (bin.parent_path() / "tarvo").string();
    gReference = (bin / "reference_list").string();
    std::string pattern = (fs::temp_directory_path() / "tarvo-mainwindow-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    gRoot = pattern;
    for (const char* sub : {"home/Documents", "home/runtime", "tmp"}) fs::create_directories(gRoot / sub);
    fs::permissions(gRoot / "home/runtime", fs::perms::owner_all, fs::perm_options::replace);
    setenv("HOME", (gRoot / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (gRoot / "home/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (gRoot / "home/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (gRoot / "home/.cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (gRoot / "home/runtime").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (gRoot / "home/Documents").c_str(), 1);
    setenv("TMPDIR", (gRoot / "tmp").c_str(), 1);
    gDisplay = XDisplay::Open();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::SetCommandLine(argc, argv);
    platform::EnsureQtApplication();
    Startup();

    std::printf("main window against the lean reference list; alternating pairs, medians; load %s\n",
                loadAverage().c_str());
    if (!gDisplay) std::printf("no X display and no Xvfb: the first frames are not measured\n");
    for (const int trips : sizes) {
        gPairs = gPairsGiven > 0 ? gPairsGiven : 11;
        for (const BenchPlaces places : {BenchPlaces::Short, BenchPlaces::Addresses}) {
            const Home h = makeHome(trips, places);
            std::printf("%d trips, %s places, %d pairs:\n", trips,
                        places == BenchPlaces::Short ? "short" : "address-length", gPairs);
            for (const char* filter : {"This Year", "All"})
                if (runs("launch")) launches(h, trips, filter);
            for (const char* filter : {"This Year", "All"})
                if (runs("frame")) firstFrames(h, filter);
            for (const char* filter : {"This Year", "All"})
                if (runs("refill")) refills(h, filter, std::string(filter) == "All");
            std::error_code ignored;
            fs::remove_all(h.home, ignored);
        }
    }
    std::printf("load at the end %s\n", loadAverage().c_str());
    if (gOver.empty()) {
        std::printf("every ratio is at or under its goal\n");
    } else {
        std::printf("over the goal:");
        for (const auto& what : gOver) std::printf(" [%s]", what.c_str());
        std::printf("\n");
    }
    gDisplay.reset();
    std::error_code ignored;
    fs::remove_all(gRoot, ignored);
    return 0;
}
