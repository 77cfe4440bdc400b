// Printed text in right-to-left scripts, read back from the real PDF: each
// description runs in its own direction, and one too long for its cell is
// shortened at its logical end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/PdfWords.h"
#include "docstore/TRVTrip.h"
#include "output/TripPrint.h"
#include "platform/Date.h"
#include "platform/PrinterSetup.h"
#include "platform/testing/ClockSeam.h"
#include "platform/testing/PrintDialogSeam.h"

namespace fs = std::filesystem;
using pdftest::Word;

namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";  // …

// A right-to-left word as it lies on the page, read left to right: its
// letters in reverse (pdftotext gives each letter of such a word by itself,
// in the order of the page).
std::string onPage(const std::string& word) {
    std::vector<std::string> letters;
    for (size_t i = 0; i < word.size();) {
        size_t n = 1;
        while (i + n < word.size() && (static_cast<unsigned char>(word[i + n]) & 0xC0) == 0x80) ++n;
        letters.push_back(word.substr(i, n));
        i += n;
    }
    std::string out;
    for (auto it = letters.rbegin(); it != letters.rend(); ++it) out += *it;
    return out;
}

// The words of a printed line, left to right: boxes that touch (the letters
// of one word) joined into one.
std::vector<Word> joinTouching(const std::vector<Word>& line) {
    std::vector<Word> joined;
    for (const Word& w : line) {
        if (!joined.empty() && w.xMin - joined.back().xMax < 1.5) {
            joined.back().text += w.text;
            joined.back().xMax = std::max(joined.back().xMax, w.xMax);
        } else {
            joined.push_back(w);
        }
    }
    return joined;
}

struct Trip {
    std::string label, from, to, purpose;
};

// Prints the trips, one row each after the heading, on paper 552 points wide
// with half-inch strips (three cells of 160 points), and gives the words of
// each trip's description cell, left to right, with the cell's edges.
struct PrintedDescriptions {
    std::vector<std::vector<Word>> rows;
    double cellLeft = 0, cellRight = 0;
};

PrintedDescriptions printDescriptions(const std::vector<Trip>& trips, const std::string& name) {
    TripPrint::TripList list;
    for (size_t i = 0; i < trips.size(); ++i) {
        auto t = std::make_shared<TRVTrip>();
        t->dateOfTrip = std::make_shared<platform::Date>(2026, 3, 2 + int(i));
        t->label = trips[i].label;
        t->fromLocation = trips[i].from;
        t->toLocation = trips[i].to;
        t->purpose = trips[i].purpose;
        t->odometerStart = 1000;
        t->odometerEnd = 1066;
        list.push_back(t);
    }
    auto settings = std::make_shared<platform::PrinterSetup>();
    settings->SetPaper(552, 720, 36, 36, 36, 36);
    const fs::path pdf = fs::path(std::getenv("TMPDIR")) / (name + ".pdf");
    platform::PrintDialogSeam::SetNextAnswerPDF(pdf.string());
    TripPrint::Print(settings, [&] { return list; }, [](const TRVTrip&) { return true; }, {});

    PrintedDescriptions printed;
    printed.cellLeft = 36 + 160;
    printed.cellRight = 36 + 2 * 160;
    std::vector<std::vector<Word>> lines;
    for (const Word& w : pdftest::readingOrder(pdf, 1)) {
        if (lines.empty() || std::abs(lines.back().front().yMin - w.yMin) > 2) lines.emplace_back();
        lines.back().push_back(w);
    }
    EXPECT_EQ(lines.size(), trips.size() + 2);  // heading, trips, total
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        std::vector<Word> cell;
        for (const Word& w : lines[i])
            if (w.xMin >= printed.cellLeft - 0.5 && w.xMin < printed.cellRight) cell.push_back(w);
        printed.rows.push_back(joinTouching(cell));
    }
    return printed;
}

const Word* containing(const std::vector<Word>& words, const std::string& text) {
    for (const auto& w : words)
        if (w.text.find(text) != std::string::npos) return &w;
    return nullptr;
}

}  // namespace

