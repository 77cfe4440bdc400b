// The main window against a minimal reference list over the same rows.
//
// For 100,000 and 1,000,000 trips of one vehicle spread over the last ten
// years, under "This Year" and under "All":
// - launch until the main window is usable (list filled, window shown):
//   build/tarvo_test (the program with its test switches) with
//   TARVO_QUIT_AFTER_LAUNCH=1 against build/bench/
//   reference_list --quit-after-launch, run in alternating pairs; wall time
//   and peak memory (maxrss from wait4) of each process;
// - every refill, in this process, against the reference (ReferenceList)
//   doing the same work, again in alternating pairs: the range typed and
//   Return (with either kind of total), a vehicle change, a save, a delete;
//   and a search text + Return.
// Prints the medians and the ratios. Goals: every time ratio at most 1.5,
// peak memory at 1,000,000 trips at most 2 times the reference's.
//
//   build/bench/mainwindow_bench [rounds] [trips ...]
//
// Runs offscreen in a private temporary HOME; never touches the real one.
// The first launch of each document creates its index; it runs once,
// untimed, before the pairs.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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
#include "platform/StaticText.h"
#include "platform/QtRuntime.h"
#include "reference/ReferenceList.h"
#include "support/BenchDocument.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

fs::path gRoot;
std::string gTarvo;
std::string gReference;
int gRounds = 5;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Run {
    double ms = 0;
    double peakMB = 0;
};

// Runs a program to its end with the given extra environment; aborts when
// it fails, so a broken run is never timed.
Run runProcess(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    // The extra entries replace those of the same name (getenv takes the
    // first one).
    std::vector<std::string> env = extraEnv;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const auto named = [&](const std::string& extra) {
            return entry.compare(0, extra.find('=') + 1, extra, 0, extra.find('=') + 1) == 0;
        };
        if (std::none_of(extraEnv.begin(), extraEnv.end(), named)) env.push_back(entry);
    }
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[0]);
        std::abort();
    }
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    Run run;
    run.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    run.peakMB = double(usage.ru_maxrss) / 1024.0;
    posix_spawn_file_actions_destroy(&actions);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", argv[0], status);
        std::abort();
    }
    return run;
}

struct Home {
    fs::path home;
    fs::path documents;
    std::string document() const { return (documents / "Tarvo Database.tarvo").string(); }
    std::vector<std::string> env() const {
        return {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
                "XDG_DATA_HOME=" + (home / ".local/share").string(),
                "XDG_DOCUMENTS_DIR=" + documents.string(), "QT_QPA_PLATFORM=offscreen"};
    }
};

Home makeHome(int trips) {
    Home h;
    h.home = gRoot / ("home-" + std::to_string(trips));
    h.documents = h.home / "Documents";
    fs::create_directories(h.documents);
    const auto start = Clock::now();
    MakeRecentBenchDocument(h.documents.string(), trips);
    std::printf("document of %d trips written in %.1f s\n", trips,
                std::chrono::duration<double>(Clock::now() - start).count());
    return h;
}

void setFilter(const Home& h, const std::string& filter) {
    const std::string folder = h.documents.string();
    TarvoDocument::SetDocumentsFolderProvider([folder] { return platform::FolderItem::FromShellPath(folder); });
    TarvoDocument document;
    document.SetOption("lastfilter", filter);
}

void printPair(const char* what, const std::vector<double>& ours, const std::vector<double>& reference,
               const char* unit, double goal) {
    const double a = median(ours), b = median(reference);
    std::printf("  %-34s tarvo %8.1f %s  reference %8.1f %s  ratio %5.2f  (goal <= %.1f)%s\n", what, a, unit, b,
                unit, a / b, goal, a / b <= goal ? "" : "  OVER");
}

