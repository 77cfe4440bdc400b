// How a list's cells lay out their texts: each runs in its own direction and
// is shortened at its logical end, read back from what the list shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Listbox.h"
#include "platform/testing/TestGrab.h"
#include "platform/Window.h"
#include "support/WindowTeardown.h"

using namespace platform;

namespace {

// The main window's trip list, with a narrow middle column.
class DirectionWindow : public Window {
public:
    std::shared_ptr<Listbox> List;

    void Layout() override {
        Title("Directions");
        Size(640, 430);
        Resizable(false);
    }
    void CreateControls() override {
        List = std::make_shared<Listbox>();
        AddControl(List, "List");
        List->SetBounds(-2, 102, 642, 296);
        List->ColumnCount(3);
        List->ColumnWidths("120,220,*");
        List->InitialValue("Date\tDescription\tTarvo");
        List->HasHeading(true);
        List->DefaultRowHeight(20);
    }
};

// One rendering of the list, as darkness (0 white to 255 black).
class Ink {
public:
    explicit Ink(Listbox& list) : mWidth(list.Width()), mHeight(list.Height()) {
        const std::vector<uint32_t> pixels = TestGrab::PixelsIn(list, 0, 0, mWidth, mHeight, 1);
        mDark.reserve(pixels.size());
        for (const uint32_t p : pixels) {
            const int grey = (int((p >> 16) & 0xFF) * 30 + int((p >> 8) & 0xFF) * 59 + int(p & 0xFF) * 11) / 100;
            mDark.push_back(255 - grey);
        }
    }
    int at(int x, int y) const {
        return x >= 0 && y >= 0 && x < mWidth && y < mHeight ? mDark[size_t(y) * size_t(mWidth) + size_t(x)] : 0;
    }

private:
    int mWidth, mHeight;
    std::vector<int> mDark;
};

// A pixel this dark (of 255) or darker is ink.
constexpr int kInk = 60;

// The ink of one cell: where the text lies in it, and what it shows there.
struct CellInk {
    const Ink* ink;
    int top, bottom;  // the cell's rows, bottom excluded
    int inkLeft, inkRight;  // in list coordinates; inkRight < inkLeft: no text

    CellInk(const Ink& ink_, int left, int right, int top_, int bottom_)
        : ink(&ink_), top(top_), bottom(bottom_), inkLeft(right), inkRight(left - 1) {
        for (int x = left; x < right; ++x)
            for (int y = top; y < bottom; ++y)
                if (ink->at(x, y) > kInk) {
                    inkLeft = std::min(inkLeft, x);
                    inkRight = std::max(inkRight, x);
                }
    }
    int width() const { return inkRight - inkLeft + 1; }
    bool empty() const { return inkRight < inkLeft; }
    // The row of the highest ink, from the cell's top.
    int highestInk() const {
        for (int y = top; y < bottom; ++y)
            for (int x = inkLeft; x <= inkRight; ++x)
                if (ink->at(x, y) > kInk) return y - top;
        return bottom - top;
    }
    // The darkness at a point blurred into its neighbours: glyphs placed at
    // fractions of a pixel spread the same ink differently.
    int blurred(int x, int y) const {
        int sum = 0;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) sum += (2 - std::abs(dx)) * (2 - std::abs(dy)) * ink->at(x + dx, y + dy);
        return sum;
    }

    // How far `word` (drawn alone in a cell of its own) differs from what
    // this cell shows with the word's left end at x: the darkness that
    // differs, as a share of the word's own, at the best of a pixel or two
    // either way. Where the word is, a fifth of it or less differs; a few
    // letters off, or over other words, near half of it or more.
    double differenceAt(const CellInk& word, int x) const {
        double best = 1e9;
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                double differ = 0, own = 0;
                for (int px = 0; px < word.width(); ++px)
                    for (int py = 0; py < word.bottom - word.top; ++py) {
                        const int mine = word.blurred(word.inkLeft + px, word.top + py);
                        differ += std::abs(mine - blurred(x + dx + px, top + dy + py));
                        own += mine;
                    }
                best = std::min(best, differ / own);
            }
        return best;
    }
    bool wordAtLeft(const CellInk& word) const { return differenceAt(word, inkLeft) < 0.5; }
    bool wordAtRight(const CellInk& word) const { return differenceAt(word, inkRight - word.width() + 1) < 0.5; }

    // Whether the columns from..to (included) hold ink, none of it higher
    // than the mark's: the mark's low dots, where a letter would rise above
    // them.
    bool onlyDots(const CellInk& mark, int from, int to) const {
        const int highest = mark.highestInk() - 1;
        bool any = false;
        for (int x = from; x <= to; ++x)
            for (int y = 0; y < bottom - top; ++y) {
                if (ink->at(x, top + y) <= kInk) continue;
                if (y < highest) return false;
                any = true;
            }
        return any;
    }
    // The mark at the left or the right end: over most of its width, so
    // that the letter next to it stays out.
    bool markAtLeft(const CellInk& mark) const { return onlyDots(mark, inkLeft, inkLeft + mark.width() * 3 / 4); }
    bool markAtRight(const CellInk& mark) const { return onlyDots(mark, inkRight - mark.width() * 3 / 4, inkRight); }
};

