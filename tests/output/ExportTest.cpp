// The Export command's file and its alerts, through the dialog seams.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "docstore/TRVTrip.h"
#include "output/TripExport.h"
#include "platform/Date.h"
#include "platform/MsgBox.h"
#include "platform/SaveFileDialog.h"
#include "platform/Text.h"

namespace fs = std::filesystem;

namespace {

const char* const kNote = "NOTE: This is an export-only format.  Tarvo cannot re-import this format.";
const char* const kNoData = "No data was found for export.";
const char* const kFailed = "File could not be written.  Check disk permissions.";

std::shared_ptr<TRVTrip> trip(int y, int m, int d, std::string from, std::string to,
                              std::string label, std::string memo, int32_t start, int32_t end,
                              std::string purpose) {
    auto t = std::make_shared<TRVTrip>();
    t->dateOfTrip = std::make_shared<platform::Date>(y, m, d);
    t->fromLocation = std::move(from);
    t->toLocation = std::move(to);
    t->label = std::move(label);
    t->memo = std::move(memo);
    t->odometerStart = start;
    t->odometerEnd = end;
    t->purpose = std::move(purpose);
    return t;
}

TripExport::TripList threeTrips() {
    return {trip(2026, 1, 5, "Home", "Office", "Commute", "morning", 1000, 1042, "Work"),
            trip(2026, 2, 10, "", "", "", "", 500, 480, ""),
            trip(2026, 3, 15, "Café Zürich", "Depot", "Run", "line\twith\ttabs", 0, 0, "Errand")};
}

const TripExport::RangeTest all = [](const TRVTrip&) { return true; };

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

fs::path target(const std::string& name) { return fs::path(std::getenv("TMPDIR")) / name; }

std::vector<std::string> alerts() { return platform::MsgBoxSeam::Texts(); }

}  // namespace

TEST(Export, WritesTheFileByteForByte) {
    const fs::path out = target("Tarvo Export.txt");
    platform::SaveFileDialog::SetNextAnswer(out.string());
    TripExport::Run(threeTrips, all);
    const fs::path expected =
        fs::path(std::getenv("TARVO_SOURCE_DIR")) / "tests/output/data/export_three.txt";
    EXPECT_EQ(slurp(out), slurp(expected));
    EXPECT_EQ(alerts(), std::vector<std::string>{kNote});
    EXPECT_EQ(platform::SaveFileDialog::LastDefaultName(), "Tarvo Export.txt");
}

TEST(Export, KeepsOnlyListedTripsInOrderWithoutTrailingLineEnd) {
    const fs::path out = target("one.txt");
    platform::SaveFileDialog::SetNextAnswer(out.string());
    TripExport::Run(threeTrips, [](const TRVTrip& t) { return t.label == "Commute"; });
    const std::string text = slurp(out);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
    EXPECT_EQ(text.substr(text.find('\n') + 1),
              "2026-01-05\tHome\tOffice\tCommute\tmorning\t1000\t1042\tWork\t42");

    // Two passing trips keep the document's order.
    auto lines = TripExport::Lines(threeTrips(), [](const TRVTrip& t) { return !t.label.empty(); });
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].substr(0, 10), "2026-01-05");
    EXPECT_EQ(lines[2].substr(0, 10), "2026-03-15");
}

TEST(Export, NothingListedSaysSoAndAsksForNoFile) {
    TripExport::Run([] { return TripExport::TripList{}; }, all);
    TripExport::Run(threeTrips, [](const TRVTrip&) { return false; });
    EXPECT_EQ(alerts(), (std::vector<std::string>{kNote, kNoData, kNote, kNoData}));
    EXPECT_EQ(platform::SaveFileDialog::AnsweredCount(), 0);
}

TEST(Export, CancelledDialogWritesAndSaysNothingMore) {
    platform::SaveFileDialog::SetNextAnswerCancel();
    TripExport::Run(threeTrips, all);
    EXPECT_EQ(alerts(), std::vector<std::string>{kNote});
    EXPECT_EQ(platform::SaveFileDialog::AnsweredCount(), 1);
}

TEST(Export, FileThatCannotBeCreatedIsReported) {
    platform::SaveFileDialog::SetNextAnswer("/nonexistent-folder/Tarvo Export.txt");
    TripExport::Run(threeTrips, all);
    EXPECT_EQ(alerts(), (std::vector<std::string>{kNote, kFailed}));
}

TEST(Export, WriteFailingAfterCreationIsReportedAndKeepsTheEarlierFile) {
    const fs::path out = target("earlier.txt");
    {
        std::ofstream old(out);
        old << "earlier export";
    }
    platform::SaveFileDialog::SetNextAnswer(out.string());
    // Files may not grow past 64 bytes during the export, as on a full disk.
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    TripExport::Run(threeTrips, all);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(alerts(), (std::vector<std::string>{kNote, kFailed}));
    EXPECT_EQ(slurp(out), "earlier export");
}

TEST(Export, NumbersAreWrittenAsTheDistancePatternWritesThem) {
    for (int32_t v : {0, 1, -1, 42, -20, 1000000, INT32_MAX, INT32_MIN, INT32_MIN + 1})
        EXPECT_EQ(TripExport::number(v), platform::Format(static_cast<double>(v), "#;-#;0")) << v;
}
