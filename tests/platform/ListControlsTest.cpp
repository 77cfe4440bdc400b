#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/ComboBox.h"
#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/Listbox.h"
#include "platform/PopupMenu.h"
#include "platform/StaticText.h"
#include "platform/testing/TestGrab.h"
#include "platform/testing/TestInput.h"
#include "platform/Window.h"
#include "support/WindowTeardown.h"

using namespace platform;

namespace {

// A window with one list laid out as the main window's trip list.
class ListWindow : public Window {
public:
    std::shared_ptr<Listbox> List;
    std::shared_ptr<PopupMenu> Popup;
    std::shared_ptr<ComboBox> Combo;
    std::shared_ptr<StaticText> Label;

    void Layout() override {
        Title("Lists");
        Size(640, 430);
        Resizable(false);
    }
    void CreateControls() override {
        List = std::make_shared<Listbox>();
        AddControl(List, "List");
        List->SetBounds(-2, 102, 642, 296);
        List->ColumnCount(3);
        List->ColumnWidths("120,1*,70");
        List->InitialValue("Date\tDescription\tTarvo");
        List->HasHeading(true);
        List->DefaultRowHeight(20);
        Popup = std::make_shared<PopupMenu>();
        AddControl(Popup, "Popup");
        Popup->SetBounds(429, 68, 191, 20);
        Combo = std::make_shared<ComboBox>();
        AddControl(Combo, "Combo");
        Combo->SetBounds(10, 68, 208, 22);
        Label = std::make_shared<StaticText>();
        AddControl(Label, "Label");
        Label->SetBounds(447, 404, 183, 20);
    }
};

class ListControls : public ::testing::Test {
protected:
    void SetUp() override {
        window = Window::make<ListWindow>();
        Application::DoEvents();
    }
    void TearDown() override {
        testsupport::CloseAllWindows();
    }
    void fill(int rows) {
        for (int i = 0; i < rows; ++i) {
            window->List->AddRow({"d" + std::to_string(i), "row " + std::to_string(i), std::to_string(i)});
            window->List->CellTag(i, 0, i * 10);
        }
        Application::DoEvents();
    }
    // The y of the middle of a row, in list coordinates, found by probing.
    int rowY(int row) {
        for (int y = 0; y < window->List->Height(); ++y)
            if (window->List->RowFromXY(60, y) == row) return y + 10;
        return -1;
    }

