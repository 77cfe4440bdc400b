// Lists long enough to span the list's blocks of rows, and the keys that
// move through a list, offscreen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/Listbox.h"
#include "platform/testing/TestGrab.h"
#include "platform/testing/TestInput.h"
#include "platform/Window.h"
#include "support/WindowTeardown.h"

using namespace platform;

namespace {

class ListWindow : public Window {
public:
    std::shared_ptr<Listbox> List;
    std::vector<std::string> keys;  // those that reached the window

    bool Event_KeyDown(const std::string& key) override {
        keys.push_back(key);
        return false;
    }

    void Layout() override {
        Title("Long list");
        Size(640, 430);
    }
    void CreateControls() override {
        List = std::make_shared<Listbox>();
        AddControl(List, "List");
        List->SetBounds(-2, 102, 642, 296);
        List->ColumnCount(3);
        List->ColumnWidths("120,1*,70");
        List->HasHeading(true);
        List->InitialValue("Date\tDescription\tTarvo");
        List->DefaultRowHeight(20);
        List->ValueRowFormatter([](const Listbox::ValueRow& row, int column) {
            switch (column) {
                case 0: return std::string(row.texts[0]) + "|" + std::string(row.texts[1]);
                case 1: return std::string(row.texts[2]) + "|" + std::string(row.texts[3]);
                default: return std::to_string(row.numbers[0]) + "|" + std::to_string(row.numbers[1]);
            }
        });
    }
};

class LongList : public ::testing::Test {
protected:
    void SetUp() override {
        window = Window::make<ListWindow>();
        Application::DoEvents();
    }
    void TearDown() override {
        testsupport::CloseAllWindows();
    }

