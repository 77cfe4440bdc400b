#include <gtest/gtest.h>

#include "layout/LYTDocument.h"
#include "layout/LYTMirrorContent.h"
#include "layout/LYTTable.h"
#include "platform/PrinterSetup.h"

namespace {

std::shared_ptr<LYTContent> box(double w, double h, bool isInline = false) {
    auto c = LYTObject::make<LYTContent>();
    c->SetWidth(w);
    c->SetHeight(h);
    c->Inline = isInline;
    return c;
}

// A 4 by 5 inch page with half-inch margins: content from y 0.5 to 4.5.
std::shared_ptr<LYTDocument> smallDocument() {
    auto d = LYTDocument::make();
    d->defaults->SetWidth(4.0);
    d->defaults->SetHeight(5.0);
    d->setMargin(0.5);
    return d;
}

size_t pageOf(const LYTDocument& d, const std::shared_ptr<LYTContent>& c) {
    for (size_t i = 0; i < d.Page.size(); ++i)
        for (const auto& placed : d.Page[i]->content)
            if (placed == c) return i + 1;
    return 0;
}

std::shared_ptr<LYTTable> tableOf(int rows, double height) {
    auto t = LYTObject::make<LYTTable>();
    for (int i = 0; i < rows; ++i) {
        t->AddRowData({"r" + std::to_string(i)}, nullptr);
        t->row.back()->SetHeight(height);
    }
    return t;
}

std::shared_ptr<LYTTableRow> rowOfHeight(double h) {
    auto r = LYTObject::make<LYTTableRow>();
    r->BuildCellList({"x"});
    r->SetHeight(h);
    return r;
}

}  // namespace

TEST(LYTDocument, MarginsDefaultToZeroAndPrinterSettingsReplaceThem) {
    auto d = LYTDocument::make();
    double w = -1, h = -1;
    d->availableArea(w, h);
    EXPECT_EQ(w, 0.0);
    EXPECT_EQ(h, 0.0);
    EXPECT_EQ(d->availableContentWidth(), 0.0);

    platform::PrinterSetup letter;
    letter.SetPaper(612, 792, 18, 18, 18, 18);
    d->setMargin(0.5);
    d->setupForPrinter(letter);
    EXPECT_DOUBLE_EQ(d->defaults->getWidth(), 8.5);
    EXPECT_DOUBLE_EQ(d->defaults->getHeight(), 11.0);
    for (const char* key : {"margin-left", "margin-top", "margin-right", "margin-bottom"})
        EXPECT_DOUBLE_EQ(d->defaults->FindAttribute(key, {}).DoubleValue(), 0.25) << key;
    EXPECT_DOUBLE_EQ(d->availableContentWidth(), 8.0);
    EXPECT_EQ(d->ruler->horizontalResolution, 72.0);
}

TEST(LYTDocument, UnevenPrintableAreaGivesEachStripItsOwnMargin) {
    platform::PrinterSetup settings;
    settings.SetPaper(612, 792, 36, 18, 9, 72);
    auto d = LYTDocument::make();
    d->setupForPrinter(settings);
    EXPECT_DOUBLE_EQ(d->defaults->FindAttribute("margin-left", {}).DoubleValue(), 0.5);
    EXPECT_DOUBLE_EQ(d->defaults->FindAttribute("margin-top", {}).DoubleValue(), 0.25);
    EXPECT_DOUBLE_EQ(d->defaults->FindAttribute("margin-right", {}).DoubleValue(), 0.125);
    EXPECT_DOUBLE_EQ(d->defaults->FindAttribute("margin-bottom", {}).DoubleValue(), 1.0);
}