    std::shared_ptr<ListWindow> window;
};

TEST_F(ListControls, ListboxRowsCellsAndTags) {
    auto& list = *window->List;
    fill(3);
    EXPECT_EQ(list.ListCount(), 3);
    EXPECT_EQ(list.LastIndex(), 2);
    EXPECT_EQ(list.Cell(1, 1), "row 1");
    EXPECT_EQ(list.List(2), "d2");
    EXPECT_EQ(list.CellTag(2, 0).IntegerValue(), 20);
    EXPECT_TRUE(list.CellTag(2, 1).IsNil());
    list.Cell(1, 2, "-5");
    EXPECT_EQ(list.Cell(1, 2), "-5");
    list.RowTag(0, std::string("first"));
    list.ListIndex(1);
    list.InsertRow(0, "new");
    EXPECT_EQ(list.List(0), "new");
    EXPECT_EQ(list.Cell(0, 1), "");
    EXPECT_EQ(list.RowTag(1).StringValue(), "first");
    EXPECT_EQ(list.ListIndex(), 2);  // the selection stays with its row
    list.RemoveRow(0);
    EXPECT_EQ(list.CellTag(0, 0).IntegerValue(), 0);
    EXPECT_EQ(list.ListIndex(), 1);
    list.ListIndex(-1);
    list.InsertRow(3, "end");  // just past the last row: appended
    EXPECT_EQ(list.ListCount(), 4);
    EXPECT_EQ(list.List(3), "end");
    EXPECT_EQ(list.List(2), "d2");
    list.RemoveRow(3);

    const std::vector<std::function<void()>> outside = {
        [&] { list.Cell(3, 0); },        [&] { list.Cell(0, 3); },
        [&] { list.Cell(-1, 0, "x"); },  [&] { list.CellTag(0, -1); },
        [&] { list.RowTag(5); },         [&] { list.RemoveRow(3); },
        [&] { list.Selected(3, true); }, [&] { list.ListIndex(3); },
        [&] { list.InsertRow(5, "x"); },  [&] { list.InsertRow(4, "x"); },
        [&] { list.InsertRow(-1, "x"); },
    };
    for (size_t i = 0; i < outside.size(); ++i)
        EXPECT_THROW(outside[i](), OutOfBoundsException) << "call " << i;

    list.DeleteAllRows();
    EXPECT_EQ(list.ListCount(), 0);
    EXPECT_EQ(list.ListIndex(), -1);
}

// Rows kept as values: made into cell texts when read, by the formatter;
// an ordinary row beside them; a change of a cell or tag keeps the others.
TEST_F(ListControls, ListboxValueRowsAreFormattedWhenReadAndKeptWhenChanged) {
    auto& list = *window->List;
    list.ValueRowFormatter([](const Listbox::ValueRow& row, int column) {
        switch (column) {
            case 0: return std::string(row.texts[0]) + "/" + std::string(row.texts[3]);
            case 1: return std::to_string(row.numbers[0]) + "+" + std::to_string(row.numbers[1]);
            default: return std::string(row.texts[1]) + std::string(row.texts[2]);
        }
    });
    // Longer than one block of the list's text store.
    const std::string big(size_t{3} << 20, 'x');
    list.AddValueRow({7, {1, -2}, {"a", "", "\u00fc", "z"}});
    list.AddRow({"plain", "row"});
    ASSERT_NO_THROW(list.AddValueRow({-3, {INT64_MIN, 2}, {big, "b", "c", ""}}));
    list.AddValueRow({9, {0, 0}, {"p", "q", "r", "s"}});
    Application::DoEvents();

    ASSERT_EQ(list.ListCount(), 4);
    EXPECT_EQ(list.Cell(0, 0), "a/z");
    EXPECT_EQ(list.Cell(0, 1), "1+-2");
    EXPECT_EQ(list.Cell(0, 2), "\u00fc");
    EXPECT_EQ(list.Cell(1, 0), "plain");
    EXPECT_EQ(list.Cell(2, 0), big + "/");
    EXPECT_EQ(list.Cell(2, 1), std::to_string(INT64_MIN) + "+2");
    EXPECT_EQ(list.Cell(3, 2), "qr");
    EXPECT_EQ(list.CellTag(0, 0).IntegerValue(), 7);
    EXPECT_EQ(list.CellTag(2, 0).IntegerValue(), -3);
    EXPECT_TRUE(list.CellTag(0, 1).IsNil());
    EXPECT_TRUE(list.CellTag(1, 0).IsNil());
    EXPECT_TRUE(list.RowTag(3).IsNil());
    EXPECT_THROW(list.Cell(4, 0), OutOfBoundsException);

    list.Cell(3, 1, "changed");
    EXPECT_EQ(list.Cell(3, 1), "changed");
    EXPECT_EQ(list.Cell(3, 0), "p/s");
    EXPECT_EQ(list.CellTag(3, 0).IntegerValue(), 9);
    list.RowTag(0, std::string("tag"));
    EXPECT_EQ(list.RowTag(0).StringValue(), "tag");
    EXPECT_EQ(list.Cell(0, 0), "a/z");
    list.CellTag(2, 1, 5);
    EXPECT_EQ(list.CellTag(2, 1).IntegerValue(), 5);
    EXPECT_EQ(list.CellTag(2, 0).IntegerValue(), -3);

    // Selection and the rows after a refill.
    list.ListIndex(2);
    EXPECT_TRUE(list.Selected(2));
    list.DeleteAllRows();
    list.AddValueRow({1, {0, 0}, {"again", "", "", ""}});
    Application::DoEvents();
    ASSERT_EQ(list.ListCount(), 1);
    EXPECT_EQ(list.Cell(0, 0), "again/");
}

TEST_F(ListControls, ListboxSelectionRaisesChange) {
    auto& list = *window->List;
    fill(4);
    int changes = 0;
    list.Change = [&] { ++changes; };
    list.ListIndex(2);
    EXPECT_EQ(list.ListIndex(), 2);
    EXPECT_TRUE(list.Selected(2));
    EXPECT_EQ(changes, 1);
    list.Selected(1, true);  // single selection: replaces
    EXPECT_EQ(list.SelCount(), 1);
    EXPECT_EQ(list.ListIndex(), 1);
    list.ListIndex(-1);
    EXPECT_EQ(list.SelCount(), 0);
    list.Selected(3, true);
    list.DeleteAllRows();  // a selection lost with its rows is a change
    EXPECT_EQ(changes, 5);

    // Several rows selected: ListIndex is the first of them, whatever the
    // order they were selected in.
    fill(5);
    list.SelectionType(Listbox::SelectionMultiple);
    const struct {
        int row;
        bool selected;
        int first, count;
    } steps[] = {
        {3, true, 3, 1}, {1, true, 1, 2}, {4, true, 1, 3}, {0, true, 0, 4},
        {0, false, 1, 3}, {1, false, 3, 2}, {3, false, 4, 1}, {4, false, -1, 0},
    };
    for (const auto& step : steps) {
        list.Selected(step.row, step.selected);
        EXPECT_EQ(list.ListIndex(), step.first) << step.row << (step.selected ? " selected" : " deselected");
        EXPECT_EQ(list.SelCount(), step.count) << step.row << (step.selected ? " selected" : " deselected");
    }
}

TEST_F(ListControls, ListboxColumnsAndRowsByPosition) {
    auto& list = *window->List;
    fill(3);
    EXPECT_EQ(list.ColumnWidth(0), 120);
    EXPECT_EQ(list.ColumnWidth(2), 70);
    EXPECT_GT(list.ColumnWidth(1), 400);  // the rest of the list's width
    EXPECT_EQ(list.Heading(1), "Description");
    list.Heading(2, "Amount");
    EXPECT_EQ(list.Heading(2), "Amount");
    EXPECT_EQ(list.Heading(1), "Description");

    // What pixel and percentage widths leave is shared among the "*"
    // columns by their weights (a missing or empty entry is "*"); the
    // rounding leftover goes to a shared column, so the row is filled.
    list.ColumnWidths("0,0,*");
    const int whole = list.ColumnWidth(2);
    ASSERT_GT(whole, 600);
    const struct {
        const char* widths;
        int fixed[3];     // pixels, -1 for a shared column
        double weight[3];
    } cases[] = {
        {"120,1*,70", {120, -1, 70}, {0, 1, 0}},
        {"100,2*,*", {100, -1, -1}, {0, 2, 1}},
        {"*,*,*", {-1, -1, -1}, {1, 1, 1}},
        {"*,3*", {-1, -1, -1}, {1, 3, 1}},
        {"50,,3*", {50, -1, -1}, {0, 1, 3}},
        {"25%,*", {whole / 4, -1, -1}, {0, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.widths);
        list.ColumnWidths(c.widths);
        int fixed = 0, sum = 0;
        double weights = 0;
        for (int i = 0; i < 3; ++i) {
            if (c.fixed[i] >= 0) fixed += c.fixed[i];
            weights += c.weight[i];
            sum += list.ColumnWidth(i);
        }
        EXPECT_EQ(sum, whole);
        for (int i = 0; i < 3; ++i) {
            if (c.fixed[i] >= 0) {
                EXPECT_EQ(list.ColumnWidth(i), c.fixed[i]) << "column " << i;
            } else {
                const double share = (whole - fixed) * c.weight[i] / weights;
                EXPECT_NEAR(list.ColumnWidth(i), share, 1.0) << "column " << i;
            }
        }
    }
    list.ColumnWidths("120,1*,70");

    EXPECT_EQ(list.RowFromXY(60, 5), -1);  // the heading
    const int first = rowY(0);
    ASSERT_GT(first, 20);
    EXPECT_EQ(list.RowFromXY(60, first + 20), 1);
    EXPECT_EQ(list.RowFromXY(60, first + 40), 2);
    EXPECT_EQ(list.RowFromXY(60, first + 60), -1);  // below the last row
    list.AddRow("added");
    EXPECT_EQ(list.RowFromXY(60, first + 60), 3);  // there at once
    EXPECT_EQ(list.ColumnFromXY(130, first), 1);
}

TEST_F(ListControls, ListboxMouseDownCanConsumeClickAndDoubleClick) {
    auto& list = *window->List;
    fill(3);
    const int y0 = rowY(0);
    int doubleClicks = 0;
    std::vector<int> pressedRows;
    bool consume = true;
    list.DoubleClick = [&] { ++doubleClicks; };
    list.MouseDown = [&](int x, int y) {
        pressedRows.push_back(list.RowFromXY(x, y));
        return consume;
    };

    TestInput::DoubleClick(list, 60, y0 + 20);
    EXPECT_EQ(list.ListIndex(), -1);  // the handler took the presses
    EXPECT_EQ(doubleClicks, 0);
    EXPECT_EQ(pressedRows, (std::vector<int>{1, 1}));
    // A press the handler took is followed by its drag and release.
    std::vector<int> dragged, released;
    list.MouseDrag = [&](int x, int y) { dragged.push_back(list.RowFromXY(x, y)); };
    list.MouseUp = [&](int x, int y) { released.push_back(list.RowFromXY(x, y)); };
    TestInput::MouseDown(list, 60, y0);
    TestInput::MouseDrag(list, 60, y0 + 40);
    TestInput::MouseUp(list, 60, y0 + 40);
    EXPECT_EQ(dragged, std::vector<int>{2});
    EXPECT_EQ(released, std::vector<int>{2});
    EXPECT_EQ(list.ListIndex(), -1);
    list.MouseDrag = nullptr;
    list.MouseUp = nullptr;

    consume = false;
    TestInput::Click(list, 60, y0);
    EXPECT_EQ(list.ListIndex(), 0);
    TestInput::DoubleClick(list, 60, y0 + 20);
    EXPECT_EQ(list.ListIndex(), 1);
    EXPECT_EQ(doubleClicks, 1);
    // Below the rows: the selection goes, the double click still arrives.
    TestInput::DoubleClick(list, 60, y0 + 100);
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_EQ(doubleClicks, 2);

    // The handler took the first press only: the second is a click of its
    // own on the row, and no double click.
    int presses = 0;
    list.MouseDown = [&](int, int) { return ++presses == 1; };
    TestInput::DoubleClick(list, 60, y0 + 40);
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(list.ListIndex(), 2);
    EXPECT_EQ(doubleClicks, 2);
}

TEST_F(ListControls, ListboxKeyboardSelectionGoesThroughMouseDown) {
    auto& list = *window->List;
    fill(5);
    list.SetFocus();
    // Without a MouseDown handler the arrows move the selection as usual.
    list.ListIndex(1);
    TestInput::Key(list, std::string(1, '\x1F'));  // down
    EXPECT_EQ(list.ListIndex(), 2);

    // A handler that owns the selection sees every keyboard move as a
    // press on the target row, and alone decides.
    std::vector<int> rows;
    list.MouseDown = [&](int x, int y) {
        rows.push_back(list.RowFromXY(x, y));
        return true;
    };
    TestInput::Key(list, std::string(1, '\x1F'));
    TestInput::Key(list, std::string(1, '\x1E'));  // up
    EXPECT_EQ(rows, (std::vector<int>{3, 1}));
    EXPECT_EQ(list.ListIndex(), 2);

    // KeyDown sees the key first and can consume it.
    std::vector<std::string> keys;
    list.KeyDown = [&](const std::string& key) {
        keys.push_back(key);
        return key == std::string(1, '\x08');
    };
    TestInput::Key(list, std::string(1, '\x08'));
    EXPECT_EQ(keys, (std::vector<std::string>{std::string(1, '\x08')}));
}

// Tab and Shift+Tab leave the list for the next and the previous control
// (the controls' order: list, popup, combo box), with or without a selected
// row, whatever its KeyDown handler answers; the keys the handler takes
// still reach it.
TEST_F(ListControls, ListboxTabMovesTheFocusOnPastAnyKeyDownHandler) {
    auto& list = *window->List;
    fill(3);
    window->Show();
    Application::DoEvents();
    std::vector<std::string> keys;
    const struct {
        const char* what;
        bool handler;  // a KeyDown handler that takes every key
        int selected;
        std::string key;
        Control* focused;
    } cases[] = {
        {"Tab", false, 1, "Tab", window->Popup.get()},
        {"Tab, nothing selected", false, -1, "Tab", window->Popup.get()},
        {"Shift+Tab", false, 1, "Shift+Tab", window->Combo.get()},
        {"Tab past a handler", true, 1, "Tab", window->Popup.get()},
        {"Shift+Tab past a handler", true, 0, "Shift+Tab", window->Combo.get()},
        {"Backtab past a handler", true, 2, "Shift+Backtab", window->Combo.get()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        list.KeyDown = nullptr;
        if (c.handler)
            list.KeyDown = [&](const std::string& key) {
                keys.push_back(key);
                return true;
            };
        list.ListIndex(c.selected);
        list.SetFocus();
        ASSERT_TRUE(list.HasFocus());
        TestInput::Shortcut(*window, c.key);
        EXPECT_TRUE(c.focused->HasFocus());
        EXPECT_FALSE(list.HasFocus());
        EXPECT_EQ(list.ListIndex(), c.selected);
    }
    EXPECT_TRUE(keys.empty());
    // Ctrl+Tab is not the window's: the list keeps the focus and its row.
    list.KeyDown = nullptr;
    list.ListIndex(1);
    list.SetFocus();
    TestInput::Shortcut(*window, "Ctrl+Tab");
    TestInput::Key(list, std::string(1, '\x1F'));
    EXPECT_TRUE(list.HasFocus());
    EXPECT_EQ(list.ListIndex(), 2);
    list.KeyDown = [&](const std::string& key) {
        keys.push_back(key);
        return true;
    };
    // The handler still sees the keys it handles.
    list.SetFocus();
    TestInput::Key(list, std::string(1, '\x08'));
    TestInput::Key(list, "x");
    EXPECT_EQ(keys, (std::vector<std::string>{std::string(1, '\x08'), "x"}));
    EXPECT_TRUE(list.HasFocus());
}

TEST_F(ListControls, ListboxKeysMoveFromTheSelectedRowOrStartAtAnEnd) {
    auto& list = *window->List;
    fill(5);
    std::vector<int> pressed;
    list.MouseDown = [&](int x, int y) {
        pressed.push_back(list.RowFromXY(x, y));
        return false;
    };
    const std::string down(1, '\x1F'), up(1, '\x1E');
    const std::string home(1, '\x01'), end(1, '\x04'), pageUp(1, '\x0B'), pageDown(1, '\x0C');
    list.SetFocus();
    Application::DoEvents();
    // Nothing selected: the keys that move down (Home too) take the first
    // row, those that move up (End too) the last; from a selected row they
    // move from it. Each is a click on the row it goes to.
    const struct {
        const char* what;
        int from;
        std::string key;
        int row;
    } moves[] = {
        {"down", -1, down, 0},           {"up", -1, up, 4},
        {"home", -1, home, 0},           {"end", -1, end, 4},
        {"page down", -1, pageDown, 0},  {"page up", -1, pageUp, 4},
        {"down from 2", 2, down, 3},     {"up from 2", 2, up, 1},
        {"home from 2", 2, home, 0},     {"end from 2", 2, end, 4},
        {"page down from 2", 2, pageDown, 4}, {"page up from 2", 2, pageUp, 0},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.what);
        list.ListIndex(move.from);
        pressed.clear();
        TestInput::Key(list, move.key);
        EXPECT_EQ(list.ListIndex(), move.row);
        EXPECT_EQ(pressed, std::vector<int>{move.row});
    }
    // A selection made by the program is where the next key starts, and a
    // cleared one starts afresh.
    list.ListIndex(1);
    TestInput::Key(list, down);
    EXPECT_EQ(list.ListIndex(), 2);
    list.ListIndex(3);
    list.ListIndex(-1);
    TestInput::Key(list, down);
    EXPECT_EQ(list.ListIndex(), 0);
}

TEST_F(ListControls, ListboxShowsNoChosenRowWhileNoneIsSelected) {
    auto& list = *window->List;
    // Rows alike, so any difference in their look is a mark of one of them.
    for (int i = 0; i < 3; ++i) list.AddRow({"same", "same", "1"});
    Application::DoEvents();
    const int y0 = rowY(0) - 10;
    const auto rowsLookAlike = [&](int a, int b) {
        for (int dy : {0, 1, 10, 18, 19}) {
            const int ya = y0 + a * 20 + dy, yb = y0 + b * 20 + dy;
            if (TestGrab::PixelsIn(list, 2, ya, 630, ya + 1, 9) != TestGrab::PixelsIn(list, 2, yb, 630, yb + 1, 9))
                return false;
        }
        return true;
    };
    window->Show();
    list.SetFocus();
    Application::DoEvents();
    EXPECT_TRUE(rowsLookAlike(0, 1));  // the focus alone marks no row
    list.ListIndex(0);
    EXPECT_FALSE(rowsLookAlike(0, 1));  // the probe sees a selection
    list.ListIndex(-1);
    EXPECT_TRUE(rowsLookAlike(0, 1));
    list.ListIndex(1);
    TestInput::Click(list, 300, y0 + 100);  // below the rows
    EXPECT_EQ(list.ListIndex(), -1);
    EXPECT_TRUE(rowsLookAlike(1, 2));
}

TEST_F(ListControls, ListboxHeaderPressAndSorting) {
    auto& list = *window->List;
    list.AddRow({"b", "2"});
    list.AddRow({"a", "1"});
    list.AddRow({"c", "3"});
    list.ListIndex(0);
    std::vector<int> pressed;
    bool consume = true;
    list.HeaderPressed = [&](int column) {
        pressed.push_back(column);
        return consume;
    };
    TestInput::Click(list, 60, 8);
    EXPECT_EQ(pressed, (std::vector<int>{0}));
    EXPECT_EQ(list.List(0), "b");  // consumed: no sort

    consume = false;
    TestInput::Click(list, 60, 8);
    EXPECT_EQ(list.List(0), "a");
    EXPECT_EQ(list.List(1), "b");
    EXPECT_TRUE(list.Selected(1));  // the selection follows its row

    // A second press on the same heading reverses the order; another
    // column starts ascending. Letter case does not count.
    list.Cell(0, 1, "20");
    list.Cell(1, 1, "3");
    list.Cell(2, 1, "1");
    list.Cell(1, 0, "B");
    const auto order = [&] { return list.List(0) + list.List(1) + list.List(2); };
    const struct {
        int x;  // on the heading of column 0 or 1
        const char* order;
        int selected;  // where row "B" went
    } presses[] = {
        {60, "cBa", 1},   // column 0 again: descending
        {60, "aBc", 1},   // and back
        {200, "caB", 2},  // column 1, as text: "1" < "20" < "3"
        {200, "Bac", 0},  // column 1 again: descending
        {60, "aBc", 1},   // column 0 anew: ascending
    };
    for (const auto& press : presses) {
        TestInput::Click(list, press.x, 8);
        EXPECT_EQ(order(), press.order) << "after " << press.order;
        EXPECT_EQ(list.ListIndex(), press.selected) << "after " << press.order;
    }
    EXPECT_EQ(pressed, (std::vector<int>{0, 0, 0, 0, 1, 1, 0}));
}

// The heading shows by which column the list is sorted and in which
// direction: each press changes the look of the pressed heading, and a
// heading no longer sorted by looks as it did before any sorting.
TEST_F(ListControls, ListboxHeadingShowsTheSortColumnAndDirection) {
    auto& list = *window->List;
    for (const char* text : {"b", "a", "c"}) list.AddRow({text, text, text});
    const auto heading = [&](int column) {
        const int left = column == 0 ? 0 : list.ColumnWidth(0);
        return TestGrab::PixelsIn(list, left + 2, 1, left + list.ColumnWidth(column) - 2, 19, 2);
    };
    const auto unsorted0 = heading(0), unsorted1 = heading(1);
    TestInput::Click(list, 60, 8);
    const auto ascending0 = heading(0);
    EXPECT_NE(ascending0, unsorted0);
    EXPECT_EQ(heading(1), unsorted1);
    TestInput::Click(list, 60, 8);
    const auto descending0 = heading(0);
    EXPECT_NE(descending0, unsorted0);
    EXPECT_NE(descending0, ascending0);
    TestInput::Click(list, 200, 8);
    EXPECT_EQ(heading(0), unsorted0);
    EXPECT_NE(heading(1), unsorted1);
}

TEST_F(ListControls, ListboxTypingSelectsTheNextRowStartingWithTheLetterInAnyCase) {
    auto& list = *window->List;
    for (const char* text : {"alpha", "Bravo", "charlie", "beta", "Echo"}) list.AddRow(text);
    std::vector<int> pressed;
    list.MouseDown = [&](int x, int y) {
        pressed.push_back(list.RowFromXY(x, y));
        return false;
    };
    list.SetFocus();
    Application::DoEvents();
    const struct {
        const char* key;
        int row;
    } typed[] = {
        {"b", 1},  // nothing selected: from the top, a capital matched by a small letter
        {"B", 3},  // the next after the selected one, a small letter matched by a capital
        {"b", 1},  // round again from the top
        {"E", 4},  {"x", 4},  // no row starts so: the selection stays
        {"A", 0},
    };
    for (const auto& t : typed) {
        TestInput::Key(list, t.key);
        EXPECT_EQ(list.ListIndex(), t.row) << "typed " << t.key;
    }
    EXPECT_EQ(pressed, (std::vector<int>{1, 3, 1, 4, 0}));  // each a click on its row
}

TEST_F(ListControls, ListboxCellBackgroundPaint) {
    auto& list = *window->List;
    fill(3);
    std::vector<std::string> calls;
    list.CellBackgroundPaint = [&](Graphics& g, int row, int column) {
        calls.push_back(std::to_string(row) + "," + std::to_string(column) + " " +
                        std::to_string(g.Height()));
        if (row % 2 != 0 || list.Selected(row)) return false;
        g.ForeColor(0xF1F5FA);
        g.FillRect(0, 0, g.Width(), g.Height());
        return true;
    };
    list.ListIndex(2);
    const int y0 = rowY(0);
    EXPECT_EQ(TestGrab::PixelAt(list, 100, y0), 0xF1F5FAu);       // even, unselected
    EXPECT_NE(TestGrab::PixelAt(list, 100, y0 + 20), 0xF1F5FAu);  // odd
    EXPECT_NE(TestGrab::PixelAt(list, 100, y0 + 40), 0xF1F5FAu);  // even but selected
    EXPECT_EQ(TestGrab::PixelAt(list, 300, y0), 0xF1F5FAu);       // every column of the row
    // The row's texts are written over the painted background.
    int ink = 0;
    for (int y = y0 - 8; y < y0 + 8; ++y)
        for (int x = 4; x < 40; ++x) ink += (TestGrab::PixelAt(list, x, y) & 0xFF) < 128;
    EXPECT_GT(ink, 5);
    ASSERT_FALSE(calls.empty());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "1,2 20"), calls.end());
}

