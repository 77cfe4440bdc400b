// Where the printed trip table stands on the paper, as a user reads it from
// the PDF the Print command makes: unequal unprintable strips chosen in
// Page Setup, the columns' edges, and the table's text size.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/AppFixture.h"
#include "support/PdfWords.h"
#include "app/App.h"
#include "app/MainWindow.h"
#include "app/RangeSelectionComboBox.h"
#include "docstore/TRVTrip.h"
#include "docstore/TRVVehicle.h"
#include "docstore/TarvoDocument.h"
#include "platform/Application.h"
#include "platform/Date.h"
#include "platform/FolderItem.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"
#include "platform/PrintDialog.h"
#include "platform/PrinterSetup.h"
#include "platform/testing/PrintDialogSeam.h"
#include "platform/testing/PrinterSetupSeam.h"

namespace fs = std::filesystem;

namespace {

using pdftest::Word;
using pdftest::find;

// A right-aligned word starts its whole-pixel width before the edge, so it
// ends on the edge or at most the fraction of a pixel past it.
void endsOnTheEdge(const Word& w, double edge) {
    EXPECT_GE(w.xMax, edge - 0.01) << w.text;
    EXPECT_LT(w.xMax, edge + 1) << w.text;
}

class PrintPositions : public testsupport::DocumentFixture {
protected:
    testsupport::StartedApp app;

    void SetUp() override {
        DocumentFixture::SetUp();
        document = std::make_shared<TarvoDocument>();
        const int32_t vehicle = document->vehicles().at(0)->id;
        // Trip i: "Stop<i>", i + 1 long; enough to run onto a second page.
        for (int i = 0; i < 70; ++i) {
            testsupport::AddTrip(*document, {.vehicle = vehicle,
                                             .date = platform::Date(2026, 1 + i / 28, 1 + i % 28),
                                             .label = "Stop" + std::to_string(i),
                                             .start = 1000,
                                             .end = 1001 + i});
        }
        window = platform::Window::make<MainWindow>();
        window->setup(document);
        window->EditRange->Text("All");
    }
    // Chooses Letter paper with the given unprintable strips (points) in
    // Page Setup, then prints to a PDF file.
    fs::path printWithStrips(double left, double top, double right, double bottom) {
        platform::PrinterSetupSeam::SetNextPageSetupAnswer(true, [=](platform::PrinterSetup& s) {
            s.SetPaper(612, 792, left, top, right, bottom);
        });
        EXPECT_TRUE(window->FilePageSetup_Action());
        const fs::path pdf = folderPath() / "trips.pdf";
        platform::PrintDialogSeam::SetNextAnswerPDF(pdf.string());
        EXPECT_TRUE(window->FilePrint_Action());
        return pdf;
    }

    std::shared_ptr<TarvoDocument> document;
    std::shared_ptr<MainWindow> window;
};

}  // namespace

// Each strip of the paper is taken from its own side: the rows begin at the
// left and top strips, on every page, and the right-aligned column ends at
// the right strip. The columns are thirds of the width between the strips.
TEST_F(PrintPositions, UnequalStripsPlaceTheTableFromEachSide) {
    struct Strips {
        double left, top, right, bottom;
    };
    for (const Strips& s : {Strips{54, 27, 18, 72}, Strips{18, 72, 90, 36}}) {
        SCOPED_TRACE(testing::Message() << s.left << " " << s.top << " " << s.right << " " << s.bottom);
        const fs::path pdf = printWithStrips(s.left, s.top, s.right, s.bottom);
        const double right = 612 - s.right;
        const double third = (right - s.left) / 3;

        const auto page1 = pdftest::readingOrder(pdf, 1);
        ASSERT_GE(page1.size(), 3u);
        // The heading row, the first words on the page.
        EXPECT_EQ(page1[0].text, "Date");
        EXPECT_NEAR(page1[0].xMin, s.left, 0.5);
        EXPECT_NEAR(page1[0].yMin, s.top, 1.0);
        EXPECT_EQ(page1[1].text, "Description");
        EXPECT_NEAR(page1[1].xMin, s.left + third, 0.5);
        EXPECT_EQ(page1[2].text, "Tarvo");
        endsOnTheEdge(page1[2], right);
        EXPECT_NEAR(find(page1, "Stop0")->xMin, s.left + third, 0.5);

        // The second page's first row at the same place.
        const auto page2 = pdftest::readingOrder(pdf, 2);
        ASSERT_FALSE(page2.empty());
        EXPECT_NEAR(page2[0].xMin, s.left, 0.5);
        EXPECT_NEAR(page2[0].yMin, s.top, 1.0);
        // Its distance ends on the right strip like the heading's.
        endsOnTheEdge(page2[2], right);
    }
}

// The table prints in its font at size 12: its words are as wide as that
// font measures them, and rows follow one line of it apart.
TEST_F(PrintPositions, TableTextIsTwelvePixelTimes) {
    const fs::path pdf = printWithStrips(18, 18, 18, 18);
    auto picture = platform::Picture::NewPicture(1, 1, 32);
    auto g = picture->Graphics();
    g->TextFont("Times");
    g->TextSize(12);

    const auto words = pdftest::words(pdf, 1);
    const auto lastPage = pdftest::words(pdf, 2);
    for (const char* text : {"Description", "Stop11", "Total:"}) {
        SCOPED_TRACE(text);
        const Word* w = find(words, text);
        if (!w) w = find(lastPage, text);  // the total row
        ASSERT_TRUE(w);
        EXPECT_NEAR(w->xMax - w->xMin, g->StringWidth(text), 0.1);
    }
    // Forty rows below the heading stands the row of Stop39.
    const Word* heading = find(words, "Description");
    const Word* fortieth = find(words, "Stop39");
    ASSERT_TRUE(heading && fortieth);
    EXPECT_NEAR(fortieth->yMin - heading->yMin, 40.0 * g->TextHeight(), 0.5);
}