TEST(LYTDocument, BlocksStackAndBreakAfterTheExactBottom) {
    auto d = smallDocument();
    std::vector<std::shared_ptr<LYTContent>> boxes;
    for (int i = 0; i < 5; ++i) {
        boxes.push_back(box(1.0, 1.0));
        d->AppendContent(boxes.back());
    }
    ASSERT_EQ(d->Page.size(), 2u);
    // Four boxes end exactly on the bottom limit (4.5) and stay.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pageOf(*d, boxes[i]), 1u);
        EXPECT_EQ(boxes[i]->position_x, 0.5);
        EXPECT_EQ(boxes[i]->position_y, 0.5 + i);
    }
    EXPECT_EQ(pageOf(*d, boxes[4]), 2u);
    EXPECT_EQ(boxes[4]->position_y, 0.5);
    EXPECT_EQ(d->Page[0]->getWidth(), 4.0);  // pages carry the defaults' size
    EXPECT_EQ(d->Page[1]->ruler, d->ruler);
}

TEST(LYTDocument, InlineBoxesShareALineUntilTheyDoNotFit) {
    auto d = LYTDocument::make();
    d->defaults->SetWidth(8.5);
    d->defaults->SetHeight(11.0);
    d->setMargin(0.25);
    auto a = box(2.0, 1.0, true), b = box(3.0, 1.5, true), c = box(4.0, 0.5, true);
    d->AppendContent(a);
    d->AppendContent(b);
    d->AppendContent(c);
    EXPECT_EQ(a->position_y, 0.25);
    EXPECT_EQ(b->position_x, 2.25);
    EXPECT_EQ(b->position_y, 0.25);
    EXPECT_EQ(c->position_x, 0.25);
    EXPECT_EQ(c->position_y, 1.75);  // below the taller of the two
}

TEST(LYTDocument, OversizedFirstBoxLeavesFirstPageEmpty) {
    auto d = smallDocument();
    auto tall = box(1.0, 6.0);
    d->AppendContent(tall);
    ASSERT_EQ(d->Page.size(), 2u);
    EXPECT_TRUE(d->Page[0]->content.empty());
    EXPECT_EQ(tall->position_y, 0.5);
}

TEST(LYTDocument, HeadersAndFootersReachOnlyLaterPages) {
    auto d = smallDocument();
    d->AppendContent(box(1.0, 4.0));
    d->AppendContent(box(1.0, 4.0));  // page 2
    auto head = box(0.0, 0.5);
    d->AppendHeader(head);
    EXPECT_EQ(head->getWidth(), 3.0);
    EXPECT_EQ(head->position_x, 0.5);
    EXPECT_EQ(head->position_y, 0.5);

    auto foot1 = box(0.0, 0.25), foot2 = box(0.0, 0.5);
    d->AppendFooter(foot1);
    d->AppendFooter(foot2);
    EXPECT_EQ(foot1->position_y, 4.25);  // on the bottom margin
    EXPECT_EQ(foot2->position_y, 3.75);  // directly above

    // The footers lower the bottom limit at once: 3.75 less than 4.5 - 0.75.
    auto next = box(1.0, 0.5);
    d->AppendContent(next);
    ASSERT_EQ(d->Page.size(), 3u);
    EXPECT_TRUE(d->Page[0]->header.empty());
    EXPECT_TRUE(d->Page[1]->header.empty());
    ASSERT_EQ(d->Page[2]->header.size(), 1u);
    ASSERT_EQ(d->Page[2]->footer.size(), 2u);
    EXPECT_EQ(next->position_y, 1.0);  // flow starts below the header
    auto mirror = std::dynamic_pointer_cast<LYTMirrorContent>(d->Page[2]->footer[1]);
    ASSERT_TRUE(mirror);
    EXPECT_EQ(mirror->reference, foot2);
    EXPECT_EQ(mirror->position_y, 3.75);

    double w, h;
    d->availableArea(w, h);
    EXPECT_EQ(w, 3.0);
    EXPECT_EQ(h, 4.0 - 0.5 - 0.75);
}