TEST_F(ListControls, PopupMenuSelectsOnlyWhenAsked) {
    auto& popup = *window->Popup;
    std::vector<int> changes;
    popup.Change = [&] { changes.push_back(popup.ListIndex()); };
    popup.AddRow("Default");
    popup.RowTag(0, 7);
    popup.AddRow("Van");
    EXPECT_EQ(popup.ListIndex(), -1);  // adding never selects
    EXPECT_EQ(popup.Text(), "");
    EXPECT_TRUE(changes.empty());

    popup.ListIndex(1);
    EXPECT_EQ(popup.Text(), "Van");
    popup.InsertRow(0, "Auto");
    EXPECT_EQ(popup.ListIndex(), 2);  // the selected row kept, renumbered
    EXPECT_EQ(popup.RowTag(1).IntegerValue(), 7);
    popup.DeleteAllRows();
    EXPECT_EQ(popup.ListIndex(), -1);
    EXPECT_EQ(popup.ListCount(), 0);
    EXPECT_EQ(changes, (std::vector<int>{1, -1}));  // emptying is a change
    EXPECT_THROW(popup.ListIndex(0), OutOfBoundsException);
}

TEST_F(ListControls, ComboBoxRowsLeaveTheTextAlone) {
    auto& combo = *window->Combo;
    int textChanges = 0, changes = 0;
    combo.TextChanged = [&] { ++textChanges; };
    combo.Change = [&] { ++changes; };
    combo.Text("work");
    combo.SelectAll();
    combo.AddRow("All");
    combo.AddRow("Today");
    EXPECT_EQ(combo.Text(), "work");
    EXPECT_EQ(combo.SelLength(), 4);
    EXPECT_EQ(combo.ListIndex(), -1);
    EXPECT_EQ(textChanges, 1);

    // Typed text is never added as a row; Return does not choose a row even
    // when the text equals one.
    combo.SetFocus();
    combo.Text("");
    for (const char* key : {"T", "o", "d", "a", "y", "\r"}) TestInput::Key(combo, key);
    EXPECT_EQ(combo.Text(), "Today");
    EXPECT_EQ(combo.ListCount(), 2);
    EXPECT_EQ(changes, 0);

    combo.ListIndex(0);
    EXPECT_EQ(combo.Text(), "All");
    EXPECT_EQ(changes, 1);
    // The arrow keys choose the next row, as the menu does.
    TestInput::Key(combo, std::string(1, '\x1F'));
    EXPECT_EQ(combo.Text(), "Today");
    EXPECT_EQ(combo.ListIndex(), 1);
    EXPECT_EQ(changes, 2);
}