    std::shared_ptr<ListWindow> window;
};

// Rows whose texts repeat (a few places, labels), with texts seen once, an
// empty one, and one that begins another, are read back as they were given,
// across the list's blocks of rows, also after rows are inserted and
// removed there and after a refill.
TEST_F(LongList, ValueRowsKeepTheirTextsAcrossBlocks) {
    auto& list = *window->List;
    const int count = 33000;  // two blocks of rows and some
    const auto place = [](int i) { return "Place " + std::to_string(i % 300) + ", 1084 Harbourview Avenue"; };
    const auto label = [](int i) { return i % 7 == 0 ? std::string() : "Label " + std::to_string(i % 40); };
    const auto memo = [](int i) { return "Memo " + std::to_string(i); };  // each its own
    const auto expected = [&](int i, int column) {
        switch (column) {
            case 0: return place(i) + "|" + label(i);
            case 1: return (i % 2 ? std::string("Place 1") : place(i * 7)) + "|" + memo(i);
            default: return std::to_string(int64_t(i) * 1000) + "|" + std::to_string(-i);
        }
    };
    const auto fill = [&] {
        for (int i = 0; i < count; ++i) {
            const std::string texts[4] = {place(i), label(i), i % 2 ? "Place 1" : place(i * 7), memo(i)};
            list.AddValueRow({i, {int64_t(i) * 1000, -i}, {texts[0], texts[1], texts[2], texts[3]}});
        }
        Application::DoEvents();
    };
    fill();
    ASSERT_EQ(list.ListCount(), count);
    const std::vector<int> rows = {0, 1, 16383, 16384, 16385, 32767, 32768, count - 1};
    for (int row : rows)
        for (int column = 0; column < 3; ++column) EXPECT_EQ(list.Cell(row, column), expected(row, column)) << row;
    EXPECT_EQ(list.CellTag(32768, 0).IntegerValue(), 32768);

    // An ordinary row inserted at the top shifts every row by one, across
    // the blocks; removing rows there shifts them back.
    list.InsertRow(0, "first");
    ASSERT_EQ(list.ListCount(), count + 1);
    EXPECT_EQ(list.Cell(0, 0), "first");
    for (int row : rows) EXPECT_EQ(list.Cell(row + 1, 1), expected(row, 1)) << row;
    list.RemoveRow(16384);  // the row that was 16383
    list.RemoveRow(0);
    ASSERT_EQ(list.ListCount(), count - 1);
    EXPECT_EQ(list.Cell(16382, 1), expected(16382, 1));
    EXPECT_EQ(list.Cell(16383, 1), expected(16384, 1));
    EXPECT_EQ(list.Cell(count - 2, 2), expected(count - 1, 2));
    // Removing the rows of the last block gives it back; the list goes on
    // growing.
    while (list.ListCount() > 32767) list.RemoveRow(list.LastIndex());
    list.AddValueRow({-1, {1, 2}, {"after", "", "", "removal"}});
    list.AddValueRow({-2, {3, 4}, {"and", "", "", "more"}});
    Application::DoEvents();
    ASSERT_EQ(list.ListCount(), 32769);
    EXPECT_EQ(list.Cell(32766, 2), expected(32767, 2));
    EXPECT_EQ(list.Cell(32767, 0), "after|");
    EXPECT_EQ(list.Cell(32768, 1), "|more");

    list.DeleteAllRows();
    fill();
    ASSERT_EQ(list.ListCount(), count);
    for (int row : rows) EXPECT_EQ(list.Cell(row, 0), expected(row, 0)) << row;
}

// Rows made apart from the list reach it only when added: dropped, they
// leave the list as it was; added to an empty list, or to one that holds
// rows of its own with other texts, every row reads back as it was made,
// across the blocks of rows, and the rows made apart are gone from their
// maker, which can make more.
TEST_F(LongList, ValueRowsMadeApartAreAddedWhole) {
    auto& list = *window->List;
    const auto place = [](int i) { return "Place " + std::to_string(i % 300) + ", 1084 Harbourview Avenue"; };
    const auto make = [&](int first, int count) {
        Listbox::ValueRows rows;
        for (int i = first; i < first + count; ++i) {
            const std::string texts[4] = {place(i), i % 5 ? "Label" : "", "Memo " + std::to_string(i), "Same"};
            rows.Add({i, {int64_t(i) * 10, -i}, {texts[0], texts[1], texts[2], texts[3]}});
        }
        return rows;
    };
    const auto expected = [&](int i) {
        return std::vector<std::string>{place(i) + "|" + (i % 5 ? "Label" : ""), "Memo " + std::to_string(i) + "|Same",
                                        std::to_string(int64_t(i) * 10) + "|" + std::to_string(-i)};
    };
    const auto row = [&](int at) {
        return std::vector<std::string>{list.Cell(at, 0), list.Cell(at, 1), list.Cell(at, 2)};
    };

    list.AddValueRow({-7, {1, 2}, {"kept", "", "", "row"}});
    list.AddRow({"ordinary", "row", "3"});
    { Listbox::ValueRows dropped = make(0, 20000); }
    Application::DoEvents();
    ASSERT_EQ(list.ListCount(), 2);
    EXPECT_EQ(row(0), (std::vector<std::string>{"kept|", "|row", "1|2"}));

    // Into a list with rows of its own: after them, each text found anew.
    Listbox::ValueRows rows = make(0, 20000);
    EXPECT_EQ(rows.Count(), 20000);
    list.AddValueRows(std::move(rows));
    EXPECT_EQ(rows.Count(), 0);
    Application::DoEvents();
    ASSERT_EQ(list.ListCount(), 20002);
    EXPECT_EQ(row(0), (std::vector<std::string>{"kept|", "|row", "1|2"}));
    EXPECT_EQ(row(1), (std::vector<std::string>{"ordinary", "row", "3"}));
    for (int i : {0, 1, 16381, 16382, 16383, 19999}) EXPECT_EQ(row(i + 2), expected(i)) << i;
    EXPECT_EQ(list.CellTag(16384, 0).IntegerValue(), 16382);

    // Into an empty list (a refill), then more after them.
    list.DeleteAllRows();
    rows = make(100, 17000);
    list.AddValueRows(std::move(rows));
    rows.Add({-1, {5, 6}, {"made", "", "after", ""}});
    list.AddValueRows(std::move(rows));
    Application::DoEvents();
    ASSERT_EQ(list.ListCount(), 17001);
    for (int i : {0, 16383, 16384, 16999}) EXPECT_EQ(row(i), expected(i + 100)) << i;
    EXPECT_EQ(row(17000), (std::vector<std::string>{"made|", "after|", "5|6"}));
    list.ListIndex(16500);
    EXPECT_EQ(list.CellTag(list.ListIndex(), 0).IntegerValue(), 16600);

    // A row keeps its second number in 32 bits: one beyond them is refused,
    // not cut; the ends of the range are kept.
    for (const int64_t beyond : {int64_t(INT32_MAX) + 1, int64_t(INT32_MIN) - 1}) {
        EXPECT_THROW(rows.Add({1, {0, beyond}, {}}), OutOfBoundsException) << beyond;
        EXPECT_THROW(list.AddValueRow({1, {0, beyond}, {}}), OutOfBoundsException) << beyond;
    }
    EXPECT_EQ(rows.Count(), 0);
    rows.Add({2, {INT64_MAX, INT32_MIN}, {}});
    list.AddValueRow({3, {INT64_MIN, INT32_MAX}, {}});
    list.AddValueRows(std::move(rows));
    Application::DoEvents();
    ASSERT_EQ(list.ListCount(), 17003);
    EXPECT_EQ(list.Cell(17001, 2), std::to_string(INT64_MIN) + "|" + std::to_string(INT32_MAX));
    EXPECT_EQ(list.Cell(17002, 2), std::to_string(INT64_MAX) + "|" + std::to_string(INT32_MIN));

    // Into a list emptied row by row rather than refilled: the rows added
    // take changes of their cells, and the rows added after them are each
    // their own.
    list.DeleteAllRows();
    list.AddRow({"ordinary", "row", "3"});
    list.AddRow({"another", "row", "4"});
    list.RemoveRow(1);
    list.RemoveRow(0);
    list.AddValueRows(make(0, 3));
    list.Cell(1, 1, "changed");
    list.AddRow({"first", "after", "5"});
    list.AddRow({"second", "after", "6"});
    Application::DoEvents();
    ASSERT_EQ(list.ListCount(), 5);
    EXPECT_EQ(row(0), expected(0));
    EXPECT_EQ(row(1), (std::vector<std::string>{expected(1)[0], "changed", expected(1)[2]}));
    EXPECT_EQ(row(3), (std::vector<std::string>{"first", "after", "5"}));
    EXPECT_EQ(row(4), (std::vector<std::string>{"second", "after", "6"}));
}

// Home and End go to the first and last rows, from wherever the selection
// is; Left and Right leave it alone (the list selects whole rows) and pass
// on to the window; Space keeps the selected row and stays with the list.
TEST_F(LongList, KeysMoveByRows) {
    auto& list = *window->List;
    for (int i = 0; i < 50; ++i) list.AddRow({std::to_string(i), "row", "1"});
    Application::DoEvents();
    list.SetFocus();
    struct Case {
        const char* name;
        int from;
        std::string key;
        int expected;
    };
    const Case cases[] = {
        {"Home", 30, std::string(1, '\x01'), 0},  {"End", 3, std::string(1, '\x04'), 49},
        {"Left", 7, std::string(1, '\x1C'), 7},   {"Right", 7, std::string(1, '\x1D'), 7},
        {"Down", 49, std::string(1, '\x1F'), 49}, {"Up", 0, std::string(1, '\x1E'), 0},
        {"Space", 12, " ", 12},
    };
    for (const Case& c : cases) {
        list.ListIndex(c.from);
        TestInput::Key(list, c.key);
        EXPECT_EQ(list.ListIndex(), c.expected) << c.name;
        EXPECT_EQ(list.SelCount(), 1) << c.name;
    }
    EXPECT_EQ(window->keys, (std::vector<std::string>{std::string(1, '\x1C'), std::string(1, '\x1D')}));
    // Right, then Down: still the next row down.
    list.ListIndex(10);
    TestInput::Key(list, std::string(1, '\x1D'));
    TestInput::Key(list, std::string(1, '\x1F'));
    EXPECT_EQ(list.ListIndex(), 11);
}

// A refill (the list emptied and filled again) shows the list from its
// first row, or, with a row selected by the program, with that row in
// view, wherever the list was scrolled before; the top row is always whole,
// also with the list scrolled to its end (the rows do not fill the list's
// height exactly).
TEST_F(LongList, ARefillStartsAtTheFirstRowOrTheSelectedOneWithItsTopRowWhole) {
    auto& list = *window->List;
    window->Show();
    list.SetFocus();
    const auto refill = [&](int count) {
        Listbox::ValueRows rows;
        for (int i = 0; i < count; ++i) rows.Add({i, {i, 0}, {"row", "", "", ""}});
        list.DeleteAllRows();
        list.AddValueRows(std::move(rows));
    };
    // The rows shown whole, first and last; -1, -1 when the top row is cut.
    const auto shown = [&] {
        int top = 0;
        while (top < list.Height() && list.RowFromXY(60, top) == -1) ++top;
        const int first = list.RowFromXY(60, top);
        int last = -1;
        for (int y = top; list.RowFromXY(60, y) != -1 && list.RowFromXY(60, y + 19) == list.RowFromXY(60, y); y += 20)
            last = list.RowFromXY(60, y);
        return last < first ? std::pair{-1, -1} : std::pair{first, last};
    };
    refill(1000);
    Application::DoEvents();
    ASSERT_EQ(shown().first, 0);
    const int page = shown().second + 1;  // rows shown whole
    ASSERT_GT(page, 5);
    ASSERT_NE(list.Height() % 20, 0);  // a part of a row is left over

    enum Select { None, BySelected, ByListIndex, ByEndKey };
    const struct {
        const char* what;
        bool atEnd;     // End pressed in the list before the refill
        int count;      // rows after it
        Select how;     // how a row is selected right after the refill
        int selected;   // that row
        int first;      // the first row shown whole, -1: any that shows the selected row
    } cases[] = {
        {"a short search result after End", true, 30, None, -1, 0},
        {"a longer list after End", true, 3000, None, -1, 0},
        {"fewer rows than fill the list", true, 3, None, -1, 0},
        {"a longer list after a scroll to the middle", false, 3000, None, -1, 0},
        {"the selection kept far below", true, 3000, BySelected, 2500, -1},
        {"the selection kept on the last row", false, 3000, BySelected, 2999, 3000 - page},
        {"the selection kept on the first screen", true, 3000, BySelected, 4, 0},
        {"a row far below given as the list's index", true, 3000, ByListIndex, 2000, -1},
        {"End at once", false, 3000, ByEndKey, 2999, 3000 - page},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        refill(1000);
        Application::DoEvents();
        if (c.atEnd) {
            TestInput::Key(list, std::string(1, '\x04'));
            // The end of the list: its last rows, the top one whole.
            EXPECT_EQ(shown(), std::pair(1000 - page, 999));
        } else {
            list.ListIndex(500);
            list.ListIndex(-1);
            ASSERT_GT(shown().first, 0);
        }
        refill(c.count);
        if (c.how == BySelected) list.Selected(c.selected, true);
        if (c.how == ByListIndex) list.ListIndex(c.selected);
        if (c.how == ByEndKey) TestInput::Key(list, std::string(1, '\x04'));
        Application::DoEvents();
        EXPECT_EQ(list.ListIndex(), c.selected);
        const auto [first, last] = shown();
        ASSERT_GE(first, 0) << "the top row is cut";
        if (c.first >= 0) {
            EXPECT_EQ(first, c.first);
        }
        if (c.selected >= 0) {
            EXPECT_LE(first, c.selected);
            EXPECT_GE(last, c.selected);
        }
        EXPECT_EQ(last, std::min(c.count, first + page) - 1);
    }
    // A list made a little taller or shorter at its end keeps its top row whole.
    TestInput::Key(list, std::string(1, '\x04'));
    for (const int change : {-9, 5}) {
        list.Height(list.Height() + change);
        Application::DoEvents();
        EXPECT_GE(shown().first, 0) << change;
        EXPECT_EQ(shown().second, list.ListCount() - 1) << change;
    }
}

// Each heading is written from the left of its column.
TEST_F(LongList, HeadingsStartAtTheLeft) {
    auto& list = *window->List;
    window->Show();
    Application::DoEvents();
    const auto inkIn = [&](int from, int to) {
        int ink = 0;
        for (const uint32_t pixel : TestGrab::PixelsIn(list, from, 3, to, 17, 1)) ink += (pixel & 0xFF) < 128;
        return ink;
    };
    const int description = list.ColumnWidth(0);
    EXPECT_GT(inkIn(description + 2, description + 60), 20);
    EXPECT_EQ(inkIn(description + 150, description + 300), 0);
}

}  // namespace