TEST(LYTDocument, DynamicHeightGrowsThePageAndMovesFootersBelow) {
    auto d = smallDocument();
    d->dynamicHeight = true;
    auto foot = box(0.0, 0.5);
    d->AppendFooter(foot);
    d->AppendContent(box(1.0, 3.0));
    auto more = box(1.0, 2.0);
    d->AppendContent(more);
    ASSERT_EQ(d->Page.size(), 1u);
    EXPECT_EQ(more->position_y, 3.5);
    // Bottom limit was 4.0; the box ends at 5.5: the page grows by 1.5.
    EXPECT_EQ(d->defaults->MaxHeight, 6.5);
    EXPECT_EQ(d->Page[0]->MaxHeight, 6.5);
    EXPECT_EQ(foot->position_y, 5.5);
    EXPECT_EQ(d->Page[0]->footer[0]->position_y, 5.5);
}

TEST(LYTDocument, EmptyTableMakesNoPages) {
    auto d = smallDocument();
    d->AppendSpannable(LYTObject::make<LYTTable>());
    EXPECT_TRUE(d->Page.empty());
}

TEST(LYTDocument, TableFlowsOverPagesWithHeaderOnlyWhereItBegins) {
    auto d = smallDocument();
    auto before = box(1.0, 2.0);
    d->AppendContent(before);
    auto t = tableOf(6, 1.0);
    t->SetHeaderData({"H"});
    t->header->SetHeight(0.5);
    d->AppendSpannable(t);

    // Page 1: box (0.5-2.5), header mirror (2.5-3.0), r0 (3.0-4.0).
    ASSERT_EQ(d->Page.size(), 3u);
    ASSERT_EQ(d->Page[0]->content.size(), 3u);
    auto mirror = std::dynamic_pointer_cast<LYTMirrorContent>(d->Page[0]->content[1]);
    ASSERT_TRUE(mirror);
    EXPECT_EQ(mirror->position_y, 2.5);
    EXPECT_EQ(t->row[0]->position_y, 3.0);
    // Pages 2 and 3: rows from the top, no repeated header.
    EXPECT_EQ(pageOf(*d, t->row[1]), 2u);
    EXPECT_EQ(t->row[1]->position_y, 0.5);
    EXPECT_EQ(pageOf(*d, t->row[4]), 2u);
    EXPECT_EQ(pageOf(*d, t->row[5]), 3u);
    for (const auto& page : {d->Page[1], d->Page[2]})
        for (const auto& c : page->content) EXPECT_FALSE(std::dynamic_pointer_cast<LYTMirrorContent>(c));
}