// Leaving the field ends its editing as leaving any text field does: the
// selection goes, and no row is chosen.
TEST_F(ListControls, ComboBoxLeftByTheFocusKeepsNoSelection) {
    auto& combo = *window->Combo;
    int changes = 0;
    combo.Change = [&] { ++changes; };
    combo.AddRow("Today");
    combo.SetFocus();
    Application::DoEvents();
    combo.Text("Today");
    combo.SelectAll();
    EXPECT_EQ(combo.SelLength(), 5);
    window->List->SetFocus();
    Application::DoEvents();
    EXPECT_EQ(combo.SelLength(), 0);
    EXPECT_EQ(combo.Text(), "Today");
    EXPECT_EQ(changes, 0);
}

TEST_F(ListControls, ComboBoxAutoCompletesToTheRowsSpelling) {
    auto& combo = *window->Combo;
    combo.AddRow("Home Depot");
    combo.AddRow("Office");
    combo.SetFocus();
    const auto type = [&](const std::string& text) {
        for (char c : text) TestInput::Key(combo, std::string(1, c));
    };

    type("ho");  // off: nothing completes
    EXPECT_EQ(combo.Text(), "ho");

    combo.AutoComplete(true);
    combo.Text("");
    type("ho");
    EXPECT_EQ(combo.Text(), "Home Depot");
    EXPECT_EQ(combo.SelText(), "me Depot");
    type("m");  // typing over the completion keeps completing
    EXPECT_EQ(combo.Text(), "Home Depot");
    EXPECT_EQ(combo.SelText(), "e Depot");
    TestInput::Key(combo, std::string(1, '\x08'));  // deleting never completes
    EXPECT_EQ(combo.Text(), "Hom");
    combo.Text("");
    type("x");
    EXPECT_EQ(combo.Text(), "x");
}

