// Drawing and measuring of the layout kit on real pictures (72 pixels per
// inch, like the printer). Positions are checked against font metrics.
#include <gtest/gtest.h>

#include <cmath>

#include "layout/LYTDocument.h"
#include "layout/LYTMirrorContent.h"
#include "layout/LYTPage.h"
#include "layout/LYTRuler.h"
#include "layout/LYTTable.h"
#include "layout/LYTTableRow.h"
#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"
#include "platform/PrinterSetup.h"
#include "platform/RGBSurface.h"

using platform::Variant;

namespace {

struct Canvas {
    std::shared_ptr<platform::Picture> pic;
    std::shared_ptr<platform::Graphics> g;
    Canvas(int w, int h) : pic(platform::Picture::NewPicture(w, h, 32)), g(pic->Graphics()) {}
    uint32_t at(int x, int y) { return pic->RGBSurface()->Pixel(x, y); }
    // Leftmost and rightmost columns holding a non-white pixel, or -1.
    std::pair<int, int> inkColumns() {
        int lo = -1, hi = -1;
        for (int x = 0; x < pic->Width(); ++x)
            for (int y = 0; y < pic->Height(); ++y)
                if (at(x, y) != 0xFFFFFF) {
                    if (lo < 0) lo = x;
                    hi = x;
                    break;
                }
        return {lo, hi};
    }
};

std::shared_ptr<LYTTableRow> rowWith(std::vector<std::string> texts, double cellInches) {
    auto r = LYTObject::make<LYTTableRow>();
    r->properties->Value("text-font", "DejaVu Sans");
    r->properties->Value("text-size", 12);
    r->BuildCellList(texts);
    for (auto& c : r->cell) c->width = cellInches;
    return r;
}

}  // namespace

TEST(LYTContent, SetupForGraphicsReadsStyleKeys) {
    Canvas c(4, 4);
    auto box = LYTObject::make<LYTContent>();
    c.g->ForeColor(0x00FF00);
    c.g->Bold(true);
    box->setupForGraphics(c.g, true);
    EXPECT_EQ(c.g->TextSize(), 0.0);
    EXPECT_EQ(c.g->TextFont(), "");
    EXPECT_FALSE(c.g->Bold());
    EXPECT_EQ(c.g->ForeColor(), 0x00FF00u);  // measuring leaves the colour
    box->setupForGraphics(c.g, false);
    EXPECT_EQ(c.g->ForeColor(), 0x000000u);

    box->properties->Value("text-size", 12);
    box->properties->Value("text-font", "Times");
    box->properties->Value("text-color", 0x336699);
    box->setupForGraphics(c.g, false);
    EXPECT_EQ(c.g->TextSize(), 12.0);
    EXPECT_EQ(c.g->TextFont(), "Times");
    EXPECT_EQ(c.g->ForeColor(), 0x336699u);

    const std::pair<Variant, bool> weights[] = {
        {Variant("bold"), true}, {Variant("Bold"), true}, {Variant(""), false},
        {Variant(700), false},   {Variant("normal"), false}};
    for (const auto& [weight, bold] : weights) {
        box->properties->Value("text-weight", weight);
        box->setupForGraphics(c.g, true);
        EXPECT_EQ(c.g->Bold(), bold) << weight.StringValue();
    }
}

TEST(LYTContent, BackgroundFillsExactlyTheBoxAndDebugBoxIsOffByDefault) {
    Canvas c(40, 40);
    auto ruler = std::make_shared<LYTRuler>();
    auto box = LYTObject::make<LYTContent>();
    box->SetWidth(10.0 / 72);
    box->SetHeight(5.0 / 72);
    c.g->ForeColor(0x00FF00);
    box->Render_Block_Defaults(c.g, 3, 4, ruler);
    box->DEBUG_DrawPixelRect(c.g, 3, 4, ruler);
    EXPECT_EQ(c.inkColumns().first, -1);
    EXPECT_EQ(c.g->ForeColor(), 0x00FF00u);

    box->properties->Value("background-color", 0x0000FF);
    box->Render_Block_Defaults(c.g, 3, 4, ruler);
    EXPECT_EQ(c.at(3, 4), 0x0000FFu);
    EXPECT_EQ(c.at(12, 8), 0x0000FFu);
    EXPECT_EQ(c.at(13, 8), 0xFFFFFFu);
    EXPECT_EQ(c.at(12, 9), 0xFFFFFFu);
    EXPECT_EQ(c.at(2, 4), 0xFFFFFFu);
    EXPECT_EQ(c.g->ForeColor(), 0x0000FFu);

    EXPECT_EQ(LYTContent::measuringContext(), LYTContent::measuringContext());
}