// The trip of the report, in he_IL and in ar_EG with the same trip in
// Arabic: the description runs right to left, so its first word stands at
// the right of the text and the "…" that shortens it at the left, where the
// reading ends. The cell keeps its place: the text starts at the cell's left
// edge, as the trip list on screen draws a right-to-left text.
TEST(PrintDirection, RightToLeftDescriptionReadsFromTheRightAndEndsInTheEllipsisAtTheLeft) {
    struct Case {
        const char* locale;
        Trip trip;
        const char* firstWord;  // nullptr: not read back word by word (Arabic
                                // comes back as shaped letters)
    } cases[] = {
        {"he_IL", {"עבודה", "תל אביב", "ירושלים", "ביקור לקוח"}, "עבודה"},
        {"ar_EG", {"عمل", "تل أبيب", "القدس", "زيارة عميل لمناقشة العقد"}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        platform::ClockSeam::SetLocaleName(c.locale);
        const auto printed = printDescriptions({c.trip}, c.locale);
        ASSERT_EQ(printed.rows.size(), 1u);
        const auto& cell = printed.rows[0];
        ASSERT_FALSE(cell.empty());
        for (const Word& w : cell) EXPECT_LE(w.xMax, printed.cellRight + 0.5) << w.text;

        // Shortened, and the mark is the leftmost thing in the cell, on its edge.
        const Word* mark = containing(cell, kEllipsis);
        ASSERT_TRUE(mark) << "the description fits its cell: nothing to shorten";
        EXPECT_NEAR(mark->xMin, printed.cellLeft, 1);
        for (const Word& w : cell) EXPECT_GE(w.xMin, mark->xMin) << w.text;

        if (!c.firstWord) continue;
        // The label ends the text on the right; the places follow it leftwards.
        const Word* first = pdftest::find(cell, onPage(c.firstWord));
        ASSERT_TRUE(first);
        for (const Word& w : cell) EXPECT_LE(w.xMax, first->xMax) << w.text;
        const Word* from = pdftest::find(cell, onPage("אביב"));
        const Word* to = pdftest::find(cell, onPage("ירושלים"));
        ASSERT_TRUE(from && to);
        EXPECT_LT(from->xMax, first->xMin);
        EXPECT_LT(to->xMax, from->xMin);
    }
}

// Text of both directions in one description keeps each run in its own order
// inside the direction of its first letter: a Latin label leads from the
// left with the Hebrew places reading right to left after it and the mark at
// the right end; a Hebrew label with Latin places and digits leads from the
// right. A short right-to-left text is not shortened and starts at the
// cell's left edge.
TEST(PrintDirection, MixedTextReadsInTheDirectionOfItsFirstLetter) {
    platform::ClockSeam::SetLocaleName("he_IL");
    const auto printed = printDescriptions(
        {
            {"Work", "תל אביב", "ירושלים", "meeting about the contract 12"},
            {"עבודה", "Tel Aviv", "Haifa 3", ""},
            {"עבודה", "", "", ""},
        },
        "mixed");
    ASSERT_EQ(printed.rows.size(), 3u);

    const auto& latinFirst = printed.rows[0];
    const Word* work = pdftest::find(latinFirst, "Work");
    const Word* mark = containing(latinFirst, kEllipsis);
    ASSERT_TRUE(work && mark);
    EXPECT_NEAR(work->xMin, printed.cellLeft, 1);
    for (const Word& w : latinFirst) EXPECT_LE(w.xMax, mark->xMax) << w.text;
    const Word* tel = pdftest::find(latinFirst, onPage("תל"));
    const Word* aviv = pdftest::find(latinFirst, onPage("אביב"));
    const Word* jerusalem = pdftest::find(latinFirst, onPage("ירושלים"));
    ASSERT_TRUE(tel && aviv && jerusalem);
    EXPECT_GT(jerusalem->xMin, work->xMax);
    EXPECT_GT(aviv->xMin, jerusalem->xMax);
    EXPECT_GT(tel->xMin, aviv->xMax);

    const auto& hebrewFirst = printed.rows[1];
    const Word* label = pdftest::find(hebrewFirst, onPage("עבודה"));
    const Word* tlv = pdftest::find(hebrewFirst, "Tel");
    const Word* haifa = pdftest::find(hebrewFirst, "Haifa");
    const Word* three = pdftest::find(hebrewFirst, "3");
    ASSERT_TRUE(label && tlv && haifa && three);
    EXPECT_EQ(containing(hebrewFirst, kEllipsis), nullptr);
    // Its closing bracket, at the end as it reads, starts the cell.
    EXPECT_NEAR(hebrewFirst.front().xMin, printed.cellLeft, 1);
    // "Tel Aviv - Haifa 3" reads left to right, to the left of the label.
    EXPECT_LT(tlv->xMax, haifa->xMin);
    EXPECT_LT(haifa->xMax, three->xMin);
    EXPECT_LT(three->xMax, label->xMin);

    const auto& shortText = printed.rows[2];
    ASSERT_EQ(shortText.size(), 1u);
    EXPECT_EQ(shortText[0].text, onPage("עבודה"));
    EXPECT_NEAR(shortText[0].xMin, printed.cellLeft, 1);
}