// Completion shows a row in the row's spelling while the typed text still
// begins like it; once the text leaves every row, the field holds exactly
// the characters typed, in the case typed, whatever route they came by. A
// completion the user takes (Return, a cursor move) keeps the row's
// spelling. Each row: what is typed key by key ("\b" Backspace, "\x1D"
// Right, "\r" Return, "^V" Ctrl+V with "xy" on the clipboard), the text and
// the selected part.
TEST_F(ListControls, ComboBoxKeepsWhatWasTypedOnceItLeavesTheRows) {
    auto& combo = *window->Combo;
    combo.AddRow("lab");
    combo.AddRow("Home Depot");
    combo.AutoComplete(true);
    combo.SetFocus();
    // "xy" on the clipboard, copied from the field itself.
    combo.Text("xy");
    combo.SelectAll();
    TestInput::Shortcut(*window, "Ctrl+C");
    struct Case {
        const char *keys, *text, *selected;
    };
    const Case cases[] = {
        {"LABEL", "LABEL", ""},
        {"LBL", "LBL", ""},
        {"labEL", "labEL", ""},
        {"HOME DEPOTS", "HOME DEPOTS", ""},
        {"LA", "lab", "b"},            // on show, in the row's spelling
        {"LAB", "lab", ""},            // the whole row typed
        {"LA\r", "lab", "b"},         // taken with Return
        {"LA\rX", "laX", ""},
        {"L\x1DX", "labX", ""},       // taken by moving the cursor
        {"LA\b", "la", ""},           // still like the row
        {"LA\bX", "LAX", ""},         // then left it
        {"LAB\bX", "LAX", ""},
        {"LA^V", "LAxy", ""},          // pasted
    };
    for (const Case& c : cases) {
        combo.Text("");
        for (const char* k = c.keys; *k; ++k) {
            if (*k == '^') {
                TestInput::Shortcut(*window, std::string("Ctrl+") + *++k);
            } else {
                TestInput::Key(combo, std::string(1, *k));
            }
        }
        EXPECT_EQ(combo.Text(), c.text) << c.keys;
        EXPECT_EQ(combo.SelText(), c.selected) << c.keys;
    }
}