TEST(LYTObject, PlaceholderOutlinesNominalSizeInItsColour) {
    Canvas c(40, 40);
    auto o = LYTObject::make<LYTObject>();
    o->Width = 10.0 / 72;
    o->Height = 6.0 / 72;  // bounds stay 0: the nominal fields decide
    EXPECT_FALSE(o->Render(c.g, 2, 2, std::make_shared<LYTRuler>()));
    EXPECT_EQ(c.g->ForeColor(), 0x123456u);
    EXPECT_EQ(c.at(2, 2), 0x123456u);
    EXPECT_EQ(c.inkColumns(), std::make_pair(2, 11));
}

TEST(LYTTableRow, AutoSizeSplitsWidthEquallyAndTakesOneLineOfItsFont) {
    auto ruler = std::make_shared<LYTRuler>();
    auto a = rowWith({"Date", "Description", "Tarvo"}, 1.0);
    auto b = rowWith({"", "a much longer text than the other row holds", ""}, 0.3);
    a->AutoSize(7.5, 99.0, ruler);
    b->AutoSize(7.5, 0.0, ruler);
    for (auto& cell : a->cell) EXPECT_DOUBLE_EQ(cell->width, 2.5);
    EXPECT_EQ(a->getWidth(), 7.5);

    Canvas c(1, 1);
    c.g->TextFont("DejaVu Sans");
    c.g->TextSize(12);
    EXPECT_DOUBLE_EQ(a->getHeight(), c.g->TextHeight() / 72.0);
    EXPECT_EQ(a->getHeight(), b->getHeight());

    auto empty = LYTObject::make<LYTTableRow>();
    empty->properties->Value("text-size", 12);
    empty->AutoSize(2.0, 0.0, ruler);
    EXPECT_EQ(empty->getWidth(), 2.0);
    EXPECT_GT(empty->getHeight(), 0.0);
    EXPECT_TRUE(empty->cell.empty());
}

