/*
 * Checks how a table hands itself out to page layout one piece at a time. NextContent takes the
 * height left on the page and whether the page is new, and answers with a header mirror, a body
 * row, a footer mirror or nil. Only a body row moves index. Later tests cover how rows take the
 * table's style and how column settings reach rows.
 */
#include <gtest/gtest.h>

#include "layout/LYTMirrorContent.h"
#include "layout/LYTTable.h"

using platform::Variant;

namespace {

// A table whose body rows have the given heights (inches).
std::shared_ptr<LYTTable> tableOf(std::initializer_list<double> heights) {
    auto t = LYTObject::make<LYTTable>();
    int n = 0;
    for (double h : heights) {
        // Each row is named by its position, "row 0", "row 1" and so on; AddRowData appends it, so
        // row.back() is the row just added.
        t->AddRowData({"row " + std::to_string(n++)}, nullptr);
        t->row.back()->SetHeight(h);
    }
    return t;
}

std::shared_ptr<LYTTableRow> rowOfHeight(double h) {
    auto r = LYTObject::make<LYTTableRow>();
    r->BuildCellList({"x"});
    r->SetHeight(h);
    return r;
}

// Gives true only for a LYTMirrorContent whose reference is this very row object; a null piece or
// any other content gives false.
bool isMirrorOf(const std::shared_ptr<LYTContent>& c, const std::shared_ptr<LYTTableRow>& row) {
    auto m = std::dynamic_pointer_cast<LYTMirrorContent>(c);
    return m && m->reference == row;
}

}  // namespace

// With no rows the table is at its end from the start, so nothing is handed out, even on a new
// page with room to spare.
TEST(LYTTable, EmptyTableIsExhaustedAtOnce) {
    auto t = LYTObject::make<LYTTable>();
    EXPECT_TRUE(t->IsEOF());
    EXPECT_EQ(t->NextRowHeight(), 0.0);
    EXPECT_EQ(t->NextContent(10.0, true), nullptr);
    EXPECT_EQ(t->getHeaderContent(), nullptr);
}

TEST(LYTTable, HandsOutHeaderMirrorOnNewPageThenRowsInOrder) {
    auto t = tableOf({0.5, 0.25});
    t->SetHeaderData({"Head"});
    t->header->SetHeight(1.0);

    // On a new page the header mirror comes before any row and index stays at 0, so asking again
    // gives the header again.
    auto first = t->NextContent(10.0, true);
    EXPECT_TRUE(isMirrorOf(first, t->header));
    auto again = t->NextContent(10.0, true);  // a fresh mirror each time
    EXPECT_TRUE(isMirrorOf(again, t->header));
    EXPECT_NE(first, again);
    EXPECT_EQ(t->index, 0);

    EXPECT_EQ(t->NextRowHeight(), 0.5);
    EXPECT_EQ(t->NextContent(10.0, false), t->row[0]);
    EXPECT_EQ(t->NextContent(10.0, false), t->row[1]);
    EXPECT_EQ(t->index, 2);
    EXPECT_TRUE(t->IsEOF());
    EXPECT_EQ(t->NextContent(10.0, false), nullptr);

    // A header taller than the offered height: nil, index unmoved.
    auto u = tableOf({0.5});
    u->SetHeaderData({"Head"});
    u->header->SetHeight(2.0);
    // A header of 2.0 does not fit in 1.5, so nothing is handed out and the table keeps its place
    // for the next page.
    EXPECT_EQ(u->NextContent(1.5, true), nullptr);
    EXPECT_EQ(u->index, 0);
}

TEST(LYTTable, FitTestsDifferWithAndWithoutFooterAtEquality) {
    struct Case {
        double row, footer, offered;  // footer < 0: no footer
        const char* expect;           // "row", "footer" or "nil"
    };
    // A row must leave room for the footer strictly: 1.0 + 0.5 = 1.5 against 1.5 offered fails,
    // and the footer mirror closes the page instead; at 1.51 the row fits.
    const Case cases[] = {
        {1.0, -1, 1.0, "row"},      // exactly fills: handed out
        {1.0, -1, 0.99, "nil"},
        {1.0, 0.5, 1.5, "footer"},  // row + footer equal: not handed out
        {1.0, 0.5, 1.51, "row"},
        {1.0, 0.5, 0.5, "nil"},     // footer exactly as tall: not handed out either
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << " " << c.footer << " " << c.offered);
        auto t = tableOf({c.row});
        if (c.footer >= 0) t->footer = rowOfHeight(c.footer);
        auto piece = t->NextContent(c.offered, false);
        const std::string got = !piece ? "nil"
                                : piece == t->row[0] ? "row"
                                : isMirrorOf(piece, t->footer) ? "footer"
                                                               : "other";
        EXPECT_EQ(got, c.expect);
        EXPECT_EQ(t->index, got == "row" ? 1 : 0);
    }
}