// Pieces that fit no page still end the append: each is placed once,
// running past the bottom, and the rows after it flow on.
TEST(LYTDocument, AppendSpannableEndsWithPiecesNoPageCanHold) {
    struct Case {
        const char* name;
        double rowHeight, tallRow, header, footer;  // <= 0: none
    };
    const Case cases[] = {
        {"row taller than a page", 1.0, 6.0, 0, 0},
        {"row taller than a page, with header", 1.0, 6.0, 0.5, 0},
        {"header taller than the page", 1.0, 0, 5.0, 0},
        {"footer leaving no room for a row", 1.0, 0, 0, 3.9},
        {"footer taller than the page", 1.0, 0, 0, 4.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = smallDocument();
        auto t = tableOf(5, c.rowHeight);
        if (c.tallRow > 0) t->row[2]->SetHeight(c.tallRow);
        if (c.header > 0) {
            t->SetHeaderData({"H"});
            t->header->SetHeight(c.header);
        }
        if (c.footer > 0) t->footer = rowOfHeight(c.footer);
        d->AppendSpannable(t);
        EXPECT_TRUE(t->IsEOF());
        EXPECT_LE(d->Page.size(), 4u);
        for (const auto& r : t->row) EXPECT_NE(pageOf(*d, r), 0u);
        // Rows stay in order.
        for (size_t i = 1; i < t->row.size(); ++i)
            EXPECT_LE(pageOf(*d, t->row[i - 1]), pageOf(*d, t->row[i]));
    }
}

// Rows a whole number of pixels high whose heights have no exact binary form
// in inches: a page holds exactly as many as fit in pixels, the last one
// ending on the bottom limit, and the next page starts with the next row.
// The same holds across a line for inline boxes that fill it exactly.
TEST(LYTDocument, ExactFitsSurviveInchRounding) {
    for (int margin : {13, 17, 18, 25, 36}) {
        for (int rowPixels = 10; rowPixels <= 20; ++rowPixels) {
            SCOPED_TRACE(testing::Message() << "margin " << margin << " row " << rowPixels);
            platform::PrinterSetup letter;
            letter.SetPaper(612, 792, margin, margin, margin, margin);
            auto d = LYTDocument::make();
            d->setupForPrinter(letter);
            auto t = tableOf(150, rowPixels / 72.0);
            d->AppendSpannable(t);
            const size_t fit = static_cast<size_t>((792 - 2 * margin) / rowPixels);
            ASSERT_GE(d->Page.size(), 2u);
            EXPECT_EQ(d->Page[0]->content.size(), fit);
            EXPECT_EQ(pageOf(*d, t->row[fit]), 2u);
            EXPECT_DOUBLE_EQ(t->row[fit]->position_y, margin / 72.0);
        }
    }

    // Four inline thirds of an inch on a line four thirds long.
    auto d = LYTDocument::make();
    d->defaults->SetWidth(4 * (1.0 / 3));
    d->defaults->SetHeight(2.0);
    for (int i = 0; i < 4; ++i) {
        auto third = box(1.0 / 3, 0.5, true);
        d->AppendContent(third);
        EXPECT_EQ(third->position_y, 0.0) << i;
    }
}

// Every edge measured from its own side of the page: margins of 0.5 left,
// 0.25 top, 0.125 right and 1.0 bottom on a 4 by 5 inch page, two headers
// stacked downwards and two footers upwards. Placed boxes as (page, x, y).
TEST(LYTDocument, UnequalMarginsHeadersAndFootersPlaceEveryBox) {
    auto d = LYTDocument::make();
    d->defaults->SetWidth(4.0);
    d->defaults->SetHeight(5.0);
    const std::pair<const char*, double> margins[] = {
        {"margin-left", 0.5}, {"margin-top", 0.25}, {"margin-right", 0.125}, {"margin-bottom", 1.0}};
    for (const auto& [key, inches] : margins) d->defaults->properties->Value(key, inches);

    auto head1 = box(0.0, 0.5), head2 = box(0.0, 0.25);
    auto foot1 = box(0.0, 0.25), foot2 = box(0.0, 0.5);
    d->AppendHeader(head1);
    d->AppendHeader(head2);
    d->AppendFooter(foot1);
    d->AppendFooter(foot2);
    struct Fixed {
        const char* name;
        std::shared_ptr<LYTContent> c;
        double y;
    };
    // Headers from the top margin down, the second under the first; footers
    // from the bottom margin (5 - 1.0) up, the second above the first.
    for (const Fixed& f : {Fixed{"head1", head1, 0.25}, Fixed{"head2", head2, 0.75},
                           Fixed{"foot1", foot1, 3.75}, Fixed{"foot2", foot2, 3.25}}) {
        SCOPED_TRACE(f.name);
        EXPECT_DOUBLE_EQ(f.c->position_x, 0.5);
        EXPECT_DOUBLE_EQ(f.c->position_y, f.y);
        EXPECT_DOUBLE_EQ(f.c->getWidth(), 3.375);  // 4 - 0.5 - 0.125
    }
    double w = 0, h = 0;
    d->availableArea(w, h);
    EXPECT_DOUBLE_EQ(w, 3.375);
    EXPECT_DOUBLE_EQ(h, 2.25);  // 5 - 0.25 - 1.0 - 0.75 - 0.75
    EXPECT_DOUBLE_EQ(d->availableContentWidth(), 3.375);

    // Content runs from 1.0 (under both headers) to 3.25 (over both footers),
    // lines from x 0.5 to 3.875.
    struct Placed {
        double w, h;
        bool isInline;
        size_t page;
        double x, y;
    };
    const Placed expected[] = {
        {1.0, 1.0, true, 1, 0.5, 1.0},      // the first page's first box, under the headers
        {1.0, 1.0, false, 1, 0.5, 2.0},
        {1.0, 0.25, false, 1, 0.5, 3.0},    // ends exactly on the bottom limit: stays
        {2.0, 0.5, false, 2, 0.5, 1.0},     // the next page's top, under the headers
        {1.375, 0.5, true, 2, 2.5, 1.0},    // fills the line to its right end exactly
        {0.25, 0.5, true, 2, 0.5, 1.5},     // no room left: the next line
    };
    std::vector<std::shared_ptr<LYTContent>> boxes;
    for (const Placed& p : expected) {
        boxes.push_back(box(p.w, p.h, p.isInline));
        d->AppendContent(boxes.back());
    }
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pageOf(*d, boxes[i]), expected[i].page);
        EXPECT_DOUBLE_EQ(boxes[i]->position_x, expected[i].x);
        EXPECT_DOUBLE_EQ(boxes[i]->position_y, expected[i].y);
    }
    ASSERT_EQ(d->Page.size(), 2u);
    // Each page shows the headers and footers where the document put them.
    for (const auto& page : d->Page) {
        ASSERT_EQ(page->header.size(), 2u);
        ASSERT_EQ(page->footer.size(), 2u);
        EXPECT_DOUBLE_EQ(page->header[0]->position_y, 0.25);
        EXPECT_DOUBLE_EQ(page->header[1]->position_y, 0.75);
        EXPECT_DOUBLE_EQ(page->footer[0]->position_y, 3.75);
        EXPECT_DOUBLE_EQ(page->footer[1]->position_y, 3.25);
        EXPECT_DOUBLE_EQ(page->header[1]->position_x, 0.5);
    }
}