TEST(LYTTableRow, RenderPlacesTextByAlignmentAndCondensesWhatDoesNotFit) {
    auto ruler = std::make_shared<LYTRuler>();
    // One cell per case, drawn alone at x = 36 in a cell 180 pixels wide.
    struct Case {
        int32_t alignment;
        std::string text;
    };
    const Case cases[] = {{0, "30"}, {1, "Centred"}, {2, "30"}, {3, "30"}, {-1, "30"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.alignment);
        Canvas c(300, 30);
        auto r = rowWith({k.text}, 2.5);
        r->cell[0]->alignment = k.alignment;
        EXPECT_TRUE(r->Render(c.g, 36, 4, ruler));
        const int d = static_cast<int>(c.g->StringWidth(k.text));
        int start = 36;
        if (k.alignment == 1) start = 36 + static_cast<int>(90 - d / 2.0);
        if (k.alignment == 2) start = 36 + 180 - d;
        auto [lo, hi] = c.inkColumns();
        EXPECT_GE(lo, start - 1);
        EXPECT_LE(lo, start + 3);
        EXPECT_LE(hi, start + d);
    }

    // Too wide for its cell, whatever the alignment: drawn from the cell's
    // left edge and kept within it.
    for (int32_t alignment : {0, 1, 2}) {
        Canvas c(400, 30);
        auto r = rowWith({"x", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWW"}, 1.0);
        r->cell[1]->alignment = alignment;
        r->Render(c.g, 10, 4, ruler);
        auto [lo, hi] = c.inkColumns();
        EXPECT_LE(lo, 14);
        EXPECT_LE(hi, 10 + 72 + 72) << alignment;
        EXPECT_GE(hi, 10 + 72 + 36) << alignment;
    }
}

TEST(LYTTableRow, CondensedWidthLimitUsesTheHorizontalResolution) {
    auto ruler = std::make_shared<LYTRuler>();
    ruler->horizontalResolution = 36.0;  // half size across, full size down
    ruler->verticalResolution = 144.0;
    Canvas c(400, 40);
    auto r = rowWith({"WWWWWWWWWWWWWWWWWWWW"}, 2.0);  // 72 device pixels wide
    r->Render(c.g, 0, 4, ruler);
    EXPECT_LE(c.inkColumns().second, 72);
}

TEST(LYTPage, RenderDrawsEachItemAtItsPositionShiftedByTheOrigin) {
    auto ruler = std::make_shared<LYTRuler>();
    auto page = LYTObject::make<LYTPage>();
    page->ruler = ruler;
    auto box = LYTObject::make<LYTTableRow>();  // no cells: just its background
    box->properties->Value("background-color", 0xFF0000);
    box->SetWidth(0.25);
    box->SetHeight(0.25);
    box->position_x = 1.0;
    box->position_y = 0.5;
    page->content.push_back(box);
    page->header.push_back(LYTMirrorContent::initWithContent(box));
    page->header.back()->position_x = 0.5;  // the mirror stands elsewhere

    Canvas c(120, 80);
    EXPECT_TRUE(page->Render(c.g, -18, -9, nullptr));
    // Content at (72-18, 36-9) = (54, 27), 18 pixels square.
    EXPECT_EQ(c.at(54, 27), 0xFF0000u);
    EXPECT_EQ(c.at(71, 44), 0xFF0000u);
    EXPECT_EQ(c.at(72, 27), 0xFFFFFFu);
    EXPECT_EQ(c.at(53, 27), 0xFFFFFFu);
    // The mirror draws the same box at its own x: 36 - 18.
    EXPECT_EQ(c.at(18, 27), 0xFF0000u);
    EXPECT_EQ(c.at(35, 44), 0xFF0000u);
    EXPECT_EQ(c.at(17, 27), 0xFFFFFFu);
    EXPECT_EQ(c.at(36, 27), 0xFFFFFFu);
}

TEST(LYTTable, AutoSizeReplacesColumnWidthsButKeepsAlignments) {
    auto ruler = std::make_shared<LYTRuler>();
    auto t = LYTObject::make<LYTTable>();
    t->properties->Value("text-size", 12);
    t->AddRowData({"a", "b", "c"}, nullptr);
    t->SetHeaderData({"x", "y", "z"});
    t->setColumnWidth(0, 4.0);
    t->setColumnAlignment(2, 2);
    t->AutoSize(6.0, 0.0, ruler);
    for (const auto& r : {t->row[0], t->header}) {
        EXPECT_EQ(r->cell[0]->width, 2.0);
        EXPECT_EQ(r->cell[2]->alignment, 2);
        EXPECT_GT(r->getHeight(), 0.0);
    }
    t->setColumnWidth(0, 4.0);
    EXPECT_EQ(t->row[0]->cell[0]->width, 4.0);
    EXPECT_EQ(t->header->cell[0]->width, 4.0);
    EXPECT_EQ(t->NextRowHeight(), t->row[0]->getHeight());

    EXPECT_THROW(t->AutoSize(6.0, 0.0, nullptr), platform::NilObjectException);
    EXPECT_THROW(t->row[0]->Render(nullptr, 0, 0, ruler), platform::NilObjectException);
}

// Inch positions become the nearest whole pixel, also when the inches are
// a hair off a whole pixel (sums of fractions with no exact binary form).
TEST(LYTPage, PositionsRoundToTheNearestPixel) {
    struct Case {
        double inches;  // both x and y
        int32_t origin;
        int expected;   // pixel of the box's top-left corner, on both axes
    };
    const Case cases[] = {
        {std::nextafter(0.5, 0.0), 0, 36},  // 35.999... pixels
        {14.0 / 72 + 14.0 / 72 + 14.0 / 72 + 14.0 / 72 + 14.0 / 72, 0, 70},
        {30.4 / 72, 0, 30},
        {30.6 / 72, 0, 31},
        {30.6 / 72, -18, 13},  // from a negative page origin: 12.6
        {0.3, 4, 26},          // 4 + 21.6
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.inches * 72 << " px from " << k.origin);
        auto page = LYTObject::make<LYTPage>();
        page->ruler = std::make_shared<LYTRuler>();
        auto box = LYTObject::make<LYTTableRow>();
        box->properties->Value("background-color", 0xFF0000);
        box->SetWidth(0.25);
        box->SetHeight(0.25);
        box->position_x = k.inches;
        box->position_y = k.inches;
        page->content.push_back(box);
        Canvas c(100, 100);
        page->Render(c.g, k.origin, k.origin, nullptr);
        EXPECT_EQ(c.at(k.expected, k.expected), 0xFF0000u);
        EXPECT_EQ(c.at(k.expected - 1, k.expected), 0xFFFFFFu);
        EXPECT_EQ(c.at(k.expected, k.expected - 1), 0xFFFFFFu);
    }
}

// A table of rows 14 pixels high laid out on Letter paper with 18-pixel
// margins and drawn like a printed page: every row starts on its own pixel
// row 14 below the last, and the second page starts again at the margin.
TEST(LYTPage, StackedRowsStartOnWholePixelsPageAfterPage) {
    platform::PrinterSetup letter;
    letter.SetPaper(612, 792, 18, 18, 18, 18);
    auto d = LYTDocument::make();
    d->setupForPrinter(letter);
    auto t = LYTObject::make<LYTTable>();
    for (int i = 0; i < 60; ++i) {
        auto colour = std::make_shared<platform::Dictionary>();
        colour->Value("background-color", i % 2 ? 0x0000FF : 0xFF0000);
        t->AddRowData({""}, colour);
        t->row.back()->SetWidth(1.0);
        t->row.back()->SetHeight(14.0 / 72);
    }
    d->AppendSpannable(t);
    ASSERT_EQ(d->Page.size(), 2u);
    ASSERT_EQ(d->Page[0]->content.size(), 54u);  // 756 / 14

    int row = 0;
    for (const auto& page : d->Page) {
        Canvas c(612, 792);
        page->Render(c.g, 0, 0, nullptr);
        const size_t count = page->content.size();
        for (size_t k = 0; k < count; ++k, ++row) {
            SCOPED_TRACE(row);
            const int top = 18 + 14 * static_cast<int>(k);
            EXPECT_EQ(c.at(30, top), row % 2 ? 0x0000FFu : 0xFF0000u);
            EXPECT_EQ(c.at(30, top + 13), row % 2 ? 0x0000FFu : 0xFF0000u);
        }
        EXPECT_EQ(c.at(30, 17), 0xFFFFFFu);
        EXPECT_EQ(c.at(30, 18 + 14 * static_cast<int>(count)), 0xFFFFFFu);
    }
}

// Right-aligned text starts its cell's width less its own (whole) width
// from the cell's left edge, so that it ends exactly on the cell's right
// edge; centred text starts half the difference in. Checked against the
// same text drawn at a known position, so the font's side bearing cancels.
TEST(LYTTableRow, AlignedTextStartsWhereItsCellsEdgeDemands) {
    struct Case {
        int32_t x;
        double cellInches;
        int32_t alignment;
        const char* text;
        int rightEdge;  // pixels: the third cell's right edge
    };
    const Case cases[] = {
        {36, 2.5, 2, "30", 576},        // three 180-pixel cells
        {36, 2.5, 2, "-1234", 576},
        {18, 8.0 / 3, 2, "30", 594},    // Letter's content width in thirds
        {18, 8.0 / 3, 2, "Total: 7245", 594},
        {0, 7.5 / 3, 2, "Tarvo", 540},
        {36, 2.5, 1, "Centred", 576},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.text << " at " << k.x << " cells " << k.cellInches);
        auto ruler = std::make_shared<LYTRuler>();
        Canvas c(640, 30);
        auto r = rowWith({"", "", k.text}, k.cellInches);
        r->cell[2]->alignment = k.alignment;
        r->Render(c.g, k.x, 4, ruler);

        Canvas ref(640, 30);
        ref.g->TextFont("DejaVu Sans");
        ref.g->TextSize(12);
        const int d = static_cast<int>(ref.g->StringWidth(k.text));
        const int cellWidth = static_cast<int>(std::lround(k.cellInches * 72));
        const int start = k.alignment == 2 ? k.rightEdge - d
                                           : k.rightEdge - cellWidth + (cellWidth - d) / 2;
        ref.g->DrawString(k.text, 100, 4 + ref.g->TextAscent(), 0, false);
        const int bearing = ref.inkColumns().first - 100;
        EXPECT_EQ(c.inkColumns().first, start + bearing);
    }
}
