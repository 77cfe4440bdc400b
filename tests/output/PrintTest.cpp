// The printed trip table: its layout, and the real PDF the print job makes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <array>
#include <cmath>
#include <regex>

#include "support/PdfWords.h"
#include "docstore/TRVTrip.h"
#include "layout/LYTDocument.h"
#include "layout/LYTTableRow.h"
#include "output/TripPrint.h"
#include "platform/Date.h"
#include "platform/MsgBox.h"
#include "platform/Picture.h"
#include "platform/PrintDialog.h"
#include "platform/testing/PrintDialogDriver.h"
#include "platform/PrinterSetup.h"
#include "platform/RGBSurface.h"
#include "platform/testing/MsgBoxSeam.h"
#include "platform/testing/PrintDialogSeam.h"
#include "platform/testing/PrinterSetupSeam.h"

namespace fs = std::filesystem;

namespace {

// Trip i: day i from 2026-01-01, distance i + 1 (the fifth a negative one).
TripPrint::TripList trips(int count) {
    TripPrint::TripList list;
    for (int i = 0; i < count; ++i) {
        auto t = std::make_shared<TRVTrip>();
        t->dateOfTrip = std::make_shared<platform::Date>(2026, 1, 1 + i);
        t->label = "Trip" + std::to_string(i);
        t->odometerStart = 1000;
        t->odometerEnd = i == 4 ? 990 : 1001 + i;
        list.push_back(t);
    }
    return list;
}

const TripPrint::RangeTest all = [](const TRVTrip&) { return true; };

std::vector<std::string> rowTexts(const std::shared_ptr<LYTContent>& c) {
    std::vector<std::string> texts;
    if (auto row = std::dynamic_pointer_cast<LYTTableRow>(c))
        for (const auto& cell : row->cell) texts.push_back(cell->text);
    return texts;
}

using pdftest::run;
using pdftest::Word;
using pdftest::find;

int pdfPages(const fs::path& pdf) {
    const std::string info = run("pdfinfo '" + pdf.string() + "'");
    const auto at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

std::vector<Word> pdfWords(const fs::path& pdf, int page) { return pdftest::words(pdf, page); }

// The page's words grouped into printed lines, top to bottom, each line's
// words left to right.
std::vector<std::vector<Word>> pdfLines(const fs::path& pdf, int page) {
    std::vector<std::vector<Word>> lines;
    for (const auto& w : pdftest::readingOrder(pdf, page)) {
        if (lines.empty() || std::abs(lines.back().front().yMin - w.yMin) > 2) lines.emplace_back();
        lines.back().push_back(w);
    }
    return lines;
}

fs::path pdfPath(const std::string& name) { return fs::path(std::getenv("TMPDIR")) / name; }

}  // namespace

TEST(PrintLayout, HeadingOnceRowsInOrderTotalLastAcrossPages) {
    platform::PrinterSetup letter;
    letter.SetPaper(612, 792, 18, 18, 18, 18);
    auto document = TripPrint::Layout(letter, trips(120), all);
    ASSERT_GE(document->Page.size(), 2u);

    std::vector<std::vector<std::string>> rows;
    for (size_t p = 0; p < document->Page.size(); ++p)
        for (const auto& c : document->Page[p]->content) {
            rows.push_back(rowTexts(c));
            EXPECT_EQ(rows.back().size(), 3u);
            EXPECT_GE(c->position_y, 0.25);
            EXPECT_LE(c->position_y + c->getHeight(), 10.75 + 1e-9);
        }
    ASSERT_EQ(rows.size(), 122u);
    EXPECT_EQ(rows.front(), (std::vector<std::string>{"Date", "Description", "Tarvo"}));
    EXPECT_EQ(rows[1][0], platform::Date(2026, 1, 1).ShortDate());
    EXPECT_EQ(rows[1][1], "Trip0");
    EXPECT_EQ(rows[5][2], "-10");
    EXPECT_EQ(rows[120][1], "Trip119");
    // 1 + 2 + ... + 120 less the fifth trip's 5, plus its -10.
    EXPECT_EQ(rows.back(), (std::vector<std::string>{"", "", "Total: " + std::to_string(7260 - 5 - 10)}));
    // The second page starts at the top of the content area.
    EXPECT_DOUBLE_EQ(document->Page[1]->content.front()->position_y, 0.25);
    auto first = std::dynamic_pointer_cast<LYTTableRow>(document->Page[0]->content.front());
    EXPECT_DOUBLE_EQ(first->cell[0]->width, 8.0 / 3);
    EXPECT_EQ(first->cell[0]->alignment, 0);
    EXPECT_EQ(first->cell[1]->alignment, 0);
    EXPECT_EQ(first->cell[2]->alignment, 2);
}

TEST(PrintLayout, NothingListedPrintsHeadingAndZeroTotal) {
    platform::PrinterSetup settings;
    auto document = TripPrint::Layout(settings, trips(3), [](const TRVTrip&) { return false; });
    ASSERT_EQ(document->Page.size(), 1u);
    ASSERT_EQ(document->Page[0]->content.size(), 2u);
    EXPECT_EQ(rowTexts(document->Page[0]->content[1]),
              (std::vector<std::string>{"", "", "Total: 0"}));

    auto negative = TripPrint::Layout(settings, {trips(5)[4]}, all);
    EXPECT_EQ(rowTexts(negative->Page[0]->content.back())[2], "Total: -10");
}

TEST(Print, TripsPrintToARealPdfInOrderWithRightAlignedDistances) {
    const fs::path pdf = pdfPath("trips.pdf");
    std::shared_ptr<platform::PrinterSetup> settings;
    platform::PrintDialogSeam::SetNextAnswerPDF(pdf.string());
    TripPrint::Print(settings, [] { return trips(120); }, all, {});
    ASSERT_TRUE(settings);  // made silently, kept for later commands
    const double left = -settings->PageLeft(), top = -settings->PageTop();
    const double right = left + settings->Width();
    const double third = settings->Width() / 3.0;

    const int pages = pdfPages(pdf);
    ASSERT_GE(pages, 2);
    int lastTrip = -1;
    for (int p = 1; p <= pages; ++p) {
        SCOPED_TRACE(p);
        const auto lines = pdfLines(pdf, p);
        ASSERT_FALSE(lines.empty());
        // Every page's rows begin at the top of the printable area.
        EXPECT_NEAR(lines.front().front().yMin, top, 4);
        for (size_t i = 0; i < lines.size(); ++i) {
            const auto& line = lines[i];
            if (p == 1 && i == 0) {
                // The heading, once, a third of the width apart.
                ASSERT_EQ(line.size(), 3u);
                EXPECT_EQ(line[0].text, "Date");
                EXPECT_EQ(line[1].text, "Description");
                EXPECT_EQ(line[2].text, "Tarvo");
                EXPECT_NEAR(line[0].xMin, left, 3);
                EXPECT_NEAR(line[1].xMin, left + third, 3);
                continue;
            }
            // Distances and the total end at the right edge of the area.
            EXPECT_NEAR(line.back().xMax, right, 3) << line.back().text;
            const bool total = line.front().text == "Total:";
            EXPECT_EQ(total, p == pages && i + 1 == lines.size());
            if (total) continue;
            ASSERT_EQ(line.size(), 3u);
            EXPECT_NEAR(line[1].xMin, left + third, 3);
            const int n = std::stoi(line[1].text.substr(4));
            EXPECT_EQ(n, lastTrip + 1);
            lastTrip = n;
        }
    }
    EXPECT_EQ(lastTrip, 119);

    // The first page rendered: ink in the heading's place, none outside the
    // printable area.
    const fs::path png = pdfPath("page");
    run("pdftoppm -r 72 -f 1 -l 1 -png -singlefile '" + pdf.string() + "' '" + png.string() + "'");
    auto picture = platform::Picture::Open(png.string() + ".png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), settings->PageWidth());
    auto surface = picture->RGBSurface();
    int inkInHeading = 0, inkInMargin = 0;
    for (int y = 0; y < picture->Height(); ++y)
        for (int x = 0; x < picture->Width(); ++x) {
            if (surface->Pixel(x, y) == 0xFFFFFF) continue;
            if (y >= 18 && y < 34 && x >= 18 && x < 60) ++inkInHeading;
            if (x < left - 2 || y < top - 2 || x > right + 2) ++inkInMargin;
        }
    EXPECT_GT(inkInHeading, 20);
    EXPECT_EQ(inkInMargin, 0);
}

TEST(Print, PageSetupPaperAppliesToTheNextPrintAndCancelPrintsNothing) {
    std::shared_ptr<platform::PrinterSetup> settings;
    platform::PrintDialogSeam::SetNextAnswerCancel();
    TripPrint::Print(settings, [] { return trips(3); }, all, {});
    ASSERT_TRUE(settings);
    auto made = settings.get();

    platform::PrinterSetupSeam::SetNextPageSetupAnswer(
        true, [](platform::PrinterSetup& s) { s.SetPaper(360, 504, 36, 36, 36, 36); });
    TripPrint::PageSetup(settings);
    EXPECT_EQ(settings.get(), made);  // the same settings, edited

    const fs::path pdf = pdfPath("custom.pdf");
    platform::PrintDialogSeam::SetNextAnswerPDF(pdf.string());
    TripPrint::Print(settings, [] { return trips(3); }, all, {});
    EXPECT_NE(run("pdfinfo '" + pdf.string() + "'").find("360 x 504 pts"), std::string::npos);
    const auto words = pdfWords(pdf, 1);
    ASSERT_FALSE(words.empty());
    EXPECT_NEAR(words.front().xMin, 36, 3);
    EXPECT_NEAR(find(words, "Tarvo")->xMax, 324, 3);
}

// Descriptions too long for their cell, in scripts without a font here
// (CJK), and beginning with a right-to-left word: every row stays inside its
// cells, the rows keep their order, and each reads in the direction of its
// first letter, the words of the other direction keeping their own order.
TEST(Print, LongCjkAndRightToLeftDescriptionsStayInTheirCellsInTheirOwnDirection) {
    std::string longArabic;
    for (int i = 0; i < 12; ++i) longArabic += "القاهرة ";
    const std::vector<std::array<std::string, 3>> places = {
        // from, to, purpose
        {"Start of a description far too long to fit", "the end of it, also long", "a purpose"},
        {"東京駅", "Home", "出張"},
        {"القاهرة", "Home", "review"},  // the first letter is right-to-left
        {"תל אביב", "Home", "review"},  // two right-to-left words
        {longArabic, "Home", "review"},
    };
    TripPrint::TripList list;
    for (size_t i = 0; i < places.size(); ++i) {
        auto t = std::make_shared<TRVTrip>();
        t->dateOfTrip = std::make_shared<platform::Date>(2026, 1, 1 + int(i));
        t->fromLocation = places[i][0];
        t->toLocation = places[i][1];
        t->purpose = places[i][2];
        t->odometerEnd = int32_t(i) + 1;
        list.push_back(t);
    }
    const fs::path pdf = pdfPath("scripts.pdf");
    std::shared_ptr<platform::PrinterSetup> settings;
    platform::PrintDialogSeam::SetNextAnswerPDF(pdf.string());
    TripPrint::Print(settings, [&] { return list; }, all, {});
    const double left = -settings->PageLeft(), third = settings->Width() / 3.0;
    const double descriptionLeft = left + third;

    const auto lines = pdfLines(pdf, 1);
    ASSERT_EQ(lines.size(), places.size() + 2);
    for (size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& line = lines[i + 1];
        // In order: the distance column counts the rows.
        EXPECT_EQ(line.back().text, std::to_string(i + 1));
        // Every word inside one cell.
        for (const Word& w : line) {
            const int cell = int((w.xMin + 0.5 - left) / third);
            EXPECT_LE(w.xMax, left + (cell + 1) * third + 0.5) << w.text;
        }
        // Left to right: the opening bracket starts the cell, the places
        // come before "Home", the purpose after it. Right to left (a
        // right-to-left first letter, rows 2 to 4): the places stand to the
        // right of "Home", the purpose to its left.
        const bool rightToLeft = i >= 2;
        if (!rightToLeft) {
            const Word* open = find(line, "(");
            ASSERT_TRUE(open);
            EXPECT_NEAR(open->xMin, descriptionLeft, 1);
        }
        const Word* home = find(line, "Home");
        if (i > 0 && i < 4) {
            ASSERT_TRUE(home);
            for (const Word& w : line) {
                // The from-place's words (the purpose follows "Home").
                if (static_cast<unsigned char>(w.text[0]) >= 0x80 && w.text != places[i][2]) {
                    if (rightToLeft) {
                        EXPECT_GT(w.xMin, home->xMax - 0.5) << w.text;
                    } else {
                        EXPECT_LT(w.xMax, home->xMin + 0.5) << w.text;
                    }
                }
            }
        }
        const Word* review = find(line, "review");
        if (review && home) {
            if (rightToLeft) {
                EXPECT_LT(review->xMax, home->xMin);
            } else {
                EXPECT_GT(review->xMin, home->xMax);
            }
        }
    }
    // Right-to-left words keep their own order: the first is on the right.
    const auto& hebrew = lines[4];
    auto xOf = [&](const std::string& letter) {
        for (const Word& w : hebrew)
            if (w.text.find(letter) != std::string::npos) return w.xMin;
        return -1.0;
    };
    EXPECT_GT(xOf("ת"), xOf("ב"));
    EXPECT_GT(xOf("ב"), descriptionLeft);
}

// As a user goes about it, through the real dialogs: Page Setup turns the
// page to landscape, then the print dialog's properties turn it back to
// portrait and the user asks for pages 2 to 3, two copies, over an earlier
// file. The table is laid out for the portrait page, and the file holds
// those pages twice, collated.
TEST(Print, RealDialogsPageChosenInThePrintDialogRangeAndCopies) {
    const fs::path pdf = pdfPath("dialogs.pdf");
    { std::ofstream(pdf) << "an earlier print"; }
    std::shared_ptr<platform::PrinterSetup> settings;
    platform::PrinterSetupSeam::SetNextPageSetupScript([](platform::PrintDialogDriver& d) {
        d.Check("landscape");
        d.Push("OK");
    });
    TripPrint::PageSetup(settings);
    ASSERT_GT(settings->PageWidth(), settings->PageHeight());

    platform::PrintDialogSeam::SetNextDialogScript([&](platform::PrintDialogDriver& d) {
        d.Push("Properties", [](platform::PrintDialogDriver& p) {
            p.Check("portrait");
            p.Push("OK");
        });
        d.Type("filename", pdf.string());
        d.Push("Options >>");
        d.Check("printRange");
        d.SetNumber("to", 3);
        d.SetNumber("from", 2);
        d.SetNumber("copies", 2);
        d.Push("Print", [](platform::PrintDialogDriver& question) { question.Push("Yes"); });
    });
    TripPrint::Print(settings, [] { return trips(160); }, all, {});

    ASSERT_LT(settings->PageWidth(), settings->PageHeight());
    const std::string info = run("pdfinfo '" + pdf.string() + "'");
    EXPECT_NE(info.find(std::to_string(settings->PageWidth()) + " x " +
                        std::to_string(settings->PageHeight()) + " pts"),
              std::string::npos)
        << info;
    ASSERT_EQ(pdfPages(pdf), 4);
    // The portrait layout's pages 2 and 3, twice.
    auto portrait = TripPrint::Layout(*settings, trips(160), all);
    ASSERT_GE(portrait->Page.size(), 3u);
    const double right = -settings->PageLeft() + settings->Width();
    for (int p = 1; p <= 4; ++p) {
        SCOPED_TRACE(p);
        const auto lines = pdfLines(pdf, p);
        const auto& expected = portrait->Page[p % 2 ? 1 : 2]->content;
        ASSERT_EQ(lines.size(), expected.size());
        EXPECT_EQ(lines.front()[1].text, rowTexts(expected.front())[1]);
        // The distances end at the portrait page's right edge.
        for (const auto& line : lines) EXPECT_NEAR(line.back().xMax, right, 3);
    }
}

// A page range the printout does not reach prints nothing: no page, no
// file, no temporary file, and an alert that says so. A range reaching into
// the printout prints the pages it holds.
TEST(Print, PageRangePastTheLastPagePrintsNothingAndSaysSo) {
    struct Case {
        const char* name;
        int trips, from, to;
        int laidOut;  // pages of the printout
        int printed;  // 0: nothing
    };
    const Case cases[] = {
        {"one page, pages 5 to 6", 3, 5, 6, 1, 0},
        {"one page, page 2", 3, 2, 2, 1, 0},
        {"two pages, pages 3 to 9", 60, 3, 9, 2, 0},
        {"one page, pages 1 to 6", 3, 1, 6, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::MsgBoxSeam::Reset();
        const fs::path dir = pdfPath(std::string("range ") + c.name);
        fs::create_directories(dir);
        const fs::path pdf = dir / "trips.pdf";
        std::shared_ptr<platform::PrinterSetup> settings;
        platform::PrintDialogSeam::SetNextDialogScript([&](platform::PrintDialogDriver& d) {
            d.Type("filename", pdf.string());
            d.Push("Options >>");
            d.Check("printRange");
            d.SetNumber("to", c.to);
            d.SetNumber("from", c.from);
            d.Push("Print");
        });
        TripPrint::Print(settings, [&] { return trips(c.trips); }, all, {});
        ASSERT_EQ(TripPrint::Layout(*settings, trips(c.trips), all)->Page.size(), size_t(c.laidOut));
        if (c.printed) {
            EXPECT_EQ(pdfPages(pdf), c.printed);
            EXPECT_TRUE(platform::MsgBoxSeam::Texts().empty());
            continue;
        }
        EXPECT_EQ(platform::MsgBoxSeam::Texts(),
                  std::vector<std::string>{TripPrint::NothingToPrintMessage(c.laidOut)});
        EXPECT_TRUE(fs::is_empty(dir));
    }
    EXPECT_EQ(TripPrint::NothingToPrintMessage(1),
              "Nothing was printed.  The pages chosen lie past the last page: the trips print on 1 "
              "page.");
    EXPECT_NE(TripPrint::NothingToPrintMessage(2).find("print on 2 pages."), std::string::npos);
}