void launches(const Home& h, int trips, const std::string& filter) {
    setFilter(h, filter);
    const std::vector<std::string> tarvoEnv = [&] {
        auto env = h.env();
        env.push_back("TARVO_QUIT_AFTER_LAUNCH=1");
        return env;
    }();
    const std::vector<std::string> referenceArgs = {gReference, h.document(), filter, "--quit-after-launch"};
    // Untimed: the first start of a document may create its index.
    runProcess({gTarvo}, tarvoEnv);
    runProcess(referenceArgs, h.env());
    std::vector<double> ms[2], mb[2];
    for (int round = 0; round < gRounds; ++round) {
        const Run ours = runProcess({gTarvo}, tarvoEnv);
        const Run reference = runProcess(referenceArgs, h.env());
        ms[0].push_back(ours.ms), mb[0].push_back(ours.peakMB);
        ms[1].push_back(reference.ms), mb[1].push_back(reference.peakMB);
    }
    const std::string what = "launch, \"" + filter + "\"";
    printPair(what.c_str(), ms[0], ms[1], "ms", 1.5);
    const std::string memory = "  peak memory, \"" + filter + "\"";
    printPair(memory.c_str(), mb[0], mb[1], "MB", trips >= 1000000 ? 2.0 : 2.0);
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
void refillPairs(const char* what, const std::function<void()>& prepareOurs, const std::function<void()>& ours,
                 const std::function<void()>& prepareTheirs, const std::function<void()>& theirs) {
    std::vector<double> a, b;
    for (int round = 0; round < gRounds; ++round) {
        prepareOurs();
        a.push_back(timed(ours));
        prepareTheirs();
        b.push_back(timed(theirs));
    }
    printPair(what, a, b, "ms", 1.5);
}

void refills(const Home& h, const std::string& filter, bool withSearch) {
    setFilter(h, filter);
    auto document = std::make_shared<TarvoDocument>();
    auto window = platform::Window::make<MainWindow>();
    window->setup(document);
    ReferenceList reference(h.document());
    reference.show();
    reference.fill(1, filter);
    platform::Application::DoEvents();
    checkSameRows(*window, reference, "refill, \"" + filter + "\"");

    const auto typed = [&](const std::string& text) {
        window->EditRange->Text(text);
        window->ShowBtn->Enabled(true);
        window->Event_KeyDown("\r");
    };
    const auto nothing = [] {};
    refillPairs(("\"" + filter + "\" typed + Return").c_str(), nothing, [&] { typed(filter); }, nothing,
                [&] { reference.fill(1, filter); });
    // The same with the kind of total that sums all the vehicle's trips.
    window->CalculationMode = 0;
    refillPairs(("\"" + filter + "\" typed + Return, \"Total:\"").c_str(), nothing, [&] { typed(filter); },
                nothing, [&] { reference.fill(1, filter); });
    if (window->TotalLabel->Text() != "Total: " + std::to_string(int32_t(reference.vehicleTotal()))) {
        std::fprintf(stderr, "the totals differ: %s\n", window->TotalLabel->Text().c_str());
        std::abort();
    }
    window->CalculationMode = 1;
    // From the second vehicle (a handful of trips) to the first.
    refillPairs(("vehicle change, \"" + filter + "\"").c_str(), [&] { window->VehicleMenu->ListIndex(1); },
                [&] { window->VehicleMenu->ListIndex(0); }, [&] { reference.fill(2, filter); },
                [&] { reference.fill(1, filter); });
    checkSameRows(*window, reference, "vehicle change, \"" + filter + "\"");

    // A selected trip in the middle, changed and saved, then the refill.
    int edits = 0;
    const auto selectOurs = [&] { window->TripList->ListIndex(window->TripList->ListCount() / 2); };
    const auto selectTheirs = [&] { reference.select(reference.rowCount() / 2); };
    refillPairs(("after a save, \"" + filter + "\"").c_str(), selectOurs,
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
    refillPairs(("after a delete, \"" + filter + "\"").c_str(), selectOurs,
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
    if (argc > 1) gRounds = std::max(1, std::atoi(argv[1]));
    for (int i = 2; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty()) sizes = {100000, 1000000};

    const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
    gTarvo = (bin.parent_path() / "tarvo_test").string();
    gReference = (bin / "reference_list").string();
    std::string pattern = (fs::temp_directory_path() / "tarvo-mainwindow-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    gRoot = pattern;
    for (const char* sub : {"home/Documents", "tmp"}) fs::create_directories(gRoot / sub);
    setenv("HOME", (gRoot / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (gRoot / "home/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (gRoot / "home/.local/share").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (gRoot / "home/Documents").c_str(), 1);
    setenv("TMPDIR", (gRoot / "tmp").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    platform::SetCommandLine(argc, argv);
    platform::EnsureQtApplication();
    Startup();

    std::printf("main window against the minimal reference list; %d alternating pairs each, medians\n", gRounds);
    for (const int trips : sizes) {
        const Home h = makeHome(trips);
        std::printf("%d trips:\n", trips);
        for (const char* filter : {"This Year", "All"}) launches(h, trips, filter);
        for (const char* filter : {"This Year", "All"}) refills(h, filter, std::string(filter) == "All");
        std::fflush(stdout);
    }
    std::error_code ignored;
    fs::remove_all(gRoot, ignored);
    return 0;
}