std::string firstWord(const std::string& text) { return text.substr(0, text.find(' ')); }

class ListboxDirection : public ::testing::Test {
protected:
    void TearDown() override { testsupport::CloseAllWindows(); }
};

}  // namespace

// A right-to-left text reads from the right: its first word at the right
// end, and a text too long for its cell ends in "…" at the left. Every
// text keeps to the column's left edge, as the list's texts always have.
TEST_F(ListboxDirection, CellTextRunsInItsOwnDirectionAndIsShortenedAtItsEnd) {
    struct Case {
        const char* text;
        bool rightToLeft;
        bool shortened;
    } cases[] = {
        {"עבודה ( תל אביב - ירושלים ) : ביקור לקוח ופגישה עם הצוות במשרד", true, true},
        {"عمل ( تل أبيب - القدس ) : زيارة عميل واجتماع مع الفريق في المكتب", true, true},
        {"Work ( Springfield - Shelbyville ) : a client and the team at the office", false, true},
        {"Work ( תל אביב - ירושלים ) : ביקור לקוח ופגישה עם הצוות במשרד", false, true},
        {"12 ביקור לקוח בתל אביב ובירושלים ופגישה עם הצוות במשרד", true, true},
        {"עבודה בבית", true, false},
    };
    auto window = Window::make<DirectionWindow>();
    Application::DoEvents();
    Listbox& list = *window->List;
    // Each case's text, then its first word alone; last the mark alone.
    for (const auto& c : cases) {
        list.AddRow({"", c.text, ""});
        list.AddRow({"", firstWord(c.text), ""});
    }
    list.AddRow({"", "\xE2\x80\xA6", ""});
    Application::DoEvents();

    int cellLeft = -1, cellRight = -1;
    const int probeY = 40;
    for (int x = 0; x < list.Width(); ++x) {
        if (list.ColumnFromXY(x, probeY) != 1) continue;
        if (cellLeft < 0) cellLeft = x;
        cellRight = x + 1;
    }
    ASSERT_GT(cellRight - cellLeft, 200);
    auto rowTop = [&](int row) {
        for (int y = 0; y < list.Height(); ++y)
            if (list.RowFromXY(cellLeft + 10, y) == row) return y;
        return -1;
    };
    const Ink ink(list);
    auto cell = [&](int row) {
        const int top = rowTop(row);
        return CellInk(ink, cellLeft, cellRight, top, top + list.DefaultRowHeight());
    };
    const CellInk mark = cell(2 * int(std::size(cases)));
    ASSERT_FALSE(mark.empty());
    ASSERT_LT(mark.width(), 20);

    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.text);
        const CellInk text = cell(2 * int(i));
        const CellInk word = cell(2 * int(i) + 1);
        ASSERT_FALSE(text.empty());
        ASSERT_FALSE(word.empty());
        // Anchored at the cell's left, whatever its direction; a shortened
        // text fills the cell and stays inside it.
        EXPECT_LE(text.inkLeft - cellLeft, 8);
        EXPECT_LE(text.inkLeft - word.inkLeft, 2);
        EXPECT_LE(text.inkRight, cellRight - 2);
        if (c.shortened) {
            EXPECT_GE(text.inkRight, cellRight - 24);
        }
        // The mark at the text's logical end: the left end of a right-to-left text.
        EXPECT_EQ(text.markAtLeft(mark), c.shortened && c.rightToLeft);
        EXPECT_EQ(text.markAtRight(mark), c.shortened && !c.rightToLeft);
        // The first word where the text starts reading.
        EXPECT_TRUE(c.rightToLeft ? text.wordAtRight(word) : text.wordAtLeft(word));
    }
}