// On a new page the header comes first when it fits the offered height, an
// exact fit included; the footer plays no part in that test.
TEST(LYTTable, HeaderOnANewPageFitsUpToTheOfferedHeightExactly) {
    struct Case {
        double header, footer, offered;  // footer < 0: no footer
        const char* expect;              // "header" or "nil"
    };
    // Unlike a row with a footer, a header fits at equality: 1.0 in 1.0 is handed out, and the
    // footer's 0.5 is not added to it.
    const Case cases[] = {
        {1.0, -1, 1.0, "header"},  // exactly fills: handed out
        {1.0, -1, 1.01, "header"},
        {1.0, -1, 0.99, "nil"},
        {14.0 / 72, -1, 14.0 / 72, "header"},
        {1.0, 0.5, 1.0, "header"},  // with a footer still only the header's height
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.header << " " << c.footer << " " << c.offered);
        auto t = tableOf({0.25});
        t->SetHeaderData({"Head"});
        t->header->SetHeight(c.header);
        if (c.footer >= 0) t->footer = rowOfHeight(c.footer);
        auto piece = t->NextContent(c.offered, true);
        EXPECT_EQ(!piece ? "nil" : isMirrorOf(piece, t->header) ? "header" : "other",
                  std::string(c.expect));
        EXPECT_EQ(t->index, 0);
    }
}

TEST(LYTTable, AfterLastRowGivesFooterMirrorsOrNil) {
    auto t = tableOf({0.2});
    t->footer = rowOfHeight(0.3);
    EXPECT_EQ(t->NextContent(5.0, false), t->row[0]);
    EXPECT_TRUE(t->IsEOF());
    EXPECT_TRUE(isMirrorOf(t->NextContent(5.0, false), t->footer));
    // Once the body is exhausted, the footer mirror comes even at 0.0 offered. Before the last
    // row, a footer exactly as tall as the offered height gave nil.
    EXPECT_TRUE(isMirrorOf(t->NextContent(0.0, false), t->footer));
    EXPECT_TRUE(t->IsEOF());
}

TEST(LYTTable, RowsCopyTableStyleWhenAddedWithAttributesOnTop) {
    auto t = LYTObject::make<LYTTable>();
    t->properties->Value("text-font", "Times");
    t->properties->Value("text-size", 12);
    auto attributes = std::make_shared<platform::Dictionary>();
    attributes->Value("text-size", 18);
    t->AddRowData({"a"}, nullptr);
    t->AddRowData({"b"}, attributes);
    t->properties->Value("text-weight", "bold");  // too late for both rows

    // Row 0 was added with no attributes and holds the table's 12. Row 1's own 18 wins over the
    // table's size, while the table's font still reaches it.
    EXPECT_EQ(t->row[0]->FindAttribute("text-size", Variant()), Variant(12));
    EXPECT_EQ(t->row[1]->FindAttribute("text-size", Variant()), Variant(18));
    EXPECT_EQ(t->row[1]->FindAttribute("text-font", Variant()), Variant("Times"));
    EXPECT_FALSE(t->row[0]->properties->HasKey("text-weight"));
    EXPECT_FALSE(t->row[1]->properties->HasKey("text-weight"));
}

TEST(LYTTable, ColumnOperationsReachBodyHeaderAndFooterAndSkipShortRows) {
    auto t = LYTObject::make<LYTTable>();
    t->AddRowData({"a", "b", "c"}, nullptr);
    t->AddRowData({"only"}, nullptr);
    t->SetHeaderData({"x", "y", "z"});
    t->footer = LYTObject::make<LYTTableRow>();
    t->footer->BuildCellList({"f1", "f2", "f3"});

    t->setColumnAlignment(2, 2);
    t->setColumnWidth(2, 1.25);
    for (const auto& r : {t->row[0], t->header, t->footer}) {
        EXPECT_EQ(r->cell[2]->alignment, 2);
        EXPECT_EQ(r->cell[2]->width, 1.25);
        EXPECT_EQ(r->cell[1]->alignment, 0);
    }
    // Row 1 has a single cell, so column 2 does not exist there. The call passes it over and its
    // cell keeps alignment 0.
    EXPECT_EQ(t->row[1]->cell.size(), 1u);
    EXPECT_EQ(t->row[1]->cell[0]->alignment, 0);
}

TEST(LYTTableRow, BuildCellListAppendsLeftAlignedEmptyWidthCells) {
    auto r = LYTObject::make<LYTTableRow>();
    r->BuildCellList({"Date", "Description", "Tarvo"});
    // A second call appends after the cells already there rather than replacing them, giving four
    // cells.
    r->BuildCellList({"more"});
    ASSERT_EQ(r->cell.size(), 4u);
    EXPECT_EQ(r->cell[0]->text, "Date");
    EXPECT_EQ(r->cell[2]->text, "Tarvo");
    EXPECT_EQ(r->cell[3]->text, "more");
    for (const auto& c : r->cell) {
        EXPECT_EQ(c->alignment, 0);
        EXPECT_EQ(c->width, 0.0);
    }
}