// A table with a header and a footer longer than a page: the header mirror
// where the table begins, the rows on over the next page from its top, and
// the footer only where a row and the footer together reach a whole page.
TEST(LYTDocument, TableWithHeaderAndFooterRunsOntoTheNextPage) {
    struct Piece {
        const char* what;  // "H" header mirror, "F" footer mirror, else the row's text
        size_t page;
        double y;
    };
    struct Case {
        const char* name;
        double before, rowHeight;
        int rows;
        std::vector<Piece> pieces;
    };
    // The 4 by 5 inch page with half-inch margins: content from 0.5 to 4.5,
    // a whole page 4.0 high. Header 0.5, footer 0.25.
    const Case cases[] = {
        {"rows fit with the footer", 1.0, 1.0, 5,
         {{"H", 1, 1.5}, {"r0", 1, 2.0}, {"r1", 1, 3.0}, {"r2", 2, 0.5}, {"r3", 2, 1.5},
          {"r4", 2, 2.5}}},
        {"row and footer fill a whole page", 0.0, 3.75, 2,
         {{"H", 1, 0.5}, {"F", 1, 1.0}, {"r0", 2, 0.5}, {"r1", 3, 0.5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = smallDocument();
        if (c.before > 0) d->AppendContent(box(1.0, c.before));
        auto t = tableOf(c.rows, c.rowHeight);
        t->SetHeaderData({"H"});
        t->header->SetHeight(0.5);
        t->footer = rowOfHeight(0.25);
        t->footer->cell[0]->text = "F";
        d->AppendSpannable(t);
        EXPECT_TRUE(t->IsEOF());

        std::vector<Piece> placed;
        for (size_t p = 0; p < d->Page.size(); ++p)
            for (const auto& item : d->Page[p]->content) {
                auto mirror = std::dynamic_pointer_cast<LYTMirrorContent>(item);
                auto row = std::dynamic_pointer_cast<LYTTableRow>(mirror ? mirror->reference : item);
                if (!row) continue;  // the box before the table
                placed.push_back({nullptr, p + 1, item->position_y});
                placed.back().what = row->cell[0]->text.c_str();
            }
        ASSERT_EQ(placed.size(), c.pieces.size());
        for (size_t i = 0; i < placed.size(); ++i) {
            SCOPED_TRACE(c.pieces[i].what);
            EXPECT_STREQ(placed[i].what, c.pieces[i].what);
            EXPECT_EQ(placed[i].page, c.pieces[i].page);
            EXPECT_DOUBLE_EQ(placed[i].y, c.pieces[i].y);
        }
    }
}