// Rows added or removed while the user types leave the text, the cursor and
// a selection, whichever way it was made, where they were.
TEST_F(ListControls, ComboBoxRowChangesKeepTheCaretWhereItWas) {
    auto& combo = *window->Combo;
    combo.SetFocus();
    const auto type = [&](const std::string& keys) {
        for (const char k : keys) TestInput::Key(combo, std::string(1, k));
    };
    for (const bool adding : {true, false}) {
        SCOPED_TRACE(adding ? "a row added" : "the rows removed");
        const auto change = [&] {
            if (adding) {
                combo.AddRow("Office");
            } else {
                combo.DeleteAllRows();
            }
        };
        combo.DeleteAllRows();
        combo.Text("");
        type("Home");
        TestInput::Shortcut(*window, "Left");
        TestInput::Shortcut(*window, "Left");
        change();
        type("X");
        EXPECT_EQ(combo.Text(), "HoXme");

        combo.Text("");
        type("Home");
        // Selected towards the start: a further Shift+Left widens it.
        TestInput::Shortcut(*window, "Shift+Left");
        TestInput::Shortcut(*window, "Shift+Left");
        change();
        EXPECT_EQ(combo.SelText(), "me");
        TestInput::Shortcut(*window, "Shift+Left");
        EXPECT_EQ(combo.SelText(), "ome");
    }
}

