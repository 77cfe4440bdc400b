// Text files, printer settings and the print dialog's job, checked in the
// files they produce.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/PrintDialog.h"
#include "platform/PrinterSetup.h"
#include "platform/TextOutputStream.h"

namespace fs = std::filesystem;

namespace {

fs::path scratch(const std::string& name) {
    fs::path dir = fs::path(std::getenv("TMPDIR")) / "printing";
    fs::create_directories(dir);
    return dir / name;
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

}  // namespace

TEST(TextOutputStream, WritesTextAsItStandsAndReplacesAnEarlierFile) {
    const fs::path path = scratch("out.txt");
    {
        std::ofstream old(path);
        old << "an older and longer file";
    }
    auto s = platform::TextOutputStream::Create(path.string());
    ASSERT_TRUE(s);
    s->Write("a\tb\n");
    s->Write("é");
    s->Close();
    EXPECT_FALSE(s->WriteError());
    EXPECT_EQ(slurp(path), "a\tb\né");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1);
}

TEST(TextOutputStream, CannotBeCreatedInAFolderThatRefusesFiles) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    const fs::path dir = scratch("locked");
    fs::create_directories(dir);
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(platform::TextOutputStream::Create((dir / "x.txt").string()), nullptr);
    EXPECT_EQ(platform::TextOutputStream::Create("/nonexistent-folder/x.txt"), nullptr);
    fs::permissions(dir, fs::perms::owner_all);
}

TEST(TextOutputStream, AFailedWriteIsReportedAndLeavesTheEarlierFileWhole) {
    // A short text (held in a buffer until the close) and a long one.
    for (size_t size : {40u, 100000u}) {
        SCOPED_TRACE(size);
        const fs::path path = scratch("kept.txt");
        {
            std::ofstream old(path);
            old << "earlier";
        }
        auto s = platform::TextOutputStream::Create(path.string());
        ASSERT_TRUE(s);
        // Files may not grow past 16 bytes for a moment: the write fails as
        // on a full disk.
        struct rlimit saved;
        getrlimit(RLIMIT_FSIZE, &saved);
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &small);
        s->Write(std::string(size, 'x'));
        s->Close();
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_TRUE(s->WriteError());
        EXPECT_EQ(slurp(path), "earlier");
    }
}

TEST(PrinterSetup, DefaultsAndChosenPaperIn72DpiPixels) {
    platform::PrinterSetup settings;  // no printer here: the locale's paper
    EXPECT_EQ(settings.HorizontalResolution(), 72);
    EXPECT_EQ(settings.VerticalResolution(), 72);
    const bool letter = settings.PageWidth() == 612 && settings.PageHeight() == 792;
    const bool a4 = settings.PageWidth() == 595 && settings.PageHeight() == 842;
    EXPECT_TRUE(letter || a4) << settings.PageWidth() << " x " << settings.PageHeight();
    EXPECT_EQ(settings.PageLeft(), -18);
    EXPECT_EQ(settings.PageTop(), -18);
    EXPECT_EQ(settings.Width(), settings.PageWidth() - 36);
    EXPECT_EQ(settings.Height(), settings.PageHeight() - 36);

    settings.SetPaper(400, 300, 10, 20, 30, 40);
    EXPECT_EQ(settings.PageWidth(), 400);
    EXPECT_EQ(settings.PageHeight(), 300);
    EXPECT_EQ(settings.PageLeft(), -10);
    EXPECT_EQ(settings.PageTop(), -20);
    EXPECT_EQ(settings.Width(), 360);
    EXPECT_EQ(settings.Height(), 240);
}

TEST(PrinterSetup, PageSetupSeamAppliesOrCancels) {
    platform::PrinterSetup settings;
    platform::PrinterSetup::SetNextPageSetupAnswer(
        true, [](platform::PrinterSetup& s) { s.SetPaper(300, 400, 0, 0, 0, 0); });
    EXPECT_TRUE(settings.PageSetupDialog());
    EXPECT_EQ(settings.PageWidth(), 300);
    platform::PrinterSetup::SetNextPageSetupAnswer(
        false, [](platform::PrinterSetup& s) { s.SetPaper(500, 500, 0, 0, 0, 0); });
    EXPECT_FALSE(settings.PageSetupDialog());
    EXPECT_EQ(settings.PageWidth(), 300);
    EXPECT_EQ(platform::PrinterSetup::PageSetupDialogCount(), 2);
}

TEST(PrintDialog, CancelGivesNoJob) {
    platform::PrinterSetup settings;
    platform::PrintDialog::SetNextAnswerCancel();
    EXPECT_EQ(platform::OpenPrinterDialog(settings), nullptr);
    EXPECT_EQ(platform::PrintDialog::AnsweredCount(), 1);
}

TEST(PrintDialog, PdfJobHasThePagesAndTextDrawnAt72Dpi) {
    const fs::path pdf = scratch("job.pdf");
    platform::PrinterSetup settings;
    settings.SetPaper(400, 300, 36, 36, 36, 36);
    platform::PrintDialog::SetNextAnswerPDF(pdf.string());
    {
        auto g = platform::OpenPrinterDialog(settings);
        ASSERT_TRUE(g);
        g->TextFont("DejaVu Sans");
        g->TextSize(12);
        g->DrawString("FirstPage", 0, 12);
        g->NextPage();
        g->DrawString("SecondPage", 72, 12);
    }  // releasing the context ends the job
    const std::string info = run("pdfinfo '" + pdf.string() + "'");
    const auto pages = info.find("Pages:");
    ASSERT_NE(pages, std::string::npos) << info;
    EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 2) << info;
    EXPECT_NE(info.find("400 x 300 pts"), std::string::npos) << info;
    const std::string bbox = run("pdftotext -bbox '" + pdf.string() + "' -");
    // The origin is the printable area's corner: 36 points in from the paper's.
    const auto second = bbox.find(">SecondPage<");
    ASSERT_NE(second, std::string::npos) << bbox;
    const auto line = bbox.rfind("<word", second);
    const double xMin = std::atof(bbox.c_str() + bbox.find("xMin=\"", line) + 6);
    EXPECT_NEAR(xMin, 36 + 72, 2.0);
}

TEST(PrintDialog, AJobThatCannotStartIsReported) {
    platform::PrinterSetup settings;
    platform::PrintDialog::SetNextAnswerPDF("/nonexistent-folder/job.pdf");
    EXPECT_THROW(platform::OpenPrinterDialog(settings), platform::IOException);
}