TEST_F(ListControls, StaticTextIsPlainAndTracksItsPress) {
    auto& label = *window->Label;
    label.Text("<b>Total:</b> 5");
    EXPECT_EQ(label.Text(), "<b>Total:</b> 5");
    std::vector<std::string> log;
    label.MouseDown = [&](int x, int y) {
        log.push_back("down " + std::to_string(x) + "," + std::to_string(y));
        return true;
    };
    label.MouseUp = [&](int x, int y) {
        log.push_back("up " + std::to_string(x) + "," + std::to_string(y));
    };
    TestInput::MouseDown(label, 10, 5);
    TestInput::MouseUp(label, 183, 20);  // the far edges
    TestInput::MouseDown(label, 10, 5);
    TestInput::MouseUp(label, 300, 5);  // released outside
    EXPECT_EQ(log, (std::vector<std::string>{"down 10,5", "up 183,20", "down 10,5", "up 300,5"}));
}

// The text sits where its alignment puts it (the main window's total is
// right-aligned at the bottom right).
TEST_F(ListControls, StaticTextSitsWhereItsAlignmentPutsIt) {
    auto& label = *window->Label;
    label.Text("Total: 12");
    const int width = label.Width();
    // The first and the last column with ink in the rows through the text.
    const auto inkColumns = [&label, width] {
        int first = -1, last = -1;
        for (int x = 0; x < width; ++x)
            for (int y = label.Height() / 2 - 2; y <= label.Height() / 2 + 2; ++y) {
                const uint32_t p = TestGrab::PixelAt(label, x, y);
                if (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 300) {
                    if (first < 0) first = x;
                    last = x;
                    break;
                }
            }
        return std::pair{first, last};
    };
    for (int align : {StaticText::AlignDefault, StaticText::AlignLeft, StaticText::AlignCenter,
                      StaticText::AlignRight}) {
        SCOPED_TRACE(align);
        label.TextAlign(align);
        const auto [first, last] = inkColumns();
        ASSERT_GE(first, 0);
        if (align == StaticText::AlignRight) {
            EXPECT_GT(last, width - 8);
        } else if (align == StaticText::AlignCenter) {
            EXPECT_NEAR(first + last, width, 8);
        } else {
            EXPECT_LT(first, 8);
        }
    }
}

}  // namespace
